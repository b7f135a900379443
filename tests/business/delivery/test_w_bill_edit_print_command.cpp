// The delivery-note editor's print command, reached by the name its menu
// sends ("ue_Print"): a template picked each time, the company name as a
// title shown whatever the template says, lines in key order numbered and
// filled up to the template's Row, margins 0, always the preview; the note
// is marked printed only once the preview printed it.
#include "business/delivery/w_bill_edit.h"
#include "business/templates/w_bill_style.h"

#include "common/f_print.h"
#include "common/w_printview.h"
#include "runtime/app/libraries.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using deliverytest::head;
using deliverytest::lines;
using deliverytest::rows;
using deliverytest::run;
using rt::Decimal;

namespace {

// The timers of the test function that set them: none outlives it.
QObject*& pending()
{
    // Handed out by reference so that cleanup() can delete the owner and set the pointer to null;
    // the next call then makes a new one.
    static QObject* owner = nullptr;
    if (!owner)
        owner = new QObject;
    return owner;
}

// Must be called before the action that opens the window, because a modal window holds up its
// caller until it closes. The timer keeps ticking in the window's own event loop and calls act
// once, on the first active modal window of type T; modal windows of other types are left alone
// and waited out.
template <class T> void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(pending());
    timer->setInterval(10);
    // The count is shared through a pointer because the lambda cannot change what it captured by
    // value.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may process events itself, and a timer still running
            // would then call it again for the same window. It is removed by deleteLater() since
            // this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            // Gives up at the 501st tick without a match, about five seconds after it was set. act
            // is then not called, and whatever it would have recorded stays at its default.
            timer->deleteLater();
        }
    });
    timer->start();
}

// What the picker was asked for, and whether a preview opened.
struct Seen {
    QString pickerKind;
    QString paper; // what the preview was handed
    // Both flags stay false unless a timer met its window, which is how the tests tell that no
    // window opened.
    bool picker = false;
    bool preview = false;
};

// Picks template iid in the next picker (0: cancels it).
void pick(int iid, Seen* seen)
{
    // seen points to a local variable of the caller, so a timer that never met its window must not
    // fire later. cleanup() deletes such timers before it processes events again.
    whenModal<w_bill_style>([iid, seen](w_bill_style* p) {
        seen->picker = true;
        seen->pickerKind = p->is_billtype;
        if (iid == 0) {
            p->cb_cancel->triggerClicked();
            return;
        }
        // Runs what is still queued from opening the picker, so that the search below sees the
        // list as those events leave it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Searches by the template's iid and not by position, so the order of the list does not
        // matter. Rows count from 1, and a result below 1 means no match.
        const int row = p->dw_style->find(QStringLiteral("iid = %1").arg(iid), 1, p->dw_style->rowCount());
        if (row < 1)
            qWarning() << "no template" << iid << "in the picker of" << p->dw_style->rowCount();
        p->dw_style->setRow(row);
        p->cb_ok->triggerClicked();
    });
}

// The next preview prints, or is closed without printing.
void inPreview(bool print, Seen* seen)
{
    // May be set together with pick(): the cast to w_printview fails on the picker, so this timer
    // waits until the preview follows. Its five seconds start when it is set and include the time
    // spent in the picker.
    whenModal<w_printview>([print, seen](w_printview* v) {
        seen->preview = true;
        // gs_paper is a global, so its value is copied while the preview is open.
        seen->paper = gs_paper;
        // The qualified call in the other branch runs QWidget's own close(), whatever w_printview
        // declares under that name.
        if (print)
            v->ue_print();
        else
            v->QWidget::close();
    });
}

} // namespace

