// Receipts printed from the current account: which template, what the
// print shows, and the designer on the template.

#include "business/accounts/receipt_print.h"
#include "business/templates/template_store.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using bizcore::PrintOutcome;
using namespace bizcore::accounts;

namespace {

// The text of a printed PDF, its radical-form glyphs read as the characters.
QString printed(const QString& pdf) { return tarvo::test::pdfText(pdf).replace(QChar(0x2EC6), QChar(0x89D2)); }

// The amount in words as the extraction gives it (full-width comma folded).
const QString kWords = QStringLiteral("壹仟贰佰叁拾肆元伍角陆分，此据。").normalized(QString::NormalizationForm_KC);

// Each entry is the window's name, a colon and the string parameter it was opened with, such as
// "w_edit:收款收据". The list lives as long as the program, so design() clears it before every row;
// otherwise entries from the row before would be compared too.
QStringList opened;

// Takes a window's place in the class registry, notes how it was opened and closes itself, so that
// designReceipt() returns with nobody at the screen.
class StandIn : public rt::ResponseWindow {
public:
    explicit StandIn(const QString& name) : m_name(name) {}
    void open() override
    {
        opened << m_name + u':' + rt::message().stringParm.toString();
        // The close is queued, not called here: the zero timer fires from the event loop after
        // open() has returned. With this as the context object, the call is dropped if the window
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }

private:
    QString m_name;
};

// A class already registered under the name is kept, so a second call changes nothing.
void registerStandIn(const QString& name)
{
    if (rt::ClassRegistry::global().findClass(name))
        return;
    rt::ClassEntry e;
    e.name = name;
    e.library = QStringLiteral("tests");
    e.kind = rt::ClassKind::Window;
    e.openMode = rt::OpenMode::NewInstance;
    // The name is captured by value because the registry runs the factory long after this
    // function's parameter is gone.
    e.factory = [name] { return static_cast<QObject*>(new StandIn(name)); };
    rt::ClassRegistry::global().addClass(e);
}

// The receipt of 1,234.56 and the options the print reads.
const char* kReceipt =
    "INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, CustName, SalesmanName, "
    "PayTypeName, PayMoney) VALUES (1, 'SK2026030001', 2026, 3, 1, '2026-03-15 10:30:00', '2026-03-15 10:30:00', "
    "'C001', '和顺商行', '张三', '现金', 1234.56);"
    "UPDATE T_Sys_Option SET KeyData = '示例商贸' WHERE KeyName = '公司名称';"
    "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'";

// A second receipt template, a copy of the shipped one.
int secondTemplate(const QString& name, const QString& change = {})
{
    bizcore::TemplateStore store;
    QString text = store.layoutById(3).text;
    // Any change is appended at the end of the layout text; with the default empty string the copy
    // is exact.
    if (!change.isEmpty())
        text += change;
    int iid = 0;
    // Gives the new template's IID, or 0 when create() did not return 1. The condition is
    // evaluated first, so iid is read after create() has filled it. "10" is the kind that choice()
    // and design() delete by and that the picker is asked about.
    return store.create(name, QStringLiteral("10"), text, &iid) == 1 ? iid : 0;
}

} // namespace

