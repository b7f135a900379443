#pragma once

#include "runtime/ui/controls.h"

#include <QString>

class QWidget;

namespace rt {
class DatePicker;
class DropDownListBox;
} // namespace rt

// The Enter chain of the money entry dialogs: Enter in a date picker or a
// drop-down list moves the focus to the next field, as it does in their
// edits (rt::enterMovesFocus).
namespace bizcore::accounts {

void enterMovesFocus(rt::DatePicker* from, QWidget* to);
void enterMovesFocus(rt::DropDownListBox* from, QWidget* to);

// A control of such a dialog named, in the dialogs' font (宋体 12 points),
// placed in layout units; a label is right-aligned.
template <class T> T* placed(T* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(w, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(w, x, y, width, height);
    return w;
}
rt::StaticText* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h);

} // namespace bizcore::accounts
