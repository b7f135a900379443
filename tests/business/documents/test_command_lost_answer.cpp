// The lists' commands that are not a save, given as their users give them
// (a toolbar button, the question answered): 付款 of a purchase, 完成 of
// ticked orders, the delete of a waybill, of a stock row holding nothing, of
// a purchase and of a transfer. Through a link that loses the commit's
// answer (the commit carried out, or never seen) each is settled: stored
// once, as a twin given without the loss, and told as done; and each one's
// guard refuses a row another connection removed meanwhile.

#include "business/delivery/w_bill_exp_list.h"
#include "business/documents/lost_answer.h"
#include "business/menus/m_store.h"
#include "business/orders/w_bill_dd_list.h"
#include "business/purchases/w_bill_in_list.h"
#include "business/stock/w_bill_db_list.h"
#include "business/stock/w_store.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

using bizcore::LostAnswer;
using bizcore::LostUnit;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// What the commands may change, as another connection reads it.
const char* const kStored[] = {
    "SELECT IID, BillNO, COALESCE(IsSk, '~') FROM T_BillIn ORDER BY IID",
    // The fixture's stocking lines aside: their numbers count on across databases.
    "SELECT BillNO, ProductID, Amount FROM T_BillInDetail WHERE BillNO NOT LIKE 'IN%' "
    "ORDER BY BillNO, ProductID, Amount",
    "SELECT SuppID, SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier ORDER BY SuppID",
    "SELECT IID, BillNO, COALESCE(IsOK, 0) FROM T_Bill_Dd ORDER BY IID",
    "SELECT IID FROM T_Bill_Exp ORDER BY IID",
    "SELECT IID, BillNO FROM T_BillDb ORDER BY IID",
    "SELECT BillNO, ProductID, Amount FROM T_BillDbDetail ORDER BY BillNO, ProductID, Amount",
    "SELECT Ck, PID, COALESCE(Ph, ''), Amount FROM T_Store ORDER BY Ck, PID, Amount",
    "SELECT UserName, Log FROM T_Sys_Log ORDER BY Log",
};

} // namespace

class TestCommandLostAnswer : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<rt::Window> w;

    QStringList other(const QString& sql)
    {
        return stocktest::rowsApart(tarvo::test::databaseParm(fx.dbPath()), sql);
    }
    bool otherRuns(const QString& sql)
    {
        rt::Transaction t;
        return t.connect(tarvo::test::databaseParm(fx.dbPath())) == 0 && t.execute(sql) == 0 && t.commit() == 0;
    }
    QStringList stored()
    {
        QStringList out;
        for (const char* q : kStored)
            out << other(QString::fromUtf8(q)).join(u'\n');
        return out;
    }

    // The documents every command finds: a purchase (1), two orders (1, 2),
    // two waybills (1, 2), a stock row holding nothing (901), a transfer.
    bool seed()
    {
        for (const char* p : {"P1", "P2"})
            if (!fx.stockIn(stockdoctest::kFrom, QString::fromLatin1(p), "100"))
                return false;
        auto in = purchasetest::lines({{"P1", "钢管", "10", "8"}, {"P2", "角钢", "5", "20"}});
        const bizcore::StoreOutcome bought = bizcore::purchase::savePurchase(
            purchasetest::head(QStringLiteral("S1"), QStringLiteral("供应商S1")), *in, {}, rt::now());
        rt::advanceClock(60);
        auto moved = stockdoctest::lines({{"P1", "6"}});
        const bizcore::StoreOutcome sent =
            saveStockDocument(bizcore::StockKind::transfer(), stockdoctest::transfer(*moved));
        rt::advanceClock(60);
        return bought.ok && bought.iid == 1 && sent.ok && sent.iid == 1
            && run("INSERT INTO T_Bill_Dd (IID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, CustID, CustName, "
                   "RcdMan) VALUES (1, '201712080001', '201712080001', 2017, 12, '2017-12-08 09:00:00', "
                   "'2017-12-08 00:00:00', 'C1', '甲', '管理员'), (2, '201712080002', '201712080002', 2017, 12, "
                   "'2017-12-08 09:10:00', '2017-12-08 00:00:00', 'C1', '甲', '管理员');"
                   "INSERT INTO T_Bill_Exp (IID, BillType, Goods, Rec_Name, NDate) VALUES "
                   "(1, '顺丰速运', '一', '收件1', '2017-12-05 09:00:00'), "
                   "(2, '顺丰速运', '二', '收件2', '2017-12-06 09:00:00');"
                   "INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Amount) VALUES "
                   "(901, '产品库', 'P3', '角钢二号', '', 0)");
    }

    // The command's window opened as the desk opens it.
    bool openFor(const QString& command)
    {
        QString name;
        if (command == u"付款" || command == u"进货删除") {
            gi_menuid = 2001;
            gs_menuname = QStringLiteral("采购管理");
            name = QStringLiteral("w_bill_in_list");
        } else if (command == u"完成") {
            name = QStringLiteral("w_bill_dd_list");
        } else if (command == u"快递删除") {
            name = QStringLiteral("w_bill_exp_list");
        } else if (command == u"库存清除") {
            name = QStringLiteral("w_store");
        } else {
            gs_menuname = QStringLiteral("调拔单管理");
            name = QStringLiteral("w_bill_db_list");
        }
        w = rt::open(name).get();
        if (!w)
            return false;
        w->show();
        w->activate();
        QApplication::processEvents();
        return true;
    }
    rt::DataWindow* grid() const { return w->findChild<rt::DataWindow*>(QStringLiteral("dw_bill")); }
    int rowOf(const QString& column, const QString& key) const
    {
        for (int r = 1; r <= grid()->rowCount(); ++r)
            if (grid()->getItemString(r, column) == key)
                return r;
        return 0;
    }
    // The row the command is given on, current (and ticked where the list ticks).
    bool choose(const QString& command)
    {
        const bool stock = command == u"库存清除";
        const QStringList keys = command == u"完成" ? QStringList{"1", "2"} : QStringList{stock ? "901" : "1"};
        for (const QString& key : keys) {
            const int r = rowOf(QStringLiteral("iid"), key);
            if (r < 1)
                return false;
            grid()->setRow(r);
            if (command != u"付款" && !stock)
                grid()->setItem(r, QStringLiteral("checkit"), 1);
        }
        return true;
    }
    // The button the user presses; Yes to its question.
    void give(const QString& command)
    {
        fx.dialogs->messages().clear();
        fx.dialogs->messages().answer(1);
        const QString button = command == u"付款" ? QStringLiteral("m_付款")
            : command == u"完成"                  ? QStringLiteral("m_完成")
                                                  : QStringLiteral("m_删除");
        rt::Menu* menu = nullptr;
        if (auto* list = qobject_cast<bizcore::DocumentList*>(w.data()))
            menu = list->menu;
        else if (auto* stock = qobject_cast<w_store*>(w.data()))
            menu = stock->menu;
        QAction* action = menu ? menu->toolbarAction(button) : nullptr;
        QVERIFY2(action && action->isVisible(), qPrintable(button));
        action->trigger();
        QApplication::processEvents();
    }

    static LostUnit unitOf(const QString& command)
    {
        return command == u"付款" || command == u"完成" ? LostUnit::Command : LostUnit::Delete;
    }
    // The name a command's lost answer is told by.
    static QString nameOf(const QString& command) { return command == u"完成" ? QStringLiteral("标记完成") : command; }

