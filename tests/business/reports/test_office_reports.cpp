// The chain's office's sales reports over three shops whose note numbers
// and product codes repeat from shop to shop: every shop's figures or one
// shop's, each counted once, the choice named on the period line; a shop's
// own report as before.

#include "business/reports/report_window.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/reports/office_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"

#include <QtTest>

using bizcore::ReportWindow;

namespace {

// The rows as "day amount money", the day as the row shows it.
QStringList days(ReportWindow* w)
{
    rt::DataStore& ds = w->dw_rpt->dataStore();
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << ds.evaluateValue(QStringLiteral("billdate"), r).toDate().toString(QStringLiteral("yyyy-MM-dd")) + u' '
                + rt::Value(ds.getItem(r, QStringLiteral("amount"))).toDecimal().toShortString() + u' '
                + rt::Value(ds.getItem(r, QStringLiteral("billmoney"))).toDecimal().toShortString();
    return out;
}

} // namespace

class TestOfficeReports : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    ReportWindow* openDaily()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_rpt_rb"));
        ReportWindow* w = ref.as<ReportWindow>();
        if (w) {
            w->dp_start->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        // Captions untranslated: an empty language table.
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        QVERIFY(chain.make(officetest::kThreeShops));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // 全部门店 first, then each shop by code and name; each choice reads its
    // shops, a note's lines only with their own note.
    void dailyReport_data()
    {
        QTest::addColumn<int>("choice"); // in the box, 1 = 全部门店
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shop"); // on the period line
        QTest::newRow("every shop") << 1 << QStringList{"2026-03-02 11 120", "2026-03-03 1 15"} << "全部门店";
        QTest::newRow("shop 2") << 3 << QStringList{"2026-03-02 4 50", "2026-03-03 1 15"} << "2 2店";
        QTest::newRow("shop 3") << 4 << QStringList{"2026-03-02 5 50"} << "3 东门店";
    }
    void dailyReport()
    {
        if (!chain.db->onServer())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(int, choice);
        QFETCH(QStringList, rows);
        QFETCH(QString, shop);
        QVERIFY(chain.as(0));
        ReportWindow* w = openDaily();
        QVERIFY(w);
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        QCOMPARE(officetest::items(w->ddlb_shop), officetest::kChoices);
        // The shops' tables keep no value statistics: a read of many shops'
        // notes joins by hashing, never by looking up each note's lines
        // (over a chain of 4 shops of 2,000 sales that ran for minutes).
        QStringList plans;
        w->dw_rpt->on(QStringLiteral("sqlpreview"), [&](const QString&) {
            QList<rt::Value> row;
            w->dw_rpt->dataStore().transObject()->selectIntoAside(
                QStringLiteral("SELECT current_setting('enable_nestloop')"), {}, row);
            plans << row.value(0).toString();
            return 0;
        });
        w->ue_refresh();
        // Another choice, by the keys, refreshes at once.
        officetest::choose(w->ddlb_shop, choice);
        QCOMPARE(w->ddlb_shop->selectedIndex(), choice);
        QCOMPARE(days(w), rows);
        plans.removeDuplicates();
        QCOMPARE(plans, QStringList{"off"});
        // It groups the lines by hashing: sorting a year of every shop's
        // lines by day took a second, and the sort's penalty in the plan's
        // cost must not bring the expression compiler in either.
        {
            QString sql;
            QList<rt::Value> params;
            rt::RowSet plan;
            const brix::ReportRead read(brix::kEveryShop);
            QVERIFY(read.active());
            QVERIFY(w->dw_rpt->dataStore().retrieveQuery(w->arguments(), &sql, &params));
            QCOMPARE(rt::sqlca().select(QStringLiteral("EXPLAIN ") + sql, params, plan), 0);
            QStringList lines;
            for (int r = 1; r <= plan.rowCount(); ++r)
                lines << plan.value(r, 1).toString();
            const QString text = lines.join(u'\n');
            QVERIFY2(text.contains(QLatin1String("HashAggregate")) && !text.contains(QLatin1String("GroupAggregate"))
                         && !text.contains(QLatin1String("JIT")),
                     qPrintable(text));
        }
        QCOMPARE(bizcore::report::layoutText(w->dw_rpt->dataStore(), QStringLiteral("t_title2")),
                 QStringLiteral("日期：2026-03-01 - 2026-03-31 门店：") + shop);
        // The office's own reads on the connection are the chain's again.
        QList<rt::Value> row;
        QCOMPARE(rt::sqlca().selectInto("SELECT count(*) FROM T_Bill", {}, row), 0);
        QCOMPARE(row.value(0).toLong(), 0);
        rt::close(w);
    }

    // The 门店 caption as drawn stands clear of its box, as the others'
    // captions stand clear of theirs.
    void shopCaptionClearOfItsBox()
    {
        if (!chain.db->onServer())
            QSKIP("the office is offered its shops on the tests' database server");
        QVERIFY(chain.as(0));
        ReportWindow* w = openDaily();
        QVERIFY(w);
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        // The caption's rightmost drawn column, in the window's coordinates.
        auto inkRight = [](QWidget* caption) {
            const QImage img = caption->grab().toImage();
            const QRgb ground = img.pixel(0, 0);
            for (int x = img.width() - 1; x >= 0; --x)
                for (int y = 0; y < img.height(); ++y)
                    if (img.pixel(x, y) != ground)
                        return caption->x() + x * caption->width() / img.width();
            return caption->x();
        };
        const int productGap = w->sle_prod->x() - inkRight(w->st_prod);
        const int shopGap = w->ddlb_shop->x() - inkRight(w->st_shop);
        QVERIFY2(shopGap >= 3 && shopGap * 2 >= productGap,
                 qPrintable(QStringLiteral("门店 %1 px, 商品 %2 px").arg(shopGap).arg(productGap)));
        rt::close(w);
    }

    // A shop's login reads its own rows, with no choice of shops.
    void shopsOwnReport()
    {
        QVERIFY(chain.as(2));
        ReportWindow* w = openDaily();
        QVERIFY(w);
        w->ue_refresh();
        QVERIFY(!w->ddlb_shop->isVisibleTo(w));
        if (chain.db->onServer())
            QCOMPARE(days(w), (QStringList{"2026-03-02 4 50", "2026-03-03 1 15"}));
        else // a file opens whole: each note still with its own lines
            QCOMPARE(days(w), (QStringList{"2026-03-02 11 120", "2026-03-03 1 15"}));
        rt::close(w);
    }
};

QTEST_MAIN(TestOfficeReports)
#include "test_office_reports.moc"
