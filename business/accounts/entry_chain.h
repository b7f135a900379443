#pragma once

#include "runtime/ui/controls.h"

#include <QString>

class QWidget;

namespace rt {
class DataWindow;
class DatePicker;
class DropDownListBox;
class MultiLineEdit;
class ReadAhead;
} // namespace rt

// The Enter chain of the money entry dialogs: Enter in a date picker or a
// drop-down list moves the focus to the next field, as it does in their
// edits (rt::enterMovesFocus).
namespace bizcore::accounts {

void enterMovesFocus(rt::DatePicker* from, QWidget* to);
void enterMovesFocus(rt::DropDownListBox* from, QWidget* to);
// Enter in a multi-line edit moves on instead of breaking the line.
void enterMovesFocus(rt::MultiLineEdit* from, QWidget* to);

// What receipt and payment entry share: the Enter chain date, way, amount,
// handler, remark, OK (Enter on OK clicks it) ...
void chainEntry(rt::DatePicker* date, rt::DropDownListBox* payType, rt::SingleLineEdit* amount,
                rt::DropDownListBox* handler, rt::SingleLineEdit* remark, rt::CommandButton* ok);
// ... and their lists: the pay types of a dictionary (dictArg, the first
// one chosen) and the handlers after an empty entry (the empty one chosen).
void fillEntryLists(rt::DataWindow& dict, const QString& dictArg, rt::DropDownListBox& payTypes,
                    rt::DataWindow& handlers, rt::DropDownListBox& handlerList);
// Those lists' retrieves, for the window's opening reads (the grids set
// as they are when fillEntryLists retrieves them).
void entryListsAhead(rt::DataWindow& dict, const QString& dictArg, rt::DataWindow& handlers, rt::ReadAhead& ahead);

} // namespace bizcore::accounts
