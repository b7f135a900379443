// The transfer list: its period and rows, new and view into the editor,
// printing on the fixed layout (and to the CUPS PDF queue), and deleting
// ticked transfers while the receiving stores still hold their goods.

#include "business/stock/w_bill_db_edit.h"
#include "business/stock/w_bill_db_list.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using bizcore::StockKind;
using stockdoctest::kFrom;
using stockdoctest::kThird;
using stockdoctest::kTo;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

QList<w_bill_db_edit*> editors()
{
    QList<w_bill_db_edit*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<w_bill_db_edit*>(w))
            out << e;
    return out;
}

} // namespace

class TestWBillDbList : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<w_bill_db_list> w;

    // A transfer of these lines (product:amount), saved by the store.
    qint64 transfer(const QList<stockdoctest::Line>& ls, const QString& from = kFrom, const QString& to = kTo)
    {
        auto grid = stockdoctest::lines(ls);
        const bizcore::StoreOutcome o =
            saveStockDocument(StockKind::transfer(), stockdoctest::transfer(*grid, from, to));
        rt::advanceClock(60);
        return o.ok ? o.iid : -1;
    }

    w_bill_db_list* openList()
    {
        gs_menuname = QStringLiteral("调拔单管理");
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_db_list"));
        w = ref.as<w_bill_db_list>();
        if (w)
            w->show();
        QApplication::processEvents();
        return w;
    }

    int rowOf(qint64 iid)
    {
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItem(r, "iid").toLong() == iid)
                return r;
        return 0;
    }

    void tick(std::initializer_list<qint64> iids)
    {
        for (qint64 iid : iids)
            w->dw_bill->setItem(rowOf(iid), "checkit", 1);
    }

