// The purchase list's and the stock documents lists' 删除 of ticked
// documents, given from the toolbar on a server whose commit answer is lost
// on the way (the commit carried out, or never seen): the list tells what
// the settling found, then what its delete tells; the documents are gone,
// once; the stock, by store, product and batch, and the suppliers' totals
// are those before the documents were saved, and the stock is what the
// lines left add up to, recounted here.

#include "business/documents/document_list.h"
#include "business/documents/lost_answer.h"
#include "runtime/app/libraries.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

using bizcore::LostAnswer;
using bizcore::LostUnit;
using bizcore::StockKind;
using stockdoctest::kFrom;
using stockdoctest::kThird;
using stockdoctest::kTo;

namespace {

const StockKind& kindOf(const QString& list)
{
    return list == u"w_bill_db_list" ? StockKind::transfer()
        : list == u"w_bill_sy_list"  ? StockKind::loss()
                                     : StockKind::stocktaking();
}

} // namespace

class TestListDeleteLostAnswer : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<bizcore::DocumentList> w;

    QStringList other(const QString& sql)
    {
        return stocktest::rowsApart(tarvo::test::databaseParm(fx.dbPath()), sql);
    }
    // The stock that holds something (a rebuilt key may keep its row at 0).
    QStringList stock()
    {
        return other("SELECT Ck, PID, COALESCE(Ph, ''), Amount FROM T_Store WHERE Amount <> 0 "
                     "ORDER BY Ck, PID, COALESCE(Ph, '')");
    }
    // What the documents' save and delete change, another connection's
    // reading: the stock, the suppliers' totals and the documents of the kind.
    QStringList figures(const QString& head, const QString& lines)
    {
        return QStringList{stock().join(u'\n'),
                           other("SELECT SuppID, SellNum, SellMoney, PayMoney, AccMoney FROM T_Supplier "
                                 "ORDER BY SuppID")
                               .join(u'\n'),
                           other(QStringLiteral("SELECT COUNT(*) FROM %1").arg(head)).join(u'\n'),
                           other(QStringLiteral("SELECT COUNT(*) FROM %1").arg(lines)).join(u'\n')};
    }
    QStringList log() { return other("SELECT UserName, Log FROM T_Sys_Log ORDER BY Log"); }
    // The stock counted from the lines left: with the deleted documents
    // gone only the purchases' lines move it, a batch's row by its own, the
    // store-level row by every batch's (each product here has one).
    QStringList recounted()
    {
        return other("SELECT * FROM (SELECT Ck, ProductID, Ph, SUM(Amount) AS n FROM T_BillInDetail "
                     "WHERE COALESCE(Ph, '') <> '' GROUP BY Ck, ProductID, Ph UNION ALL "
                     "SELECT Ck, ProductID, '', SUM(Amount) FROM T_BillInDetail GROUP BY Ck, ProductID) s "
                     "WHERE n <> 0 ORDER BY 1, 2, 3");
    }
    static QString keys(const QList<qint64>& iids)
    {
        QStringList out;
        for (qint64 iid : iids)
            out << QString::number(iid);
        return out.join(u',');
    }

    qint64 purchase(const QString& supp, const QList<purchasetest::Line>& ls, const rt::Decimal& paid = {})
    {
        auto grid = purchasetest::lines(ls);
        const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(
            purchasetest::head(supp, QStringLiteral("供应商") + supp, paid), *grid, {}, rt::now());
        rt::advanceClock(60);
        return o.ok ? o.iid : 0;
    }
    qint64 stockDocument(const StockKind& kind, const QString& second, const QList<stockdoctest::Line>& ls)
    {
        auto grid = stockdoctest::lines(ls, kind.lineLayout);
        const bizcore::StoreOutcome o = saveStockDocument(kind, stockdoctest::transfer(*grid, kFrom, second));
        rt::advanceClock(60);
        return o.ok ? o.iid : 0;
    }

    // The list opened as the desk's menu opens it.
    bool openList(const QString& name, const QString& caption, qint16 menu = 0)
    {
        gi_menuid = menu;
        gs_menuname = caption;
        w = rt::open(name).as<bizcore::DocumentList>();
        if (!w)
            return false;
        w->show();
        w->activate();
        QApplication::processEvents();
        return true;
    }
    int rowOf(qint64 iid) const
    {
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            if (w->dw_bill->getItem(r, "iid").toLong() == iid)
                return r;
        return 0;
    }
    // The session's connection taken through the link.
    bool throughLink(tarvo::test::LossyLink& link, bool* skip)
    {
        const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
        *skip = viaLink.isEmpty();
        if (*skip)
            return true;
        rt::sqlca().disconnect();
        return rt::sqlca().connect(viaLink) == 0;
    }
    // These documents ticked and the toolbar's 删除 pressed, 是 to its
    // question, with the commit's answer lost.
    void deleteTicked(const QList<qint64>& iids, tarvo::test::LossyLink& link, bool delivered)
    {
        for (qint64 iid : iids) {
            const int r = rowOf(iid);
            QVERIFY2(r > 0, qPrintable(QString::number(iid)));
            w->dw_bill->setRow(r);
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        }
        fx.dialogs->messages().clear();
        fx.dialogs->messages().answer(1);
        QAction* button = w->menu ? w->menu->toolbarAction(QStringLiteral("m_删除")) : nullptr;
        QVERIFY(button && button->isVisible());
        link.loseNextCommitAnswer(delivered);
        button->trigger();
        QApplication::processEvents();
        QVERIFY(link.lost());
    }
    static QStringList told(bool delivered, const QString& deleted)
    {
        QStringList out{
            QStringLiteral("您确定要删除当前单据吗？"),
            bizcore::lostAnswerText(LostUnit::Delete, delivered ? LostAnswer::WasStored : LostAnswer::StoredNow)};
        if (!deleted.isEmpty())
            out << deleted;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded);
    }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        if (w)
            rt::close(w);
        QApplication::processEvents();
        rt::sqlca().disconnect();
        fx.tearDown();
    }

    void purchaseList_data()
    {
        QTest::addColumn<bool>("delivered"); // the commit reached the server
        QTest::newRow("stored") << true;
        QTest::newRow("never committed") << false;
    }
    void purchaseList()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(bool, delivered);
        // Kept: a purchase of each supplier, part paid, the deleted ones'
        // stock and totals beside theirs; the batched product's store-level
        // row among them.
        QVERIFY(purchase("S1", {{"P1", "钢管", "20", "8", "B1"}, {"P1", "钢管", "5", "8"}, {"P2", "角钢", "10", "20"}},
                         rt::Decimal(50)));
        QVERIFY(purchase("S2", {{"P3", "角钢二号", "5", "25"}}));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = figures("T_BillIn", "T_BillInDetail");
        // Deleted: two of S1 (one paid, a batch of its own), one of S2; a
        // product in three batches.
        const QList<qint64> gone{
            purchase("S1", {{"P1", "钢管", "3", "8", "B1"}, {"P1", "钢管", "2", "8", "B2"}}, rt::Decimal(10)),
            purchase("S1", {{"P2", "角钢", "4", "20"}}), purchase("S2", {{"P1", "钢管", "6", "8"}})};
        QVERIFY(!gone.contains(0));
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(figures("T_BillIn", "T_BillInDetail") != before);
        const QString billNos = QStringLiteral("SELECT BillNO FROM T_BillIn WHERE IID IN (%1)").arg(keys(gone));
        const QStringList numbers = other(billNos);
        QCOMPARE(numbers.size(), 3);

        tarvo::test::LossyLink link;
        bool skip = false;
        QVERIFY(throughLink(link, &skip));
        if (skip)
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        QVERIFY(openList(QStringLiteral("w_bill_in_list"), QStringLiteral("采购管理"), 2001));
        const QStringList logged = log();
        deleteTicked(gone, link, delivered);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fx.dialogs->messages().texts(), told(delivered, QStringLiteral("进货单删除成功！")));
        QCOMPARE(other(QStringLiteral("SELECT COUNT(*) FROM T_BillIn WHERE IID IN (%1)").arg(keys(gone))),
                 QStringList{"0"});
        QCOMPARE(other(QStringLiteral("SELECT COUNT(*) FROM T_BillInDetail WHERE BillNO IN ('%1')")
                           .arg(numbers.join(QStringLiteral("','")))),
                 QStringList{"0"});
        QCOMPARE(figures("T_BillIn", "T_BillInDetail"), before);
        QCOMPARE(log(), logged); // deleted without a log line, neither time
        QCOMPARE(stock(), recounted());
        QCOMPARE(stock(), (QStringList{"产品库|P1||25", "产品库|P1|B1|20", "产品库|P2||10", "产品库|P3||5"}));
        for (qint64 iid : gone)
            QCOMPARE(rowOf(iid), 0);
        QCOMPARE(w->dw_bill->rowCount(), 2);
    }

    void stockDocumentList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("delivered");
        const std::pair<const char*, const char*> lists[] = {
            {"w_bill_db_list", "调拔单管理"}, {"w_bill_sy_list", "损溢单管理"}, {"w_bill_pd_list", "盘点单管理"}};
        for (const auto& [list, caption] : lists) {
            QTest::addRow("%s, stored", list) << list << QString::fromUtf8(caption) << true;
            QTest::addRow("%s, never committed", list) << list << QString::fromUtf8(caption) << false;
        }
    }
    void stockDocumentList()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        QFETCH(QString, list);
        QFETCH(QString, caption);
        QFETCH(bool, delivered);
        const StockKind& kind = kindOf(list);
        QVERIFY(fx.stockIn(kFrom, "P1", "100"));
        QVERIFY(fx.stockIn(kFrom, "P1", "50", "B1"));
        QVERIFY(fx.stockIn(kFrom, "P2", "100"));
        // The store-level row counts the batch too.
        QVERIFY(f_store(kFrom, QStringLiteral("P1"), QString()));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList before = figures(kind.headTable, kind.lineTable);
        // Two documents, one with a batch line; each moves stock both ways
        // or in two stores.
        QList<qint64> gone;
        if (&kind == &StockKind::transfer())
            gone = {stockDocument(kind, kTo, {{"P1", "6"}, {"P1", "4", "B1"}}),
                    stockDocument(kind, kThird, {{"P2", "3"}})};
        else if (&kind == &StockKind::loss())
            gone = {stockDocument(kind, QStringLiteral("报溢"), {{"P2", "5"}}),
                    stockDocument(kind, QStringLiteral("报损"), {{"P1", "2", "B1"}, {"P1", "7"}})};
        else
            gone = {stockDocument(kind, QString(), {{"P2", "5", {}, "2", "100"}}),
                    stockDocument(kind, QString(), {{"P1", "-2", "B1", "2", "50"}, {"P1", "-7", {}, "2", "100"}})};
        QVERIFY(!gone.contains(0));
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(figures(kind.headTable, kind.lineTable) != before);

        tarvo::test::LossyLink link;
        bool skip = false;
        QVERIFY(throughLink(link, &skip));
        if (skip)
            QSKIP("the link stands in for the server's socket, and this server is reached over TCP");
        QVERIFY(openList(list, caption));
        const QStringList logged = log();
        deleteTicked(gone, link, delivered);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fx.dialogs->messages().texts(), told(delivered, kind.deleted));
        QCOMPARE(other(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.headTable)), QStringList{"0"});
        QCOMPARE(other(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.lineTable)), QStringList{"0"});
        QCOMPARE(figures(kind.headTable, kind.lineTable), before);
        QCOMPARE(log(), logged); // deleted without a log line, neither time
        QCOMPARE(stock(), recounted());
        QCOMPARE(stock(), (QStringList{"产品库|P1||150", "产品库|P1|B1|50", "产品库|P2||100"}));
        QCOMPARE(w->dw_bill->rowCount(), 0);
    }
};

QTEST_MAIN(TestListDeleteLostAnswer)
#include "test_list_delete_lost_answer.moc"
