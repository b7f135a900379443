// Screen and paper show one text for a column: a drop-down data window
// column and a code-table column, drawn by the control, printed through
// f_print by name, and rendered by the console, give the display texts
// and never the stored codes.

#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QtTest>
#include <memory>

using rt::Value;

namespace {

// Pay types through the language table's layout (a shipped one, so that the
// console finds it too), stores through a code table.
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1 print.margin.top=40 print.margin.bottom=40 print.margin.left=60 print.margin.right=60)
header(height=80)
detail(height=80)
table(column=(type=long name=iid dbname="t_dd.iid" key=yes)
 column=(type=char(20) name=paytype dbname="t_dd.paytype")
 column=(type=char(10) name=store dbname="t_dd.store" values="Frontshop~tFS1/Backroom~tBR2/")
 retrieve="SELECT iid, paytype, store FROM t_dd ORDER BY iid")
text(name=paytype_t band=header text="Pay" x="20" y="8" height="64" width="600" font.face="Arial" font.height="-10")
column(name=paytype band=detail id=2 x="20" y="8" height="64" width="600" dddw.name=dw_lang dddw.displaycolumn=en dddw.datacolumn=cn font.face="Arial" font.height="-10")
column(name=store band=detail id=3 x="640" y="8" height="64" width="600" font.face="Arial" font.height="-10")
)dw";

// Codes and display texts share no wording, so finding one in a page can never be mistaken for the
// other. The two lists run in step: PT-CASH is shown as Banknotes, BR2 as Backroom.
const QStringList kCodes = {QStringLiteral("PT-CASH"), QStringLiteral("PT-CARD"), QStringLiteral("FS1"),
                            QStringLiteral("BR2")};
const QStringList kDisplays = {QStringLiteral("Banknotes"), QStringLiteral("Cardslip"), QStringLiteral("Frontshop"),
                               QStringLiteral("Backroom")};

// Has pdftotext write to its standard output, which the "-" asks for. The result is empty when the
// program cannot start or does not end within a minute, and the search for display texts then
// fails.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Both tests read the one database filled in initTestCase and write their PDFs to m_out under
// different names, so they can run in either order.
class TestDropdownPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlAndPrintShowDisplayTexts();
    void consoleRendersDisplayTexts();

private:
    QString dbPath() const { return m_folder->filePath(QStringLiteral("Database/Database.mdb")); }
    void verifyDisplayTexts(const QString& pdf, const char* what);

    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;
    rt::FakePrinterSystem m_fake;
    // Declared after m_fake, so that it is destroyed before the printer system it refers to.
    std::unique_ptr<rt::FakePrinterSystem::Scope> m_scope;
    QTemporaryDir m_out;
};

void TestDropdownPrint::initTestCase()
{
    m_folder = std::make_unique<tarvo::test::ProgramFolder>();
    QVERIFY(tarvo::test::freshDatabase(dbPath()));
    rt::Transaction& t = rt::sqlca();
    // The layout's drop-down takes its data from cn and its display from en, so these two rows
    // turn PT-CASH into Banknotes and PT-CARD into Cardslip.
    QCOMPARE(t.execute(QStringLiteral("INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES "
                                      "(90001, 'PT-CASH', '', 'Banknotes'), (90002, 'PT-CARD', '', 'Cardslip')")),
             0);
    QCOMPARE(t.execute(QStringLiteral("CREATE TABLE t_dd (iid INTEGER PRIMARY KEY, paytype TEXT, store TEXT)")), 0);
    QCOMPARE(t.execute(QStringLiteral("INSERT INTO t_dd VALUES (1, 'PT-CASH', 'FS1'), (2, 'PT-CARD', 'BR2')")), 0);
    // The console is a process of its own with its own connection, and sees the table and its rows
    // only once they are committed.
    QCOMPARE(t.commit(), 0);
    rt::PrinterInfo office{QStringLiteral("Office"), QString(), QStringLiteral("Laser"), QString()};
    // The sheet is given in tenths of a millimetre, 210 by 297 mm. Its name must match the "A4"
    // that the test passes to f_print.
    m_fake.addPrinter(office).papers = {{9, QStringLiteral("A4"), QSize(2100, 2970)}};
    m_fake.setDefault(QStringLiteral("Office"));
    m_scope = std::make_unique<rt::FakePrinterSystem::Scope>(m_fake);
    // f_print is called by name, which works only after the library has been loaded.
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
}

