// A stored repair order saved again from the processing window: head in
// place with what the window lacks kept, lines replaced, stock moved by the
// difference, renumbering, refusals, and a failure at any step leaving the
// database as it was, over two shops with the same codes.

#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_store.h"
#include "pos/service/shop_data_service.h"
#include "tests/pos/insert_refused.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/stored_rows.h"

using namespace postest;
using bizcore::StoreOutcome;
using rt::Value;

namespace {

rt::Decimal d(const char* t) { return *rt::Decimal::parse(QString::fromLatin1(t)); }

QString shopRows(const QString& reg)
{
    QString all;
    for (const char* table : {"T_Bill_Wx", "T_BillWxDetail", "T_BillOutPay", "T_Store", "T_Customer"})
        all += rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = ? ORDER BY IID").arg(QString::fromLatin1(table)),
                    {reg})
            + u'\n';
    return all;
}

QString stock(const char* pid, const char* ck = "门店")
{
    return rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND PID = ? AND Ck = ?",
                {QString::fromLatin1(pid), QString::fromUtf8(ck)});
}

struct Line {
    const char *pid, *name, *ys, *size, *amount, *price;
};

// What the window holds after loading the order: its head fields, the
// stored lines, and the print the save compares with.
struct Desk {
    pos::ProcessedOrder order;
    rt::DataStore lines;

    bool load(const QString& iid)
    {
        if (lines.setDataObject(QStringLiteral("dw_bill_wx_det")) != 1 || !pos::readProcessedOrder(iid, order, lines))
            return false;
        order.now = QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7));
        return true;
    }
    void setLines(std::initializer_list<Line> wanted)
    {
        lines.reset();
        for (const Line& l : wanted) {
            const int r = lines.insertRow(0);
            lines.setItem(r, QStringLiteral("productid"), QString::fromUtf8(l.pid));
            lines.setItem(r, QStringLiteral("productname"), QString::fromUtf8(l.name));
            lines.setItem(r, QStringLiteral("ys"), QString::fromUtf8(l.ys));
            lines.setItem(r, QStringLiteral("size"), QString::fromUtf8(l.size));
            lines.setItem(r, QStringLiteral("amount"), Value(d(l.amount)));
            lines.setItem(r, QStringLiteral("inprice"), Value(d("6")));
            lines.setItem(r, QStringLiteral("price"), Value(d(l.price)));
            lines.setItem(r, QStringLiteral("billmoney"), Value(d(l.amount) * d(l.price)));
        }
    }
    StoreOutcome save()
    {
        pos::tidyRepairLines(lines);
        return pos::saveProcessedOrder(order);
    }
};

} // namespace

class TestRepairProcessing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(intake());
    }
    void cleanup() { fx.tearDown(); }

    // The intake and a processing save, each unit run a second time (a
    // retry after a lost lock or connection), store what one run stores.
    void runTwiceStoresOnce()
    {
        auto stored = [&](bool again) {
            cleanup();
            if (!fx.setUp())
                return QMap<QString, QStringList>{{QStringLiteral("!"), {QStringLiteral("no fixture")}}};
            std::optional<rt::RepeatUnitsForTests> repeat;
            if (again)
                repeat.emplace(db());
            Desk desk;
            if (!intake() || !desk.load(iid))
                return QMap<QString, QStringList>{{QStringLiteral("!"), {QStringLiteral("no intake")}}};
            desk.setLines({{"P1", "屏幕", "红", "M", "2", "10"}, {"", "人工费", "", "", "1", "30"}});
            const StoreOutcome o = desk.save();
            if (!o.ok || (repeat && repeat->repeated() < 2))
                return QMap<QString, QStringList>{{QStringLiteral("!"), {o.message, QStringLiteral("not run twice")}}};
            repeat.reset();
            return tarvo::test::storedRows(
                db(), {QStringLiteral("IID"), QStringLiteral("BillIID"), QStringLiteral("RowKey")});
        };
        const auto once = stored(false);
        const auto twice = stored(true);
        const QStringList differ = tarvo::test::storedDifferences(once, twice);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 6).join(u'\n')));
    }

private:
    // The order taken in, with an advance paid in cash.
    bool intake()
    {
        pos::RepairIntake in;
        in.sendDate = QDate(2026, 12, 14);
        in.now = QDateTime(in.sendDate, QTime(10, 0));
        in.custId = QStringLiteral("C1");
        in.custName = QStringLiteral("S1会员");
        in.tel = QStringLiteral("13800000000");
        in.linkMan = QStringLiteral("张三");
        in.ck = QStringLiteral("门店");
        in.rem1 = QStringLiteral("智能手机");
        in.advance = d("50");
        in.payment = pos::RepairPayment{d("50"), QStringLiteral("现金"), {}};
        const StoreOutcome o = pos::RepairStore().saveIntake(in);
        if (!o.ok) {
            qWarning().noquote() << o.message;
            return false;
        }
        iid = o.key;
        return run(db(), "UPDATE T_Bill_Wx SET Rem13 = '原SN', Rem15 = 'R15', PayType = '01', PayTypeName = '现金' "
                         "WHERE IID = ?",
                   {iid})
            && db().commit() == 0;
    }

