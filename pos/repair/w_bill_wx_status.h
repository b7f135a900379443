#pragma once

#include "runtime/ui/window.h"

#include <QDate>
#include <QStringList>

namespace rt {
class CommandButton;
class DatePicker;
class DropDownListBox;
class GroupBox;
class StaticText;
} // namespace rt

namespace pos {

// A repair order's progress as BillStatus holds it: "yyyy-mm-dd" + " " +
// the state word; a bare word and "" occur too.
struct RepairProgress {
    // The seven states, as the progress list declares them.
    static const QStringList& states();
    // The date of a progress text (null when it starts with none).
    static QDate date(const QString& progress);
    // The state word: the text after the date and its blank, else the text
    // itself, blanks removed at both ends.
    static QString state(const QString& progress);
    static QString text(const QDate& date, const QString& state);
};

// "维修进度设置": presets date and state from the order's progress text
// (no date: today; an unknown word: "等待维修") and answers the new progress
// text, or "" when cancelled.
class w_bill_wx_status : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_wx_status();

    void open() override;
    void close() override;

    QString is_result;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_jd = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::DropDownListBox* ddplb_status = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;
};

} // namespace pos
