// Every document kind's spec as its store builds it agrees with itself (its
// stock switch, stock hook and partner flags: DocumentStoreSpec::coherent),
// in a release build too; and specs made unsound on purpose are refused,
// each by its own rule.

#include "business/accounts/payment_book.h"
#include "business/delivery/bill_save.h"
#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "business/masterdata/product_save.h"
#include "business/orders/order_store.h"
#include "business/orders/quotation_store.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/stock_documents.h"
#include "business/till/till_sale.h"
#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_order_save.h"
#include "pos/repair/repair_store.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"

#include <QTest>

using bizcore::DocumentStoreSpec;
using bizcore::SaveContext;

namespace {

// A fixed moment instead of the clock, so the dates that go into the payments, bill and sale below
// are the same on every run.
const QDateTime kNow(QDate(2026, 3, 14), QTime(10, 30));

// Fails the test with the kind's name and the rule it breaks.
void coherent(const QString& kind, const DocumentStoreSpec& s)
{
    QString why;
    // QVERIFY2 returns only from this helper, not from the slot that called it. A broken kind
    // marks the test as failed, and the slot still goes on to check the kinds after it.
    QVERIFY2(s.coherent(&why), qPrintable(kind + QStringLiteral(": ") + why));
}

// The least a payment needs here: a kind, partner C1 and a time. The other fields keep their
// defaults, so the specs built from two such entries can differ only through the kind.
bizcore::PaymentEntry payment(bizcore::PaymentEntry::Kind kind)
{
    bizcore::PaymentEntry e;
    e.kind = kind;
    e.partnerId = QStringLiteral("C1");
    e.at = kNow;
    return e;
}

} // namespace

// The first two slots build specs and pass each to coherent(), which must accept them. The third
// works from the kBroken table: it takes a sound spec, breaks it and expects a refusal. The slots
// share no state, so they can run alone or in any order.
class TestDocumentKinds : public QObject {
    Q_OBJECT

private slots:
    void firstEditionKinds()
    {
        namespace delivery = bizcore::delivery;
        // The plain literals become QString by the implicit conversion from char*, which reads
        // them as UTF-8, so this source must stay in that encoding for the kind names to print
        // correctly.
        coherent("送货单", delivery::storeSpec());
        coherent("送货单 delete (list)", delivery::deleteSpec(delivery::DeletedFrom::List));
        coherent("送货单 delete (editor)", delivery::deleteSpec(delivery::DeletedFrom::Editor));
        coherent("送货单 copy", delivery::copySpec());
        coherent("送货单 import", delivery::importSpec());
        rt::DataStore lines;
        // Four bills: new or existing, each without and with a customer code. The spec is asked of
        // the BillSave object itself, so each combination needs its own head and its own unit.
        for (const bool isNew : {true, false})
            for (const QString& custId : {QString(), QStringLiteral("C1")}) {
                delivery::BillHead h;
                h.isNew = isNew;
                // A new bill has no id yet and carries 0; the existing one needs some non-zero id,
                // here 7.
                h.iid = isNew ? 0 : 7;
                h.custId = custId;
                h.custName = QStringLiteral("客户");
                delivery::BillSave unit(h, lines, kNow);
                // A bool goes into arg() as a number, so a failure for an existing bill with the
                // code reads "new 0, code C1".
                coherent(QStringLiteral("送货单 save (new %1, code %2)").arg(isNew).arg(custId), unit.spec());
            }
        coherent("till sale", bizcore::till::tillSpec());
        coherent("product stocktaking", bizcore::countedStockSpec());
        coherent("进货单", bizcore::purchase::storeSpec());
        coherent("进货单 save", bizcore::purchase::saveSpec());
        coherent("进货单 delete", bizcore::purchase::deleteSpec());
        coherent("报价单", bizcore::quotations::storeSpec());
        coherent("报价单 save", bizcore::quotations::saveSpec());
        coherent("订单", bizcore::orders::storeSpec());
        coherent("订单 save", bizcore::orders::saveSpec());
        for (const auto kind : {bizcore::PaymentEntry::Kind::Receipt, bizcore::PaymentEntry::Kind::SupplierPayment,
                                bizcore::PaymentEntry::Kind::Invoice}) {
            const bizcore::PaymentEntry e = payment(kind);
            coherent(QStringLiteral("payment %1").arg(int(kind)), bizcore::PaymentBook::spec(e));
        }
        // Walks the list the stock code itself keeps, so a kind added there is checked without a
        // change here. Each is checked twice: as built, then with together switched on in the same
        // spec.
        for (const bizcore::StockKind* kind : bizcore::StockKind::all()) {
            bizcore::StockDocument doc;
            // As saveStockDocument saves it: together.
            DocumentStoreSpec s = bizcore::stockStoreSpec(*kind, doc);
            coherent(kind->name, s);
            s.together = true;
            coherent(kind->name + QStringLiteral(" save"), s);
        }
    }

