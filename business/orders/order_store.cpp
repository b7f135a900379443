/*
 * Describes the sales order to the shared DocumentStore and runs its save, delete and bulk
 * completion. storeSpec holds tables, columns, step numbers and messages; deletes use it as it is,
 * while saveOrder takes saveSpec and adds checks and head values as callbacks. Those callbacks
 * refer to saveOrder's locals and the caller's grid, so they must not outlive the call. A check
 * returns true to go on and false to stop. completeOrders bypasses the store and hands its own
 * update and count to a CommandUnit.
 */
#include "business/orders/order_store.h"

#include "business/documents/number_service.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_unit.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

using rt::Decimal;
using rt::Value;

namespace bizcore::orders {

namespace {

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

QStringList lineColumns()
{
    QStringList c{"ProductID",   "ProductName", "ProductType", "GG",      "Unit",    "GoodsLength", "GoodsWidth",
                  "GoodsHeigth", "GoodsArea",   "Amount",      "Price",   "InPrice", "InMoney",     "BillMoney",
                  "Lr",          "Rem",         "Zk",          "ZkMoney", "Bz",      "Ys",          "Sl",
                  "Ph",          "Zl",          "Zzl",         "Js",      "Bzs"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    return c;
}

const QString kSaveFailed = QStringLiteral("数据保存没有成功！");

} // namespace

// Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2.
// Without the range test month 0 would give 1.
int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

DocumentStoreSpec storeSpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("订单");
    s.headTable = QStringLiteral("T_Bill_Dd");
    s.lineTable = QStringLiteral("T_BillDdDetail");
    s.numbers = NumberRule::order();
    s.stockRule = DocumentStoreSpec::StockRule::None;
    s.rebuilds = false;
    s.deleteTogether = true;
    s.partner = PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    // saveOrder reads NDate back through storedValue, so it has to stay listed here.
    s.storedColumns = {"NDate"};
    // The states others set: invoiced by a delivery note, completed, printed.
    s.keptColumns = {"BillStatus", "IsOK", "IsPrint", "IsCheck"};
    s.lineColumns = lineColumns();
    s.lineHeadColumns = {"NDate", "CustID", "CustName", "SalesmanID", "Ck"};
    s.emptyTextColumns = {"GG"};
    s.stockColumns = {};
    s.generateCodes = true;
    s.requiredColumns = true;
    s.newProduct = writeLineProduct;
    s.newPartner = writeHeadCustomer;
    s.steps.head = 1;
    s.steps.lines = 2;
    s.steps.products = 99;
    s.steps.partner = 4;
    // The removal of the stored copy fails without a step number.
    s.failMessage = [](const SaveContext& c, const QString& step, int number) {
        // The text comes from c.spec and nothing is captured, so the callback still works after s
        // is returned by value.
        return step == QLatin1String("delete") ? kSaveFailed : c.spec.failText.arg(number);
    };
    s.deleteFailed = QStringLiteral("删除订单失败！");
    // Said too where the removal fails with the list's commit.
    s.deleteHeadFailed = s.deleteLinesFailed = s.deleteFailed;
    s.deleteLogText = [](const DeleteContext& c) { return QStringLiteral("删除订单：") + c.billNo; };
    s.checkStored = [](SaveContext& c) {
        if (f_getright(QStringLiteral("100202")) == 0)
            return c.refuse(QStringLiteral("您没有修改权限，请联系管理员授权！"));
        return true;
    };
    return s;
}

DocumentStoreSpec saveSpec()
{
    DocumentStoreSpec s = storeSpec();
    // Its reads, number, keys and partner in the trip that takes the lock,
    // its writes with the commit: a new customer's code from the hour read
    // with them.
    s.together = true;
    return s;
}

OrderSaved saveOrder(const OrderHead& h, rt::DataStore& lines, const QList<LineColumn>& columns, const QDateTime& now)
{
    DocumentStoreSpec s = saveSpec();
    Value nDate;
    const QDateTime sendDate(h.sendDate, QTime(0, 0));
    // Without a customer id, checkHead needs a clock code for CustID, so it is announced before
    // the save starts. T_Customer joins alsoKeys because an order, unlike a quotation, also stores
    // the new customer.
    if (h.custId.trimmed().isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
        s.alsoKeys << QStringLiteral("T_Customer");
    }

    // The number and the customer's name, then each line's name, code and
    // required columns: none asks the server, so they are checked before
    // the shop's lock too.
    auto headRefused = [&](SaveContext& c) { return c.headNamed(h.custName, QStringLiteral("sle_cust")); };
    s.firstHead = headRefused;
    s.emptyFirst = true;
    s.eachLineFirst = true;
    // Repeats the early check before making a code, so an order without a customer name never
    // draws one.
    s.checkHead = [&](SaveContext& c) {
        if (!headRefused(c))
            return false;
        if (c.partnerId.isEmpty()) {
            c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
            if (c.partnerId.isEmpty())
                return c.fail(QStringLiteral("partner"), s.steps.partner);
        }
        return true;
    };
    // The name first, then the line's code and required columns.
    s.checkLine = [&](SaveContext& c, int r) {
        if (lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty())
            return c.refuse(QStringLiteral("请输入产品名称后再进行保存！"), false, {}, r);
        return true;
    };
    // Totals come from the grid being saved, not from OrderHead: amounts 2 and null with moneys
    // 10.50 and 4 give BillNum 2 and BillMoney 14.50.
    s.prepareHead = [&](SaveContext& c) {
        Decimal billNum, billMoney;
        for (int r = 1; r <= c.lineCount; ++r) {
            billNum += dec(lines.getItem(r, QStringLiteral("amount")));
            billMoney += dec(lines.getItem(r, QStringLiteral("billmoney")));
        }
        // A stored order keeps the moment of its first save, also when it
        // was renumbered; its order date follows from it again.
        nDate = c.stored ? c.storedValue("NDate") : Value(now);
        // A stored order whose NDate is null counts as made now. A first save at 14:20 keeps that
        // time in NDate, while BillDate takes midnight of the same day.
        const QDateTime nd = nDate.isNull() ? now : nDate.toDateTime();
        if (nDate.isNull())
            nDate = now;
        rt::RowWriter& hd = c.head;
        // Year, month and quarter follow the globals, not now, so they can differ from NDate.
        // gv_month 5 gives Jd 2.
        hd.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
        hd.set("NDate", nDate).set("BillDate", QDateTime(nd.date(), QTime(0, 0))).set("SendDate", sendDate);
        hd.set("CustName", h.custName).set("Address", h.address);
        hd.set("SalesmanID", h.salesman).set("SalesmanName", h.salesman).set("CarID", QString());
        hd.set("PayType", h.payType).set("PayTypeName", h.payTypeName).set("LinkMan", h.linkMan);
        hd.set("OrderNO", h.orderNo).set("Tel", h.tel).set("Rem", h.rem);
        // The bound must match the size of rems: rems[0] goes to Rem1 and rems[14] to Rem15.
        for (int i = 0; i < 15; ++i)
            hd.set(QStringLiteral("Rem%1").arg(i + 1), h.rems[i]);
        hd.set("BillNum", billNum).set("BillMoney", billMoney).set("YsMoney", billMoney);
        for (const char* zero :
             {"Zk", "ZkMoney", "YfMoney", "PayMoney", "QkMoney", "Sales", "PreArrears", "SumArrears"})
            hd.set(QString::fromLatin1(zero), 0);
        hd.set("Ck", h.ck).set("RcdMan", gs_username);
        return true;
    };
    s.logText = [&](const SaveContext& c) {
        if (h.isNew)
            return QStringLiteral("新增订单：") + c.billNo;
        // The cut to 240 characters applies to the change record alone; the prefix and number come
        // on top.
        return QStringLiteral("修改订单：") + c.billNo + changeRecord(h.prodText, lines, c.lineCount).left(240);
    };

    StoredDocument doc;
    doc.isNew = h.isNew;
    doc.numberTyped = h.numberTyped;
    doc.iid = h.iid;
    doc.stamp = h.stamp;
    doc.billNo = h.billNo;
    doc.showNo = h.showNo;
    doc.date = now.date(); // orders are numbered by the clock
    doc.now = now;
    doc.partnerId = h.custId;
    doc.partnerName = h.custName;
    doc.lines = &lines;
    doc.columns = columns;

    OrderSaved res;
    // The store fills only the base part of res; the two dates are added below, after a success.
    static_cast<StoreOutcome&>(res) = DocumentStore(s).save(doc);
    if (!res.ok)
        return res;
    res.nDate = nDate.toDateTime();
    res.sendDate = sendDate;
    return res;
}

StoreOutcome deleteOrder(qint64 iid) { return DocumentStore(storeSpec()).remove(iid); }

CommandOutcome completeOrders(const QStringList& billNos)
{
    CommandUnit c;
    c.work = [&](brix::ShopUnit& u) {
        for (const QString& billNo : billNos)
            if (!u.later(QStringLiteral("UPDATE T_Bill_Dd SET IsOK = 1 WHERE BillNO = ?%1"), {Value(billNo)}, 1,
                         DocumentStore::removedText()))
                return false;
        return true;
    };
    // Counts how many of the listed orders carry IsOK 1; doneCount is the figure for all of them.
    // The list should name each order once, since IN counts a row once however often its number
    // appears.
    c.done = [&] {
        rt::Transaction::Query q{QStringLiteral("SELECT COUNT(*) FROM T_Bill_Dd WHERE IsOK = 1 AND BillNO IN (%2)%1")};
        QStringList marks;
        for (const QString& billNo : billNos) {
            marks << QStringLiteral("?");
            q.params << Value(billNo);
        }
        // Both places are filled in one pass, so the %1 put back for %1 survives for a later arg.
        // Three numbers give IN (?, ?, ?)%1. Two chained arg calls would put the question marks
        // where %1 stands.
        q.sql = q.sql.arg(QStringLiteral("%1"), marks.join(QStringLiteral(", ")));
        return q;
    };
    c.doneCount = billNos.size();
    return runCommand(c);
}

void deleteOrderAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid)
{
    DocumentStore(storeSpec()).removeAhead(unit, ahead, Value(iid));
}

} // namespace bizcore::orders
