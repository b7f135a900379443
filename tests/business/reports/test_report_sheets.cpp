// Every report and print template prints on the sheets across it took
// before its money and total cells were widened for a chain's year: one,
// and two for the product × day table of 31 day columns. Each prints a row
// through the path its window prints it by, into a PDF; a row is one page
// down, so the PDF's pages are the sheets across.
#include "business/documents/print_pipeline.h"
#include "business/reports/report_base.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/pagination.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using rt::Value;

namespace {

// The layouts the report windows read from but never print: the rows the
// product × day table and the in/out summary fold, and the two grids the
// payment reconciliation builds its sheet of.
bool printed(const QString& layout)
{
    return !layout.endsWith(QLatin1String("_data")) && !layout.endsWith(QLatin1String("_product"))
        && layout != QLatin1String("dw_rpt_dzd_fh") && layout != QLatin1String("dw_rpt_dzd_sk");
}

w_printview* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<w_printview*>(w); p && p->isLive())
            return p;
    return nullptr;
}

// Prints from the preview that show opens; the sheets the preview showed.
int printFromPreview(const std::function<void()>& show)
{
    int sheets = -1;
    tmpltest::whenModal([&sheets] {
        w_printview* p = openPreview();
        if (!p)
            return;
        sheets = p->dw_print->pageCount();
        p->ue_print();
    });
    show();
    return sheets;
}

} // namespace

class TestReportSheets : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/report-sheets-XXXXXX")};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmpltest::loadLibraries());
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_styleid = 0;
    }
    void cleanup() { fx.tearDown(); }

    void reports_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheets");
        // Every report layout of the programs: the sales reports, the
        // accounts', the statements of account and the till's payments.
        int count = 0;
        for (const char* folder : {"business/reports/layouts", "business/accounts/layouts",
                                   "business/templates/layouts", "pos/cash/layouts"}) {
            const QDir dir(tarvo::test::sourcePath(QString::fromLatin1(folder)));
            for (const QString& f :
                 dir.entryList({QStringLiteral("dw_rpt_*.dwo"), QStringLiteral("dw_pos_paylist_print.dwo")},
                               QDir::Files, QDir::Name)) {
                const QString layout = QFileInfo(f).completeBaseName();
                if (!printed(layout))
                    continue;
                QTest::newRow(qPrintable(layout))
                    << layout << dir.filePath(f) << (layout == QLatin1String("dw_rpt_spxs") ? 2 : 1);
                ++count;
            }
        }
        QVERIFY(count >= 30);
    }
    // On A4, as the report window's 打印, the payment reconciliation's and
    // the statements' print them: a statement at its own size, on a page
    // upright.
    void reports()
    {
        QFETCH(QString, layout);
        QFETCH(QString, file);
        QFETCH(int, sheets);
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        rt::DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(text.readAll())), 1);
        ds.setTransObject(rt::sqlca());
        QVERIFY(ds.insertRow(0) == 1);
        const QString pdf = out.filePath(layout + QStringLiteral(".pdf"));
        rt::PrintFileScope toFile(pdf);
        const int shown = printFromPreview([&] {
            if (layout == QLatin1String("dw_rpt_dzd_hkdz"))
                f_printview(Value(QString()), ds);
            else if (layout == QLatin1String("dw_rpt_dzd") || layout == QLatin1String("dw_rpt_in_dzd"))
                f_printview(Value(QStringLiteral("A4")), ds);
            else
                QVERIFY(bizcore::report::printReport(ds, QString(), false));
        });
        QCOMPARE(lastPrintResult(), PrintResult::Printed);
        QCOMPARE(shown, sheets);
        QCOMPARE(tarvo::test::pdfInfo(pdf).pages, sheets);
        // The fit is the preview copy's: the window's grid keeps its zoom.
        QCOMPARE(ds.describe(QStringLiteral("rizazarori.zoom")), QStringLiteral("100"));
    }

    // Each seeded template on its own page, as a document prints on it.
    void templates()
    {
        const QStringList seeded =
            tmpltest::rows(QStringLiteral("SELECT IID, BillType, ReportDw FROM T_Bill_Style ORDER BY IID"));
        QVERIFY(seeded.size() > 10);
        QStringList wide;
        int counted = 0;
        for (const QString& row : seeded) {
            const QStringList f = row.split(u'|');
            bizcore::PrintRequest rq;
            rq.choice = bizcore::TemplateChoice::Fixed;
            rq.kind = f.at(1);
            rq.templateId = f.at(0).toInt();
            rq.filler = bizcore::FillerRule::None;
            rq.askPrinter = false;
            rq.interactive = false;
            rq.fill = [](rt::DataStore& grid) { return grid.insertRow(0) == 1 ? 1 : -1; };
            // A cheque prints on the form without the form's picture.
            rq.prepare = [](rt::DataStore& grid) {
                if (grid.describe(QStringLiteral("p_back.type")) == u"bitmap")
                    grid.modify(QStringLiteral("p_back.visible=0"));
            };
            const QString pdf = out.filePath(QStringLiteral("t%1.pdf").arg(f.at(0)));
            rt::DataStore grid;
            bizcore::PrintOutcome made;
            {
                rt::PrintFileScope toFile(pdf);
                made = bizcore::PrintPipeline::run(rq, grid);
            }
            if (!made.loaded)
                continue; // the cheque's picture: no layout of its own
            QVERIFY2(made.printed(), qPrintable(row + u' ' + made.message));
            ++counted;
            // The job leaves the template's page on the grid: its sheets
            // across as it printed (a cheque's one row runs two pages down
            // its 8 cm page).
            const rt::Layout* laid = grid.layout();
            QVERIFY(laid);
            const int across = rt::pagesAcross(*laid, rt::printGeometry(*laid));
            QVERIFY2(tarvo::test::pdfInfo(pdf).pages % across == 0, qPrintable(row));
            if (across != 1)
                wide << QStringLiteral("%1: %2 sheets").arg(row).arg(across);
        }
        QVERIFY2(counted > 10, qPrintable(QString::number(counted)));
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
    }
};

QTEST_MAIN(TestReportSheets)
#include "test_report_sheets.moc"
