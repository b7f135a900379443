// The networked label sheet: one label a row below 25 layout columns, two
// side by side from 25 on (suffix 1 left, 2 right), the labels in order.

#include "business/devices/label_run.h"
#include "pos/labels/label_sheet.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

using namespace postest;

namespace {

// A layout of the columns named, all text.
QString layout(const QStringList& columns)
{
    // Each name serves both as the column's name and as its dbname; arg() replaces both %1 in one
    // call. The length of this list is what decides between one and two labels a row.
    QStringList cols;
    for (const QString& c : columns)
        cols << QStringLiteral("column=(type=char(50) name=%1 dbname=\"%1\")").arg(c);
    // Only the table columns are declared, with no visible objects. That is enough here, because
    // rows() reads the items back from the data and draws nothing.
    return QStringLiteral("release 1;\nrizazarori(units=0 processing=1)\nheader(height=0)\ndetail(height=72)\n"
                          "summary(height=0)\nfooter(height=0)\ntable(")
        + cols.join(QStringLiteral("\n ")) + QStringLiteral(")\n");
}

// Gives x1 to xn, names that match no label field. They pad a layout to an exact column count: 2
// named columns and 22 fillers make 24, 4 named columns and 21 fillers make 25.
QStringList fillers(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("x%1").arg(i);
    return out;
}

} // namespace

// rows() checks where the labels land, for built-in layouts and for layouts made up on the spot,
// by way of LabelRun and fillLabelSheet. builtInTwoLabelSheet() leaves both out and checks how the
// two-a-row layout shows and places its fields.
class TestLabelsSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void rows_data();
    void rows();
    void builtInTwoLabelSheet();

private:
    Fixture fx;
};

void TestLabelsSheet::rows_data()
{
    QTest::addColumn<QString>("dataObject"); // or "" for the layout of columns
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("read"); // the columns read back per sheet row
    QTest::addColumn<QStringList>("sheet");
    // Product A asks for 3 labels and B for 2, so one a row gives five rows, with the copies of a
    // product next to each other.
    const QStringList one{"A|A1", "A|A1", "A|A1", "B|B1", "B|B1"};
    // The same five labels in pairs: A A, A B, B and nothing. The second row shows that a product
    // does not start a new row, and the trailing bars of the third are the two empty cells on the
    // right.
    const QStringList two{"A|A1|A|A1", "A|A1|B|B1", "B|B1||"};
    QTest::newRow("built-in one a row") << "bizcore::dw_pos_lable" << QStringList{} << QStringList{"pid", "tm"} << one;
    QTest::newRow("built-in two a row") << "pos::dw_pos_lable2" << QStringList{}
                                        << QStringList{"pid1", "tm1", "pid2", "tm2"} << two;
    QTest::newRow("24 columns: one a row")
        << "" << (QStringList{"pid", "tm"} + fillers(22)) << QStringList{"pid", "tm"} << one;
    QTest::newRow("25 columns: two a row") << "" << (QStringList{"pid1", "tm1", "pid2", "tm2"} + fillers(21))
                                           << QStringList{"pid1", "tm1", "pid2", "tm2"} << two;
    // A spare field's name is followed by the side, so rem15 is rem5 on the left and rem25 is rem5
    // on the right. Row 2 reads "A|十|B|" because B's rem5 is empty.
    QTest::newRow("a spare field on each side")
        << "" << (QStringList{"pid1", "rem15", "pid2", "rem25"} + fillers(21))
        << QStringList{"pid1", "rem15", "pid2", "rem25"} << QStringList{"A|十|A|十", "A|十|B|", "B|||"};
    QTest::newRow("the last spare fields, one a row")
        << "bizcore::dw_pos_lable" << QStringList{} << QStringList{"pid", "rem7", "rem10"}
        << QStringList{"A|七|末", "A|七|末", "A|七|末", "B||", "B||"};
    // With two-digit numbers the side is still the last character: rem110 is rem10 on the left,
    // rem210 is rem10 on the right. The last sheet row holds a B label whose spare fields are all
    // empty, hence "|||" and not a missing row.
    QTest::newRow("the last spare fields, two a row")
        << "pos::dw_pos_lable2" << QStringList{} << QStringList{"rem17", "rem110", "rem27", "rem210"}
        << QStringList{"七|末|七|末", "七|末||", "|||"};
}

