// The document print pipeline in its delivery-note configuration: template
// choice, checks, preparation of the grid, the job's result and the printed
// mark; the print itself checked in the PDF it makes.
#include "business/delivery/delivery_print.h"
#include "business/documents/print_pipeline.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/f_print.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/database.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using bizcore::PrintOutcome;
using bizcore::delivery::DeliveryPrintChoice;
using rt::Value;
using tarvo::test::pdfText;

namespace {

// Note T900 of customer C01 with n lines; line i (from 1) is product P0i
// named "铁钉i", amount i, price 12.5 (the second line 0). Lines are stored
// in falling key order, so that the print's sort shows.
bool makeNote(int n, const QString& billNo = QStringLiteral("T900"))
{
    // IsPrint starts as '0', which lets a test tell a note the pipeline marked from one it left
    // alone.
    QString sql =
        QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, BillDate, SendDate, CustID, CustName, Tel, "
                       "IsPrint) VALUES (900, '%1', 'XS-0900', '2017-12-08 09:00:00', '2017-12-08 00:00:00', "
                       "'2017-12-08 00:00:00', 'C01', '示例客户', '010-0000000', '0');")
            .arg(billNo);
    for (int i = n; i >= 1; --i)
        sql += QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Unit, Amount, "
                              "Price, BillMoney) VALUES (%1, '%2', 'C01', 'P0%3', '铁钉%3', '个', %3, %4, %5);")
                   .arg(1000 + i)
                   .arg(billNo)
                   .arg(i)
                   .arg(i == 2 ? QStringLiteral("0") : QStringLiteral("12.5"))
                   .arg(i == 2 ? 0.0 : 12.5 * i);
    // Every statement above ends in a semicolon, so the last one is taken off before the text is
    // run. With n = 0 it is the note's own semicolon that goes.
    sql.chop(1);
    return deliverytest::run(sql);
}

// A copy of template 1 with an object tagged fore, a Row and IsShowSort.
int makeTemplate(const QString& name, int row, int isShowSort, bool isDefault = false)
{
    // The object is appended to the text of template 1 with band=header, so finding it in the
    // foreground later shows that the pipeline moved it. Failure at any step returns 0, which is
    // why callers test for a value above 0.
    bizcore::TemplateStore store;
    QString text = store.layoutById(1).text;
    text += QStringLiteral("\ntext(name=t_fore visible=\"1\" tag=\"fore\" band=header alignment=\"0\" "
                           "text=\"前景标记\" border=\"0\" color=\"0\" x=\"100\" y=\"120\" height=\"64\" width=\"800\" "
                           "font.face=\"宋体\" font.height=\"-10\")\n");
    int iid = 0;
    if (store.create(name, QStringLiteral("1"), text, &iid) != 1)
        return 0;
    // The store's create takes only the name, kind and layout text, so Row and IsShowSort are
    // written straight into the table afterwards.
    if (!deliverytest::run(QStringLiteral("UPDATE T_Bill_Style SET Row = '%1', IsShowSort = %2 WHERE IID = %3")
                               .arg(row)
                               .arg(isShowSort)
                               .arg(iid)))
        return 0;
    if (isDefault && !store.setDefault(iid, QStringLiteral("1")))
        return 0;
    return iid;
}

QString isPrint(const QString& billNo = QStringLiteral("T900"))
{
    // Reads the mark from the table and not from the outcome, so that a test can compare what the
    // pipeline reports with what it stored.
    return stocktest::rows(QStringLiteral("SELECT IsPrint FROM T_Bill WHERE BillNO = ?"), {Value(billNo)}).value(0);
}

} // namespace

