/*
 * Checks the barcode code from text to pixels: encoding, sizing to whole pixels per module,
 * painting, writing picture files, and a label sheet rendered from a data store. Written pictures
 * are judged from outside, by running zbarimg on the file and comparing its output; where that
 * program is missing, those checks are left out. The tests share one piece of global state, the
 * BarcodeEncoder instance, which is put back after each test. The sheet tests load their layout
 * from the source tree and must fill it before they render or describe it.
 */
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/platform/barcode/barcode.h"
#include "tests/support/label_scan.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What zbarimg reads in a picture: one "TYPE:data" per symbol.
QStringList scan(const QString& file)
{
    QProcess p;
    // start() returns before the program has run, so the output is read after waitForFinished(),
    // which gives up after 60 seconds. A scanner that cannot start gives an empty list, the same
    // as a picture without symbols, so callers ask haveScanner() first.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    p.waitForFinished(60000);
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted so that comparisons do not depend on the order in which the symbols are found.
    out.sort();
    return out;
}

bool haveScanner() { return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(); }

QString sheetText()
{
    // A layout that cannot be opened gives a null string; the callers check that create() returns
    // 1 before they use the sheet.
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/business/masterdata/layouts/dw_barcode_a4.dwo"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The label sheet of one product, filled as the product list fills it.
void fill(rt::DataStore& ds, const QString& code, const QString& name, const QString& gg)
{
    // Each of the 36 barcode objects, ole_1 to ole_36, gets its own copy of the code. They are set
    // before the reset below, so the sheet relies on a reset clearing rows and leaving object
    // values alone.
    for (int n = 1; n <= 36; ++n)
        ds.modify(QStringLiteral("ole_%1.value='%2'").arg(n).arg(code));
    ds.reset();
    ds.insertRow(0);
    // The row gets the code without its outer blanks while the barcodes keep them: " 00012 "
    // becomes "00012" here.
    ds.setItem(1, QStringLiteral("productid"), code.trimmed());
    ds.setItem(1, QStringLiteral("productname"), name);
    ds.setItem(1, QStringLiteral("gg"), gg);
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and data row, also after a failed check. A failing
    // QCOMPARE returns at once, so without this reset sheetOfLabels() could leave the instance
    // pointing at its destroyed fake.
    void cleanup() { rt::BarcodeEncoder::setInstance(nullptr); }

    // Each symbology number gives a symbol a scanner reads back as that kind.
    void symbologies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("none chosen prints Code 128") << 0 << "6123456701"
                                                     << "CODE-128:6123456701";
        QTest::newRow("EAN-13") << 1 << "6901234567892"
                                << "EAN-13:6901234567892";
        QTest::newRow("EAN-8") << 2 << "96385074"
                               << "EAN-8:96385074";
        QTest::newRow("Code 39") << 6 << "ABC-123"
                                 << "CODE-39:ABC-123";
        // Leading zeros must survive: "00012" is text, not the number 12.
        QTest::newRow("Code 128") << 8 << "00012"
                                  << "CODE-128:00012";
        QTest::newRow("Code 128 C digits") << 11 << "12345678"
                                           << "CODE-128:12345678";
        QTest::newRow("Code 128 B") << 10 << "a1207b"
                                    << "CODE-128:a1207b";
        QTest::newRow("ISBN (read as its EAN)") << 14 << "9787115428028"
                                                << "EAN-13:9787115428028";
        QTest::newRow("interleaved 2 of 5") << 17 << "1234567890"
                                            << "I2/5:1234567890";
        QTest::newRow("Code 93") << 21 << "TEST93"
                                 << "CODE-93:TEST93";
        QTest::newRow("Post25 falls back to Code 128") << 20 << "A12070400"
                                                       << "CODE-128:A12070400";
    }
    void symbologies()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, read);
        // Asked before the picture is written, so without a scanner this test does not check the
        // writing either.
        if (!haveScanner())
            QSKIP("zbarimg is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.png"));
        QString why;
        QVERIFY2(rt::writeBarcodeImage(file, text, type, QSize(600, 160), &why), qPrintable(why));
        QCOMPARE(scan(file), QStringList{read});
    }

    void refusedData()
    {
        QTemporaryDir dir;
        QString why;
        // Type 1 is EAN-13 in the table above, a symbology of digits, so "12AB" must be refused
        // with a reason and without leaving a file.
        QVERIFY(!rt::writeBarcodeImage(dir.filePath(QStringLiteral("x.png")), QStringLiteral("12AB"), 1, {}, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));
        QVERIFY(!rt::writeBarcodeImage(dir.filePath(QStringLiteral("y.png")), QString(), 8, {}, &why));
    }

    // A picture asked narrower than the symbol's modules, or between two
    // whole multiples, is widened to whole pixels per module; a linear
    // symbol keeps the height asked, a stacked one whole rows.
    void wholeModules_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<QSize>("size");
        // The symbol: 40 modules across, 10 high.
        QTest::newRow("a multiple stays") << QSize(120, 20) << false << QSize(120, 20);
        // 100 / 40 is 2.5 pixels per module, which goes up to 3 and gives 3 * 40 = 120. The height
        // of 20 stays as asked.
        QTest::newRow("between multiples widens") << QSize(100, 20) << false << QSize(120, 20);
        QTest::newRow("narrower than the modules") << QSize(30, 20) << false << QSize(40, 20);
        QTest::newRow("no width, no height") << QSize(0, 0) << false << QSize(40, 10);
        // The width already gives 80 / 40 = 2 pixels per module. The height of 25 is 2.5 times the
        // symbol's 10 and goes up to 3 * 10 = 30.
        QTest::newRow("stacked rows too") << QSize(80, 25) << true << QSize(80, 30);
        QTest::newRow("stacked, no height") << QSize(80, 0) << true << QSize(80, 10);
    }
    void wholeModules()
    {
        QFETCH(QSize, wanted);
        QFETCH(bool, stacked);
        QFETCH(QSize, size);
        rt::BarcodeSymbol s;
        s.ok = true;
        s.size = QSizeF(40, 10);
        // The bars are all that tells the two kinds apart. In the linear symbol both run the full
        // height of 10; in the stacked one the first fills the upper half and the second the
        // lower, so no bar spans the symbol.
        s.bars = {QRectF(10, 0, 2, stacked ? 5 : 10), QRectF(15, stacked ? 5 : 0, 1, stacked ? 5 : 10)};
        QCOMPARE(rt::wholeModuleSize(s, wanted), size);
    }

    // Bars on whole pixels are filled as runs of pixels: the same pixels as
    // the bars drawn as shapes, on whole and broken scales, moved and scaled
    // painters, and bars that let the ground show through.
    void barsCoverTheSamePixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QColor>("bars");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole modules") << QSize(240, 40) << QTransform() << QColor(Qt::black) << true;
        QTest::newRow("broken scale") << QSize(251, 37) << QTransform() << QColor(Qt::black) << false;
        QTest::newRow("moved painter") << QSize(240, 40) << QTransform::fromTranslate(3.5, 2) << QColor(Qt::black)
                                       << true;
        QTest::newRow("scaled painter") << QSize(240, 40) << QTransform::fromScale(1.5, 1) << QColor(Qt::black) << true;
        QTest::newRow("bars see-through") << QSize(240, 40) << QTransform() << QColor(0, 0, 255, 120) << true;
    }
    void barsCoverTheSamePixels()
    {
        QFETCH(QSize, size);
        QFETCH(QTransform, transform);
        QFETCH(QColor, bars);
        QFETCH(bool, whole);
        const rt::BarcodeSymbol s = rt::BarcodeEncoder::instance().encode(QStringLiteral("6901234567892"), 8);
        QVERIFY(s.ok);
        if (whole)
            size = rt::wholeModuleSize(s, size);
        // Checks that the row tests what it claims: a whole row divides evenly by the module
        // count, and the broken one, which skips the rounding above, must not.
        QCOMPARE(size.width() % int(s.size.width()) == 0, whole);
        const QRectF r(QPointF(2, 1), QSizeF(size));
        // The images are 8 pixels wider and 4 higher than the symbol, so its offset of (2, 1)
        // leaves a red margin on every side when the painter is not transformed.
        QImage filled(size + QSize(8, 4), QImage::Format_RGB32), shapes(filled.size(), QImage::Format_RGB32);
        filled.fill(Qt::red);
        shapes.fill(Qt::red);
        {
            QPainter p(&filled);
            p.setTransform(transform);
            // With alpha 200 the red below shows through the ground, so a ground painted twice, or
            // left out under a bar, changes the colour.
            rt::paintBarcode(p, r, s, bars, QColor(255, 255, 0, 200));
        }
        {
            QPainter p(&shapes);
            p.setTransform(transform);
            p.fillRect(r, QColor(255, 255, 0, 200));
            // A pen would add an outline and make the reference bars wider than their rectangles.
            p.setPen(Qt::NoPen);
            p.setBrush(bars);
            const qreal sx = r.width() / s.size.width(), sy = r.height() / s.size.height();
            for (const QRectF& b : s.bars)
                p.drawRect(QRectF(r.x() + b.x() * sx, r.y() + b.y() * sy, b.width() * sx, b.height() * sy));
        }
        QCOMPARE(filled, shapes);
        // The symbol starts at y = 1 and no transform in the table moves it up, so the top row
        // must still be red. This catches paint outside the rectangle even if both images agree.
        QVERIFY(filled.pixel(filled.width() - 1, 0) == QColor(Qt::red).rgb());
    }

    // A BMP of exactly the size asked that the scanner reads; a write that
    // fails leaves the earlier picture whole and no temporary file.
    void pictureFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("20001.bmp"));
        const rt::BarcodeSymbol s = rt::BarcodeEncoder::instance().encode(QStringLiteral("20001"), 8);
        QVERIFY(s.ok);
        const QSize size = rt::wholeModuleSize(s, QSize(120, 40));
        QCOMPARE(size.width() % int(s.size.width()), 0);
        QString why;
        QVERIFY2(rt::writeBarcodePicture(file, s, size, &why), qPrintable(why));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("BM"));
        f.close();
        QCOMPARE(QImage(file).size(), size);
        if (haveScanner())
            QCOMPARE(scan(file), QStringList{QStringLiteral("CODE-128:20001")});

        // A name the file system takes, but not with the temporary suffix:
        // the new picture cannot be written, the earlier one stays.
        const QString longName = dir.filePath(QString(246, u'9') + QStringLiteral(".bmp"));
        {
            // The name has 246 + 4 = 250 characters, which fits the usual limit of 255, while a
            // suffix of more than five goes past it. The block closes the file, so its content is
            // on disk before the failing write.
            QFile earlier(longName);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        QVERIFY(!rt::writeBarcodePicture(longName, s, size, &why));
        QVERIFY(why.contains(longName));
        QFile g(longName);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("earlier"));
        // The two files are 20001.bmp and the long name; a third would be a leftover temporary
        // file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // The sheet's barcodes hold the value written into them through a reset
    // of its rows, and describe answers it.
    void valueBelongsToTheLayout()
    {
        rt::DataStore ds;
        QVERIFY(ds.create(sheetText()) == 1);
        fill(ds, QStringLiteral(" 00012 "), QStringLiteral("茶杯"), QStringLiteral("大"));
        // fill() has already reset once; this second reset drops the filled row as well, and the
        // blanks around the code must still come back from describe().
        ds.reset();
        ds.insertRow(0);
        QCOMPARE(ds.describe(QStringLiteral("ole_36.value")), QStringLiteral(" 00012 "));
        QCOMPARE(ds.describe(QStringLiteral("ole_1.type")), QStringLiteral("barcode"));
        QCOMPARE(ds.describe(QStringLiteral("ole_1.barcodetype")), QStringLiteral("8"));
    }

    // One sheet: 36 readable Code 128 symbols of the product, and the code
    // encoded once however many labels show it.
    void sheetOfLabels()
    {
        rt::DataStore ds;
        QVERIFY(ds.create(sheetText()) == 1);
        fill(ds, QStringLiteral("00012"), QStringLiteral("茶杯"), QStringLiteral("大"));
        rt::DataStoreRenderSource source(ds);
        {
            // The fake is installed before the renderer is made and counts its calls, so one call
            // for 36 labels shows that the symbol is reused. It must be taken out before the block
            // ends, both because it dies there and because the scan below needs real symbols.
            rt::FakeBarcodeEncoder fake;
            rt::BarcodeEncoder::setInstance(&fake);
            rt::Renderer r(source);
            QCOMPARE(r.pageCount(), 1);
            const QImage img = r.renderImage(0, 100);
            QVERIFY(!img.isNull());
            QCOMPARE(fake.calls, 1);
            rt::BarcodeEncoder::setInstance(nullptr);
        }
        if (!haveScanner())
            QSKIP("zbarimg is not installed");
        rt::Renderer r(source);
        QTemporaryDir dir;
        const QImage page = r.renderImage(0, 300);
        if (!qEnvironmentVariableIsEmpty("TARVO_SCREENS"))
            r.renderImage(0, 100).save(qEnvironmentVariable("TARVO_SCREENS") + QStringLiteral("/dw_barcode_a4.png"));
        // All 36 entries must match, so a single label that cannot be read makes the list shorter
        // and fails the test.
        QCOMPARE(tarvo::test::scanLabelSheet(page, dir), QStringList(36, QStringLiteral("CODE-128:00012")));
    }
};

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