void TestLabelsSheet::rows()
{
    QFETCH(QString, dataObject);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, read);
    QFETCH(QStringList, sheet);
    rt::DataStore products;
    // The products sit in the label window's own list layout, so the run reads the column names
    // that it meets in the window.
    QCOMPARE(products.setDataObject(QStringLiteral("pos::dw_barcode_list")), 1);
    for (const auto& [code, tm, copies, rem5, rem7, rem10] :
         {std::tuple{"A", "A1", 3, "十", "七", "末"}, std::tuple{"B", "B1", 2, "", "", ""}}) {
        // insertRow(0) appends and gives the new row's number, so A stays before B and the order
        // of the labels can be checked.
        const int r = products.insertRow(0);
        products.setItem(r, "productid", QString::fromLatin1(code));
        products.setItem(r, "productname", QString::fromLatin1(code));
        products.setItem(r, "tm", QString::fromLatin1(tm));
        products.setItem(r, "amount", copies);
        products.setItem(r, "rem5", QString::fromUtf8(rem5));
        products.setItem(r, "rem7", QString::fromUtf8(rem7));
        products.setItem(r, "rem10", QString::fromUtf8(rem10));
    }
    bizcore::LabelRun run(gs_path);
    bizcore::LabelSettings s;
    s.type = 8;
    s.width = 120;
    s.height = 20;
    // The run has to be prepared before the sheet is filled from it. If it refuses, its message
    // becomes the text of the test failure.
    QVERIFY2(run.prepare(products, s), qPrintable(run.message()));
    rt::DataStore out;
    if (dataObject.isEmpty()) {
        QString why;
        QCOMPARE(out.create(layout(columns), &why), 1);
    } else {
        QCOMPARE(out.setDataObject(dataObject), 1);
    }
    // The result counts labels and not sheet rows: it is 5 for the five rows of one layout and
    // also for the three rows of the other.
    QCOMPARE(pos::fillLabelSheet(run, out), 5);
    QStringList got;
    // Each sheet row becomes one string of the columns to read, joined by bars. Comparing the
    // whole list also checks the number of rows.
    for (int r = 1; r <= out.rowCount(); ++r) {
        QStringList cells;
        for (const QString& c : read)
            cells << out.getItemString(r, c);
        got << cells.join(u'|');
    }
    QCOMPARE(got, sheet);
}

// The built-in two-a-row sheet: a row as high as a label; each retail price
// in 12 pt bold, the left one with two places, the right one as the number
// reads; the right barcode text bold.
void TestLabelsSheet::builtInTwoLabelSheet()
{
    rt::DataStore sheet;
    QCOMPARE(sheet.setDataObject(QStringLiteral("pos::dw_pos_lable2")), 1);
    // Both sides get the same number, so a difference in the shown text can only come from the
    // column's format: 12.5 shows as "12.50" on the left and "12.5" on the right, 8 as "8.00" and
    // "8".
    for (const char* price : {"12.5", "8"}) {
        const int r = sheet.insertRow(0);
        for (const char* column : {"price1", "price2"})
            sheet.setItem(r, QString::fromLatin1(column), rt::Value(*rt::Decimal::parse(QString::fromLatin1(price))));
        sheet.setItem(r, "pname1", QStringLiteral("左"));
        sheet.setItem(r, "tm2", QStringLiteral("R%1").arg(r));
    }
    QCOMPARE(rettest::shownTexts(sheet, "price1"), (QStringList{"12.50", "8.00"}));
    QCOMPARE(rettest::shownTexts(sheet, "price2"), (QStringList{"12.5", "8"}));
    rt::DataStoreRenderSource source(sheet);
    rt::Renderer renderer(source, {});
    // Collects the top edge of the left product name in each row of the first page. The two rows
    // have the same layout, so the distance between the two tops is the height of a row.
    QList<qreal> tops;
    for (const rt::PlacedObject& po : renderer.pageObjects(0))
        if (po.object->name() == u"pname1")
            tops << po.rect.y();
    QCOMPARE(tops.size(), 2);
    QCOMPARE(tops.at(1) - tops.at(0), 512.0);
    // Each entry reads "object height weight". A negative font height is a size in points, so -12
    // is 12 pt; weight 700 is bold and 400 regular. tm1 and tm2 differ in weight alone.
    QStringList fonts;
    for (const char* object : {"price1", "price2", "tm2", "tm1", "pname1"})
        fonts << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromLatin1(object),
                          sheet.describe(QString::fromLatin1(object) + QStringLiteral(".font.height")),
                          sheet.describe(QString::fromLatin1(object) + QStringLiteral(".font.weight")));
    QCOMPARE(fonts, (QStringList{"price1 -12 700", "price2 -12 700", "tm2 -10 700", "tm1 -10 400", "pname1 -10 400"}));
}

QTEST_MAIN(TestLabelsSheet)
#include "test_labels_sheet.moc"
