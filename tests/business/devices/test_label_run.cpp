/*
 * Drives LabelRun on data stores alone, with no window open. A grid store is filled with product
 * rows, prepare() checks them and writes the barcode pictures under a temporary folder, and fill()
 * then copies the prepared labels into a second store that has a label layout. prepare() has to
 * succeed before fill() is called, and one prepared run can fill several stores. A fake encoder is
 * put in place before each test and taken out after it, so a test can count the calls made to it
 * or list texts it must refuse.
 */
#include "business/devices/label_run.h"
#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/barcode/barcode.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using bizcore::LabelRun;
using rt::Value;

namespace {

// Product rows as the label window's grid holds them.
struct Product {
    // A null tm and an empty one are different cases: fill() turns a default QString() into a null
    // item, while "" stays an empty text.
    QString code, name, tm;
    Value copies;
    Value price = Value();
};

// Expects ds to have its layout set already. Rows are appended in list order, and the tests rely
// on that order when they compare the labels.
void fill(rt::DataStore& ds, const QList<Product>& products)
{
    for (const Product& p : products) {
        const int r = ds.insertRow(0);
        ds.setItem(r, QStringLiteral("productid"), p.code);
        ds.setItem(r, QStringLiteral("productname"), p.name);
        ds.setItem(r, QStringLiteral("tm"), p.tm.isNull() ? Value() : Value(p.tm));
        ds.setItem(r, QStringLiteral("amount"), p.copies);
        ds.setItem(r, QStringLiteral("price"), p.price);
        // The blanks around the name are deliberate input: columns() expects the label to carry it
        // trimmed.
        ds.setItem(r, QStringLiteral("manufacturer"), QStringLiteral("  示例供应商 "));
    }
}

// A label layout over the given columns (all text).
QString labelLayout(const QStringList& columns)
{
    // The letter case of the given names goes into the layout unchanged, so a test can ask for
    // "TM" and read it back as "tm". As all columns are text, a number such as the copies has to
    // be set as text too.
    QString t = QStringLiteral("release 1;\nrizazarori(units=0 processing=0)\ndetail(height=100)\ntable(");
    for (const QString& c : columns)
        t += QStringLiteral("column=(type=char(50) name=%1 dbname=\"%1\")\n").arg(c);
    return t + QStringLiteral(")\n");
}

} // namespace

