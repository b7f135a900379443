// A chain's shop prints its orders and quotations from their lists on its own
// copy of the template the list prints on: as shipped, on the built-in layout
// the copy names; designed by the shop, on the shop's layout. The shop's
// copies carry keys of their own, not the chain's.

#include "business/orders/w_bill_bj_list.h"
#include "business/orders/w_bill_dd_list.h"
#include "business/templates/template_store.h"
#include "common/w_printview.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/shop_documents.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_dialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The document's lines under a caption the shipped layouts do not hold.
QString shopLayout(const QString& lines)
{
    // The lines table's name replaces each %1, so with t_billdddetail the first column becomes
    // t_billdddetail_iid, read from t_billdddetail.IID. The ids of the two visible columns count
    // the table's columns: 2 is sortid, 3 is productname, and the key in place 1 is not drawn. A
    // column put in ahead of them would shift both ids.
    return QStringLiteral(R"(release 1;
rizazarori(units=0 processing=0 print.paper.size=9 color=16777215)
header(height=200 color="536870912")
detail(height=72 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=long name=%1_iid dbname="%1.IID")
 column=(type=long name=sortid dbname="SortID")
 column=(type=char(50) name=productname dbname="%1.ProductName")
 retrieve="SELECT %1.IID, 0 AS SortID, %1.ProductName FROM %1 WHERE %1.BillNO = :ls_BillNO"
 arguments=(("ls_BillNO", string)))
text(name=t_shop band=header alignment="0" text="一店格式" border="0" color="0" x="10" y="10" height="100" width="1200" font.face="黑体" font.height="-18" background.mode="1" background.color="553648127")
column(name=sortid band=detail id=2 alignment="2" border="0" color="0" x="10" y="4" height="64" width="150" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=productname band=detail id=3 alignment="0" border="0" color="0" x="170" y="4" height="64" width="1200" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
)")
        .arg(lines);
}

// Events are run in a bounded number of passes, so that work a handler leaves for a later pass is
// done before the checks read its result. It does not wait for timers that are not yet due.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

// Each data row runs against a chain and a client of its own: init sets up and starts them,
// cleanup takes them down. The test stores a document as the shop, gives the shop's template a
// layout if the row asks for it, then prints from the list into a PDF and reads the text back.
class TestChainShopPrints : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    // Borrowed from the start of the client and never deleted here; cleanup only clears it.
    w_frame* frame = nullptr;
    // Shared by the data rows, so each PDF needs a file name of its own.
    QTemporaryDir out;

    // The preview, when it opens: printed from its 打印.
    QPointer<QTimer> previewAnswer;
    int previews = 0;
    // Must be called before the print that opens the preview, because that call returns only after
    // the preview was answered. The timer looks through the top-level windows at each tick until a
    // live, visible preview turns up, and prints from that one.
    void printFromPreview()
    {
        previewAnswer = new QTimer(this);
        previewAnswer->setInterval(10);
        connect(previewAnswer, &QTimer::timeout, this, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive() && p->isVisible()) {
                    // The timer is inside its own timeout signal here, so its deletion is left to
                    // the event loop. The QPointer turns null once it is gone.
                    previewAnswer->deleteLater();
                    ++previews;
                    p->ue_print();
                    return;
                }
        });
        previewAnswer->start();
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
        previews = 0;
    }
    void cleanup()
    {
        // A preview that never opened leaves the timer running, and it must not reach into windows
        // while they are taken down. After an answered preview the pointer is null and the delete
        // does nothing.
        delete previewAnswer;
        tearDown();
        frame = nullptr;
        app.reset();
    }

    void printsOnTheShopsOwnTemplate_data()
    {
        // The three names in a row belong together: the list window, the style its template is
        // stored under, and the lines table that a designed layout selects from.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("style"); // the shipped template's, its copy's
        QTest::addColumn<QString>("lines"); // the document's lines table
        QTest::addColumn<bool>("designed"); // the shop's copy given a layout of its own
        QTest::newRow("订单 as shipped") << "w_bill_dd_list"
                                         << "dw_bill_dd_print"
                                         << "t_billdddetail" << false;
        QTest::newRow("订单 designed") << "w_bill_dd_list"
                                       << "dw_bill_dd_print"
                                       << "t_billdddetail" << true;
        QTest::newRow("报价单 as shipped") << "w_bill_bj_list"
                                           << "dw_bill_bj_print"
                                           << "t_billbjdetail" << false;
        QTest::newRow("报价单 designed") << "w_bill_bj_list"
                                         << "dw_bill_bj_print"
                                         << "t_billbjdetail" << true;
    }
    void printsOnTheShopsOwnTemplate()
    {
        QFETCH(QString, list);
        QFETCH(QString, style);
        QFETCH(QString, lines);
        QFETCH(bool, designed);
        const bool order = list == u"w_bill_dd_list";
        QString why;
        QVERIFY2(order ? postest::storeShopOrder(&why) : postest::storeShopQuotation(&why), qPrintable(why));
        const QString product =
            postest::rows(demo->owner, "SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = '1003'");
        // An empty name would be found in any text, and the check of the printed product below
        // would then prove nothing.
        QVERIFY(!product.isEmpty());
        // The layout is replaced before the list is opened, so the window has no chance to load
        // the shipped one first.
        if (designed) {
            bizcore::TemplateStore store;
            QVERIFY2(store.replaceLayoutByStyle(style, shopLayout(lines)), qPrintable(store.lastError()));
        }
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), list));
        auto* w = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(list));
        QVERIFY(w);
        auto* bill = w->findChild<rt::DataWindow*>(QStringLiteral("dw_bill"));
        // The row set next is the last one, so an empty list has to stop the test here.
        QVERIFY(bill && bill->rowCount() >= 1);
        bill->setRow(bill->rowCount());

        // The flag prints as 0 or 1, for example w_bill_dd_list-1.pdf for the designed order.
        const QString pdf = out.filePath(QStringLiteral("%1-%2.pdf").arg(list).arg(designed));
        // Points into the list window, which stays open until cleanup, so it can still be read
        // after the block below.
        rt::DataStore* grid = nullptr;
        {
            // Printing goes to the file while this object lives. The block ends before the file is
            // looked for.
            rt::PrintFileScope toFile(pdf);
            if (order) {
                auto* dd = qobject_cast<w_bill_dd_list*>(w);
                QVERIFY(dd);
                printFromPreview();
                dd->ue_print();
                grid = &dd->dw_print->dataStore();
                QCOMPARE(previews, 1);
            } else {
                auto* bj = qobject_cast<w_bill_bj_list*>(w);
                QVERIFY(bj);
                // With the preview off, the quotation covers the direct way to print; the order
                // above goes through the preview.
                bj->printChoice.preview = 0;
                bj->ue_print();
                QVERIFY(bj->lastPrint.printed());
                grid = &bj->dw_print->dataStore();
            }
        }
        settle();
        QCOMPARE(dialogs->messages().texts(), QStringList{});
        QVERIFY(QFileInfo::exists(pdf));
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(product), qPrintable(text));
        // The caption stands only in the test's own layout, so it must be there for a designed
        // copy and missing for a shipped one.
        QCOMPARE(text.contains(QStringLiteral("一店格式")), designed);
        // A shipped copy has to end up on the built-in layout by name. The designed one was
        // already told apart by its caption.
        if (!designed)
            QCOMPARE(grid->dataObject(), style);
    }
};

QTEST_MAIN(TestChainShopPrints)
#include "test_chain_shop_prints.moc"
