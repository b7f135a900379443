// Money in the document lists, the stock movements, the stock editors and
// the till's takings shows two decimals with a leading zero, as the column
// shows it.

#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "tests/business/templates/templates_fixture.h"

#include <QtTest>

class TestMoneyColumns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }

    void shownAsMoney_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const struct {
            const char* layout;
            const char* column;
        } money[] = {
            {"dw_bill_in_brow", "billmoney"},    // purchases
            {"dw_bill_db_brow", "billmoney"},    // transfers, as the losses
            {"dw_bill_sy_brow", "billmoney"},    // losses and overflows
            {"dw_bill_pd_brow", "billmoney"},    // stocktakings
            {"dw_store_acc", "price"},           // stock movements
            {"dw_store_acc", "billmoney"},       //
            {"dw_bill_db_det", "inprice"},       // transfer lines
            {"dw_bill_db_det", "price"},         //
            {"dw_bill_sy_det", "inprice"},       // loss lines
            {"dw_bill_sy_det", "price"},         //
            {"dw_bill_pd_det", "price"},         // stocktaking lines
            {"dw_pos_paylist", "xj"},            // till takings: cash
            {"dw_pos_paylist", "yhk"},           // bank card
            {"dw_pos_paylist", "hyk"},           // member card
            {"dw_pos_paylist", "yhq"},           // coupon
            {"dw_pos_paylist", "wxzf"},          //
            {"dw_pos_paylist", "zfbzf"},         //
            {"dw_pos_paylist", "qtzfje"},        // other payment
            {"dw_pos_paylist", "s_wxzf"},        // their totals
            {"dw_pos_paylist", "s_zfbzf"},       //
            {"dw_pos_paylist_det", "billmoney"}, // a takings row's lines
            {"dw_pos_re_print", "billmoney"},    // till sales to print again
            {"dw_bill_copy", "billmoney"},       // notes to copy from
            {"dw_djtx", "billmoney"},            // notes to remind of
        };
        for (const auto& m : money) {
            const QString at = QStringLiteral("%1.%2 ").arg(QLatin1String(m.layout), QLatin1String(m.column));
            QTest::newRow(qPrintable(at + "266.6")) << m.layout << m.column << "266.6" << "266.60";
            QTest::newRow(qPrintable(at + "0.8")) << m.layout << m.column << "0.8" << "0.80";
            QTest::newRow(qPrintable(at + "-13.5")) << m.layout << m.column << "-13.5" << "-13.50";
        }
    }
    void shownAsMoney()
    {
        QFETCH(QString, layout);
        QFETCH(QString, column);
        QFETCH(QString, value);
        rt::DataStore grid;
        QCOMPARE(grid.setDataObject(layout), 1);
        QVERIFY2(grid.columnNumber(column) > 0 || grid.describe(column + QStringLiteral(".type")) == u"compute",
                 qPrintable(column));
        const QString format = grid.describe(column + QStringLiteral(".format"));
        QTEST(rt::format(rt::Value(*rt::Decimal::parse(value)), format), "shown");
    }

    // The columns that show the plain number: a zero shows, not a blank,
    // and every decimal the figure has.
    void shownPlain_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const struct {
            const char* layout;
            const char* column;
        } plain[] = {
            {"dw_pos_hyczjl", "czmoney"},     // member top-ups
            {"dw_pos_hyczjl", "zsmoney"},     // their bonus
            {"dw_pos_hyczjl", "yemoney"},     // the balance after
            {"dw_rpt_fhqd", "qkmoney"},       // 代收货款 of the shipping list
            {"dw_bill_in_det", "price"},      // purchase lines
            {"dw_bill_in_det", "inprice"},    //
        };
        for (const auto& m : plain) {
            const QString at = QStringLiteral("%1.%2 ").arg(QLatin1String(m.layout), QLatin1String(m.column));
            QTest::newRow(qPrintable(at + "0")) << m.layout << m.column << "0"
                                                << "0";
            QTest::newRow(qPrintable(at + "1.2345")) << m.layout << m.column << "1.2345"
                                                     << "1.2345";
            QTest::newRow(qPrintable(at + "-13.5")) << m.layout << m.column << "-13.5"
                                                    << "-13.5";
        }
    }
    void shownPlain() { shownAsMoney(); }
};

QTEST_MAIN(TestMoneyColumns)
#include "test_money_columns.moc"
