// A chain's shop keeps a product's stock by colour and size, one row each:
// a delivery note that recounts the product, and the full recount, leave
// each row its own quantity and the product its total. A line that names
// no size of a row (the delivery note's grid has no size) moves the
// product's lowest row of its colour; one of a colour and size the store
// holds no row of gets its row. A store without a row of the product gets
// a row of each colour and size its lines move in.

#include "business/delivery/bill_store.h"
#include "business/stock/reorganise.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QtTest>

using stocktest::rows;

namespace {

// Shop 1 bought 5 white S and 3 white M last month, and its till sold a
// white M this month; its rows say so.
const char* kTwoSizes = R"SQL(
INSERT INTO T_Product (RegID, ProductID, ProductName, Unit, InPrice, Price) VALUES ('1', 'T1', 'T恤', '件', 35, 79);
INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('1', 'V0001', '张丽');
INSERT INTO T_BillIn (RegID, BillNO, NDate, Ck) VALUES ('1', '2026110001', '2026-11-02 09:00:00', '一店门市');
INSERT INTO T_BillInDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ys, Size, Ph, Amount, InPrice) VALUES
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', 'T1', 'T恤', '白', 'S', '', 5, 35),
  ('1', '2026110001', '2026-11-02 09:00:00', '一店门市', 'T1', 'T恤', '白', 'M', '', 3, 35);
INSERT INTO T_Bill (RegID, BillNO, NDate, Ck, CustID) VALUES ('1', '2026120001', '2026-12-01 10:00:00', '一店门市', '0');
INSERT INTO T_BillDetail (RegID, BillNO, NDate, Ck, ProductID, ProductName, Ys, Size, Ph, Amount, Price) VALUES
  ('1', '2026120001', '2026-12-01 10:00:00', '一店门市', 'T1', 'T恤', '白', 'M', '', 1, 79);
INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) VALUES
  ('1', 1, '一店门市', 'T1', 'T恤', '白', 'S', '', 35, 79, 5),
  ('1', 2, '一店门市', 'T1', 'T恤', '白', 'M', '', 35, 79, 2);
)SQL";

} // namespace

class TestShopSizes : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    QStringList stock()
    {
        return rows(*chain.owner, QStringLiteral("SELECT Ys, Size, Amount FROM T_Store WHERE PID = 'T1' ORDER BY IID"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    }
    void init()
    {
        QVERIFY(chain.make(kTwoSizes));
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        gv_regid = 0;
    }

    void eachSizeKeepsItsOwn()
    {
        // A first recount writes the kept figures the note's starts from.
        QString failure;
        const qint64 tripsBefore = rt::sqlca().roundTrips();
        rt::sqlengine::takeLockedUnits();
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        // A key of several rows is written in the trips every key shares,
        // not in three of its own (a tidy of many colour and size keys went
        // a statement a key): on a server the whole tidy takes the trip
        // that takes the shop's lock and the commit's.
        if (rt::sqlca().onServer()) {
            QCOMPARE(rt::sqlca().roundTrips() - tripsBefore, qint64(2));
            QCOMPARE(int(units.size()), 1);
            QCOMPARE(units.front().trips, qint64(2));
        }
        QCOMPARE(stock(), (QStringList{"白|S|5", "白|M|2"}));

        bizcore::delivery::BillHead h =
            deliverytest::head(QStringLiteral("V0001"), QStringLiteral("张丽"), rt::Decimal(79));
        h.date = QDate(2026, 12, 15);
        h.ck = QStringLiteral("一店门市");
        auto note = deliverytest::lines({{"T1", "T恤", "1", "79"}});
        note->setItem(1, QStringLiteral("ys"), QStringLiteral("白"));
        const auto saved = bizcore::delivery::saveBill(h, *note, {}, QDateTime(h.date, QTime(16, 0)));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(stock(), (QStringList{"白|S|4", "白|M|2"}));

        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), (QStringList{"白|S|4", "白|M|2"}));
    }

    // A note of a black L, a colour and size 一店门市 holds no row of: the
    // save gives it its row (with the commit on a server, its key the
    // shop's), journalled as made, and the white rows keep their own.
    void aColourWithoutARowGetsOne()
    {
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        bizcore::delivery::BillHead h =
            deliverytest::head(QStringLiteral("V0001"), QStringLiteral("张丽"), rt::Decimal(158));
        h.date = QDate(2026, 12, 15);
        h.ck = QStringLiteral("一店门市");
        auto note = deliverytest::lines({{"T1", "T恤", "2", "79"}});
        note->setItem(1, QStringLiteral("ys"), QStringLiteral("黑"));
        note->setItem(1, QStringLiteral("size"), QStringLiteral("L"));
        const auto saved = bizcore::delivery::saveBill(h, *note, {}, QDateTime(h.date, QTime(16, 0)));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(stock(), (QStringList{"白|S|5", "白|M|2", "黑|L|-2"}));
        QCOMPARE(rows(*chain.owner,
                      QStringLiteral("SELECT u.UploadType FROM T_UploadData u JOIN T_Store s ON "
                                     "s.IID = u.DataID AND s.RegID = u.RegID WHERE u.TableName = "
                                     "'t_store' AND s.Ys = '黑'")),
                 QStringList{"insert"});
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(stock(), (QStringList{"白|S|5", "白|M|2", "黑|L|-2"}));
    }

    // A transfer of a white M and two white S into 一店仓库, which holds no
    // row of T1 (its own colour and size none): a row each there, made with
    // the save's commit on a server, and the full recount keeps them and
    // makes them again.
    void aStoreWithoutTheRowGetsTheLinesSizes()
    {
        gv_year = 2026;
        gv_month = 12;
        auto lines = stockdoctest::lines(
            {{QStringLiteral("T1"), QStringLiteral("1")}, {QStringLiteral("T1"), QStringLiteral("2")}});
        lines->setItem(1, QStringLiteral("ys"), QStringLiteral("白"));
        lines->setItem(1, QStringLiteral("size"), QStringLiteral("M"));
        lines->setItem(2, QStringLiteral("ys"), QStringLiteral("白"));
        lines->setItem(2, QStringLiteral("size"), QStringLiteral("S"));
        const bizcore::StockDocument d =
            stockdoctest::transfer(*lines, QStringLiteral("一店门市"), QStringLiteral("一店仓库"));
        const bizcore::StoreOutcome o = saveStockDocument(bizcore::StockKind::transfer(), d);
        QVERIFY2(o.ok, qPrintable(o.message));
        const QString received =
            QStringLiteral("SELECT Ys, Size, Amount FROM T_Store WHERE PID = 'T1' AND Ck = '一店仓库' ORDER BY IID");
        QCOMPARE(rows(*chain.owner, received), (QStringList{"白|M|1", "白|S|2"}));
        QCOMPARE(rows(*chain.owner,
                      QStringLiteral("SELECT Ys, Size, Amount FROM T_Store WHERE PID = 'T1' AND Ck = "
                                     "'一店门市' ORDER BY IID")),
                 (QStringList{"白|S|3", "白|M|1"}));
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(rows(*chain.owner, received), (QStringList{"白|M|1", "白|S|2"}));
        // Made again by the recount, its first row's key taken ahead.
        QCOMPARE(chain.owner->execute(QStringLiteral("DELETE FROM T_Store WHERE Ck = '一店仓库'")), 0);
        QCOMPARE(chain.owner->commit(), 0);
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        QCOMPARE(rows(*chain.owner, received), (QStringList{"白|M|1", "白|S|2"}));
    }
};

QTEST_MAIN(TestShopSizes)
#include "test_shop_sizes.moc"
