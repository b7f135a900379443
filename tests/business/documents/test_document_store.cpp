// The document store with a kind configured only here (the transfer tables,
// which no window writes yet): a new kind needs no store code.

#include "business/documents/document_store.h"

#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/documents/document_fixture.h"

#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using bizcore::DocumentStore;
using bizcore::DocumentStoreSpec;
using bizcore::SaveContext;
using bizcore::StoredDocument;
using bizcore::StoreOutcome;
using deliverytest::lines;
using deliverytest::rows;
using deliverytest::run;
using rt::Value;
using storetest::document;

namespace {

// Goods leave the first store and arrive in the second, so a line of 3 shows as -3 under 产品库 and 3
// under 二号库 in the stock checks.
const QString kFrom = QStringLiteral("产品库");
const QString kTo = QStringLiteral("二号库");

// Holds the whole configuration of the kind. It is returned by value, so a test can switch rules
// or hooks on its own copy without changing what the next test gets.
DocumentStoreSpec transferSpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("调拔单");
    s.headTable = QStringLiteral("T_BillDb");
    s.lineTable = QStringLiteral("T_BillDbDetail");
    s.numbers = bizcore::NumberRule::transfer();
    s.kind = bizcore::DocKind::Transfer;
    // Head columns whose stored value outlives a re-save. saveResaveDelete sets IsPrint to 1
    // directly in the table and expects to find it there after the document is saved again.
    s.keptColumns = {"IsPrint"};
    s.lineColumns = {"ProductID", "ProductName", "Amount", "Price", "BillMoney", "Ph"};
    // These line columns take their value from the head, not from the grid: Ck and Drck in the
    // detail rows are the stores prepareHead sets. A column listed here must therefore be filled
    // on the head before the lines are written.
    s.lineHeadColumns = {"NDate", "Ck", "Drck"};
    s.emptyTextColumns = {"Ph"};
    s.stockColumns = {"Ck", "Drck"};
    s.generateCodes = true;
    // Runs inside the save and fills the head from the document and its lines. Returning true lets
    // the save go on. The total is worked out from the lines, so amounts 3 and 5 store a BillNum
    // of 8, and a re-save with one line of 1 stores 1.
    s.prepareHead = [](SaveContext& c) {
        rt::Decimal num;
        for (int r = 1; r <= c.lineCount; ++r)
            num += c.lines.getItem(r, QStringLiteral("amount")).toDecimal();
        c.head.set("NYear", c.doc.date.year()).set("NMonth", c.doc.date.month()).set("NDate", c.doc.now);
        c.head.set("Ck", kFrom).set("Drck", kTo).set("BillNum", num).set("RcdMan", gs_username);
        return true;
    };
    return s;
}

// A kind keyed by text: the repair tables, whose keys are GUIDs.
DocumentStoreSpec textKeySpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("维修单");
    s.headTable = QStringLiteral("T_Bill_Wx");
    s.lineTable = QStringLiteral("T_BillWxDetail");
    s.textKeys = true;
    // The transfer rule is borrowed for its number format only. Its table must be pointed at this
    // kind's own head table, or numbers would be counted on T_BillDb and the second repair
    // document would not get 2017120002.
    s.numbers = bizcore::NumberRule::transfer();
    s.numbers.table = s.headTable;
    s.stockRule = DocumentStoreSpec::StockRule::None;
    s.rebuilds = false;
    s.lineColumns = {"ProductID", "ProductName", "Amount", "Price"};
    s.lineHeadColumns = {"NDate", "Ck"};
    s.prepareHead = [](SaveContext& c) {
        c.head.set("NYear", c.doc.date.year()).set("NMonth", c.doc.date.month()).set("NDate", c.doc.date);
        // IsPrint is blank for a new head. As this hook also runs for a re-save, the kept value
        // has to win over the blank set here; textKeys checks that with 已打印.
        c.head.set("Ck", kFrom).set("IsPrint", "");
        return true;
    };
    s.keptColumns = {"IsPrint"};
    return s;
}

} // namespace

