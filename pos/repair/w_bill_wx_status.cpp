/*
 * Lets the user set a repair's progress, kept as one text of date and state word. RepairProgress
 * joins the two parts and takes them apart again; open splits the incoming text into the controls,
 * and 确定 joins their values. close returns the result through the shared message, with an empty
 * text meaning no change.
 */
#include "pos/repair/w_bill_wx_status.h"

#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 46, 48, 1609, 640},
    {Text, "st_1", "日期", 192, 236, 379, 84},
    {Date, "dp_date", "", 535, 236, 1029, 100, 20},
    {Text, "st_jd", "维修进度", 192, 504, 379, 84},
    {DropDown, "ddplb_status", "", 535, 496, 1029, 100, 10, Sorted},
    {Button, "cb_ok", "确定", 384, 740, 457, 132, 10},
    {Button, "cb_cancel", "取消", 896, 740, 457, 132, 10},
};

const QString kDateForm = QStringLiteral("yyyy-MM-dd");

} // namespace

const QStringList& RepairProgress::states()
{
    // The first word is also the default in open, so changing the order changes that default.
    static const QStringList words{"等待维修", "正在维修", "送厂维修", "送厂返回", "维修完成", "通知领机", "已领机"};
    return words;
}

// The form yyyy-MM-dd fills exactly ten characters. Text that does not begin with such a date
// gives an invalid date, which callers must test.
QDate RepairProgress::date(const QString& progress) { return QDate::fromString(progress.left(10), kDateForm); }

QString RepairProgress::state(const QString& progress)
{
    // The state begins at index 11, but only after a valid date and a space at index 10. Otherwise
    // the whole text is the state: "维修完成" comes back unchanged.
    if (date(progress).isValid() && progress.size() > 10 && progress.at(10) == u' ')
        return progress.mid(11).trimmed();
    return progress.trimmed();
}

QString RepairProgress::text(const QDate& date, const QString& state)
{
    // The single space is what state looks for; another separator would make date and word come
    // back as one state.
    return date.toString(kDateForm) + u' ' + state;
}

w_bill_wx_status::w_bill_wx_status()
{
    setTitle(QStringLiteral("维修进度设置"));
    setFixedSizeUnits(1728, 1012);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    rt::ControlSet(this, client(), kControls, {"Tahoma", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("dp_date", dp_date)
        .bind("st_jd", st_jd)
        .bind("ddplb_status", ddplb_status)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    for (const QString& s : RepairProgress::states())
        ddplb_status->addItem(s);
    cb_ok->onClicked = [this] {
        is_result = RepairProgress::text(dp_date->value().toDate(), ddplb_status->text());
        rt::close(this);
    };
    cb_cancel->onClicked = [this] {
        is_result.clear();
        rt::close(this);
    };
}

void w_bill_wx_status::open()
{
    is_result.clear();
    setTitle(f_lang(title()));
    const rt::Value parm = rt::message().stringParm;
    const QString progress = parm.isNull() ? QString() : parm.toString();
    // An order whose progress names no date is set from today.
    const QDate day = RepairProgress::date(progress);
    dp_date->setValue(QDateTime(day.isValid() ? day : rt::today(), QTime(0, 0)));
    const QString word = RepairProgress::state(progress);
    // A word outside the fixed list is replaced by 等待维修, so confirming without a change stores
    // that word.
    ddplb_status->setText(RepairProgress::states().contains(word) ? word : RepairProgress::states().first());
    ddplb_status->setFocus();
}

void w_bill_wx_status::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(is_result));
}

} // namespace pos