private slots:
    void initTestCase()
    {
        QVERIFY(rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        if (w)
            rt::close(w);
        QApplication::processEvents();
        rt::sqlca().disconnect();
        fx.tearDown();
    }

    void settled_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("delivered"); // the commit reached the server
        for (const char* c : {"付款", "完成", "快递删除", "库存清除", "进货删除", "调拨删除"}) {
            QTest::addRow("%s, stored", c) << QString::fromUtf8(c) << true;
            QTest::addRow("%s, never committed", c) << QString::fromUtf8(c) << false;
        }
    }
    void settled()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(QString, command);
        QFETCH(bool, delivered);
        // The twin: the command given without the loss.
        QVERIFY(seed());
        const QStringList before = stored();
        QVERIFY(openFor(command));
        QVERIFY(choose(command));
        const qint64 tripsBefore = rt::sqlca().roundTrips();
        give(command);
        // The unit's one trip (with the refresh's for 完成 and 库存清除,
        // which re-read the list); 完成 of two orders took three.
        const QHash<QString, qint64> trips{{"付款", 1}, {"完成", 2}, {"快递删除", 1}, {"库存清除", 2}};
        if (trips.contains(command))
            QCOMPARE(rt::sqlca().roundTrips() - tripsBefore, trips.value(command));
        const QStringList twinTold = fx.dialogs->messages().texts();
        const QStringList twin = stored();
        QVERIFY(twin != before);
        rt::close(w);
        QApplication::processEvents();
        rt::sqlca().disconnect();
        fx.tearDown();

        QVERIFY(fx.setUp());
        QVERIFY(seed());
        tarvo::test::LossyLink link;
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        if (viaLink.isEmpty())
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(viaLink), 0);
        QVERIFY(openFor(command));
        QVERIFY(choose(command));
        link.loseNextCommitAnswer(delivered);
        give(command);
        QVERIFY(link.lost());
        // Told as the twin was, the settling's word after its question.
        QStringList told = twinTold;
        const bool asks = command != u"付款" && command != u"库存清除";
        told.insert(asks ? 1 : 0,
                    bizcore::lostAnswerText(unitOf(command), delivered ? LostAnswer::WasStored : LostAnswer::StoredNow,
                                            nameOf(command)));
        QCOMPARE(fx.dialogs->messages().texts(), told);
        QCOMPARE(stored(), twin);
    }

    // Another connection removed the row after the list was read: the
    // command says it did not succeed, and nothing else is changed.
    void guarded_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("付款") << "付款"
                              << "DELETE FROM T_BillIn WHERE IID = 1" << QStringList{"付款没有成功，请重试！"};
        QTest::newRow("完成") << "完成"
                              << "DELETE FROM T_Bill_Dd WHERE IID = 2"
                              << QStringList{"您确定要将这些订单标记为已完成吗？",
                                             "订单标记完成没有成功！该单据已被其他用户删除！"};
        QTest::newRow("快递删除") << "快递删除"
                                  << "DELETE FROM T_Bill_Exp WHERE IID = 1"
                                  << QStringList{"您确定要删除当前单据吗？", "该单据已被其他用户删除！"};
        QTest::newRow("库存清除") << "库存清除"
                                  << "DELETE FROM T_Store WHERE IID = 901" << QStringList{"库存清除没有成功！"};
    }
    void guarded()
    {
        QFETCH(QString, command);
        QFETCH(QString, remove);
        QFETCH(QStringList, told);
        QVERIFY(seed());
        QVERIFY(openFor(command));
        QVERIFY(choose(command));
        // On a file the session's own connection stands in for another's.
        QVERIFY(tarvo::test::onServer() ? otherRuns(remove) : run(remove));
        const QStringList before = stored();
        give(command);
        QCOMPARE(fx.dialogs->messages().texts(), told);
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TestCommandLostAnswer)
#include "test_command_lost_answer.moc"
