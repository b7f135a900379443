#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/platform/barcode/barcode.h"
#include "tests/support/label_scan.h"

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
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    p.waitForFinished(60000);
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

bool haveScanner() { return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(); }

QString sheetText()
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/business/masterdata/layouts/dw_barcode_a4.dwo"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The label sheet of one product, filled as the product list fills it.
void fill(rt::DataStore& ds, const QString& code, const QString& name, const QString& gg)
{
    for (int n = 1; n <= 36; ++n)
        ds.modify(QStringLiteral("ole_%1.value='%2'").arg(n).arg(code));
    ds.reset();
    ds.insertRow(0);
    ds.setItem(1, QStringLiteral("productid"), code.trimmed());
    ds.setItem(1, QStringLiteral("productname"), name);
    ds.setItem(1, QStringLiteral("gg"), gg);
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY(!rt::writeBarcodeImage(dir.filePath(QStringLiteral("x.png")), QStringLiteral("12AB"), 1, {}, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));
        QVERIFY(!rt::writeBarcodeImage(dir.filePath(QStringLiteral("y.png")), QString(), 8, {}, &why));
    }

    // The sheet's barcodes hold the value written into them through a reset
    // of its rows, and describe answers it.
    void valueBelongsToTheLayout()
    {
        rt::DataStore ds;
        QVERIFY(ds.create(sheetText()) == 1);
        fill(ds, QStringLiteral(" 00012 "), QStringLiteral("茶杯"), QStringLiteral("大"));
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
        QCOMPARE(tarvo::test::scanLabelSheet(page, dir), QStringList(36, QStringLiteral("CODE-128:00012")));
    }
};

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
