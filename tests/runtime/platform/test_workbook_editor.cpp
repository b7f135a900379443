/*
 * Edits a copy of a real model workbook and checks the result by reading it back, so the editor is
 * tested together with WorkbookReader rather than against its own view of the file. The order is
 * open, select a sheet, insert rows, write cells, save under another name. Rows and columns count
 * from 1, and a row number means the position after the insertions made so far.
 */
#include "runtime/platform/workbook/workbook_editor.h"
#include "runtime/platform/workbook/workbook_reader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using rt::WorkbookEditor;
using rt::WorkbookReader;

namespace {

const QString kModel = QStringLiteral(TARVO_SOURCE_DIR "/program/Model/bill01.xlsx");

// Returns an empty array when the file cannot be read. Two failed reads would compare equal, so
// the caller first checks that the digest taken before is not empty.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestWorkbookEditor : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Rows inserted between the model's two line rows push the foot down;
    // cells land where they were asked for, numbers as numbers; the model
    // stays as it was.
    void insertAndWrite()
    {
        const QByteArray before = digest(kModel);
        QVERIFY(!before.isEmpty());
        WorkbookEditor e;
        QVERIFY2(e.open(kModel), qPrintable(e.error()));
        QVERIFY(e.selectSheet(QStringLiteral("Sheet1")));
        QVERIFY(!e.selectSheet(QStringLiteral("没有这页")));
        // The characters <, & and > have to be escaped in the sheet's XML and must come back
        // unchanged.
        e.setText(2, 2, QStringLiteral("SC0001 <&>"));
        // The model's lines are rows 5 and 6 and its total is row 7. Three insertions at 6 make
        // room for five lines, rows 5 to 9, and move the total to 7 + 3 = 10.
        for (int i = 0; i < 3; ++i)
            e.insertRow(6);
        for (int j = 0; j < 5; ++j) {
            e.setText(5 + j, 2, QStringLiteral("零件%1").arg(j + 1));
            e.setNumber(5 + j, 5, 1.5 + j);
        }
        e.setText(10, 7, QStringLiteral("合计金额"));
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        QVERIFY2(e.saveAs(out), qPrintable(e.error()));
        QCOMPARE(digest(kModel), before);

        WorkbookReader r;
        QVERIFY2(r.open(out), qPrintable(r.error()));
        QCOMPARE(r.text(1, 1), QStringLiteral("生产单"));
        QCOMPARE(r.text(2, 2), QStringLiteral("SC0001 <&>"));
        QCOMPARE(r.text(4, 2), QStringLiteral("商品名称"));
        for (int j = 0; j < 5; ++j) {
            QCOMPARE(r.text(5 + j, 2), QStringLiteral("零件%1").arg(j + 1));
            QCOMPARE(r.cell(5 + j, 5).isNumber(), true);
            // The values 1.5 to 5.5 are exact in binary, so no rounding can blur the comparison.
            QCOMPARE(r.cell(5 + j, 5).toDouble(), 1.5 + j);
        }
        QCOMPARE(r.text(10, 1), QStringLiteral("合计"));
        QCOMPARE(r.text(10, 7), QStringLiteral("合计金额"));
        QCOMPARE(r.rowCount(), 10);

        // A spreadsheet program reads it too.
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty())
            return;
        QProcess p;
        p.start(ssconvert, {out, dir.filePath(QStringLiteral("out.csv"))});
        QVERIFY(p.waitForFinished(120000));
        QFile csv(dir.filePath(QStringLiteral("out.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        // The list counts from 0, so index 6 is row 7, the third line, and index 9 is the total in
        // row 10.
        QVERIFY2(lines.at(6).contains(QStringLiteral("零件3")) && lines.at(9).startsWith(QStringLiteral("合计")),
                 qPrintable(lines.join(u'\n')));
    }

    void refusesWhatIsNoWorkbook()
    {
        QFile f(dir.filePath(QStringLiteral("x.xlsx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
        f.close();
        WorkbookEditor e;
        QVERIFY(!e.open(f.fileName()));
        QVERIFY(!e.error().isEmpty());
        // The same editor is used again after a failed open. With no workbook loaded, saveAs()
        // must fail as well.
        QVERIFY(!e.open(dir.filePath(QStringLiteral("missing.xlsx"))));
        QVERIFY(!e.saveAs(dir.filePath(QStringLiteral("y.xlsx"))));
    }
};

QTEST_MAIN(TestWorkbookEditor)
#include "test_workbook_editor.moc"
