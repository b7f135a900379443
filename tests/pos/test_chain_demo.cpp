// The chain demo as a shop meets it, made as newdb makes it: its own
// orders leave no stock row below nothing, and its shops, which sell goods
// by serial number, find serial tracking in the till's menu.

#include "business/stock/reorganise.h"
#include "client/startup.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_demo.h"
#include "tests/pos/pos_fixture.h"

#include <QAction>
#include <QApplication>

extern "C" int tarvo_console_chain_demo_returns(const char* connect, const char* shop, char* error, int size);

using namespace postest;

namespace {

// The whole demo as newdb makes it: after each shop's sales its return and
// serial exchange, as that shop connects.
bool make(ChainDemo& demo, QString* why)
{
    if (!demo.make(why))
        return false;
    for (const char* shop : {"1", "2"}) {
        char error[2048] = {0};
        if (!tarvo_console_chain_demo_returns(demo.chain.shopParm(QString::fromLatin1(shop)).toUtf8().constData(), shop,
                                              error, int(sizeof error))) {
            *why = QStringLiteral("shop %1: %2").arg(QLatin1String(shop), QString::fromUtf8(error));
            return false;
        }
    }
    return true;
}

} // namespace

class TestChainDemo : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        gv_regid = 0;
        gv_phname.clear();
    }

    void noStockBelowNothing()
    {
        ChainDemo demo;
        QString why;
        QVERIFY2(make(demo, &why), qPrintable(why));
        QCOMPARE(rows(demo.owner, "SELECT RegID, Ck, PID, Ys, Size, Ph, Amount FROM T_Store WHERE Amount < 0"),
                 QString());
        // Shop 1's earphones: the one sold exchanged for another, one
        // fitted by the repair editor's order.
        QCOMPARE(rows(demo.owner, "SELECT Ph, Amount FROM T_Store WHERE RegID = '1' AND PID = '1004' ORDER BY Ph"),
                 QStringLiteral("SN26030001|1\nSN26030002|0\nSN26030003|0"));
    }

    // What the demo's sales, returns, exchange and repairs moved is what a
    // recount of each shop finds: a shop's first document recounting a
    // product changes its stock by nothing it did not write. Each colour
    // and size row keeps its own quantity; rows of nothing may go.
    void recountChangesNothing()
    {
        ChainDemo demo;
        QString why;
        QVERIFY2(make(demo, &why), qPrintable(why));
        if (!demo.chain.onServer())
            QSKIP("a chain's file holds one shop; its logins are the server's");
        auto stock = [&] {
            return rows(demo.owner,
                        "SELECT RegID, Ck, PID, COALESCE(Ys, ''), COALESCE(Size, ''), Ph, SUM(Amount) FROM "
                        "T_Store GROUP BY RegID, Ck, PID, COALESCE(Ys, ''), COALESCE(Size, ''), Ph HAVING "
                        "SUM(Amount) <> 0 ORDER BY RegID, Ck, PID, 4, 5, Ph");
        };
        const QString before = stock();
        QVERIFY(before.contains(QStringLiteral("|1003|")));
        // A product of several sizes, sold in some of them.
        QVERIFY(before.contains(QStringLiteral("1|一店门市|1001|白|S||")));
        for (int shop : {1, 2}) {
            gv_regid = shop;
            QCOMPARE(rt::sqlca().connect(demo.chain.shopParm(QString::number(shop))), 0);
            QString failure;
            QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
            rt::sqlca().disconnect();
        }
        QCOMPARE(stock(), before);
    }

    void serialTrackingInTheTillMenu()
    {
        ChainDemo demo;
        QString why;
        QVERIFY2(make(demo, &why), qPrintable(why));
        QVERIFY(rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
        tarvo::test::ScriptedDialogs dialogs;
        gv_regid = 1;
        QCOMPARE(rt::sqlca().connect(demo.chain.shopParm(QStringLiteral("1"))), 0);
        startup::makeCaches();
        // As the client reads the column settings at its start.
        startup::readProductColumns();
        QCOMPARE(gv_phname, QStringLiteral("串号"));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("陈小燕");
        gs_msgtitle = QStringLiteral("收银");
        QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
        rt::WindowRef ref = rt::open(QStringLiteral("pos::w_bill_pos"));
        auto* till = ref.as<pos::w_bill_pos>();
        QVERIFY(till);
        QAction* serials = till->menu->menuAction(QStringLiteral("m_串号追踪"));
        QVERIFY(serials);
        QVERIFY(serials->isVisible());
        rt::close(till);
        QApplication::processEvents();
    }
};

QTEST_MAIN(TestChainDemo)
#include "test_chain_demo.moc"
