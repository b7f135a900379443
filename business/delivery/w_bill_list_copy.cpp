// The delivery-note list's own notes: its numbering and the copy of the
// current note.
#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_list.h"
#include "business/documents/list_number.h"
#include "business/documents/lost_answer.h"

#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace {

// A null becomes an empty text, so names and store codes can be compared and joined without a null
// test.
QString txt(const Value& v) { return v.isNull() ? QString() : v.toString(); }
// A null counts as 0, which lets a line without an amount, or a SUM over no rows, go into the
// totals.
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// The head columns a copy takes from its source, as stored.
const QStringList kCopiedHead{"CustID",  "CustName",    "Address", "SalesmanID", "SalesmanName", "CarID",
                              "PayType", "PayTypeName", "LinkMan", "OrderNO",    "Tel",          "Rem",
                              "Rem1",    "Rem2",        "Rem3",    "Ck"};

// The line columns a copy takes from its source lines; the store too, so
// that the copy takes its goods out where the source did.
const QStringList kCopiedLines = [] {
    // The 24 names here, Rem1 to Rem20 and Ck make 45 columns. Their order is the order of the
    // SELECT in ue_copy, and values are fetched back by position in this list.
    QStringList c{"ProductID",   "ProductName", "Unit",   "GG",    "GoodsLength", "GoodsWidth",
                  "GoodsHeigth", "GoodsArea",   "Amount", "Price", "InPrice",     "InMoney",
                  "BillMoney",   "Lr",          "Rem",    "Zk",    "ZkMoney",     "Bz",
                  "Ys",          "Sl",          "Ph",     "Zl",    "Js",          "Bzs"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    c << QStringLiteral("Ck");
    return c;
}();

// May gives (5 - 1) / 3 + 1 = 2 and December gives 11 / 3 + 1 = 4, in whole numbers; a month
// outside 1 to 12 gives 0.
int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

} // namespace

int w_bill_list::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