private slots:
    void initTestCase()
    {
        // The print layout's amount in words is a function of the common library.
        QVERIFY(rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    void init()
    {
        QVERIFY(fx.setUp());
        for (const char* p : {"P1", "P2", "P3"})
            QVERIFY(fx.stockIn(kFrom, QString::fromLatin1(p), "100"));
    }
    void cleanup()
    {
        for (w_bill_db_edit* e : editors())
            rt::close(e);
        if (w)
            rt::close(w);
        QApplication::processEvents();
        fx.tearDown();
    }

    // The working month's first day to today, by the date of recording,
    // sorted by number; the eight columns of the list.
    void listsThePeriod()
    {
        const qint64 a = transfer({{"P1", "1"}});
        const qint64 b = transfer({{"P2", "2"}});
        QVERIFY(a > 0 && b > 0);
        QVERIFY(run("UPDATE T_BillDb SET NDate = '2017-11-30 23:59:59', BillNO = '2017110001' WHERE IID = 1;"
                    "INSERT INTO T_BillDb (IID, BillNO, NDate, BillDate, Ck, Drck) VALUES "
                    "(3, '2017120000', '2017-12-01 00:00:00', '2016-01-01 00:00:00', '甲', '乙'),"
                    "(4, '2017120009', '2017-12-08 23:59:59', '2017-12-08 00:00:00', '甲', '乙'),"
                    "(5, '2017120008', '2017-12-09 00:00:00', '2017-12-09 00:00:00', '甲', '乙')"));
        QVERIFY(openList());
        QCOMPARE(w->title(), QStringLiteral("调拔单管理"));
        QCOMPARE(w->dp_start->value().toDateTime().date(), QDate(2017, 12, 1));
        QCOMPARE(w->dp_end->value().toDateTime().date(), QDate(2017, 12, 8));
        QCOMPARE(w->st_1->text(), QStringLiteral("开单日期："));
        QStringList numbers;
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            numbers << w->dw_bill->getItemString(r, "billno");
        QCOMPARE(numbers, (QStringList{"2017120000", "2017120002", "2017120009"}));
        QStringList shown;
        for (const QString& c :
             {"checkit", "billno", "billdate", "ck", "drck", "billmoney", "rcdman", "rem", "showno", "iid", "rem1"})
            if (w->dw_bill->describe(c + QStringLiteral(".visible")) == QLatin1String("1"))
                shown << c;
        QCOMPARE(shown, (QStringList{"checkit", "billno", "billdate", "ck", "drck", "billmoney", "rcdman", "rem"}));
        // A start after the end lists nothing.
        w->dp_start->setValue(QDateTime(QDate(2017, 12, 9), QTime(0, 0)));
        w->ue_refresh();
        QCOMPARE(w->dw_bill->rowCount(), 0);
    }

    // New opens a fresh editor and refreshes; view opens the current row's
    // transfer, a window for each.
    void newAndView()
    {
        const qint64 a = transfer({{"P1", "1"}});
        const qint64 b = transfer({{"P2", "2"}});
        QVERIFY(openList());
        // An empty list opens nothing.
        const QDateTime end = w->dp_end->value().toDateTime();
        w->dp_end->setValue(QDateTime(QDate(2017, 11, 1), QTime(0, 0)));
        w->ue_refresh();
        w->ue_view();
        QCOMPARE(editors().size(), 0);
        w->dp_end->setValue(end);
        w->ue_refresh();
        // A double click on a row opens nothing: view is the menu's.
        w->dw_bill->triggerEvent("doubleclicked", {0, 0, rowOf(b), QStringLiteral("billno")});
        QCOMPARE(editors().size(), 0);
        w->ue_new();
        QCOMPARE(editors().size(), 1);
        QCOMPARE(editors().first()->ii_show, 0);
        w->dw_bill->setRow(rowOf(b));
        w->ue_view();
        w->dw_bill->setRow(rowOf(a));
        w->ue_view();
        QCOMPARE(editors().size(), 3);
        QStringList shown;
        for (w_bill_db_edit* e : editors())
            if (e->ii_show == 1)
                shown << e->sle_iid->text();
        shown.sort();
        QCOMPARE(shown, (QStringList{QString::number(a), QString::number(b)}));
    }

    void deleteChecks_data()
    {
        QTest::addColumn<QString>("onward"); // what 二号库 sends on before the delete: product:amount
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");
        // Transfers 1 (P1 6), 2 (P1 4) and 3 (P2 5) from 产品库 to 二号库.
        QTest::newRow("exact") << "P1:4" << QList<int>{1} << "调拔单删除成功！" << 2;
        QTest::newRow("less") << "P1:5" << QList<int>{1} << "【二号库】中【钢管】库存已被使用，不能删除！" << 3;
        QTest::newRow("no stock row left")
            << "P2:5" << QList<int>{3} << "【二号库】中【角钢】库存已被使用，不能删除！" << 3;
        QTest::newRow("two ticked into one store")
            << "P1:1" << QList<int>{1, 2} << "【二号库】中【钢管】库存已被使用，不能删除！" << 3;
        QTest::newRow("all three") << "" << QList<int>{1, 2, 3} << "调拔单删除成功！" << 0;
    }
    void deleteChecks()
    {
        QFETCH(QString, onward);
        QFETCH(QList<int>, ticked);
        QFETCH(QString, message);
        QFETCH(int, left);
        QVERIFY(transfer({{"P1", "6"}}) == 1);
        QVERIFY(transfer({{"P1", "4"}}) == 2);
        QVERIFY(transfer({{"P2", "5"}}) == 3);
        if (!onward.isEmpty()) {
            const QStringList f = onward.split(u':');
            QVERIFY(transfer({{f[0], f[1]}}, kTo, kThird) == 4);
        }
        const QStringList stock = fx.stock();
        QVERIFY(openList());
        for (int iid : ticked)
            tick({iid});
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前单据吗？", message}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDb WHERE IID <= 3"), QStringList{QString::number(left)});
        if (left == 3) {
            QCOMPARE(fx.stock(), stock);
            return;
        }
        // Deleted without a log line.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log WHERE Log LIKE '删除%'"), QStringList{"0"});
        // Given back to the sending store, taken from the receiving one.
        const QStringList after = fx.stock();
        QVERIFY(after.contains(QStringLiteral("产品库|P1||%1").arg(left == 0 ? 100 : 96)));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDbDetail WHERE BillNO IN (SELECT BillNO FROM T_BillDb)"),
                 QStringList{QString::number(left + (onward.isEmpty() ? 0 : 1))});
    }

    // A failure at the second of three ticked keeps all three; with nothing
    // ticked the question names the highlighted transfer, and No keeps it;
    // without the right nothing is asked.
    void deleteIsOneUnit()
    {
        for (const char* p : {"P1", "P2", "P3"})
            QVERIFY(transfer({{QString::fromLatin1(p), "1"}}) > 0);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE DELETE ON T_BillDb WHEN OLD.IID = 2",
                                           "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList stock = fx.stock();
        QVERIFY(openList());
        fx.dialogs->messages().answer(2);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您确定要删除当前单据吗？"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDb"), QStringList{"3"});
        fx.dialogs->messages().clear();
        tick({1, 2, 3});
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前单据吗？", "删除调拔单失败3！"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDb"), QStringList{"3"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDbDetail"), QStringList{"3"});
        QCOMPARE(fx.stock(), stock);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log WHERE Log LIKE '删除%'"), QStringList{"0"});

        fx.dialogs->messages().clear();
        gs_userid = QStringLiteral("clerk");
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您没有删除权限，请联系管理员授权！"});
    }

    // A print that fails marks nothing.
    void failedPrintMarksNothing()
    {
        QVERIFY(transfer({{"P1", "1"}}) > 0);
        QVERIFY(openList());
        w->printer = QStringLiteral("NoSuchPrinter");
        w->preview = false;
        w->dw_bill->setRow(1);
        fx.dialogs->messages().clear();
        w->ue_print();
        QCOMPARE(rows("SELECT COALESCE(IsPrint, '') FROM T_BillDb"), QStringList{""});
        QCOMPARE(w->dw_print->dataObject(), QStringLiteral("dw_bill_db_print"));
        QCOMPARE(w->dw_print->rowCount(), 1);
    }

    // The page: title, stores, lines and the amount in words; the
    // quantity with its decimals. Marked printed once it printed.
    void printsTheFixedLayout()
    {
        QVERIFY(transfer({{"P1", "3", {}, "12.5"}, {"P2", "1.5", {}, "30"}}) > 0);
        QVERIFY(openList());
        w->preview = false;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("transfer.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->dw_bill->setRow(1);
            w->ue_print();
        }
        QCOMPARE(rows("SELECT IsPrint FROM T_BillDb"), QStringList{"1"});
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        const QString text = tarvo::test::pdfText(pdf);
        for (const char* t : {"库存商品调拔单", "调出仓库", "产品库", "调入仓库", "二号库", "DB2017120001", "钢管",
                              "P2", "37.50", "45.00", "捌拾贰元伍", "1.5"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + text));
        // A cancelled printer set-up prints and marks nothing.
        QVERIFY(run("UPDATE T_BillDb SET IsPrint = NULL"));
        fx.dialogs->answerPrinterSetup(0);
        w->ue_print();
        QCOMPARE(rows("SELECT COALESCE(IsPrint, '~') FROM T_BillDb"), QStringList{"~"});
    }

    // On the machine's PDF queue: a job of its own pages, marked after it.
    void toTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(transfer({{"P1", "3", {}, "12.5"}, {"P2", "1.5", {}, "30"}}) > 0);
        QVERIFY(openList());
        w->printer = QStringLiteral("PDF");
        w->preview = false;
        const tarvo::test::PdfQueueWatch watch;
        w->dw_bill->setRow(1);
        w->ue_print();
        QCOMPARE(rows("SELECT IsPrint FROM T_BillDb"), QStringList{"1"});
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, rows("SELECT BillNO FROM T_BillDb").value(0));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        const QString made = queued.first().path;
        for (qint64 size = -1; size != QFileInfo(made).size();) {
            size = QFileInfo(made).size();
            QTest::qWait(500);
        }
        // The queue's file carries its text as drawn glyphs (the page's text is
        // read from the same job printed to a file above): its pages.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {made});
        info.waitForFinished(30000);
        QVERIFY(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))
                    .match(QString::fromUtf8(info.readAllStandardOutput()))
                    .hasMatch());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillDbList t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_db_list.moc"