private slots:

    // The lines replace the stored ones; the stock moves by what changed.
    void quantityMovesStockByTheDifference()
    {
        Desk first;
        QVERIFY(first.load(iid));
        first.setLines({{"P1", "屏幕", "红", "M", "2", "10"}, {"", "人工费", "", "", "1", "30"}});
        StoreOutcome o = first.save();
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(stock("P1"), QStringLiteral("48"));
        Desk again;
        QVERIFY(again.load(iid));
        QCOMPARE(again.lines.rowCount(), 2);
        again.lines.setItem(1, QStringLiteral("amount"), Value(d("3")));
        again.lines.setItem(1, QStringLiteral("billmoney"), Value(d("30")));
        o = again.save();
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(stock("P1"), QStringLiteral("47"));
        QCOMPARE(stock("P1", "仓库"), QStringLiteral("7"));
        // The labour line is no stock.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Store WHERE PID LIKE '2026%'"), QStringLiteral("0"));
        QCOMPARE(rows(db(), "SELECT SortID, ProductID, ProductName, Amount, BillMoney, Ck, CustID, SalesmanID, RcdMan "
                            "FROM T_BillWxDetail WHERE RegID = '1' ORDER BY SortID"),
                 QStringLiteral("1|P1|屏幕|3|30|门店|C1||张三\n2|2026121509050702|人工费|1|30|门店|C1||张三"));
        // What the window has no field for stays; the total is the lines'.
        QCOMPARE(rows(db(), "SELECT BillMoney, BillNum, Rem13, Rem15, PayType, PayTypeName, YfMoney, Ck, BillStatus "
                            "FROM T_Bill_Wx WHERE RegID = '1'"),
                 QStringLiteral("60|1|原SN|R15|01|现金|50|门店|2026-12-14 等待维修"));
    }

    // A new number: one set of lines under it, the payment row follows the
    // shown number; a number another order holds is refused.
    void renumbered()
    {
        Desk desk;
        QVERIFY(desk.load(iid));
        desk.setLines({{"P2", "电池", "", "", "1", "20"}});
        desk.order.billNo = QStringLiteral("202612149999");
        desk.order.showNo = QStringLiteral("WX202612149999");
        const StoreOutcome o = desk.save();
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows(db(), "SELECT BillNO, COUNT(*) FROM T_BillWxDetail WHERE RegID = '1' GROUP BY BillNO"),
                 QStringLiteral("202612149999|1"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND BillNO = 'WX202612149999'"),
                 QStringLiteral("1"));
        QCOMPARE(stock("P2"), QStringLiteral("4"));

        pos::RepairIntake other;
        other.sendDate = QDate(2026, 12, 14);
        other.now = QDateTime(other.sendDate, QTime(11, 0));
        other.custName = QStringLiteral("路人");
        other.ck = QStringLiteral("门店");
        const StoreOutcome second = pos::RepairStore().saveIntake(other);
        QVERIFY(second.ok);
        const QString before = shopRows(QStringLiteral("1"));
        Desk taken;
        QVERIFY(taken.load(iid));
        taken.order.billNo = second.billNo;
        const StoreOutcome refused = taken.save();
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QStringLiteral("单号已经被使用，请重新输入单号！"));
        QCOMPARE(shopRows(QStringLiteral("1")), before);
    }

    // A failure at the third line or at the stock step leaves everything.
    void failureLeavesAll_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("product");
        QTest::newRow("line 3") << "T_BillWxDetail" << "BAD";
        QTest::newRow("stock") << "T_Store" << "P1";
    }
    void failureLeavesAll()
    {
        QFETCH(QString, table);
        QFETCH(QString, product);
        Desk desk;
        QVERIFY(desk.load(iid));
        desk.setLines({{"P1", "屏幕", "红", "M", "1", "10"}});
        QVERIFY(desk.save().ok);
        const QString shop1 = shopRows(QStringLiteral("1")), shop2 = shopRows(QStringLiteral("2"));
        const QByteArray t = table.toLatin1(), p = product.toLatin1();
        QVERIFY(refuseInserts(t.constData(), table == u"T_Store" ? "PID" : "ProductID", p.constData()));
        Desk failing;
        QVERIFY(failing.load(iid));
        // Line 3 is refused by its code; the stock by P1's new address (蓝).
        failing.setLines({{"P1", "屏幕", "红", "M", "2", "10"},
                          {"P2", "电池", "", "", "1", "20"},
                          {product == u"BAD" ? "BAD" : "P1", "坏件", "蓝", "", "1", "5"}});
        const StoreOutcome o = failing.save();
        QVERIFY(!o.ok);
        QVERIFY(!o.message.isEmpty());
        QCOMPARE(shopRows(QStringLiteral("1")), shop1);
        QCOMPARE(shopRows(QStringLiteral("2")), shop2);
    }

    // Two desks opened the order; the second desk's save, over the order
    // as it loaded it, is refused: the order and the stock stay the first
    // desk's.
    void twoDesks()
    {
        Desk a, b;
        QVERIFY(a.load(iid));
        QVERIFY(b.load(iid));
        a.setLines({{"P1", "屏幕", "红", "M", "2", "10"}});
        b.setLines({{"P1", "屏幕", "红", "M", "5", "10"}, {"P2", "电池", "", "", "1", "20"}});
        QVERIFY(a.save().ok);
        QCOMPARE(stock("P1"), QStringLiteral("48"));
        const QString before = shopRows(QStringLiteral("1"));
        const StoreOutcome o = b.save();
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("该单据已被其他用户修改，请重新打开后再保存！"));
        QCOMPARE(shopRows(QStringLiteral("1")), before);
        QCOMPARE(rows(db(), "SELECT ProductID, Amount FROM T_BillWxDetail WHERE RegID = '1' ORDER BY SortID"),
                 rows(db(), "SELECT 'P1', 2"));
        // Loaded again, the second desk's lines are stored.
        QVERIFY(b.load(iid));
        b.setLines({{"P1", "屏幕", "红", "M", "5", "10"}, {"P2", "电池", "", "", "1", "20"}});
        QVERIFY(b.save().ok);
        QCOMPARE(stock("P1"), QStringLiteral("45"));
        QCOMPARE(stock("P2"), QStringLiteral("4"));
    }

    // What is refused stores nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("approved") << "UPDATE T_Bill_Wx SET IsCheck = '已审核'"
                                  << "该单据已经审核，请反审核后再进行修改！";
        QTest::newRow("deleted") << "DELETE FROM T_Bill_Wx" << "该单据已被其他用户删除！";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Desk desk;
        QVERIFY(desk.load(iid));
        QVERIFY(run(db(), change + QStringLiteral(" WHERE IID = ?"), {iid}) && db().commit() == 0);
        const QString before = shopRows(QStringLiteral("1"));
        desk.setLines({{"P1", "屏幕", "红", "M", "1", "10"}});
        const StoreOutcome o = desk.save();
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(shopRows(QStringLiteral("1")), before);
    }

    // The grid before the save: nameless lines go, one placeholder stays
    // when none is left, and it moves no stock.
    void tidy_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("kept"); // productid:productname per line
        QTest::newRow("inner empty lines") << QStringList{"A", "", " ", "D"} << "pA:A|pD:D";
        QTest::newRow("a letter between blanks") << QStringList{" x "} << "p x : x ";
        QTest::newRow("all empty") << QStringList{"", "  "} << "0:";
        QTest::newRow("none") << QStringList{} << "0:";
    }
    void tidy()
    {
        QFETCH(QStringList, names);
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_wx_det")), 1);
        for (const QString& n : names) {
            const int r = lines.insertRow(0);
            lines.setItem(r, QStringLiteral("productid"), QStringLiteral("p") + n);
            lines.setItem(r, QStringLiteral("productname"), n);
        }
        pos::tidyRepairLines(lines);
        QStringList kept;
        for (int r = 1; r <= lines.rowCount(); ++r)
            kept << lines.getItemString(r, QStringLiteral("productid")) + u':'
                    + lines.getItemString(r, QStringLiteral("productname"));
        QTEST(kept.join(u'|'), "kept");
    }

    void placeholderMovesNothing()
    {
        Desk desk;
        QVERIFY(desk.load(iid));
        desk.setLines({});
        const QString stockBefore = rows(db(), "SELECT * FROM T_Store ORDER BY IID");
        QVERIFY(desk.save().ok);
        QCOMPARE(rows(db(), "SELECT SortID, ProductID, Ph FROM T_BillWxDetail WHERE RegID = '1'"), QStringLiteral("1|0|"));
        QCOMPARE(rows(db(), "SELECT * FROM T_Store ORDER BY IID"), stockBefore);
    }

private:
    Fixture fx;
    QString iid;
};

QTEST_MAIN(TestRepairProcessing)
#include "test_repair_processing.moc"
