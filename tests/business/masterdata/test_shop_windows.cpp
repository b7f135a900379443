// The windows and readers a networked window opens, as shop 1 on a chain's
// database where shop 2 and the office hold the same codes: each opened and
// used once, every statement accepted, nothing of another shop shown.

#include "business/accounts/w_bill_pay.h"
#include "business/masterdata/w_cust_select.h"
#include "business/masterdata/w_product_find.h"
#include "business/templates/column_settings.h"
#include "business/templates/template_store.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include "tests/business/documents/chain_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

namespace {

// Three books under the same codes: C1 and P1 each stand for shop 1, shop 2 and the office (empty
// RegID), every holder with its own name, so a row from the wrong book shows at once in a
// comparison. C'2%_ puts a quote and both LIKE wildcards into one code.
const char* kThreeBooks = R"SQL(
INSERT INTO T_Customer (RegID, CustID, CustName, Spell) VALUES
  ('1', 'C1', '一号店客户', 'yh'), ('2', 'C1', '二号店客户', 'eh'), ('', 'C1', '总部客户', 'zb'),
  ('1', 'C''2%_', '引号客户', 'yy');
INSERT INTO T_Product (RegID, ProductID, ProductName, Spell) VALUES
  ('1', 'P1', '一号店商品', 'yh'), ('2', 'P1', '二号店商品', 'eh'), ('', 'P1', '总部商品', 'zb');
INSERT INTO T_Store (RegID, Ck, PID, Ph, Amount) VALUES ('1', '门市', 'P1', '', 3), ('2', '门市', 'P1', '', 8);
INSERT INTO T_SaleMan (RegID, Code, Name) VALUES ('1', '01', '一号店员'), ('2', '01', '二号店员');
INSERT INTO T_Bill_Style (RegID, ReportDw, BillType, DwSyntax) VALUES ('1', '小票', '10', ''), ('2', '小票', '11', '');
)SQL";

// Rows count from 1. The text is copied out here, so callers can compare it after the window is
// gone.
QStringList column(rt::DataWindow* dw, const QString& name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, name);
    return out;
}

} // namespace

class TestShopWindows : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        // Captions untranslated: an empty language table.
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
    }
    void init()
    {
        // QtTest runs this before every data row as well, so the template renamed by one test is
        // back under its first name in the next.
        QVERIFY(chain.make(kThreeBooks));
        QVERIFY(chain.as(1));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // Typed text is matched as text: quotes, % and _ are what they are.
    void customerPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << "" << QStringList{"一号店客户", "引号客户"};
        // Matches the search codes yh and yy; eh and zb belong to the other two books.
        QTest::newRow("by pinyin") << "y" << QStringList{"一号店客户", "引号客户"};
        // The quote occurs only in a code, and no row is expected. The same empty list would come
        // from a broken statement, which is why the test also looks at the SQL error.
        QTest::newRow("quote") << "'" << QStringList{};
        QTest::newRow("another shop's name") << "二号" << QStringList{};
    }
    void customerPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QStringList seen;
        mdtest::runModal<w_cust_select>("w_cust_select", rt::Value(typed),
                                        [&](w_cust_select* w) { seen = column(w->dw_select, "custname"); });
        QCOMPARE(seen, names);
        // An error turns into its text here, so a failing comparison prints the database's message
        // instead of a bare code.
        QCOMPARE(rt::sqlca().sqlCode() == -1 ? rt::sqlca().sqlErrText() : QString(), QString());
    }

    void productPicker()
    {
        QStringList seen;
        mdtest::runModal<w_product_find>("w_product_find", rt::Value(QString()), [&](w_product_find* w) {
            // Name and stock amount are joined into one string per row: shop 1's P1 gives 一号店商品|3,
            // while shop 2's amount of 8 for the same code and store would show as another number.
            for (int r = 1; r <= w->dw_product->rowCount(); ++r)
                seen << w->dw_product->getItemString(r, "productname") + u'|'
                        + stocktest::cell(w->dw_product->getItem(r, "amount"));
        });
        QCOMPARE(seen, QStringList{"一号店商品|3"});
    }

    void receiptWindow()
    {
        QString customer;
        QStringList salesmen;
        mdtest::runModal<w_bill_pay>("w_bill_pay", rt::Value(QStringLiteral("C1,0")), [&](w_bill_pay* w) {
            customer = w->st_supp->text();
            // The first entry of the list is blank, so one salesman makes two items.
            for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
                salesmen << w->ddlb_ywy->text(i);
        });
        QCOMPARE(customer, QStringLiteral("一号店客户"));
        QCOMPARE(salesmen, (QStringList{"", "一号店员"}));
    }

    // Column settings are the chain's; templates the shop's own.
    void settingsAndTemplates()
    {
        bizcore::ColumnSettings columns(QStringLiteral("1"));
        const int n = columns.load();
        QVERIFY2(n > 0, qPrintable(rt::sqlca().sqlErrText()));
        // The expected count is read through the owner's connection, not the shop's session, and
        // only from rows with an empty RegID.
        QCOMPARE(n, rows(*chain.owner, QStringLiteral("SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '1' "
                                                      "AND RegID = ''"))
                        .value(0)
                        .toInt());
        bizcore::TemplateStore store;
        const int id = store.idByName(QStringLiteral("小票"));
        QVERIFY(id > 0);
        // Both shops have a template of this name; kind 10 is shop 1's, 11 would be shop 2's.
        QCOMPARE(store.kindOf(id).toString(), QStringLiteral("10"));
        QCOMPARE(store.countNamed(QStringLiteral("小票")), 1);
        QVERIFY(store.rename(id, QStringLiteral("小票一")));
        // The pattern takes in the old and the new name, so one query shows that shop 1's row was
        // renamed and shop 2's was not.
        QCOMPARE(stocktest::rows(*chain.owner, QStringLiteral("SELECT RegID, ReportDw FROM T_Bill_Style WHERE "
                                                              "ReportDw LIKE '小票%' ORDER BY RegID")),
                 (QStringList{"1|小票一", "2|小票"}));
    }

private:
    static QStringList rows(rt::Transaction& t, const QString& sql) { return stocktest::rows(t, sql); }
};

QTEST_MAIN(TestShopWindows)
#include "test_shop_windows.moc"
