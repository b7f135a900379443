#include "business/purchases/purchase_store.h"

#include "business/documents/number_service.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "common/shop_unit.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

using rt::Decimal;
using rt::Value;

namespace bizcore::purchase {

namespace {

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

QStringList lineColumns()
{
    QStringList c{"ProductID",   "ProductName", "ProductType", "GG",    "Unit",    "GoodsLength", "GoodsWidth",
                  "GoodsHeigth", "GoodsArea",   "Amount",      "Price", "InPrice", "InMoney",     "BillMoney",
                  "Rem",         "Zk",          "ZkMoney",     "Bz",    "Ys",      "Sl",          "Ph",
                  "Zl",          "Zzl",         "Js",          "Bzs"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    c << QStringLiteral("CD") << QStringLiteral("Scrq") << QStringLiteral("Bzq") << QStringLiteral("Dqsj");
    // The size of the stock row the line was picked from; a grid without it
    // leaves the line none.
    c << QStringLiteral("Size");
    return c;
}

} // namespace

int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

DocumentStoreSpec storeSpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("进货单");
    s.headTable = QStringLiteral("T_BillIn");
    s.lineTable = QStringLiteral("T_BillInDetail");
    s.numbers = NumberRule::purchase();
    s.kind = DocKind::Purchase;
    s.partner = PartnerSide::Supplier;
    s.partnerColumn = QStringLiteral("SuppID");
    s.partnerNameColumn = QStringLiteral("SuppName");
    // What the list and the prints own: a re-save keeps them.
    s.keptColumns = {"OrderNO", "BillStatus", "IsPrint", "IsCheck"};
    s.lineColumns = lineColumns();
    s.lineHeadColumns = {"NDate", "SuppID", "SuppName", "SalesmanID", "Ck"};
    s.emptyTextColumns = {"GG", "Ph"};
    s.trimmedColumns = {"CD", "Bzq"};
    s.emptyMessage.clear(); // an empty purchase stops without a word
    s.generateCodes = true;
    s.requiredColumns = true;
    s.steps.deleteHead = 1;
    s.steps.deleteLines = 2;
    s.steps.stored = 1;
    s.steps.number = 3;
    s.steps.start = 3;
    s.steps.head = 3;
    s.steps.lines = 4;
    s.steps.commit = 4;
    s.steps.products = 5;
    s.steps.partner = 6;
    s.steps.read = 3;
    s.steps.recalc = 7;
    // The removal of the stored copy and a new product have texts of their own.
    s.failMessage = [](const SaveContext& c, const QString&, int number) {
        if (number == 1 || number == 2)
            return QStringLiteral("数据保存没有成功！%1").arg(number);
        if (number == 5)
            return QStringLiteral("产品信息保存没有成功5！");
        return c.spec.failText.arg(number);
    };
    s.recalcFailed = [](const SaveContext&, const RecalcSet& r) {
        return QStringLiteral("数据保存没有成功！") + r.failure();
    };
    // A new product carries the line's price as cost and unit price.
    s.newProduct = [](SaveContext& c, int r, rt::RowWriter& p) {
        const Value name = c.lines.getItem(r, QStringLiteral("ProductName"));
        const Value gg = c.lines.getItem(r, QStringLiteral("GG"));
        const Value price = c.lines.getItem(r, QStringLiteral("Price"));
        p.set("ProductName", name)
            .set("Spell", f_getpy(name.toString()))
            .set("GG", gg.isNull() ? Value(QString()) : gg)
            .set("Unit", c.lines.getItem(r, QStringLiteral("Unit")))
            .set("ProductType", QString())
            .set("InPrice", price)
            .set("Price", price);
    };
    s.deleteFailed = QStringLiteral("删除进货单失败！");
    return s;
}

DocumentStoreSpec saveSpec()
{
    DocumentStoreSpec s = storeSpec();
    // Its reads, number, keys and supplier, the stock of its lines and the
    // supplier's kept totals in the trip that takes the lock, its writes
    // with the commit.
    s.together = true;
    s.planPartner = true;
    return s;
}

StoreOutcome savePurchase(const PurchaseHead& h, rt::DataStore& lines, const QList<LineColumn>& columns,
                          const QDateTime& now)
{
    DocumentStoreSpec s = saveSpec();
    if (h.suppId.trimmed().isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Supplier"), QStringLiteral("SuppID")}};
        s.alsoKeys << QStringLiteral("T_Supplier");
    }
    QString address, tel, linkman;
    // The supplier's details as recorded, by the code as typed.
    s.reads = [&](SaveContext& c) {
        return QList<SaveRead>{
            {QStringLiteral("partner"),
             {QStringLiteral("SELECT Address, Tel, LinkMan FROM T_Supplier WHERE SuppID = CAST(? AS CITEXT)"),
              {c.partnerId}},
             6}};
    };

    // The number and the supplier's name, then each line's name, code and
    // required columns: none asks the server, so they are checked before
    // the shop's lock too.
    auto headRefused = [&](SaveContext& c) { return c.headNamed(h.suppName, QStringLiteral("sle_supp")); };
    s.firstHead = headRefused;
    s.emptyFirst = true;
    s.eachLineFirst = true;
    s.checkHead = [&](SaveContext& c) {
        if (!headRefused(c))
            return false;
        if (const rt::RowSet& r = c.answer(QStringLiteral("partner")); r.rowCount() >= 1 && r.columnCount() == 3) {
            address = r.value(1, 1).isNull() ? QString() : r.value(1, 1).toString();
            tel = r.value(1, 2).isNull() ? QString() : r.value(1, 2).toString();
            linkman = r.value(1, 3).isNull() ? QString() : r.value(1, 3).toString();
        }
        if (c.partnerId.isEmpty()) {
            c.partnerId = c.clockCode(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"));
            if (c.partnerId.isEmpty())
                return c.fail(QStringLiteral("partner"), 6);
        }
        return true;
    };

    // The name first, then the line's code and required columns.
    s.checkLine = [&](SaveContext& c, int r) {
        if (lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty())
            return c.refuse(QStringLiteral("请输入产品名称后再进行保存！"), false, {}, r);
        return true;
    };

    s.prepareHead = [&](SaveContext& c) {
        Decimal billNum, billMoney;
        for (int r = 1; r <= c.lineCount; ++r) {
            billNum += dec(lines.getItem(r, QStringLiteral("amount")));
            billMoney += dec(lines.getItem(r, QStringLiteral("billmoney")));
        }
        // Payable and owed follow the lines' total.
        const Decimal yfMoney = billMoney - h.yhMoney;
        const QTime t = now.time();
        rt::RowWriter& hd = c.head;
        hd.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
        hd.set("NDate", QDateTime(h.date, QTime(t.hour(), t.minute(), t.second())));
        hd.set("BillDate", QDateTime(h.date, QTime(0, 0))).set("SendDate", QDateTime(h.date, QTime(0, 0)));
        hd.set("SuppName", h.suppName).set("Address", address);
        hd.set("SalesmanID", h.salesman).set("SalesmanName", h.salesman).set("CarID", QString());
        hd.set("PayType", h.payType).set("PayTypeName", h.payTypeName).set("LinkMan", linkman).set("Tel", tel);
        hd.set("BillNum", billNum).set("BillMoney", billMoney).set("YfMoney", yfMoney);
        hd.set("PayMoney", h.payMoney).set("YhMoney", h.yhMoney).set("QkMoney", yfMoney - h.payMoney);
        hd.set("Ck", h.ck).set("InBillNO", h.inBillNo).set("RcdMan", gs_username).set("Rem", h.rem);
        for (int i = 0; i < 15; ++i)
            hd.set(QStringLiteral("Rem%1").arg(i + 1), h.rems[i]);
        hd.set("IsSk", QStringLiteral("未付款"));
        return true;
    };

    s.newPartner = [&](SaveContext&, rt::RowWriter& p) {
        p.set("SuppName", h.suppName).set("Spell", f_getpy(h.suppName)).set("Address", address);
        p.set("Tel", tel).set("LinkMan", linkman).set("AccMoney", 0);
    };

    StoredDocument doc;
    doc.isNew = h.isNew;
    doc.iid = h.iid;
    doc.stamp = h.stamp;
    doc.billNo = h.billNo;
    doc.showNo = h.showNo;
    doc.date = now.date(); // purchases are numbered by the clock's date, not the document's
    doc.now = now;
    doc.partnerId = h.suppId;
    doc.partnerName = h.suppName;
    doc.lines = &lines;
    doc.columns = columns;
    doc.stockStores = {h.ck};
    return DocumentStore(s).save(doc);
}

DocumentStoreSpec deleteSpec()
{
    DocumentStoreSpec s = storeSpec();
    // Its reads go ahead of its unit (a list's in the trip that takes the
    // lock), its writes with the commit, the head only as it was read.
    s.deleteTogether = true;
    // A purchase another client removed since the list was read fails as
    // its head would.
    s.deleteFailed = QStringLiteral("删除进货单失败3！");
    s.deleteHeadFailed = QStringLiteral("删除进货单失败3！");
    s.deleteLinesFailed = QStringLiteral("删除进货单失败4！");
    s.deleteRecalcFailed = QStringLiteral("删除进货单失败！2");
    s.deleteLogText = [](const DeleteContext&) { return QString(); }; // purchases are deleted without a log line
    return s;
}

StoreOutcome deletePurchase(qint64 iid) { return DocumentStore(deleteSpec()).remove(iid); }

void deleteAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid)
{
    DocumentStore(deleteSpec()).removeAhead(unit, ahead, Value(iid));
}

PaidOutcome payPurchase(const QString& billNo)
{
    const QString paid = QStringLiteral("已付款");
    PaidOutcome out;
    CommandUnit c;
    // The mark goes with the commit, one round trip. Its guard keeps the
    // stored state deciding: another client may have marked the purchase
    // since the list was read, or removed it.
    c.work = [&](brix::ShopUnit& u) {
        out.alreadyPaid = false;
        const auto refusal = [&] {
            QList<Value> stored;
            const brix::ShopScope shop = brix::shopScope();
            if (rt::sqlca().selectInto(QStringLiteral("SELECT IsSk FROM T_BillIn WHERE BillNO = ?") + shop.andCond(),
                                       shop.bound({Value(billNo)}), stored)
                != 0)
                return QStringLiteral("付款没有成功，请重试！");
            out.alreadyPaid = !stored.isEmpty() && !stored.first().isNull() && stored.first().toString() == paid;
            return out.alreadyPaid ? QStringLiteral("该单据已经收款，不能重复收款！")
                                   : QStringLiteral("付款没有成功，请重试！");
        };
        return u.later(QStringLiteral("UPDATE T_BillIn SET IsSk = ? WHERE BillNO = ? AND COALESCE(IsSk, '') <> ?%1"),
                       {Value(paid), Value(billNo), Value(paid)}, 1, {}, refusal);
    };
    c.done = [&] {
        return rt::Transaction::Query{QStringLiteral("SELECT COUNT(*) FROM T_BillIn WHERE BillNO = ? AND IsSk = ?%1"),
                                      {Value(billNo), Value(paid)}};
    };
    c.doneCount = 1;
    out.unit = runCommand(c);
    return out;
}

} // namespace bizcore::purchase
