// The loss and overflow list and the stocktaking list: their columns, new
// and view into their editors, deleting ticked documents (the success text
// of one, none of the other, one unit), printing on their layouts (and to
// the CUPS PDF queue), marked printed only once printed.

#include "business/masterdata/product_save.h"
#include "business/stock/w_bill_pd_edit.h"
#include "business/stock/w_bill_pd_list.h"
#include "business/stock/w_bill_sy_edit.h"
#include "business/stock/w_bill_sy_list.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using bizcore::StockKind;
using stockdoctest::kFrom;
using stockdoctest::rows;
using stockdoctest::run;

namespace {

// Finds the open windows of class W among the program's top-level widgets. The lists open their
// editors themselves and give the tests no pointer, so this is how a test reaches them. The order
// is not defined, so a caller that compares several windows sorts first.
template <typename W> QList<W*> windows()
{
    QList<W*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<W*>(w))
            out << e;
    return out;
}

// Returns the candidates that the grid shows, in the order given and not in the grid's order. A
// name for which describe answers anything but "1" drops out, so a test adds hidden columns to the
// candidates to prove that they are hidden.
QStringList shownColumns(rt::DataWindow* g, const QStringList& candidates)
{
    QStringList shown;
    for (const QString& c : candidates)
        if (g->describe(c + QStringLiteral(".visible")) == QLatin1String("1"))
            shown << c;
    return shown;
}

} // namespace

class TestWBillSyPdList : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    // The list under test, one at a time: openList overwrites it, so a test closes the old list
    // before opening another. It turns null when the window is destroyed.
    QPointer<bizcore::StockDocumentList> w;

    // A loss ("报损"/"报溢") or a stocktaking ("") of these lines, saved by the store.
    qint64 document(const QString& type, const QList<stockdoctest::Line>& ls)
    {
        const bool counting = type.isEmpty();
        auto grid =
            stockdoctest::lines(ls, counting ? QStringLiteral("dw_bill_pd_det") : QStringLiteral("dw_bill_sy_det"));
        bizcore::StockDocument d = stockdoctest::transfer(*grid, kFrom, type);
        const bizcore::StoreOutcome o = saveStockDocument(counting ? StockKind::stocktaking() : StockKind::loss(), d);
        // Moves the clock on so that two documents saved in a row do not carry the same time.
        rt::advanceClock(60);
        return o.ok ? o.iid : -1;
    }

    // The menu name is set before the window opens, because the list takes its title from it.
    // Returns null if cls is not a stock document list.
    bizcore::StockDocumentList* openList(const QString& cls, const QString& menuName)
    {
        gs_menuname = menuName;
        rt::WindowRef ref = rt::open(cls);
        w = ref.as<bizcore::StockDocumentList>();
        if (w)
            w->show();
        QApplication::processEvents();
        return w;
    }

    // Finds a document's row by its key, so the tests do not depend on the sort order of the list.
    // Rows count from 1, and 0 means that the key is not listed.
    int rowOf(qint64 iid)
    {
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItem(r, "iid").toLong() == iid)
                return r;
        return 0;
    }

    // Prints the document into a temporary PDF and returns its text. The inner block ends the
    // redirection before the file is read, and the text is taken before the folder is removed on
    // return. Callers switch the list's preview off first.
    QString printed(qint64 iid)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->dw_bill->setRow(rowOf(iid));
            w->ue_print();
        }
        return tarvo::test::pdfText(pdf);
    }

