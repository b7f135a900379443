/*
 * Runs PickerPages over data stores filled with numbered rows and checks which rows stay visible,
 * what the page label says and how key codes are read. Each row of pages_data() gives a row count,
 * an optional search and a string of + and - steps, which pages() plays before it compares the
 * label and a digest of the visible rows. The pager works on the store itself, so the digest is
 * read from the store. The search runs before start(), because the pages are counted over the rows
 * it keeps.
 */
#include "common/paged_picker.h"
#include "runtime/dw/datastore.h"

#include <QtTest>

using brix::PickerPages;

namespace {

// n rows named R1…Rn of which the search keeps those where keep(i).
void rowsOf(rt::DataStore& ds, int n)
{
    // The two columns stand in the order of the tab-separated fields imported below: the row id
    // first, then the name.
    ds.create(QStringLiteral(
        "release 1;\nrizazarori(units=0 processing=1)\ndetail(height=76)\n"
        "table(column=(type=long name=rowid dbname=\"RowID\") column=(type=char(20) name=name dbname=\"name\"))\n"));
    QString text;
    // Every third name gets an "x" in front (R1, R2, xR3, R4), which gives the search something to
    // drop. Each row id starts as 0.
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("0\t%1R%2\n").arg(i % 3 == 0 ? "x" : "").arg(i);
    if (n > 0)
        ds.importString(text);
}

// Sums up the visible rows as first-last/count, for example "R11-R11/1" for a page of one row. An
// empty store gives a null string, which compares equal to the "" of the data rows.
QString shown(const rt::DataStore& ds)
{
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << ds.getItemString(r, QStringLiteral("name"));
    return out.isEmpty() ? QString() : out.first() + "-" + out.last() + "/" + QString::number(out.size());
}

} // namespace

class TestPagedPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("search"); // keep only the names without "x"
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << false << ""
                           << "第 1 页，共 0 页"
                           << "";
        QTest::newRow("0: + and -") << 0 << false << "+ -"
                                    << "第 1 页，共 0 页"
                                    << "";
        QTest::newRow("1") << 1 << false << "+"
                           << "第 1 页，共 1 页"
                           << "R1-R1/1";
        QTest::newRow("10") << 10 << false << "+"
                            << "第 1 页，共 1 页"
                            << "R1-R10/10";
        QTest::newRow("11: page 2") << 11 << false << "+"
                                    << "第 2 页，共 2 页"
                                    << "R11-R11/1";
        // Rows 21 to 25 are left for page 3, and 21 divides by 3, hence the "xR21". The third +
        // finds no further page and changes nothing.
        QTest::newRow("25: last page") << 25 << false << "+ + +"
                                       << "第 3 页，共 3 页"
                                       << "xR21-R25/5";
        // The pages run 1, 2, 3, 2, 1, and the last - stays on page 1.
        QTest::newRow("25: back") << 25 << false << "+ + - - -"
                                  << "第 1 页，共 3 页"
                                  << "R1-R10/10";
        // 30 rows, 20 kept: the hidden ones keep RowID 0 and stay off every page.
        QTest::newRow("search numbers the kept rows") << 30 << true << "+"
                                                      << "第 2 页，共 2 页"
                                                      << "R16-R29/10";
        QTest::newRow("search: past the end") << 30 << true << "+ +"
                                              << "第 2 页，共 2 页"
                                              << "R16-R29/10";
    }
    void pages()
    {
        QFETCH(int, rows);
        QFETCH(bool, search);
        QFETCH(QString, steps);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        rt::DataStore ds;
        rowsOf(ds, rows);
        if (search) {
            QCOMPARE(ds.setFilter(QStringLiteral("NOT (name Like 'x%')")), 1);
            ds.filter();
        }
        PickerPages pages(ds);
        pages.start();
        // Empty parts are skipped, so an empty step string leaves the page that start() showed.
        for (const QString& s : steps.split(' ', Qt::SkipEmptyParts))
            s == "+" ? pages.next() : pages.previous();
        QCOMPARE(pages.label(false), label);
        // The :: is needed because the fetched variable of the same name hides the function.
        QCOMPARE(::shown(ds), shown);
    }

    void shortLabel()
    {
        rt::DataStore ds;
        rowsOf(ds, 35);
        PickerPages pages(ds);
        pages.start();
        // 35 rows make three full pages of ten and one of five.
        QCOMPARE(pages.label(true), QStringLiteral("1/4"));
        rt::DataStore none;
        rowsOf(none, 0);
        PickerPages empty(none);
        empty.start();
        QCOMPARE(empty.label(true), QStringLiteral("1/0"));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("row"); // with current row 4
        QTest::newRow("= +") << 187 << 1 << 0;
        QTest::newRow("keypad +") << 107 << 1 << 0;
        QTest::newRow("-") << 189 << -1 << 0;
        QTest::newRow("keypad -") << 109 << -1 << 0;
        QTest::newRow("1") << 49 << 0 << 1;
        QTest::newRow("9") << 57 << 0 << 9;
        // The digits name rows 1 to 9 directly, and 0 stands for row 10, the last of a page.
        QTest::newRow("0 is the tenth") << 48 << 0 << 10;
        QTest::newRow("keypad 1") << 97 << 0 << 1;
        QTest::newRow("keypad 0") << 96 << 0 << 10;
        QTest::newRow("Enter: the current row") << 13 << 0 << 4;
        QTest::newRow("a letter") << 65 << 0 << 0;
        QTest::newRow("Escape") << 27 << 0 << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, step);
        QFETCH(int, row);
        QCOMPARE(PickerPages::pageStep(key), step);
        // Keys that turn the page choose no row, so the row is asked for only when the step is 0.
        if (step == 0)
            QCOMPARE(PickerPages::rowOfKey(key, 4), row);
    }
};

QTEST_MAIN(TestPagedPicker)

#include "test_paged_picker.moc"
