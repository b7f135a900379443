/*
 * Checks how a product draft becomes product rows, stock rows and a stocktaking document, and that
 * a refused save leaves none of them. Most tests make a database, seed it with rows, take the
 * complete draft from product(), change a part, and run it through the local save(), which sets
 * the session globals first. The results are read back as one text per table and compared whole,
 * so an extra row fails a test as surely as a wrong value. The smaller rules for codes, barcodes,
 * article numbers and document numbers are tested directly.
 */
#include "business/masterdata/product_save.h"
#include "client/globals.h"
#include "runtime/sql/transaction.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/database.h"
#include "tests/support/stored_rows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using bizcore::ProductDraft;
using bizcore::ProductLine;
using bizcore::ProductSave;
using bizcore::SaveOutcome;
using clienttest::Installation;
using rt::Value;

namespace {

using mdtest::rows;

// The fixed time makes derived numbers predictable: day, hour, minute and second give the article
// number 07090503, and year and month give document numbers that begin with 201712.
const QDateTime kNow(QDate(2017, 12, 7), QTime(9, 5, 3));

// Builds one variant with its counted amount. An empty text argument ends up as null in the
// tables, shown as ~ in the expected rows.
ProductLine line(const char* ys, const char* size, const char* tm, int amount)
{
    ProductLine l;
    l.ys = QString::fromUtf8(ys);
    l.size = QString::fromUtf8(size);
    l.tm = QString::fromUtf8(tm);
    l.amount = amount;
    return l;
}

// A complete new product; tests take parts away.
ProductDraft product(const QString& code = QStringLiteral("00012"))
{
    ProductDraft d;
    // The expected money follows from these prices: an amount of 2 gives InMoney 2 x 4 = 8 and
    // BillMoney 2 x 6.5 = 13. fromParts(650, 2) is 6.50, which is read back as 6.5.
    d.row = {{"productid", code},
             {"productname", QStringLiteral("茶杯")},
             {"gg", QStringLiteral("大")},
             {"unit", QStringLiteral("个")},
             {"producttype", QStringLiteral("日用")},
             {"typecode", QStringLiteral("02")},
             {"spell", QStringLiteral("cb")},
             {"inprice", Value(rt::Decimal(4))},
             {"price", Value(rt::Decimal::fromParts(650, 2))},
             {"price2", Value(rt::Decimal(6))},
             {"manufacturer", QStringLiteral("供货甲")},
             {"hh", QStringLiteral("07090503")}};
    return d;
}

// The globals are set on each call because the save reads them: the user name lands in SalesmanID,
// the year and month in NYear and NMonth of the document head. A test that needs another period
// must therefore call ProductSave::save itself.
SaveOutcome save(const ProductDraft& d, const QString& folder = QDir::tempPath())
{
    gs_username = QStringLiteral("张三");
    gv_year = 2017;
    gv_month = 12;
    return ProductSave::save(d, kNow, folder);
}

// These helpers return one text per table, with | between columns, a space between rows and ~ for
// null. A table without rows gives an empty text, so several can be joined and compared with
// QString() to show that nothing was stored.
QString products() { return rows("SELECT IID, ProductID, Ys, Size, TM, ImageFile FROM T_Product ORDER BY IID"); }
QString stock() { return rows("SELECT Ck, PID, Ph, Ys, Size, Tm, Amount, PName, Price FROM T_Store ORDER BY PID"); }
QString pdLines()
{
    // AccAmount is the quantity on the books, PdAmount the counted one and Amount the difference.
    // Both money columns are worked out from the difference, not from the count.
    return rows("SELECT BillNO, ProductID, AccAmount, PdAmount, Amount, InMoney, BillMoney, Rem, SalesmanID "
                "FROM T_BillPdDetail ORDER BY IID");
}
QString pdHeads()
{
    return rows("SELECT BillNO, ShowNO, NYear, NMonth, Jd, BillNum, BillMoney, Rem, Ck FROM T_BillPd ORDER BY IID");
}

} // namespace

class TestProductSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }

    void proposals_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("zeros kept") << QStringList{"000123"} << "000124";
        QTest::newRow("nines widen") << QStringList{"999"} << "1000";
        QTest::newRow("letters do not count") << QStringList{"A12", "0005"} << "0006";
        // As text 99 sorts after 100, and taking it as the largest would propose 100, which is
        // already in use.
        QTest::newRow("numeric maximum, not text order") << QStringList{"99", "100"} << "101";
        // With no numeric code to count from, the width still comes from the codes present: A12
        // has three characters, so the proposal is 001.
        QTest::newRow("only letters: 1 at the width") << QStringList{"A12"} << "001";
        // Without a stored code there is no width to follow, and the proposal stays empty.
        QTest::newRow("empty table") << QStringList{} << "";
    }
    void proposals()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposal);
        QCOMPARE(bizcore::proposeProductCode(codes), proposal);
    }

    void barcodes_data()
    {
        QTest::addColumn<QString>("hh");
        QTest::addColumn<int>("entries"); // dictionary colours after the blank entry
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("barcode");
        // The blank entry at the head of the list is number 1, so c1 is 2 and c3 is 4. The barcode
        // is A1207, then 04 for the colour, then 00 for the blank size.
        QTest::newRow("third colour is number 4") << "A1207" << 3 << "c3"
                                                  << "A12070400";
        // A blank value gives 00 although the list has a blank entry at position 1, the same
        // result as for a colour that is not in the list.
        QTest::newRow("blanks") << "A1207" << 3 << ""
                                << "A12070000";
        QTest::newRow("first colour is 02") << "A1207" << 3 << "c1"
                                            << "A12070200";
        QTest::newRow("unknown colour is 00") << "A1207" << 3 << "紫"
                                              << "A12070000";
        // c100 is entry 101. The colour part grows to three digits instead of being cut, while the
        // size part stays 00, which makes A1207, 101, 00.
        QTest::newRow("100 entries: three digits") << "A1207" << 100 << "c100"
                                                   << "A120710100";
    }
    void barcodes()
    {
        QFETCH(QString, hh);
        QFETCH(int, entries);
        QFETCH(QString, colour);
        QFETCH(QString, barcode);
        QStringList list{QString()};
        for (int i = 1; i <= entries; ++i)
            list << QStringLiteral("c%1").arg(i);
        QCOMPARE(bizcore::lineBarcode(hh, bizcore::entryNumber(list, colour), bizcore::entryNumber(list, QString())),
                 barcode);
    }

    void articleNumberMovesToTheNextFreeSecond()
    {
        Installation db;
        QVERIFY(db.ok);
        QCOMPARE(bizcore::articleCandidate(kNow), QStringLiteral("07090503"));
        // The number for 09:05:03 and the one for the second after it are both taken, so the
        // search has to step twice to reach 07090505.
        QVERIFY(
            db.exec("INSERT INTO T_Product (IID, ProductID, HH) VALUES (1, '1', '07090503'), (2, '2', '07090504')"));
        QCOMPARE(bizcore::nextArticleNumber(kNow), QStringLiteral("07090505"));
    }

    void checks_data()
    {
        // Each row spoils one column of an otherwise complete draft, so the message can come from
        // that column alone. The last column names the field that should get the focus.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value"); // "~" for no value
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << "productid"
                                 << "~"
                                 << "商品编码不能为空！"
                                 << "productid";
        QTest::newRow("letters in the code") << "productid"
                                             << "0012A"
                                             << "商品编码请用数字！"
                                             << "productid";
        // Blanks are not treated as a missing code: they reach the digit check and get its
        // message, not the one for an empty code.
        QTest::newRow("blank code is no number") << "productid"
                                                 << "  "
                                                 << "商品编码请用数字！"
                                                 << "productid";
        QTest::newRow("name never typed") << "productname"
                                          << "~"
                                          << "商品名称不能为空！"
                                          << "productname";
        // A null name and an empty one are separate cases, since a field can be untouched or
        // emptied, and both must give the same message.
        QTest::newRow("name cleared") << "productname"
                                      << ""
                                      << "商品名称不能为空！"
                                      << "productname";
        QTest::newRow("no dimensions") << "gg"
                                       << ""
                                       << "型号不能为空！"
                                       << "gg";
        QTest::newRow("no unit") << "unit"
                                 << "~"
                                 << "单位不能为空！"
                                 << "unit";
        QTest::newRow("no category") << "producttype"
                                     << ""
                                     << "商品类别不能为空！"
                                     << "producttype";
        // The code is well formed and belongs to the seeded product, so the refusal comes from the
        // table. This is the one check that names no column for the focus.
        QTest::newRow("code of another product") << "productid"
                                                 << "00007"
                                                 << "商品编码已被使用，请选择其他编码！"
                                                 << "";
    }
    void checks()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (3, '00007', '旧')"));
        ProductDraft d = product();
        // insert replaces the value product() put under the same key, and ~ is turned into a null
        // value, not into text.
        d.row.insert(column, value == u"~" ? Value() : Value(value));
        // The draft carries a counted line, so the empty stock afterwards shows that the refusal
        // also held back the stock part.
        d.lines = {line("红", "", "111", 2)};
        const SaveOutcome out = save(d);
        QVERIFY(!out.saved);
        QCOMPARE(out.message, message);
        QCOMPARE(out.focusColumn, focus);
        QCOMPARE(products(), QStringLiteral("3|00007|~|~|~|~"));
        QCOMPARE(stock(), QString());
    }

    // A stored product keeps its own code; 000123 is stored with its zeros.
    void ownCodeAndZeros()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (5, '000123', '旧')"));
        ProductDraft d = product(QStringLiteral("000123"));
        // The key marks the draft as the stored product 5. Without it the code 000123 would count
        // as taken by another product.
        d.iid = 5;
        SaveOutcome out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(rows("SELECT IID, ProductID, ProductName FROM T_Product"), QStringLiteral("5|000123|茶杯"));
        // Codes are compared as text, so 123 is not 000123 and is free. This draft has no key, so
        // it is stored as a new product under the next one, 6.
        d = product(QStringLiteral("123"));
        out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.keys, QList<qint64>{6});
    }

    // Three variants of a new product: three products, three stock rows of
    // 产品库, one stocktaking document for all.
    void newProductWithThreeVariants()
    {
        Installation db;
        QVERIFY(db.ok);
        // The seeded head has NMonth 1 but a number of December. The new document still becomes
        // 2017120042, so the count goes by the number itself and not by the period columns.
        QVERIFY(db.exec("INSERT INTO T_BillPd (IID, BillNO, NYear, NMonth) VALUES (4, '2017120041', 2017, 1)"));
        ProductDraft d = product();
        // The blanks around 红 must be gone when it is stored, and the negative count of the third
        // variant must be kept. Further variants take the codes that follow the draft's own: 00013
        // and 00014.
        d.lines = {line(" 红 ", "L", "A1", 2), line("蓝", "", "", 3), line("", "M", "A3", -1)};
        const SaveOutcome out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.codes, (QStringList{"00012", "00013", "00014"}));
        QCOMPARE(products(), QStringLiteral("1|00012|红|L|A1|~ 2|00013|蓝|~|~|~ 3|00014|~|M|A3|~"));
        QCOMPARE(stock(),
                 QStringLiteral("产品库|00012||红|L|A1|2|茶杯|6.5 产品库|00013||蓝|~|~|3|茶杯|6.5 "
                                "产品库|00014||~|M|A3|-1|茶杯|6.5"));
        QCOMPARE(pdLines(),
                 QStringLiteral("2017120042|00012|0|2|2|8|13|新增产品信息|张三 "
                                "2017120042|00013|0|3|3|12|19.5|新增产品信息|张三 "
                                "2017120042|00014|0|-1|-1|-4|-6.5|新增产品信息|张三"));
        // The head sums its lines: 2 + 3 - 1 = 4 pieces and 13 + 19.5 - 6.5 = 26. ShowNO is the
        // same number with PD in front.
        QCOMPARE(pdHeads(),
                 QStringLiteral("2017120041|~|2017|1|~|~|~|~|~ "
                                "2017120042|PD2017120042|2017|12|4|4|26|编辑产品信息|产品库"));
    }

    // A save whose unit runs a second time (a retry after a lost lock or
    // connection) stores what one run stores: the products, their stock and
    // the counted lines, new and edited, every table compared.
    void saveRunTwiceStoresOnce_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edited") << true;
    }
    void saveRunTwiceStoresOnce()
    {
        QFETCH(bool, edit);
        // Runs the scenario in a database of its own and returns its tables, so both runs start
        // from the same state. QVERIFY cannot be used in here because it returns without a value,
        // so a failure is handed back as a map with the key "!".
        auto stored = [&](bool again) {
            Installation db;
            if (!db.ok)
                return QMap<QString, QStringList>{{QStringLiteral("!"), {QStringLiteral("no database")}}};
            ProductDraft d = product();
            d.lines = {line("红", "L", "A1", 2), line("蓝", "", "", 3)};
            // The edited case first stores the product in the normal way. The save under test then
            // changes the count of product 1 from 2 to 5, so a correction is what gets repeated.
            if (edit) {
                const SaveOutcome first = save(d);
                if (!first.saved)
                    return QMap<QString, QStringList>{{QStringLiteral("!"), {first.message}}};
                d = product();
                d.iid = 1;
                d.lines = {line("红", "L", "A1", 5)};
            }
            // The repeater is installed only now, after any preparing save, so that just the save
            // under test runs twice.
            std::optional<rt::RepeatUnitsForTests> repeat;
            if (again)
                repeat.emplace(rt::sqlca());
            const SaveOutcome out = save(d);
            // A repeater that never fired would leave two single runs to compare, and the test
            // would pass without testing anything. That case is therefore reported as a failure.
            if (!out.saved || (repeat && repeat->repeated() == 0))
                return QMap<QString, QStringList>{{QStringLiteral("!"), {out.message, QStringLiteral("not run twice")}}};
            // Repeating is switched off before the tables are read.
            repeat.reset();
            return tarvo::test::storedRows(rt::sqlca(), {QStringLiteral("IID"), QStringLiteral("RowKey")});
        };
        const auto once = stored(false);
        const auto twice = stored(true);
        const QStringList differ = tarvo::test::storedDifferences(once, twice);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 6).join(u'\n')));
    }

    void variantCodeTakenRefusesAll()
    {
        Installation db;
        QVERIFY(db.ok);
        // This product stands in the way of the second variant, not the first: the draft's own
        // code 00012 is free, but the next one, 00013, is not. The whole save must be refused,
        // including the first variant.
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, TM) VALUES (9, '00013', 'X9')"));
        ProductDraft d = product();
        d.lines = {line("红", "", "A1", 2), line("蓝", "", "A2", 3)};
        SaveOutcome out = save(d);
        QVERIFY(!out.saved);
        QCOMPARE(out.message, QStringLiteral("商品编码已被使用，请选择其他编码！"));
        // Code 00020 is free, which leaves the barcode as the only reason to refuse. x9 clashes
        // with the stored X9, so letter case makes no difference.
        d = product(QStringLiteral("00020"));
        d.lines = {line("红", "", "x9", 2)};
        out = save(d);
        QCOMPARE(out.message, QStringLiteral("该条码已经存在，不能重复增加！"));
        QCOMPARE(products(), QStringLiteral("9|00013|~|~|X9|~"));
        QCOMPARE(stock() + pdLines() + pdHeads(), QString());
    }

    // Older data where two products share a barcode: each still saves with
    // the barcode it holds; a barcode the save gives or changes is checked.
    void sharedBarcodeOfOlderData_data()
    {
        QTest::addColumn<qint64>("iid");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tm");
        QTest::addColumn<QString>("message");
        const QString taken = QStringLiteral("该条码已经存在，不能重复增加！");
        QTest::newRow("kept") << qint64(5) << "00005"
                              << "A1"
                              << "";
        // The barcode differs from the product's own only in letter case, so it counts as kept. It
        // is stored as typed, a1.
        QTest::newRow("kept, other letter case") << qint64(6) << "00006"
                                                 << "a1"
                                                 << "";
        QTest::newRow("changed to another's") << qint64(5) << "00005"
                                              << "B2" << taken;
        QTest::newRow("new product") << qint64(0) << "00012"
                                     << "A1" << taken;
    }
    void sharedBarcodeOfOlderData()
    {
        QFETCH(qint64, iid);
        QFETCH(QString, code);
        QFETCH(QString, tm);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName, TM) VALUES "
                        "(5, '00005', '旧', 'A1'), (6, '00006', '旧', 'A1'), (7, '00007', '旧', 'B2')"));
        ProductDraft d = product(code);
        d.iid = iid;
        d.tm = tm;
        const SaveOutcome out = save(d);
        QCOMPARE(out.message, message);
        QCOMPARE(out.saved, message.isEmpty());
        const QString stored = rows("SELECT ProductName || '/' || TM FROM T_Product WHERE ProductID = '" + code + "'");
        // Three outcomes: a successful save shows the new name with the barcode as given, a
        // refused edit shows the old row untouched, and a refused new product has no row to read.
        QCOMPARE(stored, message.isEmpty() ? QStringLiteral("茶杯/") + tm : iid ? QStringLiteral("旧/A1") : QString());
    }

    void failureAtLineTwoLeavesNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        // Refuses the stock row of the second variant only, so the failure comes after the save
        // has passed the first.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE INSERT ON T_Store WHEN NEW.PID = '00013'",
                                           "stock refused"));
        // The trigger must be committed before the save, or the rollback under test could take it
        // away as well.
        QCOMPARE(rt::sqlca().commit(), 0);
        ProductDraft d = product();
        d.lines = {line("红", "", "A1", 2), line("蓝", "", "A2", 3), line("绿", "", "A3", 4)};
        const SaveOutcome out = save(d);
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("库存保存没有成功！1")), qPrintable(out.message));
        QVERIFY(out.message.contains(QStringLiteral("stock refused")));
        // All four tables are joined, so a single row left over from the first variant would fail
        // the comparison.
        QCOMPARE(products() + stock() + pdLines() + pdHeads(), QString());
    }

    // An existing product's stock line corrected: book quantity of its row of
    // 产品库 against the counted one.
    void corrections_data()
    {
        QTest::addColumn<int>("book"); // -1: no stock row
        QTest::addColumn<int>("counted");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("heads");
        // The refresh of the attributes writes the member price too.
        QTest::newRow("5 to 8") << 5 << 8 << "2017120002|00012|5|8|3|12|19.5|修改产品信息|张三"
                                << "产品库|00012||红|~|T1|8|茶杯|6.5|6"
                                << "2017120002|PD2017120002|2017|12|4|3|19.5|编辑产品信息|产品库";
        // The count agrees with the books, so no document is written. The stock row still takes
        // the new name, prices and other attributes from the draft.
        QTest::newRow("unchanged refreshes the attributes") << 5 << 5 << ""
                                                            << "产品库|00012||红|~|T1|5|茶杯|6.5|6"
                                                            << "";
        // Without a stock row the books count as 0 and the whole count of 4 is the difference. The
        // row is created here, not refreshed, and its Price2 stays null. No document was seeded,
        // so the number starts at 0001.
        QTest::newRow("no stock row") << -1 << 4 << "2017120001|00012|0|4|4|16|26|修改产品信息|张三"
                                      << "产品库|00012||红|~|T1|4|茶杯|6.5|~"
                                      << "2017120001|PD2017120001|2017|12|4|4|26|编辑产品信息|产品库";
    }
    void corrections()
    {
        QFETCH(int, book);
        QFETCH(int, counted);
        QFETCH(QString, lines);
        QFETCH(QString, stock);
        QFETCH(QString, heads);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (7, '00012', '旧名')"));
        // A book quantity of -1 seeds nothing, which also changes the document number: 0001 is in
        // use only when a first count exists.
        if (book >= 0) {
            // The first count booked what the row holds.
            QVERIFY(db.exec("INSERT INTO T_BillPd (IID, BillNO, NYear, NMonth) VALUES (1, '2017120001', 2017, 12)"));
            QVERIFY(db.exec("INSERT INTO T_BillPdDetail (IID, BillNO, Ck, ProductID, Ph, Amount) "
                            "VALUES (1, '2017120001', '产品库', '00012', '', ?)",
                            {Value(book)}));
            QVERIFY(db.exec("INSERT INTO T_Store (IID, Ck, PID, Ph, PName, Amount) VALUES (1, '产品库', '00012', '', "
                            "'旧名', ?)",
                            {Value(book)}));
        }
        ProductDraft d = product();
        d.iid = 7;
        d.lines = {line("红", "", "T1", counted)};
        const SaveOutcome out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        // Filtering by the remark leaves out the seeded line, which has none, so just the document
        // of this save is compared.
        QCOMPARE(rows("SELECT BillNO, ProductID, AccAmount, PdAmount, Amount, InMoney, BillMoney, Rem, SalesmanID "
                      "FROM T_BillPdDetail WHERE Rem = '修改产品信息' ORDER BY IID"),
                 lines);
        QCOMPARE(
            rows("SELECT Ck, PID, Ph, Ys, Size, Tm, Amount, PName, Price, Price2 FROM T_Store WHERE Ck = '产品库'"),
            stock);
        QCOMPARE(rows("SELECT BillNO, ShowNO, NYear, NMonth, Jd, BillNum, BillMoney, Rem, Ck FROM T_BillPd "
                      "WHERE Rem = '编辑产品信息'"),
                 heads);
    }

    // A database made before the stock rows' member price gains the column
    // at its next connect, and the refresh writes it.
    void olderDatabaseGainsTheMemberPrice()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (7, '00012', '旧名')"));
        QVERIFY(db.exec("INSERT INTO T_BillPd (IID, BillNO, NYear, NMonth) VALUES (1, '2017120001', 2017, 12)"));
        QVERIFY(db.exec("INSERT INTO T_BillPdDetail (IID, BillNO, Ck, ProductID, Ph, Amount) "
                        "VALUES (1, '2017120001', '产品库', '00012', '', 5)"));
        QVERIFY(db.exec(
            "INSERT INTO T_Store (IID, Ck, PID, Ph, PName, Amount) VALUES (1, '产品库', '00012', '', '旧名', 5)"));
        // Puts the table in its older form. The column has to go before the reconnect below, since
        // the connect is what adds it again.
        QVERIFY(db.exec("ALTER TABLE T_Store DROP COLUMN Price2"));
        const QString parm = tarvo::test::databaseParm(db.folder.filePath("Database/Database.mdb"));
        QCOMPARE(rt::sqlca().disconnect(), 0);
        QCOMPARE(rt::sqlca().connect(parm), 0);
        QVERIFY(
            tarvo::test::tablesWithColumn(rt::sqlca(), QStringLiteral("Price2")).contains(QStringLiteral("t_store")));
        ProductDraft d = product();
        d.iid = 7;
        // The count equals the books on purpose: no correction is due, so the price can reach the
        // stock row only through the refresh.
        d.lines = {line("红", "", "T1", 5)};
        const SaveOutcome out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(rows("SELECT PName, Price, Price2 FROM T_Store"), QStringLiteral("茶杯|6.5|6"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("first of the month") << ""
                                            << "2017120001";
        QTest::newRow("0041 to 0042") << "2017120041"
                                      << "2017120042";
        // The running part is 9999 + 1 = 10000 and follows 201712 in full, without being cut to
        // four digits or starting over.
        QTest::newRow("past 9999 wider") << "2017129999"
                                         << "20171210000";
        QTest::newRow("other month ignored") << "2017110077"
                                             << "2017120001";
    }
    void numbers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, next);
        Installation db;
        QVERIFY(db.ok);
        // The seeded head claims March 1999, yet its number still decides the next one, so NYear
        // and NMonth play no part here.
        if (!stored.isEmpty())
            QVERIFY(db.exec("INSERT INTO T_BillPd (IID, BillNO, NYear, NMonth) VALUES (1, ?, 1999, 3)", {stored}));
        QCOMPARE(ProductSave::stocktakingNumber(kNow.date()), next);
    }

    // fu_store on its own: 1 with nothing to write, 0 and the numbered text
    // when the head is refused, the lines then going with the caller's unit.
    void fuStoreResult()
    {
        Installation db;
        QVERIFY(db.ok);
        QHash<QString, Value> row = product().row;
        QString error;
        QCOMPARE(ProductSave::fu_store(0, {row}, {}, kNow, &error), 1);
        QCOMPARE(error, QString());
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE INSERT ON T_BillPd", "head refused"));
        // The trigger has to outlast the unit below, which ends without a commit.
        QCOMPARE(rt::sqlca().commit(), 0);
        {
            // The unit belongs to the caller, as it does in a full save. Leaving the block without
            // a commit rolls it back before the tables are read.
            rt::UnitOfWork unit;
            QCOMPARE(ProductSave::fu_store(0, {row}, {line("红", "", "A1", 2)}, kNow, &error), 0);
        }
        QVERIFY2(error.startsWith(QStringLiteral("盘点主表保存没有成功5！")), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("head refused")));
        QCOMPARE(stock() + pdLines() + pdHeads(), QString());
    }

    // The head is filed under the working period, numbered by the calendar.
    void workingPeriodOtherThanCalendar()
    {
        Installation db;
        QVERIFY(db.ok);
        ProductDraft d = product();
        d.lines = {line("红", "", "A1", 2)};
        gs_username = QStringLiteral("张三");
        gv_year = 2018;
        gv_month = 1;
        // Calls the save directly, because the local save() would set the period back to December
        // 2017. The number still begins with 201712, while the head is filed under 2018 and 1.
        const SaveOutcome out = ProductSave::save(d, kNow, QDir::tempPath());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(pdHeads(), QStringLiteral("2017120001|PD2017120001|2018|1|1|2|13|编辑产品信息|产品库"));
    }

    void editionThreePricesEveryCode()
    {
        Installation db;
        QVERIFY(db.ok);
        gv_systype = QStringLiteral("3");
        // A stock row in another store under the code the second variant will get, with price 1.
        // It does not make the code count as taken, since no product has it, and the save must
        // raise its price to 6.5 too.
        QVERIFY(db.exec("INSERT INTO T_Store (IID, Ck, PID, Ph, Amount, Price) VALUES (1, '总仓', '00013', '', 1, 1)"));
        ProductDraft d = product();
        d.lines = {line("红", "", "A1", 2), line("蓝", "", "A2", 3)};
        const SaveOutcome out = save(d);
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(rows("SELECT Ck, PID, Price FROM T_Store ORDER BY IID"),
                 QStringLiteral("总仓|00013|6.5 产品库|00012|6.5 产品库|00013|6.5"));
    }

    void picture()
    {
        Installation db;
        QVERIFY(db.ok);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("tea.jpeg"));
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("picture");
        // Closing writes out the buffered bytes, so the save can copy a complete file.
        f.close();
        ProductDraft d = product();
        // A picture that cannot be copied refuses the save, and the product is not stored without
        // it. The same draft can then be saved again and still gets key 1 and code 00012.
        d.picture = dir.filePath(QStringLiteral("missing.jpg"));
        SaveOutcome out = save(d, dir.path());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("图片保存没有成功！")), qPrintable(out.message));
        QCOMPARE(products(), QString());
        d.picture = src;
        d.lines = {line("红", "", "A1", 1), line("蓝", "", "A2", 1)};
        out = save(d, dir.path());
        QVERIFY2(out.saved, qPrintable(out.message));
        // The file is named after the first product's code and keeps its own extension, .jpeg.
        // Both variants point to that one file, so ProductImg holds a single picture.
        QCOMPARE(products(), QStringLiteral("1|00012|红|~|A1|00012.jpeg 2|00013|蓝|~|A2|00012.jpeg"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ProductImg"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("00012.jpeg")});
    }
};

QTEST_MAIN(TestProductSave)
#include "test_product_save.moc"