// The fake encoder is a member, so the test methods can reach the very object that LabelRun is
// using through the global instance.
class TestLabelRun : public QObject {
    Q_OBJECT
    rt::FakeBarcodeEncoder m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        // A library that does not load fails the set-up with its own error text, and Qt Test then
        // runs none of the tests.
        for (const char* name : {"delivo", "frame", "brix_public", "bizcore"}) {
            const rt::LibraryLoad load =
                rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
            QVERIFY2(load.loaded, qPrintable(load.error));
        }
        gv_lang = QStringLiteral("1");
    }
    void init()
    {
        // Assigning a new value clears the call count and the refused texts of the test before,
        // while the address registered below stays the same.
        m_fake = rt::FakeBarcodeEncoder();
        rt::BarcodeEncoder::setInstance(&m_fake);
    }
    // The registered pointer is to a member of this object, so it is withdrawn before the object
    // can go away.
    void cleanup() { rt::BarcodeEncoder::setInstance(nullptr); }

    void symbology_data()
    {
        // The type is the number in front of the list item: "10  Code128B" has to give 10 and not
        // 1, and an empty choice gives 0.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("type");
        QTest::newRow("10  Code128B") << "10  Code128B" << 10;
        QTest::newRow("1  EAN13") << "1  EAN13" << 1;
        QTest::newRow("8  Code128") << "8  Code128" << 8;
        QTest::newRow("24  PDF417") << "24  PDF417" << 24;
        QTest::newRow("none") << "" << 0;
    }
    void symbology()
    {
        QFETCH(QString, item);
        QFETCH(int, type);
        QCOMPARE(LabelRun::symbologyOf(item), type);
    }

    // Copies of each row become label rows; one picture per barcode text;
    // rows without copies or without a barcode give nothing.
    void labels_data()
    {
        QTest::addColumn<QList<Product>>("products");
        QTest::addColumn<QStringList>("labels"); // ProductID of each label row
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("3 copies: 3 rows, one picture")
            << QList<Product>{{"P1", "茶杯", "T1", Value(3)}} << QStringList{"P1", "P1", "P1"} << QStringList{"T1"};
        // The three rows have good barcodes, so the copies alone (0, -2 and null) keep them off
        // the labels.
        QTest::newRow("0, negative and null copies")
            << QList<Product>{{"P1", "a", "T1", Value(0)}, {"P2", "b", "T2", Value(-2)}, {"P3", "c", "T3", Value()}}
            << QStringList{} << QStringList{};
        QTest::newRow("null, empty and blank barcodes")
            << QList<Product>{{"P1", "a", QString(), Value(2)}, {"P2", "b", "", Value(2)}, {"P3", "c", "  ", Value(2)}}
            << QStringList{} << QStringList{};
        // " T1 " is trimmed to "T1", so both products share T1.bmp: 1 + 2 copies give three label
        // rows from one encoder call.
        QTest::newRow("one text of two products: one picture")
            << QList<Product>{{"P1", "a", "T1", Value(1)}, {"P2", "b", " T1 ", Value(2)}}
            << QStringList{"P1", "P2", "P2"} << QStringList{"T1"};
    }
    void labels()
    {
        QFETCH(QList<Product>, products);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, pictures);
        QTemporaryDir dir;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        fill(grid, products);
        LabelRun run(dir.path());
        // The three figures are the symbology number, then the width and the height of the
        // picture.
        QVERIFY2(run.prepare(grid, {8, 120, 20}), qPrintable(run.message()));
        rt::DataStore out;
        QCOMPARE(out.setDataObject(QStringLiteral("dw_pos_lable")), 1);
        // fill() returns the number of label rows it added, which is the sum of the copies and not
        // the number of products.
        QCOMPARE(run.fill(out), int(labels.size()));
        QStringList codes;
        for (int r = 1; r <= out.rowCount(); ++r)
            codes << out.getItemString(r, QStringLiteral("pid"));
        QCOMPARE(codes, labels);
        // Counting the encoder's calls shows that a repeated text is not encoded a second time,
        // which the files alone could not show.
        QCOMPARE(m_fake.calls, int(pictures.size()));
        QStringList files = QDir(dir.filePath(QStringLiteral("BarCode"))).entryList(QDir::Files);
        // Cuts off ".bmp", leaving the barcode text to compare. Where no picture was due the list
        // is empty, whether or not the folder exists.
        for (QString& f : files)
            f.chop(4);
        QCOMPARE(files, pictures);
        // Loading the file proves that it holds a readable picture and not just the right name.
        for (const QString& p : pictures)
            QVERIFY(!QImage(dir.filePath(QStringLiteral("BarCode/") + p + QStringLiteral(".bmp"))).isNull());
    }

    // Both naming schemes are filled, in any letter case; other columns
    // stay empty; texts trimmed, a null price stays null.
    void columns()
    {
        QTemporaryDir dir;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        fill(grid, {{"P1", "  茶杯 ", " T1", Value(1)}});
        LabelRun run(dir.path());
        QVERIFY(run.prepare(grid, {8, 120, 20}));
        rt::DataStore out;
        // "TM", "pname", "ProductName" and "scs" are columns the run knows how to fill;
        // "mingcheng" is not, and has to stay null and not become an empty text.
        QCOMPARE(out.create(labelLayout({"TM", "pname", "ProductName", "scs", "mingcheng"})), 1);
        QCOMPARE(run.fill(out), 1);
        QCOMPARE(out.getItemString(1, QStringLiteral("tm")), QStringLiteral("T1"));
        QCOMPARE(out.getItemString(1, QStringLiteral("pname")), QStringLiteral("茶杯"));
        QCOMPARE(out.getItemString(1, QStringLiteral("productname")), QStringLiteral("茶杯"));
        QCOMPARE(out.getItemString(1, QStringLiteral("scs")), QStringLiteral("示例供应商"));
        QVERIFY(out.getItem(1, QStringLiteral("mingcheng")).isNull());
        rt::DataStore builtIn;
        QCOMPARE(builtIn.setDataObject(QStringLiteral("dw_pos_lable")), 1);
        // The same run fills a second store with another layout, without a new prepare(). The
        // product was given no price, so the label's price must be null and not 0.
        QCOMPARE(run.fill(builtIn), 1);
        QVERIFY(builtIn.getItem(1, QStringLiteral("price")).isNull());
    }

    // Every spare field a list has reaches the label: the networked list
    // carries Rem1 to Rem10, the first edition's Rem1 to Rem6.
    void spareFields()
    {
        QTemporaryDir dir;
        rt::DataStore grid;
        // This grid is made by hand to have just some of the spare columns. Amount is a text
        // column here, and "1" still has to count as one copy.
        QCOMPARE(grid.create(labelLayout({"ProductID", "TM", "Amount", "Rem1", "Rem6", "Rem7", "Rem10"})), 1);
        const int r = grid.insertRow(0);
        for (const auto& [column, value] : {std::pair{"productid", "P1"},
                                            {"tm", "T1"},
                                            {"amount", "1"},
                                            {"rem1", "一"},
                                            {"rem6", "六"},
                                            {"rem7", "七"},
                                            {"rem10", "十"}})
            grid.setItem(r, QString::fromLatin1(column), QString::fromUtf8(value));
        LabelRun run(dir.path());
        QVERIFY2(run.prepare(grid, {8, 120, 20}), qPrintable(run.message()));
        rt::DataStore out;
        QCOMPARE(out.setDataObject(QStringLiteral("dw_pos_lable")), 1);
        QCOMPARE(run.fill(out), 1);
        QStringList spare;
        // rem8 is asked for although the grid has no such column: it has to come out empty,
        // without disturbing its neighbours.
        for (const char* c : {"rem1", "rem6", "rem7", "rem8", "rem10"})
            spare << out.getItemString(1, QString::fromLatin1(c));
        QCOMPARE(spare, (QStringList{"一", "六", "七", "", "十"}));
    }

    // A text that cannot be a picture stops the run before anything else,
    // naming the product; an earlier picture stays.
    void refused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tm");
        QTest::addColumn<QString>("said");
        QTest::newRow("the symbology refuses") << 1 << "REFUSED"
                                               << "条码不能按所选条码标准编码：REFUSED";
        QTest::newRow("copies past the limit") << 8 << "COPIES"
                                               << "份数超过一次能打印的标签数";
    }
    void refused()
    {
        QFETCH(int, type);
        QFETCH(QString, tm);
        QFETCH(QString, said);
        // The fake refuses by text, so T1 in the first row passes under the same symbology. init()
        // empties this list again before the next data row.
        m_fake.refuse << QStringLiteral("REFUSED");
        QTemporaryDir dir;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        // Copies that pass the limit only with the row before them.
        const bool copies = tm == "COPIES";
        // P1 takes one label, so P2 with exactly maxLabels() copies brings the total to
        // maxLabels() + 1. P2 alone would still fit, which shows that the limit holds for the sum.
        fill(grid,
             {{"P1", "a", "T1", Value(1)},
              {"P2", "b", tm, Value(copies ? int64_t(LabelRun::maxLabels()) : int64_t(2))}});
        LabelRun run(dir.path());
        QVERIFY(!run.prepare(grid, {type, 120, 20}));
        // The message has to name P2, the row that stopped the run, and not P1, which came before
        // it and was fine.
        QVERIFY2(run.message().startsWith(QStringLiteral("条码打印没有成功：P2\n")), qPrintable(run.message()));
        QVERIFY2(run.message().contains(said), qPrintable(run.message()));
        // At most the item of P1 may be left; the refused product must not be among the items.
        QVERIFY(run.items().size() <= 1);
        // Nothing is written outside the picture folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"BarCode"});
    }

    // A text that cannot name a picture gets none: its labels are still
    // listed, the other products' pictures made, and the run names it once.
    void noFileName_data()
    {
        QTest::addColumn<QString>("tm");
        // All three texts hold a character that means something in a path. With "../x" a picture
        // would land outside the BarCode folder if the text were used as it is.
        QTest::newRow("a backslash") << "A\\1";
        QTest::newRow("a slash") << "../x";
        QTest::newRow("a colon") << "c:x";
    }
    void noFileName()
    {
        QFETCH(QString, tm);
        QTemporaryDir dir;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        // Four rows with 1 + 2 + 1 + 1 copies make five labels. P2 comes twice with the same text
        // but is listed once in the notice, while P3 gets its own line for that text.
        fill(grid,
             {{"P1", "a", "T1", Value(1)},
              {"P2", "b", tm, Value(2)},
              {"P3", "c", tm, Value(1)},
              {"P2", "b", tm, Value(1)}});
        LabelRun run(dir.path());
        QVERIFY2(run.prepare(grid, {8, 120, 20}), qPrintable(run.message()));
        QCOMPARE(run.items().size(), 4);
        QCOMPARE(run.pictures(), 1);
        rt::DataStore out;
        QCOMPARE(out.setDataObject(QStringLiteral("dw_pos_lable")), 1);
        QCOMPARE(run.fill(out), 5);
        // Row 2 is the first label of P2: the barcode column keeps the text unchanged even though
        // there is no picture for it.
        QCOMPARE(out.getItemString(2, QStringLiteral("tm")), tm);
        QCOMPARE(run.withoutPictureText(),
                 QStringLiteral("条码含有不能用作文件名的字符（\\ / :），这些标签没有条码图片：\nP2 ") + tm
                     + QStringLiteral("\nP3 ") + tm);
        // The folder is listed with its files, so a picture written one level up through "../x"
        // would show here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"BarCode"});
        QCOMPARE(QDir(dir.filePath(QStringLiteral("BarCode"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"T1.bmp"});
    }

    // An existing folder and picture are found without regard to case, as
    // the layouts' bitmap() finds them: the picture is written there.
    void existingNames()
    {
        QTemporaryDir dir;
        // The folder name is lower case and the extension upper case, so an exact comparison of
        // names would miss both and make a second folder or file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("barcode")));
        QFile old(dir.filePath(QStringLiteral("barcode/T1.BMP")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These bytes are no picture. That the file loads as an image at the end therefore proves
        // it was overwritten.
        old.write("old");
        old.close();
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        fill(grid, {{"P1", "a", "t1", Value(1)}, {"P2", "b", "T2", Value(1)}});
        LabelRun run(dir.path());
        QVERIFY(run.prepare(grid, {8, 120, 20}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"barcode"});
        // "t1" went into the existing T1.BMP, whose name is kept; T2 had no file yet and gets the
        // usual ".bmp".
        QCOMPARE(QDir(dir.filePath(QStringLiteral("barcode"))).entryList(QDir::Files),
                 QStringList({"T1.BMP", "T2.bmp"}));
        QVERIFY(!QImage(dir.filePath(QStringLiteral("barcode/T1.BMP"))).isNull());
    }

    // The pictures are as wide as asked, widened to whole pixels per module.
    void pictureSize()
    {
        QTemporaryDir dir;
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_barcode_list")), 1);
        fill(grid, {{"P1", "a", "AB", Value(1)}}); // the fake's symbol: 7 modules across
        LabelRun run(dir.path());
        // 20 pixels over 7 modules is about 2.86 each, widened to 3, so the picture is 7 * 3 = 21
        // wide. The height of 30 is taken as asked.
        QVERIFY(run.prepare(grid, {8, 20, 30}));
        QCOMPARE(QImage(run.picturePath(QStringLiteral("AB"))).size(), QSize(21, 30));
    }
};

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(TestLabelRun)
#include "test_label_run.moc"
