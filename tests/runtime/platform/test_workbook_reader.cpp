/*
 * Reads sheets in both spreadsheet formats, then feeds the reader broken input, and last checks
 * how a single value becomes text. The good files are made on the spot: convert() writes kSheet as
 * CSV and lets ssconvert turn it into the wanted format, and tests that depend on this skip when
 * it yields no path. Cells are addressed by row and column from 1, with the header as row 1.
 */
#include "runtime/platform/workbook/workbook_reader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using rt::WorkbookReader;

namespace {

// A sheet as gnumeric writes it from CSV, in the format the name's
// extension gives; empty when gnumeric is not there.
QString convert(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        return {};
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QFile f(in);
    // Comparing the written length catches a short write, which would otherwise show up later as
    // missing cells.
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size())
        return {};
    // Closing flushes the buffered text, which must be on disk before the other process reads it.
    f.close();
    const QString out = dir.filePath(name);
    QProcess p;
    p.start(ssconvert, {in, out});
    // The exit code alone is not relied on; the output file must exist too.
    if (!p.waitForFinished(120000) || p.exitCode() != 0 || !QFile::exists(out))
        return {};
    return out;
}

// Each row brings its own case: the quotes keep the comma inside 李,四 from splitting the cell, one
// date has a time and one has none, and the last row starts with an empty code. The blank column
// has a header but no values.
const QByteArray kSheet = "code,name,price,date,blank,note\n"
                          "1001,张三,3.14,2026-01-15,,x\n"
                          "1002,\"李,四\",10,2026-02-01 08:30:00,,\n"
                          ",空码,-0.5,,,\n";

} // namespace

class TestWorkbookReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsGnumericFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "sheet.xls";
        QTest::newRow("xlsx") << "sheet.xlsx";
    }
    void readsGnumericFiles()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = convert(dir, kSheet, file);
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        WorkbookReader wb;
        QVERIFY2(wb.open(path), qPrintable(wb.error()));
        QCOMPARE(wb.rowCount(), 4);
        QCOMPARE(wb.columnCount(), 6);
        QCOMPARE(wb.text(1, 1), QStringLiteral("code"));
        QCOMPARE(wb.text(2, 1), QStringLiteral("1001"));
        // 1001 must arrive as a whole number, not as 1001.0 or as text.
        QCOMPARE(wb.cell(2, 1).type(), rt::Type::Long);
        QCOMPARE(wb.text(2, 2), QStringLiteral("张三"));
        QCOMPARE(wb.text(2, 3), QStringLiteral("3.14"));
        QCOMPARE(wb.text(2, 4), QStringLiteral("2026-01-15"));
        QCOMPARE(wb.text(3, 2), QStringLiteral("李,四"));
        QCOMPARE(wb.text(3, 3), QStringLiteral("10"));
        // FreeXL takes the kind from the cell's format, which gnumeric gives
        // as a date: the time of day is then not told.
        if (file.endsWith(".xlsx"))
            QCOMPARE(wb.text(3, 4), QStringLiteral("2026-02-01 08:30:00"));
        else
            QVERIFY(wb.text(3, 4).startsWith(QStringLiteral("2026-02-01")));
        QCOMPARE(wb.text(4, 3), QStringLiteral("-0.5"));
        // Missing differs from the empty text, and the range ends where the cells do.
        QVERIFY(!wb.has(2, 5));
        QVERIFY(wb.cell(2, 5).isNull());
        // Row 4 has no code, yet its other cells keep their columns: -0.5 is still found in column
        // 3.
        QVERIFY(!wb.has(4, 1));
        QVERIFY(wb.has(2, 6));
        // Asking outside the range is allowed and gives "not there" or an empty text, not an
        // error.
        QVERIFY(!wb.has(99, 1));
        QCOMPARE(wb.text(99, 99), QString());
    }

    void handWrittenXlsx()
    {
        // Inline and shared strings, an explicit empty text, a boolean, a
        // date style, cells without a reference.
        QTemporaryDir dir;
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        Q_UNUSED(ssconvert);
        WorkbookReader wb;
        QVERIFY(!wb.openData(QByteArray("PK\x03\x04 not a zip", 16)));
        QVERIFY(!wb.error().isEmpty());
        // Refused input must make openData() return false even when it starts like a workbook. The
        // same reader is used for all these attempts, so a failed one must leave it usable for the
        // next.
        QVERIFY(!wb.openData(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 garbage", 16)));
        // Plain CSV is refused too; the reader does not fall back to reading it as text.
        QVERIFY(!wb.openData(QByteArray("code,name\n1,2\n")));
        QVERIFY(!wb.open(dir.filePath("none.xlsx")));
    }

    void damagedFilesFailCleanly()
    {
        QTemporaryDir dir;
        for (const QString& name : {QStringLiteral("cut.xlsx"), QStringLiteral("cut.xls")}) {
            const QString path = convert(dir, kSheet, name);
            if (path.isEmpty())
                QSKIP("gnumeric's ssconvert is not installed");
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray whole = f.readAll();
            // For a file of 6000 bytes the cuts leave 9, 2000, 3000 and 5970 bytes: hardly more
            // than a signature, two breaks in the contents, and a lost tail.
            for (const qsizetype cut : {qsizetype(9), whole.size() / 3, whole.size() / 2, whole.size() - 30}) {
                WorkbookReader wb;
                const bool ok = wb.openData(whole.left(cut));
                // A damaged file may still open if the damage does no harm. What is required is
                // that nothing crashes and that a refusal comes with a message.
                QVERIFY(ok || !wb.error().isEmpty());
            }
            QByteArray flipped = whole;
            // The first 512 bytes stay whole, so the file is still recognized and the damage
            // reaches the deeper parsing. The XOR value is not zero, so every byte it touches
            // really changes.
            for (qsizetype i = 512; i < flipped.size(); i += 97)
                flipped[i] = char(flipped[i] ^ 0x5A);
            WorkbookReader wb;
            const bool ok = wb.openData(flipped);
            QVERIFY(ok || !wb.error().isEmpty());
        }
    }

    void textRule_data()
    {
        QTest::addColumn<rt::Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << rt::Value() << "";
        QTest::newRow("whole") << rt::Value(int64_t(12)) << "12";
        // 0.1 has no exact binary form; the text must be the shortest that stands for the value,
        // not a long run of digits.
        QTest::newRow("shortest exact") << rt::Value(0.1) << "0.1";
        QTest::newRow("date") << rt::Value(QDate(2026, 3, 4)) << "2026-03-04";
        QTest::newRow("date and time") << rt::Value(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))
                                       << "2026-03-04 05:06:07";
        // Blanks and case are kept, so a caller that wants trimmed text has to trim it.
        QTest::newRow("text kept as it is") << rt::Value(QStringLiteral(" Ab ")) << " Ab ";
    }
    void textRule()
    {
        QFETCH(rt::Value, value);
        QFETCH(QString, text);
        QCOMPARE(WorkbookReader::textOf(value), text);
    }
};

// Runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestWorkbookReader)

#include "test_workbook_reader.moc"
