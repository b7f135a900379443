// Issuing a cheque: the checks of the filled-in form, the print onto the
// pre-printed cheque, and the record of every cheque that printed.
#include "business/templates/w_bill_pjdy.h"
#include "client/globals.h"
#include "common/f_print.h"
#include "common/open_by_name.h"
#include "common/w_printview.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

namespace {

// The columns of T_Bill_Pj in the order of the cheque layouts.
const QStringList kColumns = {"IID",       "BillType", "BillNO", "NDate",    "Date_yy",  "Date_mm", "Date_dd",
                              "Date_y",    "Date_m",   "Date_d", "Maker",    "IsPrint",  "Fjxx",    "Skr",
                              "BillMoney", "BigMoney", "Yt",     "Password", "BankName", "BankAcc", "BankNO"};

// Null, an empty text and a text of spaces all count as blank.
bool blank(const rt::Value& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// Parsing each part is not enough: 2024, 2 and 31 are all numbers, yet QDate rejects them as a
// date. Padded figures such as "05" read as 5.
bool validDate(const rt::Value& y, const rt::Value& m, const rt::Value& d)
{
    bool oky = false, okm = false, okd = false;
    const int yy = y.toString().trimmed().toInt(&oky);
    const int mm = m.toString().trimmed().toInt(&okm);
    const int dd = d.toString().trimmed().toInt(&okd);
    return !y.isNull() && !m.isNull() && !d.isNull() && oky && okm && okd && QDate(yy, mm, dd).isValid();
}

} // namespace

// Stops at the first problem, so the user is told one thing at a time.
QString w_bill_pjdy::fu_check() const
{
    const rt::DataStore& f = dw_zp->dataStore();
    // A column the layout lacks reads as null and so fails like an empty field: a template without
    // bankacc cannot be printed from here.
    auto item = [&f](const char* col) {
        return f.columnNumber(QString::fromLatin1(col)) > 0 ? f.getItem(1, QString::fromLatin1(col)) : rt::Value();
    };
    if (!validDate(item("date_y"), item("date_m"), item("date_d")))
        return QStringLiteral("出票日期不正确，请重新输入！");
    if (blank(item("skr")))
        return QStringLiteral("收款人不能为空，请重新输入！");
    if (blank(item("bankname")))
        return QStringLiteral("付款行名称不能为空，请重新输入！");
    if (blank(item("bankacc")))
        return QStringLiteral("出票人账号不能为空，请重新输入！");
    const rt::Value money = item("billmoney");
    // Only zero and null are refused; a negative amount passes and is left to the question in
    // ue_print().
    if (money.isNull() || money.toDecimal().isZero())
        return QStringLiteral("开票金额不能为空，请重新输入！");
    return QString();
}

void w_bill_pjdy::ue_print()
{
    // Taken once, so that the printed copy, the stored record and the form all carry the same
    // moment, however long the preview stays open.
    const QDateTime moment = rt::now();
    if (dw_zp->rowCount() < 1)
        return;
    // Brings in the field still being edited; otherwise the checks would look at its former value.
    dw_zp->acceptText();
    const QString problem = fu_check();
    if (!problem.isEmpty()) {
        rt::messageBox(gs_msgtitle, problem);
        return;
    }
    // A negative amount is recorded only when the user confirms it.
    if (dw_zp->getItemDecimal(1, QStringLiteral("billmoney")).sign() < 0
        && rt::messageBox(gs_msgtitle, QStringLiteral("开票金额为负数，您确定要打印吗？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            != 1)
        return;

    // The print copy shows the form's values without the cheque picture.
    rt::DataStore& copy = dw_print->dataStore();
    // Emptied first, since the row of an earlier print would otherwise stay beside the new one.
    // Date and maker are set on the copy alone; the form gets them only after the record is
    // stored.
    copy.reset();
    dw_zp->dataStore().rowsCopy(1, 1, rt::Buffer::Primary, copy, 0, rt::Buffer::Primary);
    copy.setItem(1, QStringLiteral("ndate"), rt::Value(moment));
    copy.setItem(1, QStringLiteral("maker"), rt::Value(gs_username));
    copy.modify(QStringLiteral("p_back.visible=0"));

    // Cancel in the printer set-up cancels the print; the preview then
    // prints on the printer chosen.
    DataStorePrintGrid job(copy);
    if (askJobPrinter(job) == 0)
        return;
    gv_styleid = ii_styleid;
    f_printview(rt::Value(QStringLiteral("P")), copy);
    // Leaving the preview without printing writes no record and changes nothing in the form.
    if (lastPrintResult() != PrintResult::Printed)
        return;

    // Recorded only once it printed; the preview held no lock.
    rt::Transaction& t = rt::sqlca();
    // The unit opens before the key is drawn, so the key and the row that uses it belong to the
    // same transaction.
    rt::UnitOfWork unit(t);
    const qint64 iid = brix::nextKey(t, QStringLiteral("T_Bill_Pj"));
    rt::RowWriter row(t, QStringLiteral("T_Bill_Pj"));
    // Each column starts from the form's value, and some are then replaced. The key is always the
    // new one, so printing the same form twice stores two records instead of reusing the iid left
    // by the first. BillType and IsPrint are stored as null whatever the form holds.
    for (const QString& col : kColumns) {
        rt::Value v = dw_zp->getItem(1, col);
        if (col == QLatin1String("IID"))
            v = rt::Value(iid);
        else if (col == QLatin1String("NDate"))
            v = rt::Value(moment);
        else if (col == QLatin1String("Maker"))
            v = rt::Value(gs_username);
        else if (col == QLatin1String("BillType") || col == QLatin1String("IsPrint"))
            v = rt::Value();
        else if (col == QLatin1String("Password") && !blank(v))
            v = rt::Value(rt::protectText(v.toString())); // never stored in clear
        row.set(col, v);
    }
    const int rc = row.insert();
    // A failed insert skips the commit, and both failures end in the same rollback.
    if (rc != 0 || !unit.commit()) {
        // Read before the rollback, which runs on the same transaction and could replace the error
        // text.
        const QString error = t.sqlErrText();
        t.rollback();
        rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！") + error);
        return;
    }
    // Shown only after the commit, so the form does not carry a key that was rolled back.
    dw_zp->setItem(1, QStringLiteral("iid"), rt::Value(iid));
    dw_zp->setItem(1, QStringLiteral("ndate"), rt::Value(moment));
    dw_zp->setItem(1, QStringLiteral("maker"), rt::Value(gs_username));
}

// Opens the designer on the chosen template's reportdw. The refresh afterwards reads the cheque
// and payment lists; the form itself is laid out anew only when a template is chosen again.
void w_bill_pjdy::ue_sj()
{
    const int row = dw_pj->getRow();
    if (row < 1)
        return;
    brix::openByNameOrSay(QStringLiteral("w_edit"),
                          rt::Value(dw_pj->getItemString(row, QStringLiteral("reportdw")).trimmed()));
    ue_refresh();
}

// The editor's result is not looked at, so the lists are read again even when nothing was saved.
void w_bill_pjdy::ue_new()
{
    brix::openByNameOrSay(QStringLiteral("w_bill_in_edit"), rt::Value(QStringLiteral("0")));
    ue_refresh();
}
