/*
 * Checks how a grid's column widths are kept between sessions: f_getwidth writes them to a text
 * file in the program folder's Style folder, and f_setwidth reads that file back into a grid. The
 * file takes its name from the grid's layout, so two grids on one layout share their widths. The
 * layouts are built as text and registered once, before the tests run. A typical test makes a
 * fresh program folder, changes widths through modify, saves, then reads the file or asks a second
 * grid with describe. Lines pair a column name with a width, parted by a tab.
 */
#include "client/globals.h"
#include "frame/f_width.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/application.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "tests/client/client_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QtTest>

namespace {

// At 38 characters, this name has to appear whole both in the kept file and in the restore, so
// cutting names at thirty would fail the tests.
const QString kLong = QStringLiteral("a_column_name_longer_than_thirty_chars");

// Three data columns shown (one with a long name), one without a display
// object, and a computed field.
QString gridLayout(bool withNewColumn = false)
{
    // The ids follow the order of the table's columns: hidden is the third, has no display line,
    // and so id 3 is skipped. The computed field has a width of 100 but no table column behind it.
    QString t = QStringLiteral(
        "release 1;\n"
        "rizazarori(units=0 processing=1 color=1073741824)\n"
        "header(height=72 color=\"536870912\")\n"
        "detail(height=72 color=\"536870912\")\n"
        "table(column=(type=char(10) name=code)\n"
        " column=(type=char(40) name=name)\n"
        " column=(type=char(10) name=hidden)\n"
        " column=(type=char(10) name=%1)%2)\n"
        "column(name=code band=detail id=1 x=\"9\" y=\"4\" height=\"64\" width=\"300\")\n"
        "column(name=name band=detail id=2 x=\"320\" y=\"4\" height=\"64\" width=\"600\")\n"
        "column(name=%1 band=detail id=4 x=\"930\" y=\"4\" height=\"64\" width=\"200\")\n"
        "compute(name=c_sum band=detail expression=\"code + name\" x=\"1200\" y=\"4\" height=\"64\" width=\"100\")\n");
    // Both values go in with one arg call, which fills %1 in its two places and %2 once. Without
    // the new column %2 becomes nothing and the table's bracket closes directly after the long
    // name.
    t = t.arg(kLong, withNewColumn ? QStringLiteral("\n column=(type=char(10) name=extra)") : QString());
    // The extra column comes fifth in the table, hence id=5 on its display line. Both parts are
    // needed: the table entry alone would make it another column without a display object.
    if (withNewColumn)
        t += QStringLiteral("column(name=extra band=detail id=5 x=\"1400\" y=\"4\" height=\"64\" width=\"250\")\n");
    return t;
}

// Only a column without a display object.
const char* kNoWidths = "release 1;\n"
                        "rizazarori(units=0 processing=1)\n"
                        "detail(height=72)\n"
                        "table(column=(type=char(10) name=hidden))\n";

void registerLayout(const QString& name, const QString& text)
{
    rt::ClassRegistry::global().addLayout(QStringLiteral("widthtest"), name, text);
}

// Splits on either line ending, so the comparisons don't depend on which one the file was written
// with.
QStringList fileLines(const tarvo::test::ProgramFolder& folder, const QString& relative)
{
    const QString text = QString::fromUtf8(folder.readFile(relative));
    QStringList lines = text.split(QRegularExpression("\r?\n"));
    // Text ending in a line break splits into one empty piece too many: "a\nb\n" gives a, b and an
    // empty string. Just one is dropped, so a further blank line at the end still shows up in a
    // comparison.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestWidth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries());
        registerLayout("d_Widths", gridLayout());
        registerLayout("d_widths_v2", gridLayout(true));
        registerLayout("d_nowidths", QString::fromLatin1(kNoWidths));
    }
    // Qt Test runs this before each test. gs_path is global, and the test that sets it doesn't put
    // it back, so a later test would otherwise start with that test's folder.
    void init() { gs_path.clear(); }

