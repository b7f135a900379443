// The delivery-note list's own notes: its numbering and the copy of the
// current note.
#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_list.h"
#include "business/documents/list_number.h"

#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace {

QString txt(const Value& v) { return v.isNull() ? QString() : v.toString(); }
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// The head columns a copy takes from its source, as stored.
const QStringList kCopiedHead{"CustID",  "CustName",    "Address", "SalesmanID", "SalesmanName", "CarID",
                              "PayType", "PayTypeName", "LinkMan", "OrderNO",    "Tel",          "Rem",
                              "Rem1",    "Rem2",        "Rem3",    "Ck"};

// The line columns a copy takes from its source lines; the store too, so
// that the copy takes its goods out where the source did.
const QStringList kCopiedLines = [] {
    QStringList c{"ProductID",   "ProductName", "Unit",   "GG",    "GoodsLength", "GoodsWidth",
                  "GoodsHeigth", "GoodsArea",   "Amount", "Price", "InPrice",     "InMoney",
                  "BillMoney",   "Lr",          "Rem",    "Zk",    "ZkMoney",     "Bz",
                  "Ys",          "Sl",          "Ph",     "Zl",    "Js",          "Bzs"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    c << QStringLiteral("Ck");
    return c;
}();

int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

} // namespace

int w_bill_list::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