// Runs the store against a real test database held by the one fixture member. Saves go through the
// shared connection rt::sqlca(), while snapshots for "nothing changed" come from a second one, so
// a test that alters the schema or installs a trigger commits before it takes its snapshot. Hooks
// in a copied spec let a test refuse a step or look at what the store hands over.
class TestDocumentStore : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

    // Sorted by store and product so that the result can be compared as a list; 二号库 comes before
    // 产品库 in the expected rows.
    QStringList stock() { return rows("SELECT Ck, PID, Amount FROM T_Store ORDER BY Ck, PID"); }

    // Every table a save touches, read through a second connection.
    QStringList everything()
    {
        // A separate connection sees committed data only, so the snapshot shows what a save or
        // delete really left behind, not what is still pending in the session that ran it.
        rt::Transaction other;
        if (other.connect(tarvo::test::databaseParm(fx.dbPath())) != 0)
            return {QStringLiteral("no second connection: ") + other.sqlErrText()};
        QStringList all;
        // The table name goes in front of its rows, so that a failed comparison shows where the
        // difference lies, and the order by IID makes equal contents give equal lists.
        for (const char* t : {"T_BillDb", "T_BillDbDetail", "T_Store", "T_Sys_Log", "T_Product"})
            all << QString::fromLatin1(t)
                << stocktest::rows(other, QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(QString::fromLatin1(t)));
        return all;
    }

