#include "business/reports/report_base.h"

#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

namespace bizcore::report {

QDate firstOfWorkingMonth()
{
    const QDate today = rt::today();
    return (gv_year > 0 && gv_month >= 1 && gv_month <= 12) ? QDate(gv_year, gv_month, 1)
                                                            : QDate(today.year(), today.month(), 1);
}

rt::DatePicker* makePicker(QWidget* parent, const char* name)
{
    auto* dp = new rt::DatePicker(parent);
    dp->setObjectName(QString::fromLatin1(name));
    preparePicker(dp);
    rt::setControlFont(dp, QStringLiteral("宋体"), -12);
    return dp;
}

void preparePicker(rt::DatePicker* dp)
{
    dp->setMinimumDate(QDate(1800, 1, 1));
    dp->setMaximumDate(QDate(2999, 12, 31));
    dp->setCalendarPopup(true);
}

void resetPeriod(rt::DatePicker* start, rt::DatePicker* end)
{
    start->setValue(QDateTime(firstOfWorkingMonth(), QTime(0, 0)));
    end->setValue(QDateTime(rt::today(), QTime(0, 0)));
}

QDate pickerDate(const rt::DatePicker* dp) { return dp->value().toDateTime().date(); }

namespace {

// An empty text binds as "", never as null: the layouts compare with ''.
rt::Value text(const QString& s) { return rt::Value(s.isEmpty() ? QStringLiteral("") : s); }

} // namespace

rt::Value prefix(const QString& typed) { return text(typed.trimmed()); }

rt::Value chosen(const QString& entry) { return text(entry.trimmed()); }

QString PeriodLine::text() const
{
    QString line = QStringLiteral("日期：") + start.toString(QStringLiteral("yyyy-MM-dd")) + separator
        + end.toString(QStringLiteral("yyyy-MM-dd"));
    if (!customer.isEmpty())
        line += QStringLiteral(" 客户：") + customer;
    if (!product.isEmpty())
        line += QStringLiteral(" 商品：") + product;
    return line;
}

QString layoutText(rt::DataStore& ds, const QString& object, bool* has)
{
    const QString type = ds.describe(object + QStringLiteral(".type"));
    const bool found = type == QLatin1String("text");
    if (has)
        *has = found;
    return found ? ds.describe(object + QStringLiteral(".text")) : QString();
}

bool setLayoutText(rt::DataStore& ds, const QString& object, const QString& text)
{
    bool has = false;
    layoutText(ds, object, &has);
    if (has)
        ds.modify(object + QStringLiteral(".text=") + rt::writeLayoutValue(text, rt::Quote::Double));
    return has;
}

bool printReport(rt::DataStore& ds, const QString& paper, bool withSetup)
{
    // Cancel in the set-up stops the print; no set-up to show is no Cancel.
    if (withSetup && rt::printSetup() == 0)
        return false;
    f_printview(rt::Value(paper), ds);
    return true;
}

void exportReport(rt::DataWindow& dw, const QString& title, const QString& title2)
{
    dw.setRedraw(false);
    f_dwtoexcel(dw.dataStore(), rt::Value(title), rt::Value(title2));
    dw.setRedraw(true);
}

} // namespace bizcore::report