    void saveWritesDataColumnsWithWidths()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("Style"));
        rt::DataWindow dw;
        QCOMPARE(dw.setDataObject("d_Widths"), 1);
        // modify returns an empty string on success and the error text otherwise.
        QVERIFY(dw.modify("name.Width=755").isEmpty());
        QCOMPARE(f_getwidth(dw), 1);
        // Named as the grid reports its layout; no heading; the column
        // without a display object and the computed field leave no line.
        QCOMPARE(fileLines(folder, "Style/d_Widths.txt"), QStringList({"code\t300", "name\t755", kLong + "\t200"}));
        // Saving replaces the file.
        QVERIFY(dw.modify("code.Width=111").isEmpty());
        QCOMPARE(f_getwidth(dw), 1);
        QCOMPARE(fileLines(folder, "Style/d_Widths.txt").first(), QStringLiteral("code\t111"));
    }

    void roundTripAcrossGrids()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("Style"));
        rt::DataWindow saved;
        saved.setDataObject("d_Widths");
        saved.modify("code.Width=412");
        saved.modify(kLong + ".Width=333");
        QCOMPARE(f_getwidth(saved), 1);
        // Another window showing the same layout restores the same widths.
        rt::DataWindow restored;
        restored.setDataObject("d_Widths");
        QCOMPARE(f_setwidth(restored), 1);
        QCOMPARE(restored.describe("code.Width"), QStringLiteral("412"));
        QCOMPARE(restored.describe(kLong + ".Width"), QStringLiteral("333"));
        // The saving grid never changed name, so its designed 600 makes the trip unaltered beside
        // the two changed widths.
        QCOMPARE(restored.describe("name.Width"), QStringLiteral("600"));
    }

    // Each row gives the file's bytes and the widths expected afterwards for code and name,
    // designed as 300 and 600. In the first two rows a refused line comes before a good one, to
    // show that reading goes on past it.
    void restoreIgnoresLinesTheLayoutRefuses_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown column") << QByteArray("gone\t999\r\nname\t420\r\n") << "300"
                                        << "420";
        QTest::newRow("width not a number") << QByteArray("code\tabc\r\nname\t421\r\n") << "300"
                                            << "421";
        QTest::newRow("heading line typed by hand") << QByteArray("col\tcolwidth\ncode\t350\n") << "350"
                                                    << "600";
        // Pasted unchecked into a modify text, the first line would read "code.Width=310
        // name.Width=5" and change two columns. The second line tries the same through the column
        // name. Both lines are refused whole, so code doesn't even take the 310.
        QTest::newRow("a second command in the width")
            << QByteArray("code\t310 name.Width=5\r\nname name.Width=7 code\t9\r\n") << "300"
            << "600";
    }
    void restoreIgnoresLinesTheLayoutRefuses()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, code);
        QFETCH(QString, name);
        tarvo::test::ProgramFolder folder;
        QVERIFY(folder.writeFile("Style/d_Widths.txt", file));
        rt::DataWindow dw;
        dw.setDataObject("d_Widths");
        // The result is 1 even when every line was refused, as in the last row: it doesn't tell
        // whether a width changed.
        QCOMPARE(f_setwidth(dw), 1);
        QCOMPARE(dw.describe("code.Width"), code);
        QCOMPARE(dw.describe("name.Width"), name);
    }

    void aNewColumnKeepsItsDesignedWidth()
    {
        tarvo::test::ProgramFolder folder;
        // The file has no line for extra, as if saved before that column was added; it stays at
        // the 250 of its layout.
        QVERIFY(folder.writeFile("Style/d_widths_v2.txt", "code\t500\nname\t510\n"));
        rt::DataWindow dw;
        dw.setDataObject("d_widths_v2");
        QCOMPARE(f_setwidth(dw), 1);
        QCOMPARE(dw.describe("code.Width"), QStringLiteral("500"));
        QCOMPARE(dw.describe("extra.Width"), QStringLiteral("250"));
    }

    // A list's widths kept as the window closed, before the list's figure
    // columns were widened: a width still as the list was shipped gives way
    // to the wider one it has now; one the user chose stays.
    void aShippedWidthKeptTakesTheWiderLayout()
    {
        // 商品资料's list is the business library's.
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded, qPrintable(load.error));
        tarvo::test::ProgramFolder folder;
        QVERIFY(folder.writeFile("Style/dw_product_brow.txt", "price\t220\nprice2\t330\nrem\t555\n"));
        // An untouched store on the same layout supplies the present width of price, so the test
        // needs no fixed number for it.
        rt::DataStore shipped;
        QCOMPARE(shipped.setDataObject("dw_product_brow"), 1);
        const int now = shipped.describe("price.Width").toInt();
        // Were the layout still at 220, keeping the old width and taking the new one would look
        // alike, and the check on price would prove nothing.
        QVERIFY(now > 220);
        rt::DataWindow dw;
        QCOMPARE(dw.setDataObject("dw_product_brow"), 1);
        QCOMPARE(f_setwidth(dw), 1);
        QCOMPARE(dw.describe("price.Width").toInt(), now);
        QCOMPARE(dw.describe("price2.Width"), QStringLiteral("330"));
        QCOMPARE(dw.describe("rem.Width"), QStringLiteral("555"));
    }

    void missingStyleFolderIsMade()
    {
        tarvo::test::ProgramFolder folder;
        rt::DataWindow other;
        other.setDataObject("d_Widths");
        // With no file to read the call returns 0 and leaves the widths alone. The same grid gets
        // 1 further down, once another grid has saved.
        QCOMPARE(f_setwidth(other), 0); // nothing kept yet
        QCOMPARE(other.describe("code.Width"), QStringLiteral("300"));
        rt::DataWindow dw;
        dw.setDataObject("d_Widths");
        dw.modify("code.Width=444");
        QCOMPARE(f_getwidth(dw), 1);
        QVERIFY(QFileInfo(folder.filePath("Style")).isDir());
        QCOMPARE(f_setwidth(other), 1);
        QCOMPARE(other.describe("code.Width"), QStringLiteral("444"));
    }

    void gridWithoutLayoutKeepsNothing()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("Style"));
        rt::DataWindow dw;
        // A grid without a layout still gets 1 from saving, though nothing is written.
        QCOMPARE(f_getwidth(dw), 1);
        QVERIFY(QDir(folder.filePath("Style")).isEmpty());
        // This is the file an empty layout name would lead to. It is put there to show that
        // restoring doesn't pick it up.
        QVERIFY(folder.writeFile("Style/.txt", "code\t100\n"));
        QCOMPARE(f_setwidth(dw), 0);
    }

    void noWidthColumnsWriteAnEmptyFile()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("Style"));
        // Both functions take a DataStore as well as a DataWindow. Here the save leaves a file
        // without any lines, and restoring from it returns 0, as for a missing file.
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject("d_nowidths"), 1);
        QCOMPARE(f_getwidth(ds), 1);
        QVERIFY(QFileInfo::exists(folder.filePath("Style/d_nowidths.txt")));
        QVERIFY(folder.readFile("Style/d_nowidths.txt").trimmed().isEmpty());
        QCOMPARE(f_setwidth(ds), 0);
    }

    // Names of the file system are matched without regard to case, and the
    // folder is the program folder even when the current folder moved.
    void styleFolderFoundWithoutRegardToCase()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("style"));
        // Set while the current folder is about to move elsewhere, so that the save can find the
        // program folder through this path alone.
        gs_path = folder.path();
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        rt::DataWindow dw;
        dw.setDataObject("d_Widths");
        dw.modify("code.Width=456");
        QCOMPARE(f_getwidth(dw), 1);
        // Moved back before the temporary folder is removed at the end of the test, since Windows
        // doesn't remove a folder that is current.
        QDir::setCurrent(folder.path());
        // Read by the lower-case folder name: where the file system tells case apart, a second
        // folder named Style would leave this file missing.
        QVERIFY(folder.readFile("style/d_Widths.txt").startsWith("code\t456"));
        rt::DataWindow other;
        other.setDataObject("D_WIDTHS");
        QCOMPARE(f_setwidth(other), 1);
        QCOMPARE(other.describe("code.Width"), QStringLiteral("456"));
    }

    void reachedByNameWithTheGridInTheMessageObject()
    {
        tarvo::test::ProgramFolder folder;
        QVERIFY(folder.writeFile("Style/d_Widths.txt", "code\t377\n"));
        rt::DataWindow dw;
        dw.setDataObject("d_Widths");
        // Called by name the function gets no argument, so the grid has to be in the message
        // object beforehand, as a pointer that stays valid during the call.
        rt::message().setObject(&dw);
        QCOMPARE(rt::callGlobalFunction("F_SetWidth").toLong(), 1);
        QCOMPARE(dw.describe("code.Width"), QStringLiteral("377"));
        // Emptying the object drops the pointer to the local grid and sets up the next call, which
        // must end in a NullObject error. Another error code leaves thrown false and fails the
        // test.
        rt::message().setObject(std::any());
        bool thrown = false;
        try {
            rt::callGlobalFunction("f_getwidth");
        } catch (const rt::RuntimeError& e) {
            thrown = e.code() == rt::RuntimeError::NullObject;
        }
        QVERIFY(thrown);
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before the tests create their grids, since Qt widgets
    // can't be made without one. The exit code is the number of failed tests, so 0 means that all
    // passed.
    rt::Application app(argc, argv);
    TestWidth test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_width.moc"
