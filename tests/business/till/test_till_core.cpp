/*
 * Checks the till's line arithmetic, its files of held sales and its settings file, with the
 * fixture set up before each test and torn down after it. A sale travels from the grid through
 * hold() into a text file and back through recall(); fillSale() builds the sale and allRows()
 * turns a grid into text, so both ends can be compared. Settings go through one shared store,
 * which must be loaded before f_poskey() is asked for a name. The functions ending in _data fill
 * tables whose rows run one by one through the test of the same name.
 */
#include "business/till/held_sales.h"
#include "business/till/till_line.h"
#include "business/till/till_settings.h"
#include "business/till/till_text.h"

#include "runtime/app/classregistry.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "tests/business/till/till_fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using bizcore::HeldSaleStore;
using bizcore::TillLine;
using bizcore::TillSettings;
using tilltest::cell;

namespace {

// Empty text becomes a null value, which is how the tables below say that a field was never filled
// in. Other text must be a valid decimal, as the parse result is used without a check.
rt::Value num(const QString& t)
{
    if (t.isEmpty())
        return {};
    return rt::Value(*rt::Decimal::parse(t));
}

// The year comes last and has a default because a held sale's file name carries no year. Only the
// test that holds in two different years and one name check pass it.
QDateTime at(int month, int day, int h, int m, int s, int year = 2026)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s));
}

} // namespace