void w_bill_list::ue_copy()
{
    const int current = currentRow();
    if (current < 1)
        return;
    const qint64 sourceIid = dw_bill->getItem(current, QStringLiteral("iid")).toLong();
    rt::Transaction& t = rt::sqlca();
    QString failure;
    bool copied = false;

    auto copy = [&]() -> bool {
        failure.clear();
        copied = false;
        QList<Value> src;
        const int found =
            t.selectInto(QStringLiteral("SELECT BillNO, RcdMan, ") + kCopiedHead.join(QStringLiteral(", "))
                             + QStringLiteral(" FROM T_Bill WHERE IID = ?"),
                         {sourceIid}, src);
        if (found == 100)
            return true; // no longer there: nothing to copy
        if (found != 0) {
            failure = QStringLiteral("数据保存没有成功1！") + t.sqlErrText();
            return false;
        }
        // Without the all-notes right only the user's own notes are copied,
        // as in the editor.
        if (gs_userid != QLatin1String("admin") && f_getright(Value(QStringLiteral("100102"))) == 0
            && txt(src.at(1)) != gs_username)
            return true;
        auto source = [&](const QString& column) { return src.at(2 + kCopiedHead.indexOf(column)); };
        const QString custId = txt(source(QStringLiteral("CustID")));

        rt::RowSet lines;
        if (t.select(QStringLiteral("SELECT ") + kCopiedLines.join(QStringLiteral(", "))
                         + QStringLiteral(" FROM T_BillDetail WHERE BillNO = ? ORDER BY IID"),
                     {src.at(0)}, lines)
            != 0) {
            failure = QStringLiteral("数据保存没有成功2！") + t.sqlErrText();
            return false;
        }
        auto line = [&](int r, const char* column) {
            return lines.value(r, int(kCopiedLines.indexOf(QString::fromLatin1(column))) + 1);
        };

        QString billNo, showNo;
        fu_getno(billNo, showNo);
        const QDateTime now = rt::now();
        const QDateTime nDate(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        const QDateTime today(now.date(), QTime(0, 0));

        Decimal billNum, billMoney;
        QString goods;
        Value packs = Value(qint64(0));
        for (int r = 1; r <= lines.rowCount(); ++r) {
            const Value amount = line(r, "Amount");
            billNum += dec(amount);
            billMoney += dec(line(r, "BillMoney"));
            goods += u' ' + txt(line(r, "ProductName"));
            if (!amount.isNull())
                packs = Value(packs.toLong() + amount.toDecimal().toInt64());
        }
        QList<Value> sum;
        if (t.selectInto(QStringLiteral("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = ?"), {custId}, sum) == -1) {
            failure = QStringLiteral("数据保存没有成功1！") + t.sqlErrText();
            return false;
        }
        const Decimal sales = (sum.isEmpty() ? Decimal(0) : dec(sum.first())) + billMoney;
        // The previous arrears are the customer's, as the editor shows them
        // for a new note of that customer.
        QList<Value> owed;
        if (t.selectInto(QStringLiteral("SELECT AccMoney, Yszk FROM T_Customer WHERE CustID = ?"), {custId}, owed)
            == -1) {
            failure = QStringLiteral("数据保存没有成功1！") + t.sqlErrText();
            return false;
        }
        const Decimal preArrears = owed.size() == 2 ? dec(owed.at(0)) + dec(owed.at(1)) : Decimal(0);

        const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_Bill"));
        if (iid < 0) {
            failure = QStringLiteral("数据保存没有成功1！") + t.sqlErrText();
            return false;
        }
        rt::RowWriter hd(t, QStringLiteral("T_Bill"));
        hd.set("IID", iid).set("BillNO", billNo).set("ShowNO", showNo);
        hd.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
        hd.set("NDate", nDate).set("BillDate", today).set("SendDate", today);
        for (const QString& c : kCopiedHead)
            hd.set(c, source(c));
        hd.set("BillNum", billNum).set("BillMoney", billMoney).set("Sales", sales);
        brix::shopScope(t).write(hd);
        // Nothing of it is paid, discounted or carried: the customer owes
        // all of it, which the totals and the arrears chain read.
        hd.set("YsMoney", billMoney).set("QkMoney", billMoney);
        hd.set("PreArrears", preArrears).set("SumArrears", preArrears + billMoney);
        if (hd.insert() != 0) {
            failure = QStringLiteral("数据保存没有成功1！") + t.sqlErrText();
            return false;
        }

        const qint64 firstLine = lines.rowCount() > 0
            ? bizcore::NumberService::nextKeys(QStringLiteral("T_BillDetail"), lines.rowCount())
            : 0;
        if (firstLine < 0) {
            failure = QStringLiteral("数据保存没有成功2！") + t.sqlErrText();
            return false;
        }
        for (int r = 1; r <= lines.rowCount(); ++r) {
            rt::RowWriter ln(t, QStringLiteral("T_BillDetail"));
            ln.set("IID", firstLine + r - 1).set("BillNO", billNo).set("NDate", nDate).set("CustID", custId);
            ln.set("SalesmanID", source(QStringLiteral("SalesmanID")));
            for (int k = 0; k < kCopiedLines.size(); ++k)
                ln.set(kCopiedLines.at(k), lines.value(r, k + 1));
            if (line(r, "GG").isNull())
                ln.set("GG", QString());
            brix::shopScope(t).write(ln);
            if (ln.insert() != 0) {
                failure = QStringLiteral("数据保存没有成功2！") + t.sqlErrText();
                return false;
            }
        }

        // The copy takes its goods out of stock and adds to what its
        // customer owes.
        bizcore::RecalcSet recalc;
        recalc.addStored(bizcore::DocKind::Delivery, billNo);
        if (!recalc.run()) {
            failure = QStringLiteral("数据保存没有成功！") + t.sqlErrText();
            return false;
        }

        const QHash<QString, QString> options = f_getoptions({"20", "12", "13", "14", "15", "16", "17", "18", "19"});
        if (options.value(QStringLiteral("20")) == QStringLiteral("是")) {
            bizcore::delivery::WaybillOf note;
            note.billIid = iid;
            note.nDate = nDate;
            note.custId = custId;
            note.custName = txt(source(QStringLiteral("CustName")));
            note.linkMan = txt(source(QStringLiteral("LinkMan")));
            note.address = txt(source(QStringLiteral("Address")));
            note.rem = txt(source(QStringLiteral("Rem")));
            note.goods = goods;
            note.packs = packs;
            note.customerOptional = true;
            note.copied = true;
            QString error;
            if (bizcore::delivery::writeWaybill(note, options, &error) < 0) {
                failure = QStringLiteral("快递单保存没有成功！") + error;
                return false;
            }
        }
        if (f_log(Value(QStringLiteral("复制生成送货单：") + billNo)) != 1) {
            failure = QStringLiteral("数据保存没有成功！") + t.sqlErrText();
            return false;
        }
        copied = true;
        return true;
    };

    if (!rt::UnitOfWork::run(t, copy)) {
        rt::messageBox(gs_msgtitle,
                       failure.isEmpty() ? QStringLiteral("数据保存没有成功！") + t.sqlErrText() : failure);
        return;
    }
    if (!copied)
        return;
    ue_refresh();
    const int n = dw_bill->rowCount();
    if (n < 1)
        return;
    dw_bill->setRow(n);
    dw_bill->scrollToRow(n);
    dw_bill->selectRow(0, false);
    dw_bill->selectRow(n, true);
    dw_bill->setFocus(Qt::OtherFocusReason);
}