    void chainKinds()
    {
        coherent("维修单 (delete)", pos::RepairStore::spec());
        for (const bool paid : {false, true}) {
            // Made afresh on each pass, so the unpaid intake has no payment left over from another
            // pass.
            pos::RepairIntake in;
            if (paid)
                in.payment = pos::RepairPayment{rt::Decimal(50), QStringLiteral("现金"), {}, {}};
            coherent(QStringLiteral("维修单 intake (paid %1)").arg(paid), pos::RepairStore::intakeSpec(in));
        }
        const bizcore::PaymentEntry receipt = payment(bizcore::PaymentEntry::Kind::Receipt);
        coherent("维修单 receipt", pos::RepairStore::receiptSpec(receipt));

        pos::RepairOrder order;
        pos::RepairOrderSave repair(order);
        coherent("维修单 save", repair.spec());

        for (const bool editor : {false, true}) {
            pos::ProcessedOrder processed;
            if (editor)
                processed.editor = pos::ProcessedOrder::EditorHead{QStringLiteral("产品库"), QString(), QDate()};
            // Set on both passes, as is the stamp, so the two orders differ only in whether they
            // have an editor head.
            processed.loaded = pos::ProcessedOrder::Loaded{};
            processed.stamp = 1;
            pos::ProcessedOrderSave unit(processed);
            coherent(QStringLiteral("维修单 processed (editor %1)").arg(editor), unit.spec());
        }

        // The chain till's sale: a walk-in's, a member's, a named customer's.
        const pos::ShopDataService service;
        rt::DataStore lines;
        // The pairs are card and name: both empty, card 8001 alone, then a name alone. No pair has
        // both.
        for (const auto& [card, name] : {std::pair{QString(), QString()}, std::pair{QStringLiteral("8001"), QString()},
                                         std::pair{QString(), QStringLiteral("王")}}) {
            pos::Sale sale;
            sale.cardno = card;
            sale.custname = name;
            // The sale holds only a pointer, so the lines are declared outside the loop and
            // outlive each sale.
            sale.lines = &lines;
            sale.now = kNow;
            // The spec is seen only inside the callback. Without this flag, a service that never
            // called back would check nothing and still pass.
            bool looked = false;
            service.lookAtSaleSpec(sale, [&](const DocumentStoreSpec& s) {
                looked = true;
                coherent(QStringLiteral("chain till sale (card %1, name %2)").arg(card, name), s);
            });
            QVERIFY(looked);
        }
    }

