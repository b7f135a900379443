// 库存查询's commands on a row the chain's office read, where the office and
// shop 1 each hold a stock row of key 12 in a store of the same name, with
// movements of their own: on shop 1's row 删除 and 调价 are refused and
// write nothing, 查看 lists shop 1's movements alone; on the office's own
// row every command works on that row alone.

#include "business/stock/reorganise.h"
#include "business/stock/w_chg_price.h"
#include "business/stock/w_store.h"
#include "business/stock/w_store_acc.h"
#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/database.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QtTest>

namespace {

const char* kSameKeys = R"SQL(
INSERT INTO T_Sys_Dict (RegID, IID, DictType, DictName, Code, Name) VALUES
  ('', '00069901', '0006', '仓库', '00069901', '门市'), ('1', '00069901', '0006', '仓库', '00069901', '门市');
INSERT INTO T_Product (RegID, ProductID, ProductName) VALUES ('', 'P1', '鞋'), ('1', 'P1', '鞋');
INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ph, Amount, InPrice, Price) VALUES
  ('', 12, '门市', 'P1', '鞋', '', 0, 2, 5), ('1', 12, '门市', 'P1', '鞋', '', 0, 3, 6);
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Amount, InPrice) VALUES
  ('', '202603020001', '2026-03-02 09:00:00', '门市', 'P1', '鞋', 4, 2),
  ('1', '202603020002', '2026-03-02 10:00:00', '门市', 'P1', '鞋', 3, 3);
)SQL";

const QString kRefused = QStringLiteral("门店的库存只能由该门店修改！");

// Every stock row of key 12 as "shop:in/retail", read by the owner.
QString stored(rt::Transaction& owner)
{
    rt::RowSet rows;
    if (owner.select(QStringLiteral("SELECT RegID, InPrice, Price FROM T_Store WHERE IID = 12 ORDER BY RegID"), {},
                     rows)
        != 0)
        return owner.sqlErrText();
    QStringList out;
    for (int r = 1; r <= rows.rowCount(); ++r)
        out << rows.value(r, 1).toString() + u':' + rows.value(r, 2).toDecimal().toShortString() + u'/'
                + rows.value(r, 3).toDecimal().toShortString();
    return out.join(u' ');
}

// The grid's row of a shop ("" the office's own).
int rowOf(w_store* w, const QString& shop)
{
    rt::DataStore& ds = w->dw_bill->dataStore();
    for (int r = 1; r <= ds.rowCount(); ++r)
        if (ds.getItemString(r, QStringLiteral("regid")).trimmed() == shop)
            return r;
    return 0;
}

w_store* openQuery()
{
    auto* w = rt::open("w_store").as<w_store>();
    if (w && w->ddlb_shop->isVisibleTo(w))
        return w;
    return nullptr;
}

// The movement lists open, each as "title: bill numbers".
QStringList movementLists()
{
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* acc = qobject_cast<w_store_acc*>(top);
        if (!acc || !acc->isLive())
            continue;
        QStringList bills;
        for (int r = 1; r <= acc->dw_bill->rowCount(); ++r)
            bills << acc->dw_bill->getItemString(r, QStringLiteral("billno"));
        out << acc->title() + QStringLiteral(": ") + bills.join(u' ');
        rt::close(acc);
    }
    return out;
}

} // namespace