private slots:
    void initTestCase()
    {
        // The print layout's amount in words is a function of the common library.
        QVERIFY(rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    // Each of the three products starts with 100 in the store, so a deletion that takes everything
    // back must end at exactly 100 again.
    void init()
    {
        QVERIFY(fx.setUp());
        for (const char* p : {"P1", "P2", "P3"})
            QVERIFY(fx.stockIn(kFrom, QString::fromLatin1(p), "100"));
    }
    // Editors that a list opened are closed before the list, and all windows before the fixture
    // goes. windows() returns its own list, so closing a window does not disturb the loop over it.
    void cleanup()
    {
        for (auto* e : windows<w_bill_sy_edit>())
            rt::close(e);
        for (auto* e : windows<w_bill_pd_edit>())
            rt::close(e);
        if (w)
            rt::close(w);
        QApplication::processEvents();
        fx.tearDown();
    }

    // Their columns; new and view open their own editors.
    void columnsNewAndView()
    {
        const qint64 loss = document(QStringLiteral("报损"), {{"P1", "2"}});
        const qint64 over = document(QStringLiteral("报溢"), {{"P2", "1"}});
        QVERIFY(openList(QStringLiteral("w_bill_sy_list"), QStringLiteral("损溢单管理")));
        QCOMPARE(w->title(), QStringLiteral("损溢单管理"));
        QCOMPARE(w->dp_start->value().toDateTime().date(), QDate(2017, 12, 1));
        QCOMPARE(w->dp_end->value().toDateTime().date(), rt::now().date());
        // drck and showno are among the candidates but not in the expected result, which proves
        // that the list hides them.
        QCOMPARE(shownColumns(
                     w->dw_bill,
                     {"checkit", "billno", "billdate", "ck", "sylx", "billmoney", "rcdman", "rem", "drck", "showno"}),
                 (QStringList{"checkit", "billno", "billdate", "ck", "sylx", "billmoney", "rcdman", "rem"}));
        QCOMPARE(w->dw_bill->rowCount(), 2);
        QCOMPARE(w->dw_bill->getItemString(rowOf(loss), "sylx"), QStringLiteral("报损"));
        QCOMPARE(w->dw_bill->getItemString(rowOf(over), "sylx"), QStringLiteral("报溢"));
        // A double click on a row opens nothing: view is the menu's.
        w->dw_bill->triggerEvent("doubleclicked", {0, 0, rowOf(over), QStringLiteral("billno")});
        QCOMPARE(windows<w_bill_sy_edit>().size(), 0);
        // ue_view works on the current row, so the row is set first. After view and new there are
        // two editors: one in display state with the overflow, and one new with the default type,
        // seen as "1:报溢" and "0:报损".
        w->dw_bill->setRow(rowOf(over));
        w->ue_view();
        w->ue_new();
        QCOMPARE(windows<w_bill_sy_edit>().size(), 2);
        QStringList shown;
        for (auto* e : windows<w_bill_sy_edit>())
            shown << QStringLiteral("%1:%2").arg(e->ii_show).arg(e->ddlb_sylx->text());
        // Sorted because top-level widgets come in no fixed order.
        shown.sort();
        QCOMPARE(shown, (QStringList{"0:报损", "1:报溢"}));
        // The second half opens the other list in the same pointer, so the first list is closed
        // here while it can still be reached.
        rt::close(w);

        const qint64 count = document(QString(), {{"P1", "-3", {}, "2", "10"}});
        QVERIFY(openList(QStringLiteral("w_bill_pd_list"), QStringLiteral("盘点单管理")));
        QCOMPARE(
            shownColumns(w->dw_bill,
                         {"checkit", "billno", "billdate", "ck", "billmoney", "rcdman", "rem", "isprint", "showno"}),
            (QStringList{"checkit", "billno", "billdate", "ck", "billmoney", "rcdman", "rem"}));
        QVERIFY(w->dw_bill->describe(QStringLiteral("billdate_t.text")).contains(u"盘点日期"));
        QCOMPARE(w->dw_bill->rowCount(), 1);
        w->dw_bill->triggerEvent("doubleclicked", {0, 0, rowOf(count), QStringLiteral("billno")});
        QCOMPARE(windows<w_bill_pd_edit>().size(), 0);
        w->dw_bill->setRow(rowOf(count));
        w->ue_view();
        QCOMPARE(windows<w_bill_pd_edit>().size(), 1);
        QCOMPARE(windows<w_bill_pd_edit>().first()->dw_det->rowCount(), 1);
    }

    // The states show in the interface language; the grid keeps the codes.
    void statesTranslated()
    {
        QVERIFY(document(QString(), {{"P1", "1", {}, "2", "10"}}) > 0);
        QVERIFY(run("UPDATE T_BillPd SET IsPrint = '1', IsCheck = '0'"));
        // The language is needed while the list opens, as the names of the states are put into the
        // grid then. It is set back at once, before the checks, so a failing check cannot leave
        // the global language changed for later tests.
        gv_lang = QStringLiteral("3");
        QVERIFY(openList(QStringLiteral("w_bill_pd_list"), QStringLiteral("盘点单管理")));
        gv_lang = QStringLiteral("1");
        // The cell still holds the code "1"; just the value list that turns codes into words has
        // been translated.
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        QVERIFY2(w->dw_bill->describe(QStringLiteral("isprint.values")).contains(u"Printed"),
                 qPrintable(w->dw_bill->describe(QStringLiteral("isprint.values"))));
        QVERIFY(w->dw_bill->describe(QStringLiteral("ischeck.values")).contains(u"Approved"));
    }

    // Deleting: what the ticked documents added must still be in stock;
    // the loss list says so on success, the stocktaking list does not.
    void deletes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sold"); // P2 sold from 产品库 after the documents
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("left");
        const QStringList used{"您确定要删除当前单据吗？", "【产品库】中【角钢】库存已被使用，不能删除！"};
        // Document 1 adds P2 5, document 2 takes P1 2 away; both ticked.
        QTest::newRow("losses") << "w_bill_sy_list"
                                << "0" << QStringList{"您确定要删除当前单据吗？", "损溢单删除成功！"} << 0;
        // P2 has 100 + 5 and 101 are sold, which leaves 4. Taking back the gain of 5 would give
        // -1, so the deletion is refused. Both documents stay, although the one for P1 could have
        // been deleted by itself.
        QTest::newRow("losses, overflow sold") << "w_bill_sy_list"
                                               << "101" << used << 2;
        QTest::newRow("stocktakings") << "w_bill_pd_list"
                                      << "0" << QStringList{"您确定要删除当前单据吗？"} << 0;
        QTest::newRow("stocktakings, gain sold") << "w_bill_pd_list"
                                                 << "101" << used << 2;
    }
    void deletes()
    {
        QFETCH(QString, list);
        QFETCH(QString, sold);
        QFETCH(QStringList, messages);
        QFETCH(int, left);
        const bool counting = list == QLatin1String("w_bill_pd_list");
        // The same two movements in either form, P2 up by 5 and P1 down by 2. The stocktaking
        // gives signed differences against a book of 100; the loss gives plain amounts, and its
        // type decides the sign.
        const qint64 a = counting ? document(QString(), {{"P2", "5", {}, "2", "100"}})
                                  : document(QStringLiteral("报溢"), {{"P2", "5"}});
        const qint64 b = counting ? document(QString(), {{"P1", "-2", {}, "2", "100"}})
                                  : document(QStringLiteral("报损"), {{"P1", "2"}});
        QVERIFY(a > 0 && b > 0);
        if (sold != QLatin1String("0")) {
            // A sale written straight into its table, followed by f_store to bring the stock
            // figure in line and a commit, so that the deletion meets a stock that has already
            // been used.
            QVERIFY(run(QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Amount, Ph, "
                                       "Ck, IsCancel) VALUES (900, 'S900', 'P2', '角钢', %1, '', '%2', 0)")
                            .arg(sold, kFrom)));
            QVERIFY(f_store(kFrom, QStringLiteral("P2"), QString()));
            QCOMPARE(rt::sqlca().commit(), 0);
        }
        // Taken after the sale and before the deletion; a refused deletion must leave exactly
        // this.
        const QStringList stock = fx.stock();
        QVERIFY(openList(list, QStringLiteral("单据")));
        w->dw_bill->setItem(rowOf(a), "checkit", 1);
        w->dw_bill->setItem(rowOf(b), "checkit", 1);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), messages);
        // The table names come from the document kind, so the same checks serve both lists.
        const StockKind& k = counting ? StockKind::stocktaking() : StockKind::loss();
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.headTable)), QStringList{QString::number(left)});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable)), QStringList{QString::number(left)});
        if (left == 2) {
            QCOMPARE(fx.stock(), stock);
            return;
        }
        // Deleting reverses each document: P1 goes from 98 to 100 and P2 from 105 to 100. P3 was
        // in neither document and stays as it was.
        QCOMPARE(fx.stock(), (QStringList{"产品库|P1||100", "产品库|P2||100", "产品库|P3||100"}));
        // Deleted without a log line.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Log WHERE Log LIKE '删除%'"), QStringList{"0"});
    }

    // The product editor's stocktakings list, open, print and delete like
    // any other.
    void productEditorsStocktakings()
    {
        // Here the stocktaking is made by the product editor's save and not by a stocktaking
        // window. P3 is counted at 105 against 100 in stock, a gain of 5.
        const QList<QHash<QString, rt::Value>> products{{{QStringLiteral("productid"), QStringLiteral("P3")},
                                                         {QStringLiteral("productname"), QStringLiteral("角钢二号")},
                                                         {QStringLiteral("gg"), QStringLiteral("50x50")},
                                                         {QStringLiteral("unit"), QStringLiteral("根")},
                                                         {QStringLiteral("inprice"), rt::Decimal(25)},
                                                         {QStringLiteral("price"), rt::Decimal(36)}}};
        QString error, billNo;
        QCOMPARE(bizcore::ProductSave::fu_store(3, products, {{"P3", {}, {}, {}, rt::Decimal(105)}}, rt::now(), &error,
                                                &billNo),
                 1);
        // The caller commits: fu_store has written the document, and the transaction is ended
        // here.
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(rows("SELECT Rem, ShowNO FROM T_BillPd"), QStringList{"编辑产品信息|PD" + billNo});
        // P3 comes last in the stock listing, so last() is its line.
        QCOMPARE(fx.stock().last(), QStringLiteral("产品库|P3||105"));
        QVERIFY(openList(QStringLiteral("w_bill_pd_list"), QStringLiteral("盘点单管理")));
        QCOMPARE(w->dw_bill->rowCount(), 1);
        w->dw_bill->setRow(1);
        w->ue_view();
        QCOMPARE(windows<w_bill_pd_edit>().size(), 1);
        QCOMPARE(windows<w_bill_pd_edit>().first()->dw_det->getItemString(1, "productid"), QStringLiteral("P3"));
        w->preview = false;
        // The database is new for each test, so the one stocktaking in it has key 1.
        QVERIFY(printed(1).contains(QStringLiteral("PD") + billNo));
        QCOMPARE(rows("SELECT IsPrint FROM T_BillPd"), QStringList{"1"});
        w->dw_bill->setItem(1, "checkit", 1);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您确定要删除当前单据吗？"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd"), QStringList{"0"});
        // Deleting it takes the gain of 5 back again, from 105 to 100.
        QCOMPARE(fx.stock().last(), QStringLiteral("产品库|P3||100"));
    }

    // A failure at the second of three ticked stocktakings keeps all three.
    void deleteIsOneUnit()
    {
        for (const char* p : {"P1", "P2", "P3"})
            QVERIFY(document(QString(), {{QString::fromLatin1(p), "1", {}, "2", "100"}}) > 0);
        // The trigger stops the head with key 2, while the one with key 1 may go. That all three
        // remain afterwards shows that the part already done was rolled back. The commit keeps
        // that rollback from removing the trigger too.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE DELETE ON T_BillPd WHEN OLD.IID = 2",
                                           "refused here"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList stock = fx.stock();
        QVERIFY(openList(QStringLiteral("w_bill_pd_list"), QStringLiteral("盘点单管理")));
        for (qint64 iid : {1, 2, 3})
            w->dw_bill->setItem(rowOf(iid), "checkit", 1);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前单据吗？", "删除单据失败3！"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPd"), QStringList{"3"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillPdDetail"), QStringList{"3"});
        QCOMPARE(fx.stock(), stock);
    }

    // A loss and an overflow under the one title "库存商品报损单"; a
    // stocktaking with its book, counted and difference columns. Marked
    // printed only once printed.
    void prints()
    {
        // The loss is 3 at 12.5, stored and printed as -3 and -37.50. The overflow is 1.5 at 30,
        // which prints as 45.00 without a sign.
        const qint64 loss = document(QStringLiteral("报损"), {{"P1", "3", {}, "12.5"}});
        const qint64 over = document(QStringLiteral("报溢"), {{"P2", "1.5", {}, "30"}});
        QVERIFY(openList(QStringLiteral("w_bill_sy_list"), QStringLiteral("损溢单管理")));
        w->preview = false;
        const QString a = printed(loss);
        // Looks for pieces of text and not for the layout, so the amount in words is given just as
        // far as its start. On a failure the message shows the missing piece and the whole text of
        // the page.
        for (const char* t :
             {"库存商品报损单", "仓库", "产品库", "报损日期", "BS2017120001", "钢管", "-3", "-37.50", "负叁拾柒元伍"})
            QVERIFY2(a.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + a));
        // The label for a receiving store must not appear, since a loss concerns a single store.
        QVERIFY(!a.contains(u"调入仓库"));
        const QString b = printed(over);
        for (const char* t : {"库存商品报损单", "报损日期", "BS2017120002", "P2", "1.5", "45.00", "肆拾伍元"})
            QVERIFY2(b.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + b));
        QCOMPARE(rows("SELECT IsPrint FROM T_BillSy ORDER BY IID"), (QStringList{"1", "1"}));
        // A cancelled printer set-up marks nothing.
        QVERIFY(run("UPDATE T_BillSy SET IsPrint = NULL"));
        fx.dialogs->answerPrinterSetup(0);
        w->dw_bill->setRow(rowOf(loss));
        w->ue_print();
        // COALESCE turns a null mark into "~", so an unmarked row can be compared as text.
        QCOMPARE(rows("SELECT COALESCE(IsPrint, '~') FROM T_BillSy WHERE IID = ?", {loss}), QStringList{"~"});
        rt::close(w);

        // The first line is book 10, counted 7, worth -37.50; the second is book 0, counted 2.5,
        // worth 2.5 times 4, or 10.00. The total is -27.50, and the amount in words is checked
        // against that.
        const qint64 count = document(QString(), {{"P1", "-3", {}, "12.5", "10"}, {"P3", "2.5", "B7", "4", "0"}});
        QVERIFY(openList(QStringLiteral("w_bill_pd_list"), QStringLiteral("盘点单管理")));
        w->preview = false;
        // A print that fails marks nothing.
        w->printer = QStringLiteral("NoSuchPrinter");
        w->dw_bill->setRow(rowOf(count));
        w->ue_print();
        QCOMPARE(rows("SELECT COALESCE(IsPrint, '~') FROM T_BillPd"), QStringList{"~"});
        // The name is cleared so that the next print is not sent to the missing printer again.
        w->printer.clear();
        const QString c = printed(count);
        for (const char* t :
             {"库存商品盘点表", "盘点仓库", "盘点日期", "账面数量", "盘点数量", "盈亏数量", "PD2017120001", "钢管",
              "10", "7", "-3", "-37.50", "P3", "2.5", "10.00", "-27.50", "负贰拾柒元伍"})
            QVERIFY2(c.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + c));
        QCOMPARE(rows("SELECT IsPrint FROM T_BillPd"), QStringList{"1"});
        // The mark is set in the grid's row as well as in the table, so the user sees it without
        // reading the list again.
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        // The transfer table has no rows at all: printing these kinds of document wrote nothing
        // there.
        QVERIFY(rows("SELECT COALESCE(IsPrint, '') FROM T_BillDb").isEmpty());
    }

    // The stocktaking print: "制单人员：" and its blank under the amount line,
    // at the right.
    void stocktakingSignsUnderTheAmount()
    {
        // Reads positions from the print layout alone, without a window, data or a printer.
        rt::DataStore print;
        QCOMPARE(print.setDataObject(QStringLiteral("dw_bill_pd_print")), 1);
        // Describe can return a value in quotation marks, so these are removed before it is read
        // as a number. Text that is not a number gives 0.
        auto n = [&](const char* what) { return print.describe(QString::fromLatin1(what)).remove(u'"').toInt(); };
        // A position plus a height is the lower edge, so the signature label starts at or below
        // the bottom of the amount and the line l_sum.
        QVERIFY(n("t_zdr.y") >= n("s_billmoney.y") + n("s_billmoney.height"));
        QVERIFY(n("t_zdr.y") >= n("l_sum.y1"));
        QCOMPARE(n("t_zd.y"), n("t_zdr.y"));
        // The blank begins where its label ends, and in the next check its right edge meets the
        // end line of the table, so the two form one unit at the right margin.
        QCOMPARE(n("t_zd.x"), n("t_zdr.x") + n("t_zdr.width"));
        QCOMPARE(n("t_zd.x") + n("t_zd.width"), n("l_sv_end.x1"));
        QVERIFY(n("t_zdr.x") > n("compute_1.x") + n("compute_1.width"));
    }

    // On the machine's PDF queue: a loss, an overflow and a stocktaking,
    // each a job of its own pages, marked after it.
    void toTheCupsQueue()
    {
        // Needs a CUPS queue named PDF. Without it the test is skipped and not failed, so the
        // other tests still count on such a machine.
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine");
        const qint64 loss = document(QStringLiteral("报损"), {{"P1", "3", {}, "12.5"}});
        const qint64 over = document(QStringLiteral("报溢"), {{"P2", "1.5", {}, "30"}});
        const qint64 count = document(QString(), {{"P1", "-3", {}, "12.5", "10"}});
        int jobs = 0;
        for (const auto& [cls, iid] : QList<std::pair<QString, qint64>>{
                 {"w_bill_sy_list", loss}, {"w_bill_sy_list", over}, {"w_bill_pd_list", count}}) {
            // Each round opens its own list, even when the class is the same as before, and w
            // holds just one, so the previous list is closed first.
            if (w)
                rt::close(w);
            QVERIFY(openList(cls, QStringLiteral("单据")));
            w->printer = QStringLiteral("PDF");
            w->preview = false;
            // Created before the print so that files already in the queue's folder are not taken
            // for new ones.
            const tarvo::test::PdfQueueWatch watch;
            w->dw_bill->setRow(rowOf(iid));
            w->ue_print();
            QCOMPARE(w->dw_bill->getItemString(rowOf(iid), "isprint"), QStringLiteral("1"));
            const QString no = w->dw_bill->getItemString(rowOf(iid), "billno");
            // Expects exactly one new file that belongs to this document's number: one document,
            // one job.
            const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, no);
            QVERIFY2(queued.size() == 1, qPrintable(no + u' ' + tarvo::test::pdfQueueFolder()));
            const QString made = queued.first().path;
            // The queue may still be writing when the file appears. The size starts at -1, so
            // there is at least one wait of 500 ms, and the loop ends when the size has not
            // changed over a wait.
            for (qint64 size = -1; size != QFileInfo(made).size();) {
                size = QFileInfo(made).size();
                QTest::qWait(500);
            }
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {made});
            info.waitForFinished(30000);
            // A page count that begins with 1 to 9 means at least one page. If pdfinfo cannot be
            // started, its output is empty and the check fails.
            QVERIFY(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))
                        .match(QString::fromUtf8(info.readAllStandardOutput()))
                        .hasMatch());
            ++jobs;
        }
        QCOMPARE(jobs, 3);
        QCOMPARE(rows("SELECT IsPrint FROM T_BillSy ORDER BY IID"), (QStringList{"1", "1"}));
        QCOMPARE(rows("SELECT IsPrint FROM T_BillPd"), QStringList{"1"});
    }
};

// QApplication comes first because the windows, the grids and the printing need it, and it
// outlives the test object declared after it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillSyPdList t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_sy_pd_list.moc"