// Reads the source head and lines, then describes the new note to DocumentStore through callbacks
// and saves it. The callbacks capture locals of this method by reference, which holds because save
// runs them before the method returns.
void w_bill_list::ue_copy()
{
    const int current = currentRow();
    if (current < 1)
        return;
    const qint64 sourceIid = dw_bill->getItem(current, QStringLiteral("iid")).toLong();
    rt::Transaction& t = rt::sqlca();

    // The source as stored, read before the copy's unit: the copy's own
    // reads and writes then go in the store's two trips inside the lock.
    QList<Value> src;
    // BillNO lands at position 0 and RcdMan at 1, so the copied head columns start at 2; source
    // below relies on that offset.
    const int found = t.selectInto(QStringLiteral("SELECT BillNO, RcdMan, ") + kCopiedHead.join(QStringLiteral(", "))
                                       + QStringLiteral(" FROM T_Bill WHERE IID = ?"),
                                   {sourceIid}, src);
    // 100 is the code for no row found, which is not an error.
    if (found == 100)
        return; // no longer there: nothing to copy
    if (found != 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功1！") + t.sqlErrText());
        return;
    }
    // Without the all-notes right only the user's own notes are copied,
    // as in the editor.
    if (gs_userid != QLatin1String("admin") && f_getright(Value(QStringLiteral("100102"))) == 0
        && txt(src.at(1)) != gs_username)
        return;
    // "CustID" is first in kCopiedHead and comes from position 2, "Rem" has index 11 and comes
    // from 13. The name must be in the list: indexOf would give -1 for another one, and the value
    // read would be RcdMan.
    auto source = [&](const QString& column) { return src.at(2 + kCopiedHead.indexOf(column)); };
    const QString custId = txt(source(QStringLiteral("CustID")));

    rt::RowSet read;
    if (t.select(QStringLiteral("SELECT ") + kCopiedLines.join(QStringLiteral(", "))
                     + QStringLiteral(" FROM T_BillDetail WHERE BillNO = ? ORDER BY IID"),
                 {src.at(0)}, read)
        != 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功2！") + t.sqlErrText());
        return;
    }
    // The store needs the lines as a DataStore of the layout dw_bill_det, so the rows read are
    // carried over one by one. Its column names are lower case, and result columns count from 1,
    // hence k + 1.
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_bill_det"));
    QStringList stores;
    for (int r = 1; r <= read.rowCount(); ++r) {
        const int row = lines.insertRow(0);
        for (int k = 0; k < kCopiedLines.size(); ++k)
            lines.setItem(row, kCopiedLines.at(k).toLower(), read.value(r, k + 1));
        const QString ck = txt(read.value(r, int(kCopiedLines.indexOf(QStringLiteral("Ck"))) + 1));
        // Each store is listed once: lines in A, B and A give A and B. A line without a store adds
        // the empty text.
        if (!stores.contains(ck))
            stores << ck;
    }

    bizcore::DocumentStoreSpec s = bizcore::delivery::copySpec();
    // The waybill's key is asked for before option 20 has been read, so it may be taken and not
    // used.
    if (t.onServer())
        s.alsoKeys << QStringLiteral("T_Bill_Exp");

    // The query and optionsFrom must get this same list. "20" decides whether a waybill is made;
    // the whole set goes on to writeWaybill.
    static const QStringList optionIds{"20", "12", "13", "14", "15", "16", "17", "18", "19"};
    QHash<QString, QString> options;
    Decimal billMoney;
    QDateTime nDate;
    s.reads = [&](bizcore::SaveContext&) {
        QList<bizcore::SaveRead> reads;
        rt::Transaction::Query q;
        q.sql = optionsQuery(optionIds, q.params);
        reads.append({QStringLiteral("options"), q, 1});
        // This sum covers the notes already stored; prepareHead adds the copy's own amount to it.
        reads.append({QStringLiteral("sales"),
                      {QStringLiteral("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = ?"), {custId}},
                      1});
        // The previous arrears are the customer's, as the editor shows them
        // for a new note of that customer.
        reads.append({QStringLiteral("owed"),
                      {QStringLiteral("SELECT AccMoney, Yszk FROM T_Customer WHERE CustID = ?"), {custId}},
                      1});
        if (t.onServer())
            reads.append({QStringLiteral("waybill"),
                          {QStringLiteral("SELECT CustName, Province, City, Town, PhoneNO, ZipCode, Tel FROM "
                                          "T_Customer WHERE CustID = ?"),
                           {custId}},
                          1,
                          QStringLiteral("waybill customer")});
        return reads;
    };
    s.checkHead = [&](bizcore::SaveContext& c) {
        // Kept outside the callback because afterLines needs the options later in the same save.
        options = optionsFrom(optionIds, c.answer(QStringLiteral("options")));
        return true;
    };
    s.prepareHead = [&](bizcore::SaveContext& c) {
        const QDateTime now = c.doc.now;
        // Drops the fraction of a second: 10:15:30.456 becomes 10:15:30. The waybill gets the same
        // value.
        nDate = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        const QDateTime today(now.date(), QTime(0, 0));
        Decimal billNum;
        billMoney = Decimal(0);
        // The totals are added up from the copied lines and not taken from the source head, so
        // head and lines agree.
        for (int r = 1; r <= c.lineCount; ++r) {
            billNum += dec(lines.getItem(r, QStringLiteral("amount")));
            billMoney += dec(lines.getItem(r, QStringLiteral("billmoney")));
        }
        const rt::RowSet& sum = c.answer(QStringLiteral("sales"));
        // With 900 in earlier notes and a copy of 100, Sales is 1000.
        const Decimal sales = (sum.rowCount() < 1 ? Decimal(0) : dec(sum.value(1, 1))) + billMoney;
        const rt::RowSet& owed = c.answer(QStringLiteral("owed"));
        // AccMoney 200 and Yszk 50 give previous arrears of 250, and a copy of 100 then makes
        // SumArrears 350. If the customer is not found as exactly one row, the previous arrears
        // are 0.
        const Decimal preArrears = owed.rowCount() == 1 ? dec(owed.value(1, 1)) + dec(owed.value(1, 2)) : Decimal(0);
        rt::RowWriter& hd = c.head;
        // The period is the one set in the client's globals, while the dates below come from the
        // save's clock.
        hd.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", quarterOf(gv_month));
        hd.set("NDate", nDate).set("BillDate", today).set("SendDate", today);
        for (const QString& col : kCopiedHead)
            hd.set(col, source(col));
        hd.set("BillNum", billNum).set("BillMoney", billMoney).set("Sales", sales);
        // Nothing of it is paid, discounted or carried: the customer owes
        // all of it, which the totals and the arrears chain read.
        hd.set("YsMoney", billMoney).set("QkMoney", billMoney);
        hd.set("PreArrears", preArrears).set("SumArrears", preArrears + billMoney);
        return true;
    };
    s.fillLine = [&](bizcore::SaveContext&, int r, rt::RowWriter& ln) {
        ln.set("Ck", lines.getItem(r, QStringLiteral("ck")));
        return true;
    };
    s.afterLines = [&](bizcore::SaveContext& c) {
        // Without this option the copy is complete here and gets no waybill.
        if (options.value(QStringLiteral("20")) != QStringLiteral("是"))
            return true;
        bizcore::delivery::WaybillOf note;
        note.billIid = c.iid;
        note.nDate = nDate;
        note.custId = custId;
        note.custName = txt(source(QStringLiteral("CustName")));
        note.linkMan = txt(source(QStringLiteral("LinkMan")));
        note.address = txt(source(QStringLiteral("Address")));
        note.rem = txt(source(QStringLiteral("Rem")));
        Value packs = Value(qint64(0));
        for (int r = 1; r <= c.lineCount; ++r) {
            note.goods += u' ' + txt(lines.getItem(r, QStringLiteral("productname")));
            const Value amount = lines.getItem(r, QStringLiteral("amount"));
            // Each amount is made a whole number before it is added, and a null amount is passed
            // over.
            if (!amount.isNull())
                packs = Value(packs.toLong() + amount.toDecimal().toInt64());
        }
        note.packs = packs;
        note.customerOptional = true;
        note.copied = true;
        // The customer is read on a server only. An answer without exactly one row gives an empty
        // list, while no answer at all leaves note.customer as it was.
        if (c.answered(QStringLiteral("waybill customer"))) {
            const rt::RowSet& cu = c.answer(QStringLiteral("waybill customer"));
            note.customer = cu.rowCount() == 1 ? cu.row(1) : QList<Value>();
        }
        if (c.takenKeys.contains(QStringLiteral("T_Bill_Exp")))
            note.iid = c.newKey(QStringLiteral("T_Bill_Exp"));
        // The waybill joins the copy's own unit, so note and waybill are stored together or not at
        // all.
        note.unit = &c.unit;
        QString error;
        // The failure text is set before the write, so that a failing statement can be reported in
        // these words.
        c.unit.failing(QStringLiteral("waybill"), 0, QStringLiteral("快递单保存没有成功！"));
        if (bizcore::delivery::writeWaybill(note, options, &error) < 0)
            return c.refuse(QStringLiteral("快递单保存没有成功！") + error);
        return true;
    };
    s.logText = [](const bizcore::SaveContext& c) { return QStringLiteral("复制生成送货单：") + c.billNo; };

    bizcore::StoredDocument doc;
    doc.isNew = true;
    doc.date = rt::today();
    doc.now = rt::now();
    doc.partnerId = custId;
    doc.partnerName = txt(source(QStringLiteral("CustName")));
    // The document keeps a pointer to the local grid, which therefore has to live until save has
    // returned.
    doc.lines = &lines;
    doc.stockStores = stores;
    const bizcore::StoreOutcome o = bizcore::DocumentStore(s).save(doc);
    // A lost answer the save settled is told, stored or not known yet.
    const bool told = bizcore::tellLostAnswer();
    if (!o.ok) {
        // A lost answer has already been told to the user; a second message for the same failure
        // is held back.
        if (!told && !o.message.isEmpty())
            rt::messageBox(gs_msgtitle, o.translate ? f_lang(o.message) : o.message);
        return;
    }
    ue_refresh();
    const int n = dw_bill->rowCount();
    if (n < 1)
        return;
    dw_bill->setRow(n);
    dw_bill->scrollToRow(n);
    // Row 0 stands for all rows: the old highlights go first, so that the copy is the only row
    // highlighted.
    dw_bill->selectRow(0, false);
    dw_bill->selectRow(n, true);
    dw_bill->setFocus(Qt::OtherFocusReason);
}
