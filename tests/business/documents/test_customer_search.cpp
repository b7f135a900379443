// The customer search of the document editors in both forms, over the
// customer list as the editors hold it: what each text finds.

#include "business/documents/document_editor.h"

#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

using Form = bizcore::DocumentEditor::CustomerSearch;

// The customers are stored and retrieved once, and every row of finds only sets another filter on
// that one list. A row must therefore leave the data alone: the next one counts on all four
// customers being there to find again.
class TestCustomerSearch : public QObject {
    Q_OBJECT
    stocktest::Fixture fx;
    rt::DataStore list;

private slots:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        QVERIFY(fx.setUp());
        // The doubled '' stores one quote. Codes 1, 10 and 11 share their first digit to tell a
        // whole code from a beginning, and A5 has neither telephone nor address, so the filter has
        // to cope with nulls in those columns.
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel, Address) VALUES "
                               "(1, '1', '好邻居', 'hlj', '13700000301', '西湖区样板街12号'),"
                               "(2, '10', 'O''Brien', 'OB', '0571-80000302', '滨江区'),"
                               "(3, '11', '万家福', 'WJF', '13800000303', '拱墅区 10 号'),"
                               "(4, 'A5', '5%折扣店', 'zkd', NULL, NULL)"));
        QCOMPARE(list.setDataObject(QStringLiteral("dw_cust")), 1);
        list.setTransObject(rt::sqlca());
        QCOMPARE(list.retrieve(), 4);
    }
    void cleanupTestCase() { fx.tearDown(); }

    void finds_data()
    {
        QTest::addColumn<int>("form"); // 0 notes, 1 orders
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // codes, blank-separated
        // A number in the notes' form is the whole code: 10 and 11 begin with 1 too and stay out.
        QTest::newRow("note: number is a code") << 0 << "1"
                                                << "1";
        // Customer 10 is here by its code alone; the telephones of 1 and 11 also begin with 1.
        QTest::newRow("order: code from the start") << 1 << "1"
                                                    << "1 10 11";
        // A5 is found by its name, which holds a 5; customer 10 has one inside its telephone and
        // stays out.
        QTest::newRow("order: code not inside") << 1 << "5"
                                                << "A5";
        QTest::newRow("order: telephone from the start") << 1 << "1380"
                                                         << "11";
        QTest::newRow("order: telephone not inside") << 1 << "80000302"
                                                     << "";
        QTest::newRow("order: pinyin without case") << 1 << "HLJ"
                                                    << "1";
        QTest::newRow("order: pinyin stored in capitals") << 1 << "wjf"
                                                          << "11";
        QTest::newRow("order: name inside") << 1 << "邻居"
                                            << "1";
        QTest::newRow("order: address inside") << 1 << "样板"
                                               << "1";
        QTest::newRow("order: empty finds all with a value") << 1 << ""
                                                             << "1 10 11 A5";
        QTest::newRow("order: a quote is a letter") << 1 << "O'B"
                                                    << "10";
        QTest::newRow("order: a quote cannot widen") << 1 << "' OR '1'='1"
                                                     << "";
        // The typed % covers the name's own %折扣, between the 5 and the 店.
        QTest::newRow("order: typed % is a wildcard") << 1 << "5%店"
                                                      << "A5";
        QTest::newRow("note: a quote is a letter") << 0 << "O'B"
                                                   << "10";
    }
    void finds()
    {
        QFETCH(int, form);
        QFETCH(QString, text);
        const QString filter =
            bizcore::DocumentEditor::customerSearchFilter(text, form == 0 ? Form::Note : Form::Order);
        // setFilter only sets the expression; the rows change with the filter() call after it.
        QCOMPARE(list.setFilter(filter), 1);
        list.filter();
        QStringList codes;
        for (int r = 1; r <= list.rowCount(); ++r)
            codes << list.getItemString(r, QStringLiteral("custid"));
        // Sorted as text, so the order of the rows in the list does not matter.
        codes.sort();
        QTEST(codes.join(u' '), "found");
    }
};

QTEST_MAIN(TestCustomerSearch)
#include "test_customer_search.moc"