private slots:
    // QtTest calls init and cleanup around each test function and around each data row as well. A
    // case therefore starts on a fixture set up anew, which is why the first number can be
    // expected to be 2017120001 everywhere.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // A grid column no line fills stores no value, whether the line table
    // would fill it by itself (a default) or not.
    void columnNoLineFills()
    {
        QVERIFY(run("ALTER TABLE T_BillDbDetail ADD COLUMN ProductType VARCHAR(20) DEFAULT 'x'"));
        DocumentStoreSpec s = transferSpec();
        // Both columns are named in the spec though no line has a value for them. ProductType has
        // the default 'x', so leaving it out of the insert would store x; the expected NULL shows
        // it must be written explicitly.
        s.lineColumns << QStringLiteral("ProductType") << QStringLiteral("Rem");
        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "5", "1"}});
        const StoreOutcome o = DocumentStore(s).save(document(*ls));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows("SELECT ProductID, ProductType IS NULL, Rem IS NULL FROM T_BillDbDetail ORDER BY IID"),
                 (QStringList{"P1|1|1", "P2|1|1"}));
        // One line's value: every line names the column, the others' empty.
        QCOMPARE(ls->setItem(2, QStringLiteral("producttype"), QStringLiteral("z")), 1);
        const StoreOutcome again = DocumentStore(s).save(document(*ls, o.iid, o.billNo));
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(rows("SELECT ProductID, COALESCE(ProductType, '-'), Rem IS NULL FROM T_BillDbDetail ORDER BY IID"),
                 (QStringList{"P1|-|1", "P2|z|1"}));
    }

    // Takes one document through its whole life. Numbers, stock and log are checked after the
    // steps that change them, so the parts depend on running in this order.
    void saveResaveDelete()
    {
        const DocumentStore store(transferSpec());
        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "5", "1", "B1"}});
        const StoreOutcome first = store.save(document(*ls));
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.billNo, QStringLiteral("2017120001"));
        QCOMPARE(first.showNo, QStringLiteral("DB2017120001"));
        QCOMPARE(rows("SELECT IID, BillNO, ShowNO, Ck, Drck, BillNum, NYear FROM T_BillDb"),
                 QStringList{"1|2017120001|DB2017120001|产品库|二号库|8|2017"});
        QCOMPARE(rows("SELECT BillNO, Ck, Drck, ProductID, Amount, Ph FROM T_BillDbDetail ORDER BY IID"),
                 (QStringList{"2017120001|产品库|二号库|P1|3|", "2017120001|产品库|二号库|P2|5|B1"}));
        // The stock table starts empty, and this kind does not refuse a shortage: the giving store
        // simply goes to -3 and -5.
        QCOMPARE(stock(), (QStringList{"二号库|P1|3", "二号库|P2|5", "产品库|P1|-3", "产品库|P2|-5"}));

        // A re-save under the same key keeps what the kind keeps and rebuilds
        // the stock of the dropped line in both stores.
        QVERIFY(run("UPDATE T_BillDb SET IsPrint = '1'"));
        auto fewer = lines({{"P1", "一", "1", "2"}});
        // Saved under the old key with one line left. The head keeps its IID and number, and the
        // old lines are replaced, not added to.
        const StoreOutcome again = store.save(document(*fewer, first.iid, first.billNo));
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(again.iid, first.iid);
        QCOMPARE(rows("SELECT IID, BillNO, IsPrint, BillNum FROM T_BillDb"), QStringList{"1|2017120001|1|1"});
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDbDetail"), QStringList{"P1|1"});
        // Stock is worked out again from the lines that remain: P1 goes from 3 to 1, not to 4, and
        // P2, whose only line was dropped, disappears from both stores.
        QCOMPARE(stock(), (QStringList{"二号库|P1|1", "产品库|P1|-1"})); // a row at 0 goes

        const StoreOutcome gone = store.remove(first.iid);
        QVERIFY2(gone.ok, qPrintable(gone.message));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDb"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDbDetail"), QStringList{"0"});
        QCOMPARE(stock(), QStringList());
        // One log entry for each of the three changes that succeeded, new, changed and deleted,
        // with the kind's name from the spec and the document's number.
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增调拔单：2017120001", "修改调拔单：2017120001", "删除调拔单：2017120001"}));
        // A key that holds nothing deletes nothing.
        const StoreOutcome none = store.remove(first.iid);
        QVERIFY(!none.ok);
        QCOMPARE(none.message, QStringLiteral("删除调拔单失败！"));
    }

    // A kind keyed by text takes a new GUID for its head and each line, and
    // finds, saves again and deletes its stored copy by that text.
    void textKeys()
    {
        const DocumentStore store(textKeySpec());
        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "5", "1"}});
        const StoreOutcome first = store.save(document(*ls));
        QVERIFY2(first.ok, qPrintable(first.message));
        // For a text-keyed kind the numeric key stays 0 and the identity is in key alone, so
        // callers must pass key on to a later save or delete.
        QCOMPARE(first.iid, qint64(0));
        static const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
        QVERIFY2(guid.match(first.key).hasMatch(), qPrintable(first.key));
        QCOMPARE(rows("SELECT IID, BillNO, Ck FROM T_Bill_Wx"), QStringList{first.key + "|2017120001|产品库"});
        // Ordered by product because GUIDs say nothing about the order in which lines were
        // written. The checks need only that the two keys differ from each other and that the
        // first differs from the head's.
        const QStringList lineKeys = rows("SELECT IID FROM T_BillWxDetail ORDER BY ProductID");
        QCOMPARE(lineKeys.size(), 2);
        QVERIFY(lineKeys[0] != lineKeys[1] && lineKeys[0] != first.key);
        for (const QString& k : lineKeys)
            QVERIFY2(guid.match(k).hasMatch(), qPrintable(k));

        // A second document beside it: another key, the next number.
        auto one = lines({{"P3", "三", "1", "1"}});
        const StoreOutcome second = store.save(document(*one));
        QVERIFY2(second.ok, qPrintable(second.message));
        QVERIFY(second.key != first.key);
        QCOMPARE(second.billNo, QStringLiteral("2017120002"));

        // Saved again by its text key: the key and the kept columns stay,
        // the lines are replaced.
        QVERIFY(run("UPDATE T_Bill_Wx SET IsPrint = '已打印'"));
        // The numeric key is 0, which elsewhere in these tests stands for a new document. So isNew
        // is cleared and the text key set by hand; both are needed for the store to find the
        // stored copy instead of writing another head.
        bizcore::StoredDocument again = document(*one, 0, first.billNo);
        again.isNew = false;
        again.key = first.key;
        const StoreOutcome resaved = store.save(again);
        QVERIFY2(resaved.ok, qPrintable(resaved.message));
        QCOMPARE(resaved.key, first.key);
        QCOMPARE(rows("SELECT IID, BillNO, IsPrint FROM T_Bill_Wx WHERE BillNO = '2017120001'"),
                 QStringList{first.key + "|2017120001|已打印"});
        QCOMPARE(rows("SELECT ProductID FROM T_BillWxDetail WHERE BillNO = '2017120001'"), QStringList{"P3"});

        // Deleted by the text key, only that one; an unknown key deletes nothing.
        const StoreOutcome gone = store.remove(first.key);
        QVERIFY2(gone.ok, qPrintable(gone.message));
        QCOMPARE(gone.key, first.key);
        QCOMPARE(rows("SELECT BillNO FROM T_Bill_Wx"), QStringList{"2017120002"});
        QCOMPARE(rows("SELECT BillNO, ProductID FROM T_BillWxDetail"), QStringList{"2017120002|P3"});
        QVERIFY(!store.remove(first.key).ok);
        // The key must be handled as a plain value. Read as part of a condition this text would
        // match every row, while as a value it matches none, so the second document has to be
        // there still.
        QVERIFY(!store.remove(QStringLiteral("' OR 1 = 1 --")).ok);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Wx"), QStringList{"1"});
    }

    // A required cell that holds nothing is as missing as a zero or blanks.
    void requiredCells_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value"); // "~" no value
        QTest::addColumn<bool>("refused");
        QTest::newRow("text, none") << "字符"
                                    << "~" << true;
        QTest::newRow("text, blanks") << "字符"
                                      << "  " << true;
        QTest::newRow("text, present") << "字符"
                                       << "x" << false;
        QTest::newRow("number, none") << "数字"
                                      << "~" << true;
        QTest::newRow("number, zero") << "数字"
                                      << "0" << true;
        // The rule for numbers asks for a value other than zero, not for a positive one, so -1
        // passes.
        QTest::newRow("number, negative") << "数字"
                                          << "-1" << false;
    }
    void requiredCells()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        DocumentStoreSpec s = transferSpec();
        s.requiredColumns = true;
        auto ls = lines({{"P1", "一", "3", "2"}});
        // The number is set as a Decimal and the text as text, so the two types use different grid
        // columns. For "~" the cell is never set, which is how the missing value arises.
        const QString col = type == QStringLiteral("数字") ? QStringLiteral("Rem11") : QStringLiteral("Rem1");
        if (value != QStringLiteral("~"))
            ls->setItem(1, col, type == QStringLiteral("数字") ? Value(*rt::Decimal::parse(value)) : Value(value));
        StoredDocument d = document(*ls);
        // Describes the column to the store: its name, the caption, the type and a last text. The
        // caption is what the refusal shows the user, here 自定义, and markRow then points at the
        // line to be filled, counted from 1.
        d.columns = {{col, QStringLiteral("自定义"), type, QStringLiteral("1")}};
        const StoreOutcome o = DocumentStore(s).save(d);
        QFETCH(bool, refused);
        QCOMPARE(o.ok, !refused);
        if (refused) {
            QCOMPARE(o.message, QStringLiteral("请输入自定义后再进行保存！"));
            QCOMPARE(o.markRow, 1);
        }
    }

    // A kind that moves no stock rebuilds nothing; its lines are written all the same.
    void kindWithoutRebuild()
    {
        DocumentStoreSpec s = transferSpec();
        // Both settings are turned off together: this one ends the stock rule, the next the
        // rebuild. Stock must stay empty after the save and also after the delete, although the
        // head still names two stores.
        s.stockRule = DocumentStoreSpec::StockRule::None;
        s.rebuilds = false;
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome o = DocumentStore(s).save(document(*ls));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDbDetail"), QStringList{"1"});
        QCOMPARE(stock(), QStringList());
        QVERIFY(DocumentStore(s).remove(o.iid).ok);
        QCOMPARE(stock(), QStringList());
    }

    // Several documents saved as one unit: all of them or none, each number
    // the one after the one before, the stock what all their lines give, a
    // product two of them add added once, each its log.
    void severalInOneUnit_data()
    {
        // The same documents are saved with both settings of together, and the expected rows do
        // not depend on it. The refused column is the place of the document a hook rejects,
        // counted from 1, with 0 for none.
        QTest::addColumn<bool>("together");
        QTest::addColumn<int>("refused");
        QTest::newRow("all saved") << true << 0;
        QTest::newRow("the third refused") << true << 3;
        QTest::newRow("apart, all saved") << false << 0;
        QTest::newRow("apart, the third refused") << false << 3;
    }
    void severalInOneUnit()
    {
        QFETCH(bool, together);
        QFETCH(int, refused);
        DocumentStoreSpec s = transferSpec();
        s.together = together;
        s.generateCodes = false;
        s.newProduct = bizcore::writeLineProduct;
        // P2 and P3 are known products and P1 is not. P1 appears in the first and the second
        // document, so it must be added by the first and found by the second; the product check at
        // the end expects it exactly once.
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (1, 'P2', '二'), (2, 'P3', '三')"));
        auto a = lines({{"P1", "一", "3", "2"}, {"P2", "二", "1", "1"}});
        auto b = lines({{"P1", "一", "2", "2"}});
        auto c = lines({{"P3", "三", "4", "1"}});
        QList<StoredDocument> docs{document(*a), document(*b), document(*c)};
        for (StoredDocument& d : docs)
            d.stockStores = {kFrom, kTo};
        // The document is recognised by its address, so this works only while the store hands the
        // hook the very elements of docs. Changing docs after this point could move them. With
        // refused at 3 the first two pass and the third is rejected after them.
        s.checkLines = [&](SaveContext& ctx) {
            return refused == 0 || &ctx.doc != &docs.at(refused - 1) || ctx.refuse(QStringLiteral("不能保存"));
        };
        const QStringList before = everything();
        QList<StoreOutcome> saved;
        int failedAt = -1;
        const StoreOutcome o = DocumentStore(s).saveAll(docs, &saved, &failedAt);
        if (refused > 0) {
            QVERIFY(!o.ok);
            QCOMPARE(o.message, QStringLiteral("不能保存"));
            // The position reported is counted from 1 as well, so it equals the refused column.
            // The snapshot must then match in full: the numbers, stock, logs and products of the
            // first two documents may not remain.
            QCOMPARE(failedAt, refused);
            QCOMPARE(everything(), before);
            return;
        }
        QVERIFY2(o.ok, qPrintable(o.message));
        QStringList numbers;
        for (const StoreOutcome& one : std::as_const(saved))
            numbers << one.billNo;
        QCOMPARE(numbers, (QStringList{"2017120001", "2017120002", "2017120003"}));
        QCOMPARE(rows("SELECT BillNO, ShowNO, BillNum FROM T_BillDb ORDER BY IID"),
                 (QStringList{"2017120001|DB2017120001|4", "2017120002|DB2017120002|2", "2017120003|DB2017120003|4"}));
        QCOMPARE(rows("SELECT BillNO, ProductID, Amount FROM T_BillDbDetail ORDER BY IID"),
                 (QStringList{"2017120001|P1|3", "2017120001|P2|1", "2017120002|P1|2", "2017120003|P3|4"}));
        // Stock sums over the documents of the unit: P1 moves 3 in the first and 2 in the second,
        // which gives 5 and -5.
        QCOMPARE(
            stock(),
            (QStringList{"二号库|P1|5", "二号库|P2|1", "二号库|P3|4", "产品库|P1|-5", "产品库|P2|-1", "产品库|P3|-4"}));
        QCOMPARE(rows("SELECT ProductID, ProductName FROM T_Product ORDER BY ProductID"),
                 (QStringList{"P1|一", "P2|二", "P3|三"}));
        QCOMPARE(rows("SELECT Log FROM T_Sys_Log ORDER BY RowKey"),
                 (QStringList{"新增调拔单：2017120001", "新增调拔单：2017120002", "新增调拔单：2017120003"}));
    }

    // A kind's reads are answered by name, together or apart: a read added
    // in front of another leaves its answer where the kind looks for it.
    void readsAnsweredByName_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("apart") << false;
        QTest::newRow("together") << true;
    }
    void readsAnsweredByName()
    {
        QFETCH(bool, together);
        DocumentStoreSpec s = transferSpec();
        s.together = together;
        // The first read has no name of its own and is answered under its step, head; the second
        // belongs to the same step but is called eight. The answers must be 7 and 8 whatever order
        // the reads stand in.
        s.reads = [](SaveContext&) {
            return QList<bizcore::SaveRead>{
                {QStringLiteral("head"), {QStringLiteral("SELECT 7"), {}}, 1},
                {QStringLiteral("head"), {QStringLiteral("SELECT 8"), {}}, 1, QStringLiteral("eight")}};
        };
        QStringList seen;
        s.checkHead = [&](SaveContext& c) {
            // Asking by name gives 8 for eight and 7 for head. A name no read carries yields a
            // result with no rows instead of an error, hence the final 0.
            seen << c.answer(QStringLiteral("eight")).value(1, 1).toString()
                 << c.answer(QStringLiteral("head")).value(1, 1).toString()
                 << QString::number(c.answer(QStringLiteral("none")).rowCount());
            return true;
        };
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome o = DocumentStore(s).save(document(*ls));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(seen, (QStringList{"8", "7", "0"}));
    }
    // Two reads of one name would answer for each other: the save stores
    // nothing and says its read failed.
    void readsOfOneNameRefused()
    {
        QFETCH(bool, together);
        DocumentStoreSpec s = transferSpec();
        s.together = together;
        // Neither read has a name of its own, so both would be answered under head and a hook
        // could not tell 7 from 8.
        s.reads = [](SaveContext&) {
            return QList<bizcore::SaveRead>{{QStringLiteral("head"), {QStringLiteral("SELECT 7"), {}}, 1},
                                            {QStringLiteral("head"), {QStringLiteral("SELECT 8"), {}}, 1}};
        };
        bool checked = false;
        // The assignment is meant: it records that the hook was reached and returns true. The flag
        // must stay false, because the save has to stop at the reads, before the head is checked.
        s.checkHead = [&](SaveContext&) { return checked = true; };
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome o = DocumentStore(s).save(document(*ls));
        QVERIFY(!o.ok);
        QVERIFY(!checked);
        QCOMPARE(o.step, QStringLiteral("head"));
        QCOMPARE(stock(), QStringList());
    }
    // QtTest finds test data by the method's name plus _data, so this forwards to the same two
    // rows, apart and together.
    void readsOfOneNameRefused_data() { readsAnsweredByName_data(); }

    void changeRecord()
    {
        auto ls = lines({{"P1", "一", "3", "2"}, {"P2", "二", "1", "1"}});
        // Empties the amount of the second line, so the record shows P2-- with nothing after the
        // dashes. The last argument of the calls below is the number of lines to list: with 0 only
        // the word 修改后 is left.
        ls->setItem(2, "amount", Value());
        QCOMPARE(bizcore::changeRecord(QStringLiteral("修改前|P1--2"), *ls, 2),
                 QStringLiteral("修改前|P1--2修改后|P1--3|P2--"));
        QCOMPARE(bizcore::changeRecord(QString(), *ls, 0), QStringLiteral("修改后"));
        // Cut at the length kept, whole lines or not.
        QCOMPARE(bizcore::changeRecord(QStringLiteral("前"), *ls, 2, 8), QStringLiteral("前修改后|P1-"));
        // The limit counts characters, not bytes, and includes the old text: 前修改后 takes 4, |P1--3
        // another 6 and the next bar makes 11. With 8 the cut falls between the two dashes.
        QCOMPARE(bizcore::changeRecord(QStringLiteral("前"), *ls, 2, 11), QStringLiteral("前修改后|P1--3|"));
    }

    void checkHookRunsBeforeTheDelete()
    {
        DocumentStoreSpec s = transferSpec();
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome saved = DocumentStore(s).save(document(*ls));
        QVERIFY(saved.ok);
        // The hook already has the document's number when it runs, so it can name it in its
        // refusal. Its message reaches the caller unchanged, and the snapshot shows that neither
        // the rows nor the log were touched.
        s.beforeRemove = [](bizcore::DeleteContext& c) {
            return c.refuse(QStringLiteral("收货仓库库存不足：") + c.billNo);
        };
        const QStringList before = everything();
        const StoreOutcome refused = DocumentStore(s).remove(saved.iid);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QStringLiteral("收货仓库库存不足：2017120001"));
        QCOMPARE(everything(), before);
    }

    // A delete that fails at the head or the lines says which, where the
    // kind has texts for them, and leaves everything as it was.
    void deleteFailureTexts_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("head") << "BEFORE DELETE ON T_BillDb"
                              << "删除调拔单失败3！";
        QTest::newRow("lines") << "BEFORE DELETE ON T_BillDbDetail"
                               << "删除调拔单失败4！";
        // The stock table has no text of its own in the spec, so a failure there falls back to the
        // general sentence built with the kind's name.
        QTest::newRow("stock") << "BEFORE DELETE ON T_Store"
                               << "删除调拔单失败！";
    }
    void deleteFailureTexts()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        DocumentStoreSpec s = transferSpec();
        s.deleteHeadFailed = QStringLiteral("删除调拔单失败3！");
        s.deleteLinesFailed = QStringLiteral("删除调拔单失败4！");
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome saved = DocumentStore(s).save(document(*ls));
        QVERIFY(saved.ok);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
        // The trigger has to be committed first. The failed delete is undone, and an uncommitted
        // trigger would go with it; the second connection that takes the snapshot also sees
        // committed data only.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything();
        const StoreOutcome o = DocumentStore(s).remove(saved.iid);
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(everything(), before);
    }

    // The demo firm's stock documents are what the store writes: numbers by
    // their kind's rule (yyyymm of the document, four digits, the kind's
    // letters before the shown number) and head totals that are their lines'.
    void demoStockDocumentsFollowTheStore()
    {
        // The fixture from init is given up and the base class's setUp called with true in its
        // place, by its qualified name, so that the demo documents are there. The usual cleanup
        // still ends it.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        struct Kind {
            bizcore::NumberRule rule;
            const char* lines;
        };
        const Kind kinds[] = {{bizcore::NumberRule::transfer(), "T_BillDbDetail"},
                              {bizcore::NumberRule::loss(), "T_BillSyDetail"},
                              {bizcore::NumberRule::stocktaking(), "T_BillPdDetail"}};
        int documents = 0;
        for (const Kind& k : kinds) {
            const QString table = k.rule.table;
            // Reads each head with the sums of its own lines beside it, matched by BillNO. Fields
            // 3 and 5 are then the stored and the summed quantity, 4 and 6 the stored and the
            // summed money.
            const QStringList heads = rows(
                QStringLiteral("SELECT BillNO, ShowNO, NDate, BillNum, BillMoney, "
                               "(SELECT SUM(d.Amount) FROM %2 d WHERE d.BillNO = h.BillNO), "
                               "(SELECT SUM(d.BillMoney) FROM %2 d WHERE d.BillNO = h.BillNO) FROM %1 h ORDER BY IID")
                    .arg(table, QString::fromLatin1(k.lines)));
            for (const QString& head : heads) {
                const QStringList f = head.split(u'|');
                QVERIFY2(f.size() == 7, qPrintable(head));
                // The first seven characters of the date without the dash give the month part:
                // 2017-12 becomes 201712, and a number such as 2017120001 must be that plus four
                // digits.
                const QString month = f[2].left(7).remove(u'-');
                QVERIFY2(
                    QRegularExpression(QStringLiteral("^") + month + QStringLiteral("\\d{4}$")).match(f[0]).hasMatch(),
                    qPrintable(table + u' ' + head));
                QCOMPARE(f[1], k.rule.fixedPrefix + f[0]);
                QCOMPARE(f[3], f[5]); // quantity
                QCOMPARE(f[4], f[6]); // money
                ++documents;
            }
        }
        // Without this the loops would pass on empty tables, having compared nothing.
        QVERIFY(documents >= 3);
    }

    // A failure at each step leaves every table as the stored copy had it,
    // and the caller's lines as they were handed over.
    void failureAtEachStep_data()
    {
        // The step column holds the exact text the store reports in StoreOutcome::step, so it has
        // to follow the store's wording, the line's number included.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("trigger"); // "" for the number
        QTest::newRow("number") << "number"
                                << "";
        QTest::newRow("head") << "head"
                              << "BEFORE INSERT ON T_BillDb";
        QTest::newRow("line 3") << "line 3"
                                << "BEFORE INSERT ON T_BillDbDetail WHEN NEW.ProductID = 'P3'";
        QTest::newRow("recalculation") << "recalculation"
                                       << "BEFORE INSERT ON T_Store WHEN NEW.PID = 'P3'";
        QTest::newRow("log") << "log"
                             << "BEFORE INSERT ON T_Sys_Log";
    }
    void failureAtEachStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, trigger);
        DocumentStoreSpec s = transferSpec();
        auto ls = lines({{"P1", "一", "3", "2"}});
        // Saved before the trigger is installed, so that there is a stored copy which the failing
        // re-save could damage.
        const StoreOutcome saved = DocumentStore(s).save(document(*ls));
        QVERIFY(saved.ok);
        if (trigger.isEmpty())
            s.numbers.table = QStringLiteral("T_NoSuchTable");
        else
            QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything();

        // A new one, and the stored one saved again, both fail alike.
        auto more = lines({{"P1", "一", "1", "2"}, {QString(), "新", "1", "1"}, {"P3", "三", "2", "1"}});
        const QString typed = more->getItemString(2, QStringLiteral("productid"));
        for (qint64 key : {qint64(0), saved.iid}) {
            const StoreOutcome o = DocumentStore(s).save(document(*more, key, saved.billNo));
            // The number step can fail only for a new document. For the stored one the missing
            // table is never asked, so that save succeeds. It is the last pass of the loop, so the
            // snapshot taken before is not compared again.
            const bool expectFail = !(key != 0 && step == QLatin1String("number"));
            if (!expectFail) {
                // A stored document keeps its number: nothing is proposed.
                QVERIFY2(o.ok, qPrintable(o.message));
                continue;
            }
            QVERIFY(!o.ok);
            QCOMPARE(o.step, step);
            QCOMPARE(everything(), before);
            QCOMPARE(more->getItemString(2, QStringLiteral("productid")), typed);
        }
    }

    // A login outside the lock (a tool, the owner) writes the number the
    // save was given and commits while the save's head waits on it: a
    // proposed number is proposed again, once, and the document stored
    // under the next one; a typed one is refused as in use, never changed.
    void numberTakenMeanwhile_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("proposed") << false;
        QTest::newRow("typed") << true;
    }
    void numberTakenMeanwhile()
    {
        if (!tarvo::test::onServer())
            QSKIP("a write outside the lock between a save's read and its write (TARVO_TEST_PG)");
        QFETCH(bool, typed);
        const DocumentStoreSpec s = transferSpec();
        // Asks for the number the save will be offered as well. It is only proposed here, not
        // stored, and the commit below ends the transaction that read it.
        const QString taken = bizcore::NumberService::propose(s.numbers, rt::now().date(), brix::shopScope()).billNo;
        QVERIFY(!taken.isEmpty());
        QCOMPARE(rt::sqlca().commit(), 0);
        rt::Transaction other;
        // The transaction is opened by the script and left open. The server keeps the uncommitted
        // number to itself, and the save's insert of the same number must wait until this one
        // ends.
        QCOMPARE(other.connect(tarvo::test::databaseParm(fx.dbPath())), 0);
        // The script's own transaction: no unit of work, so none of its lock.
        QCOMPARE(other.executeScript(
                     QStringLiteral("BEGIN; INSERT INTO T_BillDb (IID, BillNO, ShowNO) VALUES (9001, '%1', '%1')")
                         .arg(taken)),
                 0);
        std::atomic<bool> committed{false};
        // A thread is needed because the save blocks this one while it waits. It watches through
        // its own connection until exactly one session waits for a lock, then commits the other
        // insert. The loop gives up after 2000 pauses of 5 ms, about 10 seconds plus the queries,
        // so the test cannot hang here.
        std::thread commits([&] {
            rt::Transaction t;
            t.connect(tarvo::test::databaseParm(fx.dbPath()));
            for (int i = 0; i < 2000
                 && stocktest::rows(t,
                                    QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                   "current_database() AND wait_event_type = 'Lock'"))
                     != QStringList{"1"};
                 ++i)
                QThread::msleep(5);
            committed = other.commit() == 0;
        });
        auto ls = lines({{"P1", "一", "3", "2"}});
        StoredDocument d = document(*ls);
        if (typed) {
            d.numberTyped = true;
            d.billNo = d.showNo = taken;
        }
        const StoreOutcome o = DocumentStore(s).save(d);
        // Joined before the first check that could leave the method: destroying a std::thread that
        // is still joinable ends the whole program. After the join, other and committed are no
        // longer used by two threads.
        commits.join();
        QVERIFY(committed);
        if (typed) {
            QVERIFY(!o.ok);
            QCOMPARE(o.message, s.numberInUse);
            // Only the outsider's head 9001 may exist: the typed number is refused and no line of
            // the document is left.
            QCOMPARE(rows("SELECT IID, BillNO FROM T_BillDb"), QStringList{QStringLiteral("9001|") + taken});
            QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDbDetail"), QStringList{"0"});
            return;
        }
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY2(o.billNo > taken, qPrintable(o.billNo));
        // The line must carry the number finally stored, not the one proposed first, so it has to
        // be set again on the second attempt.
        QCOMPARE(rows("SELECT BillNO FROM T_BillDbDetail"), QStringList{o.billNo});
    }

    // The server's session ends at a step: the save keeps that step's
    // numbered text, followed by the engine's sentence for the lost
    // connection, and stores nothing; the next save connects again.
    void lostAtEachStep_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // The engine's sentence follows the step's own text, so the expected message is the two
        // joined. The digit in the first part differs by step and tells where the connection was
        // lost.
        const QString lost = QStringLiteral("与数据库服务器的连接已中断，尚未提交的修改没有保存");
        QTest::newRow("head") << "BEFORE INSERT ON T_BillDb" << QStringLiteral("数据保存没有成功5！") + lost;
        QTest::newRow("recalculation") << "BEFORE INSERT OR UPDATE ON T_Store"
                                       << QStringLiteral("数据保存没有成功4！") + lost;
    }
    void lostAtEachStep()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's session that ends (TARVO_TEST_PG)");
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        // Splits the trigger text into the event and the table, because CREATE TRIGGER needs a
        // name before the first and the DROP below needs the table alone.
        const QStringList parts = trigger.split(QStringLiteral(" ON "));
        // The trigger ends the very session that fires it. The termination arrives as a signal,
        // and the sleep gives the server a point at which to act on it, so the insert cannot
        // finish first.
        QCOMPARE(rt::sqlca().executeScript(
                     QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); "
                                    "RETURN NEW; END $$; CREATE TRIGGER end_session %1 ON %2 FOR EACH ROW "
                                    "EXECUTE FUNCTION end_session();")
                         .arg(parts.at(0), parts.at(1))),
                 0);
        // Must be committed, as the server discards whatever the lost session had not committed,
        // the trigger included.
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = everything();
        auto ls = lines({{"P1", "一", "3", "2"}});
        const StoreOutcome o = DocumentStore(transferSpec()).save(document(*ls));
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        QCOMPARE(everything(), before);
        // Dropped before the last save, which would otherwise lose its session again. That save
        // uses the same lines and must succeed, so the failed attempt may not have left them or
        // the connection unusable.
        QCOMPARE(rt::sqlca().executeScript(QStringLiteral("DROP TRIGGER end_session ON %1").arg(parts.at(1))), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(DocumentStore(transferSpec()).save(document(*ls)).ok);
    }
};

// Supplies main with an application object and runs the class. The generated moc file is included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestDocumentStore)
#include "test_document_store.moc"