class TestOfficeStoreRows : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
    }
    void init()
    {
        if (!tarvo::test::onServer())
            QSKIP("the office reads the shops' rows on the tests' database server only");
        // Each test on a chain of its own: the writes change it.
        QVERIFY(chain.make(kSameKeys));
        QVERIFY(chain.as(0));
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // 删除 and 调价 on shop 1's row: refused, no dialog, nothing written;
    // on the office's own row: the dialog prices it, the delete takes it,
    // shop 1's row as it was.
    void writes()
    {
        auto* w = openQuery();
        QVERIFY(w);
        QCOMPARE(w->dw_bill->rowCount(), 2);
        tarvo::test::ScriptedDialogs dialogs;
        int priced = 0;
        auto price = [&priced] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<w_chg_price*>(top); d && d->isLive()) {
                    ++priced;
                    d->em_inprice->setText(QStringLiteral("333"));
                    d->em_price->setText(QStringLiteral("444"));
                    d->cb_ok->triggerClicked();
                    if (d->isLive())
                        rt::close(d);
                }
        };

        w->dw_bill->setRow(rowOf(w, QStringLiteral("1")));
        clienttest::whenModal(price);
        w->triggerEvent("ue_Price");
        QCoreApplication::processEvents();
        w->dw_bill->setRow(rowOf(w, QStringLiteral("1")));
        w->triggerEvent("ue_Del");
        QCOMPARE(dialogs.messages().texts(), (QStringList{kRefused, kRefused}));
        QCOMPARE(priced, 0);
        QCOMPARE(stored(*chain.owner), QStringLiteral(":2/5 1:3/6"));

        dialogs.messages().clear();
        w->dw_bill->setRow(rowOf(w, QString()));
        clienttest::whenModal(price);
        w->triggerEvent("ue_Price");
        QCOMPARE(priced, 1);
        QCOMPARE(stored(*chain.owner), QStringLiteral(":333/444 1:3/6"));
        w->dw_bill->setRow(rowOf(w, QString()));
        w->triggerEvent("ue_Del");
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(stored(*chain.owner), QStringLiteral("1:3/6"));
        // The list read again: shop 1's row alone, still with every shop's.
        QCOMPARE(w->dw_bill->rowCount(), 1);
        QCOMPARE(rowOf(w, QStringLiteral("1")), 1);
        rt::close(w);
    }

    // The hidden recount over every shop's rows rebuilds the office's own
    // stock alone: no office row for a shop's store.
    void recount()
    {
        QVERIFY(chain.owner->executeScript(
                    QStringLiteral("INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ph, Amount) VALUES "
                                   "('1', 13, '1店门市', 'P1', '鞋', '', 5)"))
                    == 0
                && chain.owner->commit() == 0);
        auto* w = openQuery();
        QVERIFY(w);
        QCOMPARE(w->dw_bill->rowCount(), 3);
        tarvo::test::ScriptedDialogs dialogs;
        w->sle_name->setText(bizcore::stockMaintenanceCode());
        QTest::mouseDClick(w->st_3, Qt::LeftButton);
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        rt::RowSet rows;
        QCOMPARE(
            chain.owner->select(QStringLiteral("SELECT RegID, Ck, Amount FROM T_Store ORDER BY RegID, IID"), {}, rows),
            0);
        QStringList out;
        for (int r = 1; r <= rows.rowCount(); ++r)
            out << rows.value(r, 1).toString() + u' ' + rows.value(r, 2).toString() + u' '
                    + rows.value(r, 3).toDecimal().toShortString();
        // The office's own row recounted from its one purchase line.
        QCOMPARE(out, (QStringList{" 门市 4", "1 门市 0", "1 1店门市 5"}));
        rt::close(w);
    }

    // 查看 on each row: the movements of its own shop, the title naming a
    // shop's.
    void view_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shop 1's row") << "1" << QStringLiteral("库存变动查询 - 1 1店: JH202603020002");
        QTest::newRow("the office's own row") << "" << QStringLiteral("库存变动查询: JH202603020001");
    }
    void view()
    {
        QFETCH(QString, shop);
        QFETCH(QString, shown);
        auto* w = openQuery();
        QVERIFY(w);
        w->dw_bill->setRow(rowOf(w, shop));
        w->triggerEvent("ue_View");
        QCOMPARE(movementLists(), QStringList{shown});
        rt::close(w);
    }
};

QTEST_MAIN(TestOfficeStoreRows)
#include "test_office_store_rows.moc"