// Most tests go the same way: a note and a template are stored, options or System.ini are set,
// printToPdf runs the pipeline, and then the outcome, the grid, the PDF and the stored mark are
// checked. The grid is passed in by the test, so it can still be examined once the job is over.
// Globals and options are put back by init before each data row, because the tests change them.
class TestPrintPipeline : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    // One folder serves the whole class, and each test names its own file in it. Tests that use
    // the same name overwrite each other's PDF, so a PDF has to be read in the test that made it.
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/print-pipeline-XXXXXX")};

    QString pdfPath(const QString& name) const { return out.filePath(name + QStringLiteral(".pdf")); }
    // The job's title, as the PDF keeps it.
    QString jobTitle(const QString& name) const
    {
        // Relies on the pdfinfo tool being installed. If it cannot run, there is no output to
        // match and the title comes back empty, which fails the comparison in the calling test.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdfPath(name)});
        info.waitForFinished(30000);
        return QRegularExpression(QStringLiteral("Title:\\s+([^\\n]*)"))
            .match(QString::fromUtf8(info.readAllStandardOutput()))
            .captured(1)
            .trimmed();
    }

    // Prints T900 into a PDF file; the outcome.
    PrintOutcome printToPdf(const QString& name, rt::DataStore& grid, DeliveryPrintChoice choice = {})
    {
        // The scope sends the print to the file only while it lives. It ends on return, so a later
        // print in the same test does not go to this file unless it opens a scope of its own.
        rt::PrintFileScope toFile(pdfPath(name));
        return bizcore::delivery::printDeliveryNote(QStringLiteral("T900"), grid, choice);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder is removed at the end unless TARVO_KEEP_OUTPUT has a value, in which case the
        // PDFs stay for a look by eye.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        // The preview window is registered by the common library.
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        // Qt Test calls this before each test function and again before each data row. The company
        // name is what the title must show, a style of 0 makes a newly chosen template visible,
        // and option 42 at 否 lets the print run without the preview window.
        QVERIFY(fx.setUp());
        gv_reguser = QStringLiteral("测试商号");
        gv_styleid = 0;
        gs_keytype = QStringLiteral("1");
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
    }
    void cleanup() { fx.tearDown(); }

    // The grid as printed: fore object in the foreground, title, lines in
    // key order numbered, filler lines to whole pages of Row, formats.
    void preparesGrid_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("isShowSort");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("fillers");
        // The count of fillers is what brings the lines up to a multiple of Row: 7 lines with Row
        // 5 need 3 to make 10, while 10 lines are whole already. An empty note stays empty, and
        // Row 0 turns the filling off.
        QTest::newRow("Row 5, 7 lines") << 5 << 1 << 7 << 3;
        QTest::newRow("Row 5, 10 lines") << 5 << 1 << 10 << 0;
        QTest::newRow("Row 5, no lines") << 5 << 1 << 0 << 0;
        QTest::newRow("Row 5 unnumbered") << 5 << 0 << 3 << 2;
        QTest::newRow("Row 0") << 0 << 1 << 3 << 0;
    }
    void preparesGrid()
    {
        QFETCH(int, row);
        QFETCH(int, isShowSort);
        QFETCH(int, lines);
        QFETCH(int, fillers);
        QVERIFY(makeNote(lines));
        // The template is made the default of its kind, so the print picks it without being given
        // a style id.
        const int iid = makeTemplate(QStringLiteral("五行"), row, isShowSort, true);
        QVERIFY(iid > 0);
        rt::DataStore grid;
        const PrintOutcome o = printToPdf(QStringLiteral("grid"), grid);
        QCOMPARE(o.result, PrintResult::Printed);
        QCOMPARE(o.templateId, iid);
        QCOMPARE(gv_styleid, iid);
        QCOMPARE(o.lines, lines);
        QCOMPARE(o.fillers, fillers);
        QCOMPARE(grid.rowCount(), lines + fillers);
        for (int r = 1; r <= grid.rowCount(); ++r) {
            const bool filler = r > lines;
            // The lines were stored from the highest key down, so key 1000 + r on row r proves the
            // sort. A filler's key of 999999999 is larger than any key of the note, which keeps
            // fillers below the real lines.
            QCOMPARE(grid.getItem(r, QStringLiteral("t_billdetail_iid")).toLong(), filler ? 999999999 : 1000 + r);
            // A line is numbered only if it is real, IsShowSort is 1 and Row is above 0. With Row
            // 0 and three lines every sortid is therefore 0, although IsShowSort is on.
            const qint64 expected = filler || isShowSort != 1 || row <= 0 ? 0 : r;
            QCOMPARE(grid.getItem(r, QStringLiteral("sortid")).toLong(), expected);
        }
        // makeTemplate put this object in the header, so the band seen here is the work of the
        // pipeline, which goes by the object's tag.
        const rt::LayoutObject* fore = grid.layout()->object(u"t_fore");
        QVERIFY(fore);
        QCOMPARE(fore->band(), QStringLiteral("foreground"));
        QCOMPARE(grid.describe(QStringLiteral("t_title.Text")), QStringLiteral("测试商号"));
        // The three parts of the format serve positive, negative and zero values. The last is a
        // single space, so a price of 0 prints as blank.
        QCOMPARE(grid.describe(QStringLiteral("price.Format")), QStringLiteral("##,##0.00;-##,##0.00; "));
        QCOMPARE(grid.describe(QStringLiteral("rizazarori.print.margin.top")), QStringLiteral("30"));
        QCOMPARE(isPrint(), QStringLiteral("1"));
    }

    // What the PDF shows: the company name as title, the fore object, the
    // stored price format (zero blank), the quantity's default format, the
    // lines in key order; in traditional characters on request.
    void pdfShowsThePrint_data()
    {
        QTest::addColumn<bool>("big");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("product");
        QTest::newRow("simplified") << false << "测试商号"
                                    << "铁钉1";
        QTest::newRow("traditional") << true << "測試商號"
                                     << "鐵釘1";
    }
    void pdfShowsThePrint()
    {
        QFETCH(bool, big);
        QFETCH(QString, title);
        QFETCH(QString, product);
        QVERIFY(makeNote(7));
        QVERIFY(makeTemplate(QStringLiteral("五行"), 5, 1, true) > 0);
        // Price gets a stored format, while Amount gets an empty one and must fall back to the
        // default. Both are set before the print, since the pipeline reads them while it prepares
        // the grid.
        QVERIFY(deliverytest::run(
            QStringLiteral("UPDATE T_Bill_Col SET ShowFormat = '0.000' WHERE TableFlag = '2' AND ColName = 'Price';"
                           "UPDATE T_Bill_Col SET ShowFormat = '' WHERE TableFlag = '2' AND ColName = 'Amount'")));
        // Option 27 alone switches the print to traditional characters here; printToPdf is called
        // with a default choice.
        QVERIFY(deliverytest::setOption(QStringLiteral("27"), big ? QStringLiteral("是") : QStringLiteral("否")));
        rt::DataStore grid;
        QCOMPARE(printToPdf(QStringLiteral("note"), grid).result, PrintResult::Printed);
        QCOMPARE(jobTitle(QStringLiteral("note")), QStringLiteral("送货单 T900"));
        QCOMPARE(grid.describe(QStringLiteral("amount.Format")), QStringLiteral("########;-########; "));
        const QString text = pdfText(pdfPath(QStringLiteral("note")));
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(big ? QStringLiteral("前景標記") : QStringLiteral("前景标记")), qPrintable(text));
        QVERIFY(text.contains(product));
        QVERIFY(!text.contains(QStringLiteral("铁钉1")) || !big);
        // The price 12.5 appears as 12.500 by the stored format. The second line's price is 0 and
        // must be blank, so 0.000 may not occur, and 7.000 would mean that the quantity had taken
        // the price's format.
        QVERIFY(text.contains(QStringLiteral("12.500")));
        QVERIFY(!text.contains(QStringLiteral("0.000")));
        QVERIFY(!text.contains(QStringLiteral("7.000")));
        // Lines in key order.
        QVERIFY(text.indexOf(product) < text.indexOf(big ? QStringLiteral("鐵釘7") : QStringLiteral("铁钉7")));
    }

    // IsPrint becomes "1" only when the job printed.
    void marksOnlyPrinted_data()
    {
        // The kind selects the set-up in the test body and also names the PDF. The message is a
        // fragment to look for; an empty one means that no box may appear at all.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("message");
        QTest::newRow("printed") << "printed" << int(PrintResult::Printed) << "1"
                                 << "";
        QTest::newRow("picker cancelled") << "cancel" << int(PrintResult::Cancelled) << "0"
                                          << "";
        QTest::newRow("preview closed") << "preview" << int(PrintResult::PreviewedOnly) << "0"
                                        << "";
        QTest::newRow("set-up cancelled") << "setup" << int(PrintResult::Cancelled) << "0"
                                          << "";
        QTest::newRow("missing template") << "missing" << int(PrintResult::Failed) << "0"
                                          << "没有找到打印模板998";
        QTest::newRow("broken template") << "broken" << int(PrintResult::Failed) << "0"
                                         << "打印模板“坏模板”";
        // A failed job says why: the printer it names is not installed, or
        // the printing system's own text where it lists no printer at all.
        QTest::newRow("failed job") << "job" << int(PrintResult::Failed) << "0"
                                    << "打印没有成功！没有这台打印机";
        QTest::newRow("no printing system") << "nosystem" << int(PrintResult::Failed) << "0"
                                            << "打印没有成功！server-error-service-unavailable";
        QTest::newRow("missing note") << "note" << int(PrintResult::Failed) << "0"
                                      << "没有找到送货单T999";
    }
    void marksOnlyPrinted()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        QFETCH(QString, mark);
        QFETCH(QString, message);
        QVERIFY(makeNote(3));
        // An arbitrary value other than the 0 set by init. If it is still there after a cancelled
        // run, the run did not touch the global style.
        gv_styleid = 77;
        DeliveryPrintChoice choice;
        QString billNo = QStringLiteral("T900");
        QStringList opened;
        // The fake system is put in place only by the case that needs it, through the optional
        // scope. Locals are destroyed in reverse order, so the scope ends before the fake it was
        // made from.
        rt::FakePrinterSystem noSystem;
        std::optional<rt::FakePrinterSystem::Scope> noPrinters;
        if (kind == u"cancel") {
            // IsDefault=0 makes the pipeline ask for a template, and a picker that returns 0
            // stands for the user cancelling.
            QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nIsDefault=0\r\n"));
            choice.pickTemplate = [](const QString&) { return 0; };
        } else if (kind == u"preview") {
            QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("是")));
            // The preview window is modal and would hold up the test, so its closing is arranged
            // before the print starts. The name of the window goes into opened for the check
            // further down.
            tarvo::test::closeNextModal(&opened);
        } else if (kind == u"setup") {
            // No printer of its own, so the set-up is asked; the text
            // message after printing is on.
            QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\n"));
            // With option 32 on, a run that wrongly went on after the cancelled set-up would also
            // reach the text message, and the check for an empty message list would catch it.
            QVERIFY(deliverytest::setOption(QStringLiteral("32"), QStringLiteral("是")));
            fx.dialogs->answerPrinterSetup(0);
        } else if (kind == u"missing") {
            choice.styleId = 998;
        } else if (kind == u"broken") {
            // The layout text breaks off after an opening bracket and cannot be read as a layout.
            // It is inserted by SQL with its own id 60, which the choice then names directly.
            QVERIFY(deliverytest::run(QStringLiteral(
                "INSERT INTO T_Bill_Style (IID, ReportDw, DwSyntax, BillType, IsDefault, Row, IsShowSort) "
                "VALUES (60, '坏模板', 'release 1; rizazarori(', '1', '0', '0', 0)")));
            choice.styleId = 60;
        } else if (kind == u"job") {
            choice.printer = QStringLiteral("没有这台打印机");
        } else if (kind == u"nosystem") {
            QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\n"));
            noSystem.error = QStringLiteral("server-error-service-unavailable");
            noPrinters.emplace(noSystem);
        } else if (kind == u"note") {
            billNo = QStringLiteral("T999");
        }
        rt::DataStore grid;
        PrintOutcome o;
        {
            // The job and nosystem cases get no file path, because the failure they look for comes
            // from the printer and a print into a file would not meet it. The inner block ends the
            // scope before the checks.
            rt::PrintFileScope toFile(kind == u"job" || kind == u"nosystem" ? QString() : pdfPath(kind));
            o = bizcore::delivery::printDeliveryNote(billNo, grid, choice);
        }
        QCOMPARE(int(o.result), result);
        QCOMPARE(isPrint(), mark);
        // The reported mark must agree with the stored one in each case, failures and cancelled
        // runs included.
        QCOMPARE(o.marked, mark == u"1");
        if (kind == u"preview")
            QCOMPARE(opened, QStringList{QStringLiteral("w_printview")});
        if (kind == u"cancel" || kind == u"setup")
            QCOMPARE(gv_styleid, 77);
        if (kind == u"setup") {
            QCOMPARE(fx.dialogs->printerSetups(), 1);
            QVERIFY(!QFile::exists(pdfPath(kind))); // nothing printed
        }
        QVERIFY2(o.message.contains(message), qPrintable(o.message));
        // A failure is told to the user exactly once, with the same fragment that the outcome
        // carries. A cancelled run, a closed preview and a good print all stay silent.
        if (!message.isEmpty()) {
            QCOMPARE(fx.dialogs->messages().texts().size(), 1);
            QVERIFY(fx.dialogs->messages().texts().first().contains(message));
        } else {
            QVERIFY(fx.dialogs->messages().texts().isEmpty());
        }
    }

    // A refused mark: "打印没有成功！" with the database's text, nothing
    // marked, no text message afterwards.
    void refusedMark()
    {
        QVERIFY(makeNote(2));
        QVERIFY(deliverytest::setOption(QStringLiteral("32"), QStringLiteral("是")));
        // From here on any update of T_Bill fails with the text busy. The job itself changes
        // nothing in that table, so the first step to be refused is the mark after printing.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), QStringLiteral("t_no"),
                                           QStringLiteral("BEFORE UPDATE ON T_Bill"), QStringLiteral("busy")));
        // Committed so that a rollback following the refused update cannot take the trigger away
        // with it.
        QCOMPARE(rt::sqlca().commit(), 0);
        rt::DataStore grid;
        const PrintOutcome o = printToPdf(QStringLiteral("refused"), grid);
        // The paper is already out when the mark fails, so the result stays Printed and only the
        // marked flag tells of the failure. Code that needs to know whether the note was marked
        // must look at both.
        QCOMPARE(o.result, PrintResult::Printed);
        QVERIFY(!o.marked);
        QCOMPARE(isPrint(), QStringLiteral("0"));
        const QStringList shown = fx.dialogs->messages().texts();
        QCOMPARE(shown.size(), 1); // no text-message window named after it
        QVERIFY2(shown.first().startsWith(QStringLiteral("打印没有成功！")), qPrintable(shown.first()));
        QVERIFY(shown.first().contains(QStringLiteral("busy")));
    }

    // Option 26 prints template 1 at once as laid out: no title, no filler
    // lines, no formats; marked.
    void directWithTemplateOne()
    {
        QVERIFY(makeNote(3));
        // This default has Row 5, so using it by mistake would show twice: in the template id, and
        // in two filler lines after the three of the note.
        QVERIFY(makeTemplate(QStringLiteral("默认"), 5, 1, true) > 0);
        QVERIFY(deliverytest::setOption(QStringLiteral("26"), QStringLiteral("是")));
        int picked = 0;
        DeliveryPrintChoice choice;
        // The first call would return 1, the very template expected, so the template id alone
        // could not reveal that the picker was asked. The counter is there for that.
        choice.pickTemplate = [&](const QString&) { return ++picked; };
        rt::DataStore grid;
        const PrintOutcome o = printToPdf(QStringLiteral("direct"), grid, choice);
        QCOMPARE(o.result, PrintResult::Printed);
        QCOMPARE(jobTitle(QStringLiteral("direct")), QStringLiteral("送货单 T900"));
        QCOMPARE(o.templateId, 1);
        QCOMPARE(picked, 0);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(o.fillers, 0);
        // The title is still the template's own text and not the company name set in init, which
        // shows that the preparation of the title was passed over. The top margin is nevertheless
        // the same 30 as in a prepared print.
        QCOMPARE(grid.describe(QStringLiteral("t_title.Text")), QStringLiteral("公司名称"));
        QCOMPARE(grid.describe(QStringLiteral("rizazarori.print.margin.top")), QStringLiteral("30"));
        QCOMPARE(isPrint(), QStringLiteral("1"));
    }

    // The template by "IsDefault": the kind's default, template 1 without
    // one, the picker (with kind "1") for any other setting.
    void templateChoice_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("expected"); // "default", "1", "picked"
        QTest::newRow("no key") << "" << true << "default";
        QTest::newRow("IsDefault 1") << "IsDefault=1" << true << "default";
        QTest::newRow("no default template") << "IsDefault=1" << false << "1";
        QTest::newRow("IsDefault 0") << "IsDefault=0" << true << "picked";
    }
    void templateChoice()
    {
        QFETCH(QString, ini);
        QFETCH(bool, withDefault);
        QFETCH(QString, expected);
        QVERIFY(makeNote(1));
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), ("[Print]\r\n" + ini + "\r\n").toUtf8()));
        // Clears the defaults that the database brings along. It runs before the new templates are
        // made, so it cannot undo the default set on the next line.
        if (!withDefault)
            QVERIFY(deliverytest::run(QStringLiteral("UPDATE T_Bill_Style SET IsDefault = '0'")));
        // Without a default this template still exists but is an ordinary one, so the run must
        // fall back to template 1 and not to the newest or the only other template.
        const int def = makeTemplate(QStringLiteral("默认"), 0, 0, withDefault);
        const int other = makeTemplate(QStringLiteral("另一个"), 0, 0);
        QStringList asked;
        DeliveryPrintChoice choice;
        // Records the kind it is asked for and answers with a template that is neither the default
        // nor template 1, so each of the three ways of choosing gives a different id.
        choice.pickTemplate = [&](const QString& kind) {
            asked << kind;
            return other;
        };
        rt::DataStore grid;
        const PrintOutcome o = printToPdf(QStringLiteral("choice"), grid, choice);
        QCOMPARE(o.result, PrintResult::Printed);
        const int want = expected == u"default" ? def : expected == u"1" ? 1 : other;
        QCOMPARE(o.templateId, want);
        // The picker must be asked once with kind 1 or not at all; comparing the whole list also
        // catches a second question.
        QCOMPARE(asked, expected == u"picked" ? QStringList{QStringLiteral("1")} : QStringList());
    }

    // The job's printer is the setting's, on the job alone; without one the
    // printer set-up is shown first.
    void printerPerJob()
    {
        QVERIFY(makeNote(1));
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\nOutPage=A4\r\n"));
        // The request is built first without printing, to show that printer and paper are taken
        // from System.ini at that point. The file therefore has to be written before the request
        // is made.
        const bizcore::PrintRequest rq = bizcore::delivery::deliveryNoteRequest(QStringLiteral("T900"));
        QCOMPARE(rq.printer, QStringLiteral("PDF"));
        QCOMPARE(rq.paper, QStringLiteral("A4"));
        // On the job alone: the application's printer stays as it was.
        const QString before = rt::PrinterSystem::instance().currentPrinter();
        rt::DataStore job;
        QCOMPARE(printToPdf(QStringLiteral("printer"), job).result, PrintResult::Printed);
        QCOMPARE(job.describe(QStringLiteral("rizazarori.print.printername")), QStringLiteral("PDF"));
        QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), before);
        QCOMPARE(fx.dialogs->printerSetups(), 0);

        // The file is replaced by one without a Printer key. The count of set-ups was 0 after the
        // first print, so the 1 below belongs to this second print alone.
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\n"));
        rt::DataStore grid;
        QCOMPARE(printToPdf(QStringLiteral("setup"), grid).result, PrintResult::Printed);
        QCOMPARE(fx.dialogs->printerSetups(), 1);
        // With no OutPage key either, the paper falls back to 出库单.
        QCOMPARE(bizcore::delivery::deliveryNoteRequest(QStringLiteral("T900")).paper, QStringLiteral("出库单"));
    }

    // The console prints a stored note through the same pipeline and says
    // what came of it; a missing note or template is named.
    void console_data()
    {
        // Exit code 1 means that the run was tried and failed, 2 that the arguments were not
        // enough to start one. For the unknown printer the summary still gives the template and
        // lines, as the grid was prepared before the job failed: 7 lines and 1 filler.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing note") << QStringList{"--note", "T999"} << 1 << "没有找到送货单T999";
        QTest::newRow("missing template")
            << QStringList{"--note", "T900", "--style", "998"} << 1 << "没有找到打印模板998";
        QTest::newRow("unknown printer") << QStringList{"--note", "T900", "--printer", "没有这台打印机"} << 1
                                         << "Failed\ttemplate “送货单”(1)\tlines 7\tfiller lines 1";
        QTest::newRow("no note given") << QStringList{"--printer", "PDF"} << 2 << "usage: tarvo-dw print";
    }
    void console()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QVERIFY(makeNote(7));
        QProcess p;
        // The console is a process of its own and shares none of this test's globals. It is
        // started in the fixture's folder, where the tests write System.ini, and gets the database
        // by parameter.
        p.setWorkingDirectory(fx.folder->path());
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
                QStringList{"print", "--db", tarvo::test::databaseParm(fx.dbPath())} + args);
        QVERIFY(p.waitForFinished(60000));
        // All four cases fail, and what they say is expected on the error output; the successful
        // run in the next test is read from standard output.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(err.contains(said), qPrintable(err));
        // None of these runs printed, so note T900 must be unmarked even where it was found and
        // prepared.
        QCOMPARE(isPrint(), QStringLiteral("0"));
    }

    // On the machine's PDF queue (when there is one): the job prints, the
    // note is marked, and the queue's PDF has the pages of the same print
    // made into a file.
    void consoleToCupsQueue()
    {
        QProcess lp;
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(makeNote(7));
        QVERIFY(makeTemplate(QStringLiteral("五行"), 5, 1, true) > 0);
        // Created before the job is sent, so that files already lying in the queue's folder are
        // not taken for its output.
        const tarvo::test::PdfQueueWatch watch;
        QProcess p;
        p.setWorkingDirectory(fx.folder->path());
        p.start(
            QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
            {"print", "--db", tarvo::test::databaseParm(fx.dbPath()), "--note", "T900", "--printer", "PDF", "--big"});
        QVERIFY(p.waitForFinished(60000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(said.startsWith(QStringLiteral("Printed\ttemplate “五行”")), qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("lines 7\tfiller lines 3\tmarked printed")));
        // Checked before the second print below, which marks the same note and would hide a mark
        // missed by the console.
        QCOMPARE(isPrint(), QStringLiteral("1"));
        // Gives the page count as text, or an empty string if pdfinfo fails. The count wanted is
        // checked for being non-empty, so two failures cannot pass as equal.
        auto pages = [](const QString& pdf) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            info.waitForFinished(30000);
            return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                .match(QString::fromUtf8(info.readAllStandardOutput()))
                .captured(1);
        };
        rt::DataStore grid;
        DeliveryPrintChoice choice;
        // Matches the --big argument of the console run, so that both prints lay out the same text
        // and their page counts can be compared.
        choice.traditional = true;
        QCOMPARE(printToPdf(QStringLiteral("file"), grid, choice).result, PrintResult::Printed);
        const QString want = pages(pdfPath(QStringLiteral("file")));
        QVERIFY(!want.isEmpty());
        // The queue's file of this job is named after its title, the note.
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("T900"));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        QCOMPARE(QString::number(queued.first().pages), want);
        if (!qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"))
            QFile::copy(queued.first().path, pdfPath(QStringLiteral("cups")));
    }

    // Other documents configure the same run: a template by its name, rows
    // the caller fills, its own set-up, and no mark without a print.
    void otherConfigurations()
    {
        const int iid = makeTemplate(QStringLiteral("ModelName"), 0, 0);
        QVERIFY(iid > 0);
        bizcore::PrintRequest rq;
        rq.choice = bizcore::TemplateChoice::ByName;
        rq.reportDw = QStringLiteral("ModelName");
        rq.interactive = false;
        rq.printer = QStringLiteral("PDF");
        // The caller fills the grid itself and returns the number of lines it added. No note is
        // stored for this test, so the text found in the PDF can only come from here.
        rq.fill = [](rt::DataStore& g) {
            const int r = g.insertRow(0);
            g.setItem(r, QStringLiteral("productname"), Value(QStringLiteral("收银小票行")));
            return 1;
        };
        // The callbacks write their names in the order they run. The first must report one row,
        // which proves that prepare is called after fill; mark and after follow only once the job
        // has printed.
        QStringList steps;
        rq.prepare = [&](rt::DataStore& g) { steps << QStringLiteral("prepare %1").arg(g.rowCount()); };
        rq.markPrinted = [&] {
            steps << QStringLiteral("mark");
            return true;
        };
        rq.afterPrinted = [&] { steps << QStringLiteral("after"); };
        rt::DataStore grid;
        PrintOutcome o;
        {
            rt::PrintFileScope toFile(pdfPath(QStringLiteral("byname")));
            o = bizcore::PrintPipeline::run(rq, grid);
        }
        QCOMPARE(o.result, PrintResult::Printed);
        QCOMPARE(o.templateId, iid);
        QCOMPARE(steps, (QStringList{"prepare 1", "mark", "after"}));
        QVERIFY(pdfText(pdfPath(QStringLiteral("byname"))).contains(QStringLiteral("收银小票行")));

        // The same request is used again with a name no template has. The run must stop before any
        // callback, so the list stays empty, and there is no PDF scope because nothing should
        // reach a printer.
        steps.clear();
        rq.reportDw = QStringLiteral("没有的模板");
        o = bizcore::PrintPipeline::run(rq, grid);
        QCOMPARE(o.result, PrintResult::Failed);
        QVERIFY(o.message.contains(QStringLiteral("没有的模板")));
        QCOMPARE(steps, QStringList());
        QVERIFY(fx.dialogs->messages().texts().isEmpty()); // not interactive: no box
    }

    // A fixed form prints from a built-in layout in place of a stored
    // template: no template is named, gv_styleid stays, and the rows rule
    // numbers the lines and fills whole pages whatever IsShowSort says.
    void builtInLayout()
    {
        // Five rows to a page and three lines give two fillers. The request never sets IsShowSort,
        // so the numbers in rem1 come from the ByRows rule.
        bizcore::PrintRequest rq;
        rq.choice = bizcore::TemplateChoice::BuiltIn;
        rq.builtInLayout = QStringLiteral("dw_bill_det");
        rq.builtInRows = 5;
        rq.filler = bizcore::FillerRule::ByRows;
        rq.sortColumn = QStringLiteral("rem1");
        rq.interactive = false;
        rq.printer = QStringLiteral("PDF");
        rq.fill = [](rt::DataStore& g) {
            for (const char* name : {"固定格式甲", "固定格式乙", "固定格式丙"})
                g.setItem(g.insertRow(0), QStringLiteral("productname"), Value(QString::fromUtf8(name)));
            return 3;
        };
        bool marked = false;
        // The assignment sets the flag and returns true in one go, so the flag shows that the
        // callback ran and o.marked that its answer was taken over.
        rq.markPrinted = [&] { return marked = true; };
        gv_styleid = 77;
        rt::DataStore grid;
        PrintOutcome o;
        {
            rt::PrintFileScope toFile(pdfPath(QStringLiteral("builtin")));
            o = bizcore::PrintPipeline::run(rq, grid);
        }
        QCOMPARE(o.result, PrintResult::Printed);
        QCOMPARE(o.templateId, 0);
        QCOMPARE(int(gv_styleid), 77);
        QVERIFY(marked && o.marked);
        QCOMPARE(o.lines, 3);
        QCOMPARE(o.fillers, 2);
        QStringList numbers;
        for (int r = 1; r <= grid.rowCount(); ++r)
            numbers << grid.getItemString(r, QStringLiteral("rem1"));
        // Real lines count from 1 and fillers carry 0, read here as text because rem1 is a text
        // column.
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "0", "0"}));
        QVERIFY(pdfText(pdfPath(QStringLiteral("builtin"))).contains(QStringLiteral("固定格式丙")));

        rq.builtInLayout = QStringLiteral("dw_no_such_form");
        // Reset because the first print set it. The second run fails on the layout name, and the
        // flag must still be false afterwards.
        marked = false;
        o = bizcore::PrintPipeline::run(rq, grid);
        QCOMPARE(o.result, PrintResult::Failed);
        QVERIFY2(o.message.contains(QStringLiteral("dw_no_such_form")), qPrintable(o.message));
        QVERIFY(!marked);
    }

    void fillerRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("isShowSort");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<QString>("first"); // the first line's number
        using R = bizcore::FillerRule;
        // With 5 rows to a page, 7 lines need 3 fillers under both page rules, but only ByRows
        // numbers the lines while IsShowSort is 0. UpToRow takes 2 lines up to 5. An empty grid
        // gets neither fillers nor a number.
        QTest::newRow("whole pages, no numbers") << int(R::WholePages) << 7 << 0 << 3 << "";
        QTest::newRow("rows alone number") << int(R::ByRows) << 7 << 0 << 3 << "1";
        QTest::newRow("rows, a full page") << int(R::ByRows) << 5 << 0 << 0 << "1";
        QTest::newRow("rows, empty") << int(R::ByRows) << 0 << 0 << 0 << "";
        QTest::newRow("up to row") << int(R::UpToRow) << 2 << 1 << 3 << "1";
    }
    void fillerRules()
    {
        QFETCH(int, rule);
        QFETCH(int, lines);
        QFETCH(int, isShowSort);
        rt::DataStore g;
        QCOMPARE(g.setDataObject(QStringLiteral("dw_bill_det")), 1);
        for (int i = 0; i < lines; ++i)
            g.insertRow(0);
        // Calls the filling step on its own, without template, note or printer, so a wrong count
        // here lies in the rule itself. The return value is the number of lines added, not the new
        // total.
        const int added = bizcore::PrintPipeline::fillLines(g, bizcore::FillerRule(rule), 5, isShowSort,
                                                            QStringLiteral("rem1"), QString());
        QTEST(added, "fillers");
        // An empty grid has no first row to read, so an empty string stands for its number.
        QTEST(g.rowCount() > 0 ? g.getItemString(1, QStringLiteral("rem1")) : QString(), "first");
    }

    // The dispatch message: receiver, "|", the text signed with the company
    // name and the moment.
    void dispatchText()
    {
        // The expected text contains a fixed date and minute, so the comparison holds only while
        // the clock that the message reads stands at that moment.
        QCOMPARE(bizcore::delivery::dispatchMessage(QStringLiteral("13800000000")),
                 QStringLiteral("13800000000|您好，您的货物已经发出，请注意查收，谢谢！ --测试商号  2017-12-08 10:00"));
        // Without a receiver the separator is still written, so the text always starts after the
        // first bar.
        QCOMPARE(bizcore::delivery::dispatchMessage(QString()).left(3), QStringLiteral("|您好"));
    }
};

QTEST_MAIN(TestPrintPipeline)
#include "test_print_pipeline.moc"
