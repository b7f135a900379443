/*
 * Describes the quotation to the shared DocumentStore and runs its save and delete. A save goes
 * through callbacks that share locals of saveQuotation: reads asks for the customer's details,
 * checkHead copies the answer into address, tel and linkMan, and prepareHead writes them to the
 * head, so that order has to hold. The amount and name checks run once early and again in
 * checkHead. Deletes need none of this and use storeSpec unchanged.
 */
#include "business/orders/quotation_store.h"

#include "business/documents/number_service.h"
#include "business/orders/order_store.h"
#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

using rt::Decimal;
using rt::Value;

namespace bizcore::quotations {

namespace {

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

} // namespace

// Rows count from 1 up to count, which the save takes from its context; a count of 0 gives zero
// totals.
LineTotals lineTotals(const rt::DataStore& lines, int count)
{
    LineTotals t;
    for (int r = 1; r <= count; ++r) {
        t.amount += dec(lines.getItem(r, QStringLiteral("amount")));
        t.money += dec(lines.getItem(r, QStringLiteral("billmoney")));
    }
    return t;
}

DocumentStoreSpec storeSpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("报价单");
    s.headTable = QStringLiteral("T_Bill_Bj");
    s.lineTable = QStringLiteral("T_BillBjDetail");
    s.numbers = NumberRule::quotation();
    s.stockRule = DocumentStoreSpec::StockRule::None;
    s.rebuilds = false;
    s.deleteTogether = true;
    s.partner = PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    // What the list and other programs set; the editor owns none of it.
    s.keptColumns = {"IsPrint", "IsCheck", "BillStatus", "OrderNO"};
    s.lineColumns = {"ProductID", "ProductName", "GG",      "Unit",      "Amount",
                     "Price",     "InPrice",     "InMoney", "BillMoney", "Rem"};
    s.lineHeadColumns = {"NDate", "CustID", "CustName", "SalesmanID"};
    s.emptyTextColumns = {"GG"};
    s.stockColumns = {};
    s.emptyMessage = QString(); // no line left: the save ends silently
    s.generateCodes = true;
    // Several steps share a number, so a message alone does not tell them apart: 3 can mean the
    // start, the number, the head or the customer's code.
    s.steps.start = 3;
    s.steps.stored = 1;
    s.steps.number = 3;
    s.steps.deleteHead = 1;
    s.steps.deleteLines = 2;
    s.steps.head = 3;
    s.steps.lines = 4;
    s.steps.products = 4;
    s.steps.partner = 3;
    s.steps.commit = 4;
    // Removing the stored copy numbers its step after the "！".
    s.failMessage = [](const SaveContext& c, const QString& step, int number) {
        // With number 2 the first text ends in "！2". Nothing is captured, so the callback outlives
        // this function.
        return step == QLatin1String("delete") ? QStringLiteral("数据保存没有成功！%1").arg(number)
                                               : c.spec.failText.arg(number);
    };
    s.deleteFailed = QStringLiteral("删除报价单没有成功！");
    // Said too where the removal fails with the list's commit.
    s.deleteHeadFailed = s.deleteLinesFailed = s.deleteFailed;
    s.deleteShowsError = true;
    s.logText = [](const SaveContext& c) {
        return (c.doc.isNew ? QStringLiteral("新增报价单：") : QStringLiteral("修改报价单：")) + c.billNo;
    };
    s.deleteLogText = [](const DeleteContext&) { return QString(); };
    return s;
}

DocumentStoreSpec saveSpec()
{
    DocumentStoreSpec s = storeSpec();
    // Its reads, number, keys and the customer's details in the trip that
    // takes the lock, its writes with the commit.
    s.together = true;
    return s;
}