// The members share one fixture, so a test may change the current folder or write files without
// the next test seeing them. The helpers are static and take the grid they work on, which lets a
// test fill and compare several grids.
class TestTillCore : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;

    // A sale of three lines: a plain one with a remark holding every
    // character the file format cannot carry as it is, a gift, a return.
    static void fillSale(rt::DataStore& g)
    {
        QVERIFY(g.setDataObject(QStringLiteral("dw_pos_det")) == 1);
        // The tests of the held files rest on this width: 73 columns give 72 tabs in a line, and
        // the damaged file further down counts its fields up to 73.
        QCOMPARE(g.columnCount(), 73);
        // Row 0 means append, and the new row's number is returned. Rows count from 1, so the line
        // with the remark is row 1 for the tests that read or change it.
        int r = g.insertRow(0);
        g.setItem(r, "kc", num("12.5"));
        g.setItem(r, "productid", QStringLiteral("P001"));
        g.setItem(r, "productname", QStringLiteral("可乐 330ml"));
        g.setItem(r, "amount", num("2"));
        g.setItem(r, "inprice", num("1.2"));
        g.setItem(r, "storeprice", num("3"));
        g.setItem(r, "price", num("2.7"));
        g.setItem(r, "zk", num("0.9"));
        g.setItem(r, "jffs", 1);
        g.setItem(r, "jfbl", num("0.1"));
        g.setItem(r, "rem", QStringLiteral("a\tb\r\nc\"d\\te"));
        g.setItem(r, "scrq", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // The computed columns come from the fields set above, so this call has to follow them.
        // Here 2 at 2.7 gives a line amount of 5.4 against a cost of 2 x 1.2 = 2.4.
        TillLine::applyRow(g, r);
        r = g.insertRow(0);
        g.setItem(r, "productid", QStringLiteral("P002"));
        g.setItem(r, "productname", QStringLiteral("纸巾(赠品)"));
        g.setItem(r, "amount", num("1"));
        g.setItem(r, "inprice", num("0.8"));
        g.setItem(r, "storeprice", num("0"));
        g.setItem(r, "price", num("0"));
        g.setItem(r, "zkmoney", num("0"));
        g.setItem(r, "rem", QStringLiteral("赠品"));
        TillLine::applyRow(g, r);
        r = g.insertRow(0);
        g.setItem(r, "productid", QStringLiteral("P003"));
        g.setItem(r, "productname", QStringLiteral("牙刷"));
        // A return is a line with a negative quantity: -1 at 9.9 counts as -9.9. It also carries
        // the number of the sold line it gives back, which has to survive the trip through the
        // file.
        g.setItem(r, "amount", num("-1"));
        g.setItem(r, "inprice", num("4"));
        g.setItem(r, "price", num("9.9"));
        g.setItem(r, "zkmoney", num("9.9"));
        g.setItem(r, "backiid", 4711);
        TillLine::applyRow(g, r);
    }

    // Makes one text per row, with the columns joined by a bar, so that a failed comparison shows
    // which row differs. Rows and columns are both counted from 1, hence the loops that run up to
    // and including the count.
    static QStringList allRows(const rt::DataStore& g)
    {
        QStringList out;
        for (int r = 1; r <= g.rowCount(); ++r) {
            QStringList line;
            // The file holds no null text: an empty text comes back as "".
            for (int c = 1; c <= g.columnCount(); ++c)
                line << (g.columnType(c).type == rt::Type::String ? g.getItemString(r, c) : cell(g.getItem(r, c)));
            out << line.join(u'|');
        }
        return out;
    }

private slots:
    // Qt Test calls this before each test function and again before each row of its table, and
    // cleanup() after it even when a check failed. A row therefore never finds files that an
    // earlier row left behind.
    void init() { QVERIFY(fx.setUp(false)); }
    void cleanup() { fx.tearDown(); }

    // Each row gives eight inputs and the five results expected from them. Points (jf) follow jffs
    // and jfbl, commission (tcmoney) follows tcfs and tcbl, and the rows up to "empty modes" use
    // the first edition's rules.
    void lineComputation_data()
    {
        QTest::addColumn<bool>("networked");
        // An empty text here becomes null through num(). In the results a "~" stands for null,
        // which is not the same as "0".
        QTest::addColumn<QStringList>("in");  // amount, inprice, price, storeprice, jffs, jfbl, tcfs, tcbl
        QTest::addColumn<QStringList>("out"); // inmoney, billmoney, lr, jf, tcmoney
        using L = QStringList;
        // Cost is 3 x 2.333333 = 6.999999, rounded to 7, and the amount is 3 x 4.99 = 14.97, so
        // profit is 7.97. Points are 14.97 x 0.1 = 1.497 and commission 7.97 x 0.05 = 0.3985;
        // neither is rounded to cents.
        QTest::newRow("profit commission") << false << L{"3", "2.333333", "4.99", "", "1", "0.1", "3", "0.05"}
                                           << L{"7", "14.97", "7.97", "1.497", "0.3985"};
        // Mode 2 takes the quantity for both: 3 x 0.1 = 0.3 points and 3 x 0.05 = 0.15 commission.
        QTest::newRow("points by quantity, commission by quantity")
            << false << L{"3", "2.333333", "4.99", "", "2", "0.1", "2", "0.05"}
            << L{"7", "14.97", "7.97", "0.3", "0.15"};
        // Commission mode 1 takes the line amount: 14.97 x 0.05 = 0.7485.
        QTest::newRow("commission by amount") << false << L{"3", "2.333333", "4.99", "", "1", "0.1", "1", "0.05"}
                                              << L{"7", "14.97", "7.97", "1.497", "0.7485"};
        // The first edition has no commission mode 4, so the result is 0 even though a store price
        // is there to work with. The networked rows below do give mode 4 a meaning.
        QTest::newRow("unknown modes, markup unknown here")
            << false << L{"3", "2.333333", "4.99", "5", "3", "0.1", "4", "0.05"} << L{"7", "14.97", "7.97", "0", "0"};
        // A price of 0 is a real price, not a missing one. The whole cost becomes a loss of 7, and
        // commission follows it below zero: -7 x 0.05 = -0.35.
        QTest::newRow("price 0, by profit")
            << false << L{"3", "2.333333", "0", "", "1", "0.1", "3", "0.05"} << L{"7", "0", "-7", "0", "-0.35"};
        QTest::newRow("price 0, by amount")
            << false << L{"3", "2.333333", "0", "", "1", "0.1", "1", "0.05"} << L{"7", "0", "-7", "0", "0"};
        // The same figures as the first row with the quantity negated. Each result only changes
        // its sign, so a sale and its full return cancel out.
        QTest::newRow("return") << false << L{"-3", "2.333333", "4.99", "", "1", "0.1", "3", "0.05"}
                                << L{"-7", "-14.97", "-7.97", "-1.497", "-0.3985"};
        // 0.5 x 0.33 = 0.165 lies exactly between two cents and goes up to 0.17. Cost and amount
        // are rounded separately, and the profit is the difference of the rounded figures.
        QTest::newRow("half cent away from zero")
            << false << L{"0.5", "0.33", "0.33", "", "0", "", "0", ""} << L{"0.17", "0.17", "0", "0", "0"};
        // Null spreads through whatever is worked out from the price, while the cost, which does
        // not need it, is still computed.
        QTest::newRow("empty price empties what needs it")
            << false << L{"3", "2.333333", "", "", "1", "0.1", "3", "0.05"} << L{"7", "~", "~", "~", "~"};
        // With both modes by quantity, points and commission do not touch the price and keep their
        // values although amount and profit are null.
        QTest::newRow("empty price, by quantity")
            << false << L{"3", "2.333333", "", "", "2", "0.1", "2", "0.05"} << L{"7", "~", "~", "0.3", "0.15"};
        // A null mode counts as no mode and gives 0. It does not spread as a null price does.
        QTest::newRow("empty modes") << false << L{"3", "2.333333", "4.99", "", "", "0.1", "", "0.05"}
                                     << L{"7", "14.97", "7.97", "0", "0"};
        // In the networked edition points are 7.5 x 2 = 15 and commission is 3.9 x 0.1 = 0.39.
        QTest::newRow("networked: whole points")
            << true << L{"3", "1.2", "2.5", "", "1", "2", "3", "0.1"} << L{"3.6", "7.5", "3.9", "15", "0.39"};
        QTest::newRow("networked: by quantity")
            << true << L{"3", "1.2", "2.5", "", "2", "2", "2", "0.5"} << L{"3.6", "7.5", "3.9", "6", "1.5"};
        // Mode 4 pays the difference between price and store price for each piece: (2.5 - 3) x 3 =
        // -1.5. The empty rate does no harm because this mode does not use it.
        QTest::newRow("networked: markup")
            << true << L{"3", "1.2", "2.5", "3", "0", "", "4", ""} << L{"3.6", "7.5", "3.9", "0", "-1.5"};
        // Points of 7.5 x 0.1 = 0.75 are rounded to 1, where the first edition would keep the
        // fraction. Commission mode 5 gives 0 here.
        QTest::newRow("networked: mode 5, fractional points")
            << true << L{"3", "1.2", "2.5", "3", "1", "0.1", "5", "0.1"} << L{"3.6", "7.5", "3.9", "1", "0"};
        // A gift has price 0, so the markup is the whole store price, taken away: (0 - 3) x 2 =
        // -6.
        QTest::newRow("networked: gift markup")
            << true << L{"2", "1.2", "0", "3", "0", "", "4", ""} << L{"2.4", "0", "-2.4", "0", "-6"};
        // The prices are rounded before they are multiplied: 1.234 becomes 1.23 and 2.345 becomes
        // 2.35, which leaves a profit of 1.12.
        QTest::newRow("networked: prices worked at cents")
            << true << L{"1", "1.234", "2.345", "", "0", "", "0", ""} << L{"1.23", "2.35", "1.12", "0", "0"};
        QTest::newRow("networked: return")
            << true << L{"-3", "1.2", "2.5", "", "1", "2", "3", "0.1"} << L{"-3.6", "-7.5", "-3.9", "-15", "-0.39"};
        QTest::newRow("networked: empty price")
            << true << L{"3", "1.2", "", "", "1", "2", "3", "0.1"} << L{"3.6", "~", "~", "~", "~"};
        // The quantity 1.005 is rounded to 1.01 first, so the amount is 1.01 x 2 = 2.02.
        // Commission keeps 1.01, while the points are rounded to the whole number 1.
        QTest::newRow("networked: quantity worked at 2 places")
            << true << L{"1.005", "1", "2", "", "2", "1", "2", "1"} << L{"1.01", "2.02", "1.01", "1", "1.01"};
    }
    // Works on a bare TillLine without a grid, so a wrong figure here points to the arithmetic and
    // not to the reading or writing of columns.
    void lineComputation()
    {
        QFETCH(bool, networked);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        TillLine l;
        l.amount = num(in[0]);
        l.inPrice = num(in[1]);
        l.price = num(in[2]);
        l.storePrice = num(in[3]);
        l.jffs = num(in[4]);
        l.jfbl = num(in[5]);
        l.tcfs = num(in[6]);
        l.tcbl = num(in[7]);
        l.compute(networked ? TillLine::Edition::Networked : TillLine::Edition::First);
        QCOMPARE((QStringList{cell(l.inMoney), cell(l.billMoney), cell(l.lr), cell(l.jf), cell(l.tcMoney)}), out);
    }

    // Runs the first row of the table above through a grid: applyRow() reads the inputs from the
    // named columns and writes the results back into the same row. The expected figures must
    // therefore stay equal to that row's.
    void lineOnTheGrid()
    {
        rt::DataStore g;
        QCOMPARE(g.setDataObject(QStringLiteral("dw_pos_det")), 1);
        const int r = g.insertRow(0);
        for (const auto& [c, v] : QList<std::pair<const char*, const char*>>{{"amount", "3"},
                                                                             {"inprice", "2.333333"},
                                                                             {"price", "4.99"},
                                                                             {"storeprice", "6"},
                                                                             {"zk", "0.5"},
                                                                             {"jfbl", "0.1"},
                                                                             {"tcbl", "0.05"}})
            g.setItem(r, QString::fromLatin1(c), num(QString::fromLatin1(v)));
        g.setItem(r, "jffs", 1);
        g.setItem(r, "tcfs", 3);
        QVERIFY(TillLine::applyRow(g, r));
        auto results = [&] {
            return QStringList{cell(g.getItem(r, "inmoney")), cell(g.getItem(r, "billmoney")), cell(g.getItem(r, "lr")),
                               cell(g.getItem(r, "jf")), cell(g.getItem(r, "tcmoney"))};
        };
        const QStringList expected{"7", "14.97", "7.97", "1.497", "0.3985"};
        QCOMPARE(results(), expected);
        QCOMPARE(cell(g.getItem(1, "s_zhje")), QStringLiteral("14.97"));
        // This total is taken at the store price, 3 x 6 = 18, while the one above it uses the line
        // amount.
        QCOMPARE(cell(g.getItem(1, "s_zqje")), QStringLiteral("18"));

        // Only Price decides the amount.
        g.setItem(r, "storeprice", num("100"));
        g.setItem(r, "zk", num("0.1"));
        QVERIFY(TillLine::applyRow(g, r));
        QCOMPARE(results(), expected);

        // Rows count from 1, so with one line in the grid both 2 and 0 are outside. applyRow()
        // refuses them and, as the count below shows, adds no row.
        QVERIFY(!TillLine::applyRow(g, 2));
        QVERIFY(!TillLine::applyRow(g, 0));
        QCOMPARE(g.rowCount(), 1);
    }

    // The quantity total shows the decimals its quantities have (0.5 kg and
    // 1 kg are 1.5), whole totals as before.
    void quantityTotalShowsItsDecimals_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("shown");
        QTest::newRow("weighed") << QStringList{"0.5", "1"} << "1.5";
        QTest::newRow("half") << QStringList{"0.5"} << "0.5";
        QTest::newRow("whole") << QStringList{"1", "2"} << "3";
        QTest::newRow("a return") << QStringList{"-0.25"} << "-0.25";
    }
    // Draws the grid and reads the total as text, because the number of decimals is a matter of
    // the column's display format and would not show in the stored value.
    void quantityTotalShowsItsDecimals()
    {
        QFETCH(QStringList, amounts);
        rt::DataStore g;
        QCOMPARE(g.setDataObject(QStringLiteral("dw_pos_det")), 1);
        for (const QString& a : amounts)
            g.setItem(g.insertRow(0), QStringLiteral("amount"), num(a));
        rt::DataStoreRenderSource source(g);
        rt::RenderOptions options;
        options.screen = true;
        rt::Renderer renderer(source, options);
        QVERIFY(renderer.pageCount() > 0);
        QStringList total;
        // The page index starts at 0, so this is the last page. Comparing the collected texts with
        // a list of one also proves that the total appears there exactly once.
        for (const rt::PlacedObject& po : renderer.pageObjects(renderer.pageCount() - 1))
            if (po.object->name() == u"s_amount")
                total << renderer.objectText(po).trimmed();
        QFETCH(QString, shown);
        QCOMPARE(total, QStringList{shown});
    }

    // The written form has to fit between tabs on a single line, so tab, carriage return, line
    // feed, quote and backslash each turn into a backslash and one more character.
    void escapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("我的店 A-1") << QStringLiteral("我的店 A-1");
        QTest::newRow("tab and line ends") << QStringLiteral("a\tb\r\nc") << QStringLiteral("a\\tb\\r\\nc");
        QTest::newRow("quote, backslash") << QStringLiteral("\"x\\ty\"") << QStringLiteral("\\\"x\\\\ty\\\"");
        QTest::newRow("trailing backslash") << QStringLiteral("c:\\") << QStringLiteral("c:\\\\");
    }
    // Checks both directions, since a held sale or a setting must come back exactly as it was
    // typed.
    void escapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(bizcore::tilltext::escape(value), written);
        QCOMPARE(bizcore::tilltext::unescape(written), value);
        // Older files never escaped: a lone backslash before another letter stays.
        QCOMPARE(bizcore::tilltext::unescape(QStringLiteral("EPSON\\LQ")), QStringLiteral("EPSON\\LQ"));
    }

    // The name is month, day, a dash and the time, each part padded to two digits: 17 December at
    // 14:05:09 gives 1217-140509. The second case shows the padding and that the year leaves no
    // trace.
    void holdName()
    {
        QCOMPARE(HeldSaleStore::fileName(at(12, 17, 14, 5, 9)), QStringLiteral("1217-140509.txt"));
        QCOMPARE(HeldSaleStore::fileName(at(1, 2, 3, 4, 5, 2031)), QStringLiteral("0102-030405.txt"));
    }

    // Follows one sale all the way: hold() writes the file and empties the grid, recall() fills
    // another grid and removes the file. The folder does not exist at first, so hold() has to
    // create it.
    void holdAndRecall()
    {
        rt::DataStore g;
        fillSale(g);
        // Taken before the hold, because hold() leaves the grid with no rows.
        const QStringList before = allRows(g);
        QVERIFY(!QDir(fx.folder->filePath("BillFile")).exists());
        // The folder is the one the client started in, wherever it is now.
        const QString elsewhere = fx.folder->filePath("sub");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir::setCurrent(elsewhere));

        HeldSaleStore store;
        const HeldSaleStore::Result held = store.hold(g, at(12, 17, 14, 5, 9));
        QVERIFY2(held.ok, qPrintable(held.error));
        QCOMPARE(held.path, fx.folder->filePath("BillFile/1217-140509.txt"));
        QCOMPARE(g.rowCount(), 0);
        QCOMPARE(store.list(), QStringList{held.path});

        const QString text = QString::fromUtf8(fx.folder->readFile("BillFile/1217-140509.txt"));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A remark with a tab and line breaks: the file says its texts are escaped.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("#escaped"));
        // One marker line and three sale lines. A tab or line end written as it is would change
        // the count of 72 tabs or the number of lines.
        for (const QString& l : lines.mid(1))
            QCOMPARE(l.count(u'\t'), 72);
        // kc is column 1 and productid column 8. The seven tabs between them show that empty
        // columns keep their place, which matters because the fields carry no names.
        QVERIFY(lines[1].startsWith(QStringLiteral("12.5\t\t\t\t\t\t\tP001\t")));
        QVERIFY(lines[1].contains(QStringLiteral("\ta\\tb\\r\\nc\\\"d\\\\te\t")));

        rt::DataStore back;
        QCOMPARE(back.setDataObject(QStringLiteral("dw_pos_det")), 1);
        back.insertRow(0); // lines on screen are replaced without a question
        const HeldSaleStore::Result recalled = store.recall(held.path, back);
        QVERIFY2(recalled.ok, qPrintable(recalled.error));
        QCOMPARE(allRows(back), before);
        QCOMPARE(back.getItemString(1, "rem"), QStringLiteral("a\tb\r\nc\"d\\te"));
        // The file goes once its lines are back in a grid; left in place, the same sale could be
        // recalled and sold twice.
        QVERIFY(!QFile::exists(held.path));
        QVERIFY(store.list().isEmpty());
    }

    // A sale whose texts need no escape is written as older tills write it,
    // and such a file (an older till's) reads unchanged: its backslashes
    // are text.
    void plainSaleAsOlderTillsWriteIt()
    {
        rt::DataStore g;
        fillSale(g);
        // Replaces the one text that needed escaping. The new remark contains a backslash followed
        // by n, which would turn into a line end if the file were read as escaped, so the missing
        // marker decides how it is read.
        g.setItem(1, "rem", QStringLiteral("\\\\srv\\new"));
        const QStringList before = allRows(g);
        HeldSaleStore store;
        const HeldSaleStore::Result held = store.hold(g, at(12, 17, 14, 5, 9));
        QVERIFY2(held.ok, qPrintable(held.error));
        const QString text = QString::fromUtf8(fx.folder->readFile("BillFile/1217-140509.txt"));
        QVERIFY(!text.contains(QStringLiteral("#escaped")));
        QVERIFY(text.contains(QStringLiteral("\t\\\\srv\\new\t")));
        rt::DataStore back;
        QCOMPARE(back.setDataObject(QStringLiteral("dw_pos_det")), 1);
        QVERIFY(store.recall(held.path, back).ok);
        QCOMPARE(allRows(back), before);
        QCOMPARE(back.getItemString(1, "rem"), QStringLiteral("\\\\srv\\new"));
    }

    // The name is only exact to the second, so a taken name moves on to the next free second:
    // 140509, then 140510, then 140511.
    void holdsInOneSecondKeepBoth()
    {
        HeldSaleStore store;
        rt::DataStore g;
        fillSale(g);
        const auto first = store.hold(g, at(12, 17, 14, 5, 9));
        fillSale(g);
        // One line fewer makes the second sale different from the first, so the row count at the
        // end tells which of the files was recalled.
        g.deleteRow(1);
        const auto second = store.hold(g, at(12, 17, 14, 5, 9));
        QVERIFY(first.ok && second.ok);
        QVERIFY(second.path.endsWith(QStringLiteral("1217-140510.txt")));
        // The same day of another year does not replace the earlier hold.
        fillSale(g);
        const auto third = store.hold(g, at(12, 17, 14, 5, 9, 2027));
        QVERIFY(third.path.endsWith(QStringLiteral("1217-140511.txt")));
        QCOMPARE(store.list().size(), 3);
        rt::DataStore back;
        back.setDataObject(QStringLiteral("dw_pos_det"));
        QVERIFY(store.recall(second.path, back).ok);
        QCOMPARE(back.rowCount(), 2);
    }

    // Collects the cases around an ordinary hold: nothing to hold, a folder with other capitals,
    // and a folder that cannot be created.
    void holdEdges()
    {
        HeldSaleStore store;
        rt::DataStore g;
        QCOMPARE(g.setDataObject(QStringLiteral("dw_pos_det")), 1);
        // Holding an empty grid succeeds but does nothing: the path is empty and no folder is
        // made. Callers must not take ok to mean that a file exists.
        const auto empty = store.hold(g, at(12, 17, 14, 5, 9));
        QVERIFY(empty.ok);
        QVERIFY(empty.path.isEmpty());
        QVERIFY(!QDir(fx.folder->filePath("BillFile")).exists());

        // An existing folder is found whatever its case.
        QVERIFY(QDir().mkpath(fx.folder->filePath("billfile")));
        fillSale(g);
        const auto held = HeldSaleStore().hold(g, at(12, 17, 14, 5, 9));
        QVERIFY(held.ok);
        QCOMPARE(held.path, fx.folder->filePath("billfile/1217-140509.txt"));

        // A folder that cannot be made keeps the sale on screen.
        fillSale(g);
        // This is a plain file, so no folder can be created beneath it. The error has to name the
        // place, and the three lines must still be in the grid, as nothing else holds them.
        QVERIFY(fx.folder->writeFile("blocked", "x"));
        const auto failed = HeldSaleStore(fx.folder->filePath("blocked/BillFile")).hold(g, at(12, 17, 14, 5, 9));
        QVERIFY(!failed.ok);
        QVERIFY(failed.error.contains(QStringLiteral("blocked")));
        QCOMPARE(g.rowCount(), 3);
    }

    // Three ways for a file to be damaged: a wrong number of fields, a field of the wrong type,
    // and bytes that are no text.
    void unreadableHeldFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("too few fields") << QByteArray("1\t2\t3\r\n");
        QByteArray badNumber = "0";
        // Builds a line that is right in everything but one field. The leading 0 and these twelve
        // tabs make fields 1 to 13, "abc" is field 14, and 59 more tabs bring the line to 73.
        for (int i = 2; i <= 13; ++i)
            badNumber += '\t';
        badNumber += "\tabc"; // Amount
        for (int i = 15; i <= 73; ++i)
            badNumber += '\t';
        QTest::newRow("quantity no number") << badNumber;
        // The length is given because the bytes include a zero, where a plain C string would end.
        QTest::newRow("no text") << QByteArray("\x01\x02\x00\x03", 4);
    }
    // A failed recall must change nothing: the file stays on disk, the lines already in the grid
    // stay as they were, and the error names the file.
    void unreadableHeldFile()
    {
        QFETCH(QByteArray, content);
        QVERIFY(fx.folder->writeFile("BillFile/1217-140509.txt", content));
        const QString path = fx.folder->filePath("BillFile/1217-140509.txt");
        rt::DataStore g;
        fillSale(g);
        const QStringList before = allRows(g);
        const auto res = HeldSaleStore().recall(path, g);
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains(QStringLiteral("1217-140509.txt")), qPrintable(res.error));
        QVERIFY(QFile::exists(path));
        QCOMPARE(allRows(g), before);
    }

    // Names are matched without regard to case but otherwise exactly. A name that is not there and
    // one with an empty value both give an empty text.
    void settingLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("as stored") << "Printer"
                                   << "PDF";
        QTest::newRow("lower case") << "printer"
                                    << "PDF";
        QTest::newRow("capitals") << "PRINTER"
                                  << "PDF";
        QTest::newRow("stored in capitals") << "modelname"
                                            << "dw_pos_receipt";
        // The file also holds a "title" further down, which is the same name once case is ignored;
        // the earlier row wins.
        QTest::newRow("first of two") << "Title"
                                      << "一号店";
        QTest::newRow("empty value") << "Rem1"
                                     << "";
        // The blank is part of the name, so this does not find "Printer".
        QTest::newRow("trailing blank") << "Printer "
                                        << "";
        QTest::newRow("missing") << "Xj"
                                 << "";
        // The marker is the last row of the file and still applies to this earlier one, so its
        // place in the file does not matter.
        QTest::newRow("escaped") << "Title2"
                                 << "谢谢\t惠顾\n再见";
    }
    void settingLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QVERIFY(fx.folder->writeFile("PosSet.txt",
                                     "Printer\tPDF\r\nMODELNAME\tdw_pos_receipt\r\nTitle\t一号店\r\n"
                                     "title\t二号店\r\nRem1\t\r\nTitle2\t谢谢\\t惠顾\\n再见\r\n#escaped\t\r\n"));
        // As start-up loads it.
        rt::DataStore& s = TillSettings::store();
        s.setDataObject(QStringLiteral("dw_Pos_Set"));
        // The marker line counts as a row, which makes seven rows for six settings.
        QCOMPARE(s.importFile(QStringLiteral("PosSet.txt")), 7);
        QCOMPARE(bizcore::f_poskey(name), value);
        // The same function reached by its registered name has to give the same answer as the
        // direct call.
        QCOMPARE(rt::ClassRegistry::global().call(QStringLiteral("f_poskey"), {name}).toString(), value);
    }

    // Saves the settings, reads them back by both ways of loading, and then reads an older file.
    // The store s is the shared one, so the calls of value() without a store see what is loaded
    // into it here.
    void settingsSaveAndLoad()
    {
        rt::DataStore& s = TillSettings::store();
        s.setDataObject(QStringLiteral("dw_Pos_Set"));
        QVERIFY(TillSettings::load(s)); // no file: no rows
        QCOMPARE(s.rowCount(), 0);
        QCOMPARE(TillSettings::value(QStringLiteral("Printer")), QString());

        TillSettings::setValue(s, QStringLiteral("Printer"), QStringLiteral("PDF"));
        TillSettings::setValue(s, QStringLiteral("Title"), QStringLiteral("A\tB\r\nC\"D\\E"));
        // Finds the first entry despite the small letter and replaces its value. The row keeps its
        // place and its spelling "Printer", as the saved file shows.
        TillSettings::setValue(s, QStringLiteral("printer"), QStringLiteral("Receipt"));
        // The first text the plain form cannot carry marks the file escaped.
        QCOMPARE(s.rowCount(), 3);
        QString error;
        QVERIFY2(TillSettings::save(s, &error), qPrintable(error));
        const QByteArray file = fx.folder->readFile("PosSet.txt");
        // The marker stands before the first escaped setting but after Printer, since it was added
        // only when Title needed it.
        QCOMPARE(file, QByteArray("Printer\tReceipt\r\n#escaped\t\r\nTitle\tA\\tB\\r\\nC\\\"D\\\\E\r\n"));

        // A plain import and load() must both give the same settings; the import counts three rows
        // because the marker is one of them.
        for (bool startUp : {true, false}) {
            rt::DataStore again;
            again.setDataObject(QStringLiteral("dw_Pos_Set"));
            if (startUp)
                QCOMPARE(again.importFile(QStringLiteral("PosSet.txt")), 3);
            else
                QVERIFY(TillSettings::load(again));
            QCOMPARE(TillSettings::value(again, QStringLiteral("title")), QStringLiteral("A\tB\r\nC\"D\\E"));
            QCOMPARE(TillSettings::value(again, QStringLiteral("Printer")), QStringLiteral("Receipt"));
        }

        // A file of an older installation, in its code page; it escaped
        // nothing, so its backslashes are text.
        QVERIFY(fx.folder->writeFile("PosSet.txt",
                                     rt::toGb18030(QStringLiteral("Title\t我的店\r\nPrinter\t\\\\srv\\new\r\n"))));
        // Loading replaces the earlier rows. If they were kept, the old Title would come first and
        // be found instead of the new one.
        QVERIFY(TillSettings::load(s));
        QCOMPARE(TillSettings::value(QStringLiteral("TITLE")), QStringLiteral("我的店"));
        QCOMPARE(TillSettings::value(QStringLiteral("Printer")), QStringLiteral("\\\\srv\\new"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the include of the .moc file below is
// needed to build its meta-object code.
QTEST_MAIN(TestTillCore)
#include "test_till_core.moc"