// Each test builds its own database fixture, but the output folder is shared by the whole run. A
// test that checks for a missing PDF therefore needs a file name that no other test prints to.
class TestReceiptPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;
    QString pdf(const QString& name) const { return m_out.filePath(name + QStringLiteral(".pdf")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        // The entry stays for the whole run; design() relies on it to see the designer being
        // opened.
        registerStandIn(QStringLiteral("w_edit"));
    }
    // Qt Test calls this after every data row as well as after every plain test, so no row starts
    // in the session of the one before.
    void cleanup() { clienttest::resetSession(nullptr); }

    // templates on file × the picker's answer → which template printed
    void choice_data()
    {
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("answer"); // the picker's choice: 0 cancels, n the n-th template
        // Read as yes or no: 1 expects exactly one call of the picker, 0 expects none.
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("result");
        QTest::newRow("none, cancelled") << 0 << 0 << 1 << int(PrintResult::Cancelled);
        // The answer 0 would cancel if the picker were asked, so a Printed result also shows that
        // it was not.
        QTest::newRow("one, not the default, no picker") << 1 << 0 << 0 << int(PrintResult::Printed);
        QTest::newRow("two, cancelled") << 2 << 0 << 1 << int(PrintResult::Cancelled);
        QTest::newRow("two, the second chosen") << 2 << 2 << 1 << int(PrintResult::Printed);
    }
    void choice()
    {
        QFETCH(int, templates);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(int, result);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kReceipt));
        // The template IIDs in the order the picker's answers count them; 3 is the shipped one.
        // With no templates on file the 3 stays in the list, but answer 0 does not read it.
        QList<int> ids{3};
        // With the default mark gone, a choice between two templates cannot be settled by the
        // default, and a single template has to print without one.
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Bill_Style SET IsDefault = '0' WHERE IID = 3"));
        if (templates == 0)
            QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Style WHERE BillType = '10'"));
        if (templates == 2)
            ids << secondTemplate(QStringLiteral("第二收据"));
        QStringList kinds;
        // Answer 2 reads index 1, the second template. The list is captured by reference, and
        // value() gives 0 for an index past its end, which reads as a cancel.
        const TemplatePicker pick = [&](const QString& kind) {
            kinds << kind;
            return answer == 0 ? 0 : ids.value(answer - 1);
        };
        rt::DataStore grid;
        PrintOutcome o;
        {
            // The braces end the redirection to the file before the results are checked.
            rt::PrintFileScope toFile(pdf(QStringLiteral("choice")));
            o = printReceipt(QStringLiteral("SK2026030001"), grid, pick);
        }
        // Comparing the whole list catches a wrong kind as well as a second call.
        QCOMPARE(kinds, asked ? QStringList{"10"} : QStringList());
        QCOMPARE(int(o.result), result);
        // Answer 0 belongs to the row without a picker, so it is raised to 1 and reads index 0,
        // the shipped template; answer 2 reads index 1.
        if (result == int(PrintResult::Printed))
            QCOMPARE(o.templateId, ids.value(std::max(answer, 1) - 1));
        // Cancelling is silent too: no row expects a message.
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
    }

    // On a server: the kind's templates and the options the receipt prints
    // with in one round trip, then its template, then the receipt.
    void roundTrips()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        if (!rt::sqlca().onServer())
            QSKIP("round trips are a server's");
        QVERIFY(mdtest::run(fx.db, kReceipt));
        rt::DataStore grid;
        rt::PrintFileScope toFile(pdf(QStringLiteral("trips")));
        // Taken after the fixture and the inserts, so the difference counts the trips of
        // printReceipt() alone.
        const qint64 before = rt::sqlca().roundTrips();
        QCOMPARE(printReceipt(QStringLiteral("SK2026030001"), grid).result, PrintResult::Printed);
        QCOMPARE(rt::sqlca().roundTrips() - before, 3);
    }

    // The amount in words under the company name; a hidden title keeps its
    // designed text.
    void whatTheReceiptShows()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kReceipt));
        rt::DataStore grid;
        {
            rt::PrintFileScope toFile(pdf(QStringLiteral("shown")));
            QCOMPARE(printReceipt(QStringLiteral("SK2026030001"), grid).result, PrintResult::Printed);
        }
        const QString text = printed(pdf(QStringLiteral("shown")));
        const int title = int(text.indexOf(QStringLiteral("示例商贸")));
        const int words = int(text.indexOf(kWords));
        // indexOf gives -1 for text that is not found, so words > title also fails when the amount
        // in words is missing.
        QVERIFY2(title >= 0 && words > title, qPrintable(text));
        // The amount is stored as 1234.56 and has to print with its thousands separator.
        QVERIFY2(text.contains(QStringLiteral("和顺商行")) && text.contains(QStringLiteral("1,234.56")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("2026-03-15")));

        // A template whose title is hidden: the company name is not put in.
        QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Style WHERE BillType = '10'"));
        bizcore::TemplateStore store;
        rt::DataStore builtIn;
        // The built-in layout is loaded, its title hidden and the syntax exported as a new
        // template. With the others of kind "10" deleted it is the sole one, so printReceipt()
        // needs no picker.
        builtIn.setDataObject(QStringLiteral("dw_wlz_sj"));
        builtIn.modify(QStringLiteral("t_title.Visible=0"));
        QVERIFY(store.create(QStringLiteral("无抬头"), QStringLiteral("10"), builtIn.describe("rizazarori.syntax"))
                == 1);
        {
            rt::PrintFileScope toFile(pdf(QStringLiteral("hidden")));
            QCOMPARE(printReceipt(QStringLiteral("SK2026030001"), grid).result, PrintResult::Printed);
        }
        // The grid still holds the printed template, so its title can be read back: the designed
        // text, not the 示例商贸 set as the company name.
        QCOMPARE(grid.describe(QStringLiteral("t_title.text")), QStringLiteral("公司名称"));
    }

    // A template that does not parse is named, and nothing prints.
    void unparsableTemplate()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kReceipt));
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Bill_Style SET DwSyntax = 'release 1; rizazarori(' WHERE IID = 3"));
        rt::DataStore grid;
        PrintOutcome o;
        {
            rt::PrintFileScope toFile(pdf(QStringLiteral("broken")));
            o = printReceipt(QStringLiteral("SK2026030001"), grid);
        }
        QCOMPARE(o.result, PrintResult::Failed);
        // This holds because "broken" is printed to by no other test in the shared folder.
        QVERIFY(!QFile::exists(pdf(QStringLiteral("broken"))));
        QCOMPARE(fx.dialogs.messages().texts().size(), 1);
        // The message has to carry the template's name, so that the user knows which one to mend.
        QVERIFY2(fx.dialogs.messages().texts().first().contains(QStringLiteral("收款收据")),
                 qPrintable(fx.dialogs.messages().texts().first()));
    }

    // The shipped template carries the built-in receipt layout.
    void shippedTemplateIsTheBuiltInLayout()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        rt::DataStore builtIn;
        QCOMPARE(builtIn.setDataObject(QStringLiteral("dw_wlz_sj")), 1);
        rt::DataStore shipped;
        QCOMPARE(bizcore::TemplateStore::createView(shipped, bizcore::TemplateStore().layoutById(3)), 1);
        // Both sides are syntax exported from a loaded DataStore; the stored text itself is not
        // compared.
        QCOMPARE(shipped.describe("rizazarori.syntax"), builtIn.describe("rizazarori.syntax"));
        // A column added to both layouts alike would pass the comparison above but fail here.
        QCOMPARE(shipped.columnCount(), 28);
    }

    // The designer opens on the chosen template's layout name.
    void design_data()
    {
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one: no picker") << 1 << 0 << QStringList{"w_edit:收款收据"};
        // An empty list stands for two things: no window was opened, and designReceipt() returned
        // false.
        QTest::newRow("none, cancelled") << 0 << 0 << QStringList{};
        QTest::newRow("two, cancelled") << 2 << 0 << QStringList{};
        QTest::newRow("two, the second") << 2 << 2 << QStringList{"w_edit:第二收据"};
    }
    void design()
    {
        QFETCH(int, templates);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QList<int> ids{3};
        if (templates == 0)
            QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Style WHERE BillType = '10'"));
        if (templates == 2)
            ids << secondTemplate(QStringLiteral("第二收据"));
        opened.clear();
        // Counts answers as the picker in choice() does; in the row with one template a call would
        // return 0 and leave the list empty.
        const bool went = designReceipt([&](const QString&) { return answer == 0 ? 0 : ids.value(answer - 1); });
        QCOMPARE(went, !expected.isEmpty());
        QCOMPARE(opened, expected);
    }

    // On the machine's PDF queue, named by [Print] "Printer": the job prints
    // there and the application's printer stays as it was.
    void printsOnTheCupsQueue()
    {
        QProcess lp;
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        // waitForFinished() is also false when lpstat cannot be started, so a machine without it
        // skips the test and does not fail it.
        if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kReceipt));
        QVERIFY(fx.db.folder.writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        const QString before = rt::PrinterSystem::instance().currentPrinter();
        // Set up before the print, so that the job's file counts as new.
        const tarvo::test::PdfQueueWatch watch;
        rt::DataStore grid;
        QCOMPARE(printReceipt(QStringLiteral("SK2026030001"), grid).result, PrintResult::Printed);
        // The queue named in System.ini is enough: no printer dialog may come up.
        QCOMPARE(fx.dialogs.printerSetups(), 0);
        QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), before);
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("SK2026030001"));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        const QString made = queued.first().path;
        QTest::qWait(500);
        // The queue draws its text as glyphs: its page is compared with the
        // same receipt printed into a file, whose text is read above.
        auto pageInfo = [](const QString& file) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {file});
            info.waitForFinished(30000);
            const QString out = QString::fromUtf8(info.readAllStandardOutput());
            // captured(1) is empty when pdfinfo did not run or printed no page count, so the
            // comparison with "1" fails in that case too.
            return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1);
        };
        {
            rt::PrintFileScope toFile(pdf(QStringLiteral("file")));
            QCOMPARE(printReceipt(QStringLiteral("SK2026030001"), grid).result, PrintResult::Printed);
        }
        QCOMPARE(pageInfo(made), QStringLiteral("1"));
        QCOMPARE(pageInfo(pdf(QStringLiteral("file"))), QStringLiteral("1"));
        const QString shots = qEnvironmentVariable("TARVO_SCREENS");
        // Saves a picture of the queue's page when TARVO_SCREENS names a folder; its outcome is
        // not part of the test.
        if (!shots.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), made, shots + QStringLiteral("/receipt_print")});
    }
};

// The class has Q_OBJECT inside a .cpp, so its moc output is included below, after the full class
// definition.
QTEST_MAIN(TestReceiptPrint)
#include "test_receipt_print.moc"
