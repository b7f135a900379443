#include "business/delivery/w_bill_print_select.h"

#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/list_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using deliverytest::head;
using deliverytest::lines;
using listtest::rows;
using listtest::run;
using rt::Decimal;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// Unticks the lines of these products in the next print-item dialog and
// confirms it.
void leaveOut(const QStringList& products)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, products, tries] {
        if (auto* w = qobject_cast<w_bill_print_select*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            timer->stop();
            for (int r = 1; r <= w->dw_print->rowCount(); ++r)
                if (products.contains(w->dw_print->getItemString(r, "productid")))
                    w->dw_print->setItem(r, "checkit", 0);
            w->cb_ok->triggerClicked();
        } else if (++*tries > 500) {
            timer->deleteLater();
        }
    });
    timer->start();
}

QString isPrint(int iid) { return rows(QStringLiteral("SELECT IsPrint FROM T_Bill WHERE IID = ?"), {iid}).value(0); }

} // namespace

class TestWBillListPrint : public QObject {
    Q_OBJECT
    listtest::Fixture fx;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/bill-list-print-XXXXXX")};

    // Notes 1..n of C1 with lines of products "P<note>1", "P<note>2", …
    void seed(int notes, int perNote)
    {
        for (int n = 1; n <= notes; ++n) {
            QList<deliverytest::Line> ls;
            for (int i = 1; i <= perNote; ++i)
                ls << deliverytest::Line{QStringLiteral("P%1%2").arg(n).arg(i), QStringLiteral("货%1%2").arg(n).arg(i),
                                         "1", "2"};
            auto ds = lines(ls);
            QVERIFY(fx.save(head("C1", "甲", d("2") * Decimal(perNote)), *ds).ok);
        }
        QVERIFY(run("UPDATE T_Bill SET IsPrint = '0'"));
    }