void TestDropdownPrint::cleanupTestCase()
{
    // The fake printers are withdrawn first, then the database is closed before its folder is
    // deleted.
    m_scope.reset();
    rt::sqlca().disconnect();
    m_folder.reset();
}

void TestDropdownPrint::verifyDisplayTexts(const QString& pdf, const char* what)
{
    // Display texts are looked for before codes: on an empty page the search for codes alone would
    // pass.
    const QString text = pdfText(pdf);
    for (const QString& d : kDisplays)
        QVERIFY2(text.contains(d), qPrintable(QStringLiteral("%1 lacks %2:\n%3").arg(QLatin1String(what), d, text)));
    for (const QString& c : kCodes)
        QVERIFY2(!text.contains(c),
                 qPrintable(QStringLiteral("%1 shows the code %2:\n%3").arg(QLatin1String(what), c, text)));
}

void TestDropdownPrint::controlAndPrintShowDisplayTexts()
{
    rt::DataWindow dw;
    QString why;
    QCOMPARE(dw.create(QString::fromUtf8(kLayout), &why), 1);
    dw.setTransObject(rt::sqlca());
    QCOMPARE(dw.retrieve(), 2);
    // Only what is painted reaches the PDF, so the control must be large enough to show both
    // columns and both rows.
    dw.resize(700, 300);
    // Must be set before show(): the control is then laid out as if visible, without a window
    // appearing. The event loop runs once so that pending layout is done before painting.
    dw.setAttribute(Qt::WA_DontShowOnScreen);
    dw.show();
    QCoreApplication::processEvents();

    // What the control paints, as text: its paint into a PDF.
    const QString screen = m_out.filePath(QStringLiteral("screen.pdf"));
    {
        // The block ends the painter and then the writer, in reverse order of declaration, which
        // completes the PDF before pdftotext reads it.
        QPdfWriter writer(screen);
        writer.setResolution(96);
        QPainter p(&writer);
        dw.render(&p);
    }
    verifyDisplayTexts(screen, "the control");

    // The same rows on paper, through f_print by name with the grid in the
    // message object.
    const QString paper = m_out.filePath(QStringLiteral("paper.pdf"));
    {
        rt::PrintFileScope toFile(paper);
        // The message object carries the grid to f_print as a plain pointer. It is cleared
        // beforehand so that nothing older is passed along, and afterwards so that it does not
        // keep pointing at dw, which dies with this test.
        rt::message().clear();
        rt::message().setObject(&dw.dataStore());
        QCOMPARE(rt::callGlobalFunction(QStringLiteral("f_print"), {Value(QStringLiteral("A4"))}).toLong(), 1);
        rt::message().clear();
    }
    verifyDisplayTexts(paper, "f_print");
}

void TestDropdownPrint::consoleRendersDisplayTexts()
{
    const QString layout = m_out.filePath(QStringLiteral("dd.dwo"));
    {
        // The block closes the file, so that the whole layout is on disk before the console opens
        // it.
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kLayout);
    }
    const QString pdf = m_out.filePath(QStringLiteral("console.pdf"));
    QProcess p;
    p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
            {QStringLiteral("render"), QStringLiteral("--layout"), layout, QStringLiteral("--db"),
             tarvo::test::databaseParm(dbPath()), QStringLiteral("--pdf"), pdf});
    // The exit code means something only once the process has ended; its error output is shown if
    // it is not 0.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    verifyDisplayTexts(pdf, "tarvo-dw render");
}

// The control is a widget and needs the full application object that this main creates.
QTEST_MAIN(TestDropdownPrint)
#include "test_dropdown_print.moc"
