// Every document kind's spec as its store builds it agrees with itself (its
// stock switch, stock hook and partner flags: DocumentStoreSpec::coherent),
// in a release build too; and specs made unsound on purpose are refused,
// each by its own rule.

#include "business/accounts/payment_book.h"
#include "business/delivery/bill_save.h"
#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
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

const QDateTime kNow(QDate(2026, 3, 14), QTime(10, 30));

// Fails the test with the kind's name and the rule it breaks.
void coherent(const QString& kind, const DocumentStoreSpec& s)
{
    QString why;
    QVERIFY2(s.coherent(&why), qPrintable(kind + QStringLiteral(": ") + why));
}

bizcore::PaymentEntry payment(bizcore::PaymentEntry::Kind kind)
{
    bizcore::PaymentEntry e;
    e.kind = kind;
    e.partnerId = QStringLiteral("C1");
    e.at = kNow;
    return e;
}

} // namespace

class TestDocumentKinds : public QObject {
    Q_OBJECT

private slots:
    void firstEditionKinds()
    {
        namespace delivery = bizcore::delivery;
        coherent("送货单", delivery::storeSpec());
        coherent("送货单 delete (list)", delivery::deleteSpec(delivery::DeletedFrom::List));
        coherent("送货单 delete (editor)", delivery::deleteSpec(delivery::DeletedFrom::Editor));
        rt::DataStore lines;
        for (const bool isNew : {true, false})
            for (const QString& custId : {QString(), QStringLiteral("C1")}) {
                delivery::BillHead h;
                h.isNew = isNew;
                h.iid = isNew ? 0 : 7;
                h.custId = custId;
                h.custName = QStringLiteral("客户");
                delivery::BillSave unit(h, lines, kNow);
                coherent(QStringLiteral("送货单 save (new %1, code %2)").arg(isNew).arg(custId), unit.spec());
            }
        coherent("till sale", bizcore::till::tillSpec());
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
            processed.loaded = pos::ProcessedOrder::Loaded{};
            processed.stamp = 1;
            pos::ProcessedOrderSave unit(processed);
            coherent(QStringLiteral("维修单 processed (editor %1)").arg(editor), unit.spec());
        }

        // The chain till's sale: a walk-in's, a member's, a named customer's.
        const pos::ShopDataService service;
        rt::DataStore lines;
        for (const auto& [card, name] : {std::pair{QString(), QString()}, std::pair{QStringLiteral("8001"), QString()},
                                         std::pair{QString(), QStringLiteral("王")}}) {
            pos::Sale sale;
            sale.cardno = card;
            sale.custname = name;
            sale.lines = &lines;
            sale.now = kNow;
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
        QTest::addColumn<QString>("rule");
        for (int i = 0; i < int(broken().size()); ++i)
            QTest::newRow(qPrintable(broken().at(i).first)) << i << broken().at(i).second.first;
    }
    void unsoundRefused()
    {
        QFETCH(int, at);
        QFETCH(QString, rule);
        const DocumentStoreSpec s = broken().at(at).second.second();
        QString why;
        QVERIFY(!s.coherent(&why));
        QVERIFY2(why.contains(rule), qPrintable(why));
        QVERIFY(!s.coherent());
    }

private:
    using Made = std::pair<QString, std::function<DocumentStoreSpec()>>;
    static const QList<std::pair<QString, Made>>& broken()
    {
        static const QList<std::pair<QString, Made>> cases = [] {
            const auto stockHook = [](SaveContext&) { return true; };
            QList<std::pair<QString, Made>> c;
            c.append({"rebuilt stock, no rebuild", {QStringLiteral("rebuilds"), [] {
                                                        DocumentStoreSpec s = bizcore::delivery::storeSpec();
                                                        s.rebuilds = false;
                                                        return s;
                                                    }}});
            c.append({"by address, no stock hook", {QStringLiteral("without its stock hook"), [] {
                                                        DocumentStoreSpec s = pos::RepairStore::spec();
                                                        s.stockRule = DocumentStoreSpec::StockRule::ByAddress;
                                                        return s;
                                                    }}});
            c.append({"stock hook beside a rebuild", {QStringLiteral("twice"), [stockHook] {
                                                          DocumentStoreSpec s = bizcore::delivery::storeSpec();
                                                          s.stock = stockHook;
                                                          return s;
                                                      }}});
            c.append({"stock hook, no stock", {QStringLiteral("moves none"), [stockHook] {
                                                   DocumentStoreSpec s = bizcore::quotations::storeSpec();
                                                   s.stock = stockHook;
                                                   return s;
                                               }}});
            c.append({"plan without together", {QStringLiteral("planPartner"), [] {
                                                    DocumentStoreSpec s = bizcore::purchase::storeSpec();
                                                    s.planPartner = true;
                                                    return s;
                                                }}});
            c.append({"plan without partner", {QStringLiteral("planPartner"), [] {
                                                   DocumentStoreSpec s =
                                                       bizcore::stockStoreSpec(*bizcore::StockKind::all().first(), {});
                                                   s.together = true;
                                                   s.planPartner = true;
                                                   return s;
                                               }}});
            c.append({"plan nothing rebuilds", {QStringLiteral("planPartner"), [] {
                                                    DocumentStoreSpec s = bizcore::quotations::saveSpec();
                                                    s.planPartner = true;
                                                    return s;
                                                }}});
            c.append({"repair totals without partnerTotals", {QStringLiteral("planPartner"), [] {
                                                                  DocumentStoreSpec s =
                                                                      pos::RepairStore::intakeSpec(pos::RepairIntake{});
                                                                  s.planPartner = true;
                                                                  s.partnerTotals = false;
                                                                  return s;
                                                              }}});
            c.append({"always rebuilt, no partner", {QStringLiteral("partnerAlwaysRebuilt"), [] {
                                                         static const bizcore::PaymentEntry e =
                                                             payment(bizcore::PaymentEntry::Kind::Receipt);
                                                         DocumentStoreSpec s = bizcore::PaymentBook::spec(e);
                                                         s.partner = bizcore::PartnerSide::None;
                                                         return s;
                                                     }}});
            c.append({"always rebuilt, nothing rebuilds", {QStringLiteral("partnerAlwaysRebuilt"), [] {
                                                               static const bizcore::PaymentEntry e =
                                                                   payment(bizcore::PaymentEntry::Kind::Receipt);
                                                               DocumentStoreSpec s = bizcore::PaymentBook::spec(e);
                                                               s.rebuilds = false;
                                                               return s;
                                                           }}});
            c.append({"always rebuilt, a newPartner never asked", {QStringLiteral("newPartner"), [] {
                                                                       DocumentStoreSpec s =
                                                                           bizcore::delivery::storeSpec();
                                                                       s.together = true;
                                                                       s.planPartner = true;
                                                                       s.partnerAlwaysRebuilt = true;
                                                                       s.newPartner = bizcore::writeHeadCustomer;
                                                                       return s;
                                                                   }}});
            return c;
        }();
        return cases;
    }
};

QTEST_GUILESS_MAIN(TestDocumentKinds)
#include "test_document_kinds.moc"