    // Each unsound combination is refused by its rule, from a kind it was
    // made of.
    void unsoundRefused_data()
    {
        QTest::addColumn<int>("at");
        // Each row carries just its index into kBroken, so the function pointers never have to
        // pass through QTest's data columns. The bound comes from the table, and a new entry gets
        // its row by being added there.
        for (int i = 0; i < int(std::size(kBroken)); ++i)
            QTest::newRow(kBroken[i].name) << i;
    }
    void unsoundRefused()
    {
        QFETCH(int, at);
        const Broken& b = kBroken[at];
        DocumentStoreSpec s = b.kind();
        // The spec must be sound before it is broken; otherwise the refusal below could come from
        // the kind itself and not from breakIt.
        QVERIFY(s.coherent());
        b.breakIt(s);
        QString why;
        QVERIFY(!s.coherent(&why));
        // Being refused is not enough: the reason must contain the entry's word, case included.
        // Rewording a message in coherent() can therefore fail a row here.
        QVERIFY2(why.contains(QLatin1String(b.rule)), qPrintable(why));
    }

private:
    // A sound kind, what breaks it, and a word of the rule that refuses it.
    struct Broken {
        const char* name;
        // Plain function pointers keep the table constexpr. They accept static functions and
        // lambdas without captures, so a builder that needs arguments gets a small wrapper such as
        // transfer() or intake().
        DocumentStoreSpec (*kind)();
        void (*breakIt)(DocumentStoreSpec&);
        const char* rule;
    };
    static DocumentStoreSpec receiptBook()
    {
        // Static, so the entry outlives this call and anything in the returned spec that refers to
        // it stays valid.
        static const bizcore::PaymentEntry e = payment(bizcore::PaymentEntry::Kind::Receipt);
        return bizcore::PaymentBook::spec(e);
    }
    static DocumentStoreSpec transfer()
    {
        return bizcore::stockStoreSpec(bizcore::StockKind::transfer(), bizcore::StockDocument{});
    }
    static DocumentStoreSpec intake() { return pos::RepairStore::intakeSpec(pos::RepairIntake{}); }
    static constexpr Broken kBroken[] = {
        {"rebuilt stock, no rebuild", bizcore::delivery::storeSpec, [](DocumentStoreSpec& s) { s.rebuilds = false; },
         "rebuilds"},
        // The repair order's base spec as it stood: its intake moved nothing by it.
        {"by address, no stock hook", pos::RepairStore::spec,
         [](DocumentStoreSpec& s) { s.stockRule = DocumentStoreSpec::StockRule::ByAddress; }, "without its stock hook"},
        {"stock hook beside a rebuild", bizcore::delivery::storeSpec,
         [](DocumentStoreSpec& s) { s.stock = [](SaveContext&) { return true; }; }, "twice"},
        {"stock hook, no stock", bizcore::quotations::storeSpec,
         [](DocumentStoreSpec& s) { s.stock = [](SaveContext&) { return true; }; }, "moves none"},
        {"plan without together", bizcore::purchase::storeSpec, [](DocumentStoreSpec& s) { s.planPartner = true; },
         "planPartner"},
        {"plan without partner", transfer,
         [](DocumentStoreSpec& s) {
             // Switched on together with planPartner, so that the missing together of the row
             // above cannot be what refuses this one.
             s.together = true;
             s.planPartner = true;
         },
         "planPartner"},
        {"plan nothing rebuilds", bizcore::quotations::saveSpec, [](DocumentStoreSpec& s) { s.planPartner = true; },
         "planPartner"},
        {"repair plan without partnerTotals", intake,
         [](DocumentStoreSpec& s) {
             s.planPartner = true;
             s.partnerTotals = false;
         },
         "planPartner"},
        {"always rebuilt, no partner", receiptBook,
         [](DocumentStoreSpec& s) { s.partner = bizcore::PartnerSide::None; }, "partnerAlwaysRebuilt"},
        {"always rebuilt, nothing rebuilds", receiptBook, [](DocumentStoreSpec& s) { s.rebuilds = false; },
         "partnerAlwaysRebuilt"},
        // The import as it would be without its newPartner taken away.
        {"always rebuilt, a newPartner never asked", bizcore::delivery::importSpec,
         [](DocumentStoreSpec& s) { s.newPartner = bizcore::writeHeadCustomer; }, "newPartner"},
    };
};

// Runs the slots under a QCoreApplication, with no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDocumentKinds)
#include "test_document_kinds.moc"