    w_bill_list* list(int pickedTemplate)
    {
        w_bill_list* w = fx.openList();
        if (w) {
            w->printChoice.pickTemplate = [pickedTemplate](const QString&) { return pickedTemplate; };
            w->dw_bill->setSort("iid A");
            w->dw_bill->sort();
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_reguser = QStringLiteral("测试商号");
        gv_styleid = 0;
        gs_keytype = QStringLiteral("1");
        QVERIFY(deliverytest::setOption("42", "否"));
        QVERIFY(deliverytest::setOption("26", "否"));
    }
    void cleanup() { fx.tearDown(); }

    void currentNoteWithoutTheLinesLeftOut()
    {
        seed(1, 3);
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '是' WHERE KeyName = '打印项目可选'"));
        w_bill_list* w = list(1);
        QVERIFY(w);
        leaveOut({"P12"});
        {
            rt::PrintFileScope toFile(out.filePath("current.pdf"));
            w->ue_print();
        }
        rt::DataStore& grid = w->dw_print->dataStore();
        QStringList printed;
        for (int r = 1; r <= grid.rowCount(); ++r)
            printed << grid.getItemString(r, "productid");
        QVERIFY(printed.contains("P11") && printed.contains("P13"));
        QVERIFY(!printed.contains("P12"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"3"}); // nothing deleted
        QCOMPARE(isPrint(1), QStringLiteral("1"));
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        const QString text = tarvo::test::pdfText(out.filePath("current.pdf"));
        QVERIFY(text.contains(QStringLiteral("货13")));
        QVERIFY(!text.contains(QStringLiteral("货12")));
        QCOMPARE(gv_styleid, 1);
    }

    // With option 26 "否" both prints ask in 模板选择 for a delivery-note
    // template, also where "IsDefault" lets the editor print its default,
    // and print the one picked.
    void listPrintsAskForTheTemplate()
    {
        seed(2, 1);
        for (const QByteArray& ini : {QByteArray(), QByteArray("[Print]\r\nIsDefault=1\r\n")}) {
            if (!ini.isEmpty())
                QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), ini));
            w_bill_list* w = fx.openList();
            QVERIFY(w);
            QStringList asked;
            w->printChoice.pickTemplate = [&asked](const QString& kind) {
                asked << kind;
                return 14;
            };
            gv_styleid = 0;
            {
                rt::PrintFileScope toFile(out.filePath("picked.pdf"));
                w->ue_print();
            }
            QCOMPARE(asked, QStringList{"1"});
            QCOMPARE(gv_styleid, 14);
            gv_styleid = 0;
            w->dw_bill->setItem(1, "checkit", 1);
            w->dw_bill->setItem(2, "checkit", 1);
            {
                rt::PrintFileScope toFile(out.filePath("picked-batch.pdf"));
                w->ue_mprint();
            }
            QCOMPARE(asked, (QStringList{"1", "1"})); // once for the batch
            QCOMPARE(gv_styleid, 14);
            QCOMPARE(rows("SELECT IsPrint FROM T_Bill ORDER BY IID"), (QStringList{"1", "1"}));
            QVERIFY(run("UPDATE T_Bill SET IsPrint = '0'"));
            fx.closeList();
        }
    }

    void cancelledTemplateChoicePrintsNothing()
    {
        seed(2, 1);
        // The template is asked for, and the user cancels.
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nIsDefault=0\r\n"));
        w_bill_list* w = list(0);
        QVERIFY(w);
        gv_styleid = 5;
        w->dw_bill->setItem(1, "checkit", 1);
        rt::PrintFileScope toFile(out.filePath("none.pdf"));
        w->ue_print();
        w->ue_mprint();
        QVERIFY(!QFileInfo::exists(out.filePath("none.pdf")));
        QCOMPARE(rows("SELECT IsPrint FROM T_Bill ORDER BY IID"), (QStringList{"0", "0"}));
        QCOMPARE(gv_styleid, 5);
    }

    void batchMarksEachNoteAfterItsOwnJob()
    {
        seed(4, 1);
        w_bill_list* w = list(1);
        QVERIFY(w);
        for (int r : {1, 2, 4})
            w->dw_bill->setItem(r, "checkit", 1);
        // The third ticked note cannot be marked: the first two stay marked,
        // the third and what follows are not.
        QVERIFY(tarvo::test::refuseChanges(
            rt::sqlca(), "t_fail", "BEFORE UPDATE ON T_Bill WHEN NEW.IID = 4 AND NEW.IsPrint = '1'", "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        {
            rt::PrintFileScope toFile(out.filePath("batch.pdf"));
            w->ue_mprint();
        }
        QCOMPARE(rows("SELECT IsPrint FROM T_Bill ORDER BY IID"), (QStringList{"1", "1", "0", "0"}));
        QCOMPARE(w->dw_bill->getItemString(4, "isprint"), QStringLiteral("0"));
        QCOMPARE(w->dw_bill->getItemString(2, "isprint"), QStringLiteral("1"));
        QCOMPARE(w->dw_bill->getItemString(1, "checkit"), QStringLiteral("1")); // ticks stay
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY(fx.messages().first().startsWith(QStringLiteral("打印没有成功！")));
    }

    // The list prints a note as stored: no traditional characters (option
    // 27) and no text message after it (option 32). The regular print has
    // no margins; the direct one keeps the layout's sides, 30 at the top.
    void currentNoteAsStoredOnItsMargins()
    {
        seed(1, 2);
        // A template without a page of its own: the job keeps the margins set.
        QVERIFY(run("UPDATE T_Bill_Style SET BillWidth = NULL WHERE IID = 1"));
        QVERIFY(deliverytest::setOption("27", "是"));
        QVERIFY(deliverytest::setOption("32", "是"));
        w_bill_list* w = list(1);
        QVERIFY(w);
        const int windows = rt::Session::instance().openWindows().size();
        {
            rt::PrintFileScope toFile(out.filePath("stored.pdf"));
            w->ue_print();
        }
        rt::DataStore& grid = w->dw_print->dataStore();
        QCOMPARE(grid.getItemString(1, "productname"), QStringLiteral("货11"));
        auto margins = [&grid] {
            QStringList m;
            for (const char* side : {"top", "bottom", "left", "right"})
                m << grid.describe(QStringLiteral("rizazarori.print.margin.") + QLatin1String(side));
            return m;
        };
        QCOMPARE(margins(), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(isPrint(1), QStringLiteral("1"));
        QCOMPARE(rt::Session::instance().openWindows().size(), windows); // no text message
        QCOMPARE(fx.messages(), QStringList());

        QVERIFY(deliverytest::setOption("26", "是"));
        {
            rt::PrintFileScope toFile(out.filePath("direct.pdf"));
            w->ue_print();
        }
        QCOMPARE(margins(), (QStringList{"30", "0", "86", "86"}));
    }

    // A stored note without lines prints in the batch as the template with
    // its filler lines up to Row, ruled as a note with lines is.
    void batchNoteWithoutLinesPrintsItsRuledLines()
    {
        seed(1, 1);
        w_bill_list* w = list(1);
        QVERIFY(w);
        w->dw_bill->setItem(1, "checkit", 1);
        auto rules = [&](const QString& name) {
            const QString pdf = out.filePath(name);
            {
                rt::PrintFileScope toFile(pdf);
                w->ue_mprint();
            }
            return tarvo::test::pdfRuleCount(pdf);
        };
        const int withALine = rules(QStringLiteral("one-line.pdf"));
        QVERIFY2(withALine > 8, qPrintable(QString::number(withALine)));
        QVERIFY(run("DELETE FROM T_BillDetail"));
        QCOMPARE(rules(QStringLiteral("blank.pdf")), withALine);
        QCOMPARE(w->dw_print->dataStore().rowCount(), 8);
        QCOMPARE(fx.messages(), QStringList());
    }

    // The batch settles the printer once, previews nothing (option 42) and
    // fills a short note up to one page only.
    void batchOnePrinterNoPreviewOnePage()
    {
        seed(2, 12);
        seed(1, 3);
        QVERIFY(deliverytest::setOption("42", "是"));
        QVERIFY(run("UPDATE T_Bill_Style SET Row = 10 WHERE IID = 1"));
        w_bill_list* w = list(1);
        QVERIFY(w);
        for (int r = 1; r <= 3; ++r)
            w->dw_bill->setItem(r, "checkit", 1);
        {
            rt::PrintFileScope toFile(out.filePath("batch-once.pdf"));
            w->ue_mprint();
        }
        QCOMPARE(fx.dialogs->printerSetups(), 1);
        QCOMPARE(rows("SELECT IsPrint FROM T_Bill ORDER BY IID"), (QStringList{"1", "1", "1"}));
        QCOMPARE(w->dw_print->dataStore().rowCount(), 10); // 3 lines and 7 blank
        for (int r = 2; r <= 3; ++r)
            w->dw_bill->setItem(r, "checkit", 0);
        {
            rt::PrintFileScope toFile(out.filePath("batch-long.pdf"));
            w->ue_mprint();
        }
        QCOMPARE(w->dw_print->dataStore().rowCount(), 12); // no page filled past the first
    }

    // The batch prints the quantity total grouped as its lines are, in the
    // lines' format from the column settings: lines of 5,000 and 4,999 over
    // a total of 9,999, not 9999.
    void batchTotalGroupedAsItsLines()
    {
        auto ds = lines({deliverytest::Line{"P1", "货1", "5000", "2"}, deliverytest::Line{"P2", "货2", "4999", "2"}});
        QVERIFY(fx.save(head("C1", "甲", d("19998")), *ds).ok);
        w_bill_list* w = list(1);
        QVERIFY(w);
        w->dw_bill->setItem(1, "checkit", 1);
        const QString pdf = out.filePath(QStringLiteral("batch-total.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->ue_mprint();
        }
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("5,000")) && text.contains(QStringLiteral("4,999")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("9,999")) && !text.contains(QStringLiteral("9999")), qPrintable(text));
    }

    // Long notes on the shipped template (15 lines on its page, Row 8):
    // filler lines that would start a page of their own, or push the totals
    // onto one, are left out, so every page, the one with the totals and
    // signatures too, names the customer and the note; filler lines that stay
    // on the last lines' page are still added.
    void everyPageNamesTheNote_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("printed"); // with the filler lines kept
        QTest::newRow("60: 4 filler lines alone on page 5") << 60 << 60;
        QTest::newRow("59: 1 would fill page 4, the totals go on") << 59 << 59;
        QTest::newRow("50: 6 fit on page 4 with the totals") << 50 << 56;
    }
    void everyPageNamesTheNote()
    {
        QFETCH(int, lines);
        QFETCH(int, printed);
        seed(1, lines);
        QVERIFY(run("UPDATE T_Bill SET Address = '一号路', Tel = '0001'"));
        w_bill_list* w = list(1);
        QVERIFY(w);
        const QString no = w->dw_bill->getItemString(1, "billno");
        {
            rt::PrintFileScope toFile(out.filePath("long.pdf"));
            w->ue_print();
        }
        QCOMPARE(isPrint(1), QStringLiteral("1"));
        QStringList pages = tarvo::test::pdfText(out.filePath("long.pdf")).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size(), lines > 50 ? 5 : 4);
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages.at(p).contains(no) && pages.at(p).contains(QStringLiteral("一号路"))
                         && pages.at(p).contains(QStringLiteral("0001")),
                     qPrintable(QStringLiteral("page %1:\n").arg(p + 1) + pages.at(p)));
        }
        QVERIFY(pages.last().contains(QStringLiteral("元整")));
        QCOMPARE(w->dw_print->dataStore().rowCount(), printed);
    }

    // On the machine's PDF queue: the current note, then a batch of three,
    // each its own job titled with its number, on the form's paper as laid
    // out: one landscape page of 241 × 140 mm.
    void toTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        seed(4, 2);
        w_bill_list* w = list(1);
        QVERIFY(w);
        w->printChoice.printer = QStringLiteral("PDF");
        const tarvo::test::PdfQueueWatch watch;
        w->dw_bill->setRow(4);
        w->ue_print();
        for (int r : {1, 2, 3})
            w->dw_bill->setItem(r, "checkit", 1);
        w->ue_mprint();
        QCOMPARE(rows("SELECT IsPrint FROM T_Bill ORDER BY IID"), (QStringList{"1", "1", "1", "1"}));
        for (int r = 1; r <= 4; ++r) {
            const QString no = w->dw_bill->getItemString(r, "billno");
            const QList<tarvo::test::QueuedPdf> made = watch.newFiles(1, no);
            QVERIFY2(made.size() == 1, qPrintable(no + u' ' + tarvo::test::pdfQueueFolder()));
            QCOMPARE(made.first().pages, 1);
            QVERIFY2(made.first().isPageMm(241, 140), qPrintable(made.first().pageText()));
        }
    }
};

QTEST_MAIN(TestWBillListPrint)
#include "test_w_bill_list_print.moc"
