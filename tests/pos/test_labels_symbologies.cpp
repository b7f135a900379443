// The networked label window's 24 symbologies: each item of its list makes
// the barcode the mapping gives, read back from the picture the run writes
// (symbologies the scanner does not know are left to the mapping's own test).

#include "business/devices/label_run.h"
#include "pos/labels/w_barcode_print.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

#include <QProcess>
#include <QStandardPaths>

using namespace postest;

namespace {

QString scan(const QString& picture)
{
    // zbarimg prints one "SYMBOLOGY:text" line for each code that it finds, and trimming removes
    // the line end. A picture with no readable code gives an empty string, as does a program that
    // does not start, which is why readBack() looks for zbarimg first.
    QProcess z;
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), picture});
    z.waitForFinished(60000);
    return QString::fromUtf8(z.readAllStandardOutput()).trimmed();
}

} // namespace

// Each data row is one item of the window's symbology list. The list text is turned into a
// symbology by LabelRun, the run writes the picture, and the scanner reads it, so the list, the
// mapping and the encoder are checked in one pass.
class TestLabelsSymbologies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void readBack_data();
    void readBack();

private:
    Fixture fx;
};

void TestLabelsSymbologies::readBack_data()
{
    // The item's place in the list, counted from 1. readBack() also expects the list text to begin
    // with this number.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // "" where the scanner knows no such symbol
    // The text already carries its check digit, here the final 2, and comes back unchanged.
    QTest::newRow("EAN13") << 1 << "6901234567892"
                           << "EAN-13:6901234567892";
    QTest::newRow("EAN8") << 2 << "96385074"
                          << "EAN-8:96385074";
    // An empty expectation still checks something: the run has to accept the text, because a
    // refusal would give "refused" instead of an empty string.
    QTest::newRow("EAN5") << 3 << "12345"
                          << "";
    QTest::newRow("EAN2") << 4 << "12"
                          << "";
    // The number system 0 and the digits 123456 stand for a longer number. A last digit of 6
    // expands them to 0 12345 00006, the check digit is 5, and the scanner puts a 0 in front to
    // make it an EAN-13: 0012345000065.
    QTest::newRow("UPCE, read expanded") << 5 << "0123456"
                                         << "EAN-13:0012345000065";
    QTest::newRow("Code39") << 6 << "ABC-123"
                            << "CODE-39:ABC-123";
    // Full-ASCII Code 39 writes a small letter as a plus sign and the capital, so "Ab1" is drawn
    // as A, +B, 1. The scanner reports the drawn characters and does not fold the pair back.
    QTest::newRow("Code39Ext, read as its full-ASCII pairs") << 7 << "Ab1"
                                                             << "CODE-39:A+B1";
    QTest::newRow("Code128") << 8 << "00012"
                             << "CODE-128:00012";
    QTest::newRow("Code128A by the automatic Code 128") << 9 << "ABC123"
                                                        << "CODE-128:ABC123";
    QTest::newRow("Code128B") << 10 << "a1207b"
                              << "CODE-128:a1207b";
    QTest::newRow("Code128C by the automatic Code 128") << 11 << "12345678"
                                                        << "CODE-128:12345678";
    // A text the symbology refuses stops the run, naming its product.
    QTest::newRow("EAN128, not a GS1 text") << 12 << "ABC"
                                            << "refused";
    // The prefix 977, the seven digits and 00 make 977123456700. Its weighted digit sum is 97, so
    // the check digit is 3.
    QTest::newRow("ISSN, its EAN made of it") << 13 << "1234567"
                                              << "EAN-13:9771234567003";
    QTest::newRow("ISBN as its EAN") << 14 << "9787115428028"
                                     << "EAN-13:9787115428028";
    // The letters A and B are Codabar's start and stop characters. They belong to the text and are
    // read back with it.
    QTest::newRow("Codebar") << 15 << "A12345B"
                             << "Codabar:A12345B";
    QTest::newRow("Custom as Code 128") << 16 << "X-1"
                                        << "CODE-128:X-1";
    // Interleaved 2 of 5 encodes digits in pairs, so the sample has an even number of them.
    QTest::newRow("Inteleave25") << 17 << "1234567890"
                                 << "I2/5:1234567890";
    QTest::newRow("Code25") << 18 << "12345"
                            << "";
    QTest::newRow("POSTnet") << 19 << "12345"
                             << "";
    QTest::newRow("Post25 as Code 128") << 20 << "A12070400"
                                        << "CODE-128:A12070400";
    QTest::newRow("Code93") << 21 << "TEST93"
                            << "CODE-93:TEST93";
    QTest::newRow("Plessey") << 22 << "12345"
                             << "";
    QTest::newRow("MSI") << 23 << "12345"
                         << "";
    QTest::newRow("PDF417") << 24 << "PDF417 TEXT"
                            << "";
}

// Uses the real window only for its list text and its product list; the run is made here and not
// by the window's print button. The picture is scanned inside the callback, while the window is
// open.
void TestLabelsSymbologies::readBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed");
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QString, read);
    QString got, itemText;
    mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
        itemText = w->ddlb_type->text(item);
        rt::DataStore& ds = w->dw_product->dataStore();
        // Empties the window's list so that the run sees the one product P1 and no other can be
        // the cause of a refusal.
        ds.reset();
        const int r = ds.insertRow(0);
        ds.setItem(r, "productid", QStringLiteral("P1"));
        ds.setItem(r, "tm", text);
        ds.setItem(r, "amount", 1);
        bizcore::LabelSettings s;
        s.type = bizcore::LabelRun::symbologyOf(itemText);
        s.width = 240;
        s.height = 60;
        bizcore::LabelRun run(gs_path);
        // "refused" is this test's own word and not scanner output. The message has to name P1,
        // and the return leaves only the callback, so the checks after runModal still run.
        if (!run.prepare(ds, s)) {
            QVERIFY2(run.message().contains(QStringLiteral("P1")), qPrintable(run.message()));
            got = QStringLiteral("refused");
            return;
        }
        // The picture is looked up by the barcode text, and it exists only once prepare() has
        // succeeded.
        got = scan(run.picturePath(text));
    });
    // The space after the number matters: without it item 1 would also accept the texts of items
    // 10 to 19. An empty text, left when the callback did not run, fails here too.
    QVERIFY2(itemText.startsWith(QString::number(item) + u' '), qPrintable(itemText));
    QCOMPARE(got, read);
}

QTEST_MAIN(TestLabelsSymbologies)
#include "test_labels_symbologies.moc"