// A test stores and shows a note, sets the timers that will answer the picker and the preview, and
// only then triggers ue_Print. The event returns once both windows are closed, after which the
// print grid, the globals and the stored mark can be checked.
class TestWBillEditPrintCommand : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/bill-edit-print-command-XXXXXX")};

    // A stored note of n lines shown in the editor.
    QString showNote(int n)
    {
        QList<deliverytest::Line> ls;
        // Each line holds "1" and "2", worth 2 together, so the head is given 2 * n: 6 for three
        // lines.
        for (int i = 1; i <= n; ++i)
            ls << deliverytest::Line{QStringLiteral("P%1").arg(i), QStringLiteral("货物%1").arg(i), "1", "2"};
        auto ds = lines(ls);
        const auto r = fx.save(head("1001", "示例五金店", Decimal(2 * n)), *ds);
        // The mark is set to 0 explicitly, so a 1 seen later can only come from printing. Any
        // failure here returns an empty string, which callers check before going on.
        if (!r.ok || !run("UPDATE T_Bill SET IsPrint = '0'"))
            return {};
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        if (!w)
            return {};
        w->show();
        QApplication::processEvents();
        w->fu_loadbill(r.iid);
        // Tells the editor that the note shown is a stored one; ue_new sets the same field to 1.
        w->ii_isnew = 0;
        return r.billNo;
    }

    // value(0) gives an empty string when there is no row, so a missing note fails the comparison
    // instead of reading past the list.
    QString isPrint() { return rows("SELECT IsPrint FROM T_Bill").value(0); }

    QList<int> sortIds()
    {
        QList<int> ids;
        // Reads all rows of the print grid, filler lines included; a line without a number appears
        // as 0.
        for (int r = 1; r <= w->dw_print->rowCount(); ++r)
            ids << int(w->dw_print->getItem(r, "sortid").toLong());
        return ids;
    }

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        // Loaded once, before any test. If the library or its entry point is missing,
        // initTestCase() fails and Qt Test runs none of the tests.
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // Points the program at the fixture's own folder, the one paper() writes its System.ini
        // into.
        gs_path = fx.folder->path();
        gv_year = 2017;
        gv_month = 12;
        gv_reguser = QStringLiteral("测试商号");
        // Starts at 0, so a test that still finds 0 afterwards knows that no template was taken.
        gv_styleid = 0;
        gs_keytype = QStringLiteral("1");
        QVERIFY(run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, '1001', '示例五金店')"));
    }
    void cleanup()
    {
        // The timers go first, because closing the window and processing events below could
        // otherwise set off one that is left over.
        delete pending();
        pending() = nullptr;
        if (w) {
            w->markUnchanged();
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    // Here no note was loaded and the test did not call ue_new. That differs from
    // blankNotePrintsItsRuledLines(), where a new note is started and does print.
    void nothingWithoutAStoredNote()
    {
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(w);
        Seen seen;
        // Set although no picker is expected: if one opened, it would be recorded and closed
        // instead of holding up the test for good.
        pick(1, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        QApplication::processEvents();
        QVERIFY(!seen.picker);
        QCOMPARE(gv_styleid, 0);
    }

    void cancelledPickerPrintsNothing()
    {
        QVERIFY(!showNote(2).isEmpty());
        Seen seen;
        pick(0, &seen);
        // A preview that opened in spite of the cancel would be recorded and printed, and the
        // checks of the preview flag and the mark would both notice.
        inPreview(true, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        QVERIFY(seen.picker);
        QCOMPARE(seen.pickerKind, QStringLiteral("1"));
        QVERIFY(!seen.preview);
        QCOMPARE(gv_styleid, 0);
        QCOMPARE(isPrint(), QStringLiteral("0"));
    }

    // Numbering and filler lines by the template's Row and IsShowSort; a
    // preview closed without printing leaves the note unmarked.
    void linesUpToRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("showSort");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("sortIds");
        // Three lines are filled up with seven more to reach 10; only the note's own lines get a
        // number.
        QTest::newRow("Row 10, numbered") << 10 << 1 << 3 << QList<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("Row 10, not numbered") << 10 << 0 << 3 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // With Row at 0 there are no filler lines, and the lines are not numbered either although
        // IsShowSort is 1.
        QTest::newRow("Row 0") << 0 << 1 << 3 << QList<int>{0, 0, 0};
        // Row is no upper limit: all three lines stay, numbered, and no filler line is added.
        QTest::newRow("more lines than Row") << 2 << 1 << 3 << QList<int>{1, 2, 3};
    }
    void linesUpToRow()
    {
        QFETCH(int, row);
        QFETCH(int, showSort);
        QFETCH(int, lines);
        QFETCH(QList<int>, sortIds);
        QVERIFY(run("UPDATE T_Bill_Col SET ShowFormat = '' WHERE TableFlag = '2' AND ColName = 'Price'"));
        // Changes template 14, the same one picked below, before the print command reads it.
        QVERIFY(run(
            QStringLiteral("UPDATE T_Bill_Style SET Row = %1, IsShowSort = %2 WHERE IID = 14").arg(row).arg(showSort)));
        QVERIFY(!showNote(lines).isEmpty());
        Seen seen;
        pick(14, &seen);
        inPreview(false, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        QVERIFY(seen.preview);
        QCOMPARE(gv_styleid, 14);
        // The local variable of the same name hides the method, hence this->.
        QCOMPARE(this->sortIds(), sortIds);
        // The note's lines in key order, the filler lines after them.
        for (int r = 1; r <= lines; ++r)
            QCOMPARE(w->dw_print->getItemString(r, "productname"), QStringLiteral("货物%1").arg(r));
        for (int r = lines + 1; r <= w->dw_print->rowCount(); ++r)
            QCOMPARE(w->dw_print->getItemString(r, "productname"), QString());
        for (const char* side : {"top", "bottom", "left", "right"})
            QCOMPARE(w->dw_print->describe(QStringLiteral("rizazarori.print.margin.") + QLatin1String(side)),
                     QStringLiteral("0"));
        QCOMPARE(w->dw_print->describe("t_title.text"), QStringLiteral("测试商号"));
        QCOMPARE(w->dw_print->describe("t_title.visible"), QStringLiteral("1"));
        // The parts are for positive, negative and zero values. The last is a single space, so a
        // zero price prints as blank.
        QCOMPARE(w->dw_print->describe("price.format"), QStringLiteral("########0.00;-########0.00; "));
        // The preview was opened but closed without printing, and that alone must not set the
        // mark.
        QCOMPARE(isPrint(), QStringLiteral("0"));
    }

    // The company name as the title whatever the template's title is: shown,
    // black, grown to be read and moved up; limits stay as they are.
    void forcedTitle_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("shown");
        // All three measures change: y from 600 to 100, width from 150 to 1500, height from 60 to
        // 100.
        QTest::newRow("small, low and hidden") << R"(color="255" x="0" y="600" height="60" width="150" visible="0")"
                                               << "100 1500 100";
        // A y of 500, a width of 200 and a height of 80 are still accepted and come back
        // unchanged, while colour and visibility are forced here too.
        QTest::newRow("at the limits") << R"(color="255" x="0" y="500" height="80" width="200" visible="0")"
                                       << "500 200 80";
    }
    void forcedTitle()
    {
        QFETCH(QString, geometry);
        QFETCH(QString, shown);
        // REPLACE reports no error when it finds nothing, so the quoted run must match the stored
        // syntax character for character, including the order and spacing of the attributes.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = REPLACE(DwSyntax, "
                                   "'color=\"0\" x=\"0\" y=\"10\" height=\"100\" width=\"3700\"', '%1') "
                                   "WHERE IID = 14")
                        .arg(geometry)));
        QVERIFY(!showNote(1).isEmpty());
        Seen seen;
        pick(14, &seen);
        inPreview(false, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        QVERIFY(seen.preview);
        const rt::DataStore& g = w->dw_print->dataStore();
        QCOMPARE(g.describe("t_title.text"), QStringLiteral("测试商号"));
        QCOMPARE(g.describe("t_title.visible"), QStringLiteral("1"));
        QCOMPARE(g.describe("t_title.color"), QStringLiteral("0"));
        // The order is y, width, height, as in the expected text; the geometry column lists height
        // before width.
        QCOMPARE(g.describe("t_title.y") + u' ' + g.describe("t_title.width") + u' ' + g.describe("t_title.height"),
                 shown);
    }

    // The paper is the "OutPage" of System.ini, even where the other
    // settings come from the registry.
    void paper_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("paper");
        QTest::newRow("set") << QByteArray("[Print]\r\nOutPage=Form9\r\n") << "Form9";
        // The section exists but has no OutPage, so the default paper name 出库单 is used.
        QTest::newRow("no key") << QByteArray("[Print]\r\nPrinter=PDF\r\n") << "出库单";
    }
    void paper()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, paper);
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), ini));
        // Overrides the "1" from init() for this test, to show that the paper name still comes
        // from the file.
        gs_keytype = QStringLiteral("2");
        QVERIFY(!showNote(1).isEmpty());
        Seen seen;
        pick(1, &seen);
        inPreview(false, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        QVERIFY(seen.preview);
        QCOMPARE(seen.paper, paper);
    }

    // A note not yet saved prints the template with no lines and its filler
    // lines up to Row, ruled as a stored note's page is.
    void blankNotePrintsItsRuledLines()
    {
        QVERIFY(!showNote(1).isEmpty());
        // Sets both timers anew for each print, since each of them answers one window only, and
        // returns the path of the PDF.
        auto print = [&](const QString& name) {
            const QString pdf = out.filePath(name);
            Seen seen;
            pick(1, &seen);
            inPreview(true, &seen);
            {
                rt::PrintFileScope toFile(pdf);
                w->triggerEvent(QStringLiteral("ue_Print"));
            }
            return pdf;
        };
        // The stored note is printed first, and its number of ruled lines is the measure for the
        // blank page.
        const int stored = tarvo::test::pdfRuleCount(print(QStringLiteral("stored.pdf")));
        QCOMPARE(w->dw_print->rowCount(), 8);
        // Replaces the stored note by a new, unsaved one in the same editor.
        w->ue_new();
        QCOMPARE(w->ii_isnew, 1);
        const QString blank = print(QStringLiteral("blank.pdf"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(w->dw_print->rowCount(), 8);
        for (int r = 1; r <= 8; ++r)
            QCOMPARE(w->dw_print->getItemString(r, "productname"), QString());
        // Makes sure that rules were found at all, more than one for each of the 8 rows. Without
        // it, two pages with no rules would also count as equal.
        QVERIFY2(stored > 8, qPrintable(QString::number(stored)));
        QCOMPARE(tarvo::test::pdfRuleCount(blank), stored);
    }

    // Printed from the preview: the title on the page, the note marked.
    void printedFromThePreview()
    {
        QVERIFY(run("UPDATE T_Bill_Col SET ShowFormat = '0.00' WHERE TableFlag = '2' AND ColName = 'Price'"));
        const QString billNo = showNote(2);
        QVERIFY(!billNo.isEmpty());
        const QString pdf = out.filePath(QStringLiteral("note.pdf"));
        Seen seen;
        pick(1, &seen);
        inPreview(true, &seen);
        {
            rt::PrintFileScope toFile(pdf);
            w->triggerEvent(QStringLiteral("ue_Print"));
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // The column's format 0.00 is extended to three parts: itself, the same with a minus sign,
        // and a space for zero.
        QCOMPARE(w->dw_print->describe("price.format"), QStringLiteral("0.00;-0.00; "));
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("测试商号")) && text.contains(QStringLiteral("货物2")), qPrintable(text));
        // showNote() had set the mark to 0, so this 1 comes from printing in the preview.
        QCOMPARE(isPrint(), QStringLiteral("1"));
        QCOMPARE(w->dw_print->rowCount(), 8);
    }

    // On the machine's PDF queue: one page of the template's 241 × 140 mm,
    // and the note marked only once it was printed.
    void toTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        const QString billNo = showNote(3);
        QVERIFY(!billNo.isEmpty());
        rt::PrinterSystem& printers = rt::PrinterSystem::instance();
        // The printer's description is separated by tabs, and its first field is the name needed
        // to select it again.
        const QString was = printers.currentPrinter().section(u'\t', 0, 0);
        QVERIFY(printers.setCurrentPrinter(QStringLiteral("PDF")));
        // Created before anything is printed, so that the file of this test can be told from those
        // already in the folder.
        const tarvo::test::PdfQueueWatch watch;
        Seen seen;
        pick(1, &seen);
        inPreview(true, &seen);
        w->triggerEvent(QStringLiteral("ue_Print"));
        // Restored before the checks, because a failing check leaves the function and the PDF
        // queue would remain the current printer for later tests.
        if (!was.isEmpty())
            printers.setCurrentPrinter(was);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(isPrint(), QStringLiteral("1"));
        const QList<tarvo::test::QueuedPdf> made = watch.newFiles(1, billNo);
        QVERIFY2(made.size() == 1, qPrintable(billNo + u' ' + tarvo::test::pdfQueueFolder()));
        QCOMPARE(made.first().pages, 1);
        QVERIFY2(made.first().isPageMm(241, 140), qPrintable(made.first().pageText()));
    }
};

QTEST_MAIN(TestWBillEditPrintCommand)
#include "test_w_bill_edit_print_command.moc"