QuotationSaved saveQuotation(const QuotationHead& h, rt::DataStore& lines, const QDateTime& now)
{
    DocumentStoreSpec s = saveSpec();
    const QDateTime sendDate(h.sendDate, QTime(0, 0));
    // Only the code is asked for. T_Customer is not added to alsoKeys as it is for an order,
    // because no customer row is stored.
    if (h.custId.trimmed().isEmpty())
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
    // Address, telephone and contact of the customer as typed; none for a
    // walk-in.
    QString address, tel, linkMan;
    // The name "partner" ties this read to c.answer in checkHead, so both must change together.
    // The read carries the head's step number, 3.
    s.reads = [&](SaveContext& c) {
        if (h.custId.trimmed().isEmpty())
            return QList<SaveRead>{};
        return QList<SaveRead>{
            {QStringLiteral("partner"),
             {QStringLiteral("SELECT Address, Tel, LinkMan FROM T_Customer WHERE CustID = ? LIMIT 1"),
              {Value(h.custId.trimmed())}},
             c.spec.steps.head}};
    };

    // The paid amount, the number and the customer's name, then each line's
    // name: none asks the server, so they are checked before the shop's
    // lock too.
    auto headRefused = [&](SaveContext& c) {
        // Payable 100 less discount 10 leaves 90: a paid amount of 90 passes, 95 is refused and
        // em_paymoney is named as the box to return to.
        if (!h.payable.isNull() && !h.discount.isNull() && !h.paid.isNull()
            && h.paid.toDecimal() > h.payable.toDecimal() - h.discount.toDecimal())
            return c.refuse(QStringLiteral("实付金额不能大于应付金额！"), false, QStringLiteral("em_paymoney"));
        return c.headNamed(h.custName, QStringLiteral("sle_cust"));
    };
    s.firstHead = headRefused;
    s.emptyFirst = true;
    s.eachLineFirst = true;
    s.checkHead = [&](SaveContext& c) {
        if (!headRefused(c))
            return false;
        // Without an id there was no read, and an unknown id finds no row; the three texts then
        // stay empty and the save goes on. Values count from 1 in the order of the SELECT, so a
        // change there must be followed here.
        if (const rt::RowSet& r = c.answer(QStringLiteral("partner")); r.rowCount() >= 1 && r.columnCount() == 3) {
            address = r.value(1, 1).isNull() ? QString() : r.value(1, 1).toString();
            tel = r.value(1, 2).isNull() ? QString() : r.value(1, 2).toString();
            linkMan = r.value(1, 3).isNull() ? QString() : r.value(1, 3).toString();
        }
        // A walk-in customer gets a code for this quotation only.
        if (c.partnerId.isEmpty()) {
            c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
            // Without a code the save ends here as a failure of the customer's step, before the
            // head is written.
            if (c.partnerId.isEmpty())
                return c.fail(QStringLiteral("partner"), c.spec.steps.partner);
        }
        return true;
    };
    // The name before the line's code is made.
    s.checkLine = [&](SaveContext& c, int r) {
        // The row goes along with the refusal so that the editor can mark the line.
        if (lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty())
            return c.refuse(QStringLiteral("请输入产品名称后再进行保存！"), false, {}, r);
        return true;
    };
    s.prepareHead = [&](SaveContext& c) {
        const LineTotals t = lineTotals(lines, c.lineCount);
        rt::RowWriter& hd = c.head;
        hd.set("NYear", gv_year).set("NMonth", gv_month).set("Jd", orders::quarterOf(gv_month));
        // Both dates take the moment of this save, time included, also for a stored quotation. An
        // order instead keeps its first NDate and cuts BillDate to midnight.
        hd.set("NDate", now).set("BillDate", now).set("SendDate", sendDate);
        hd.set("CustName", h.custName).set("Address", address);
        hd.set("SalesmanID", h.salesman).set("SalesmanName", h.salesman);
        hd.set("CarID", QString()).set("PayType", QString()).set("PayTypeName", QString());
        hd.set("LinkMan", linkMan).set("Tel", tel).set("Rem", h.rem);
        // BillMoney is the sum of the lines, not h.payable; the payable, discount and paid amounts
        // serve the check alone and are not written.
        hd.set("BillNum", t.amount).set("BillMoney", t.money).set("RcdMan", gs_username);
        return true;
    };

    StoredDocument doc;
    doc.isNew = h.isNew;
    doc.iid = h.iid;
    doc.stamp = h.stamp;
    doc.billNo = h.billNo;
    doc.showNo = h.showNo;
    doc.date = now.date(); // numbered by the clock's month
    doc.now = now;
    // Trimmed like the id in the customer read, so both speak of the same customer.
    doc.partnerId = h.custId.trimmed();
    doc.partnerName = h.custName;
    doc.lines = &lines;

    QuotationSaved res;
    static_cast<StoreOutcome&>(res) = DocumentStore(s).save(doc);
    // After a failure both dates stay unset, and the caller has only the outcome to go by.
    if (res.ok) {
        res.nDate = now;
        res.sendDate = sendDate;
    }
    return res;
}

StoreOutcome deleteQuotation(qint64 iid) { return DocumentStore(storeSpec()).remove(iid); }

// Built from the same configuration as deleteQuotation, so the reads made ahead are those the
// delete asks for.
void deleteQuotationAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid)
{
    DocumentStore(storeSpec()).removeAhead(unit, ahead, Value(iid));
}

} // namespace bizcore::quotations
