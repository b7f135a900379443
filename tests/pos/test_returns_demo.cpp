// The chain demo's return and exchange: made after each shop's demo sales
// as that shop's login, through the till's save and the exchange unit.

#include "client/globals.h"
#include "client/startup.h"
#include "pos/labels/w_barcode_print.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/scripted_dialogs.h"

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);
extern "C" int tarvo_console_chain_demo_returns(const char* connect, const char* shop, char* error, int size);

using namespace postest;

namespace {

// The chain's demo as newdb --chain --demo makes it: each shop's sales,
// then its return and exchange, as that shop connects.
bool makeDemo(const tarvo::test::ChainDatabase& chainDb, QString* why)
{
    for (const char* shop : {"1", "2"}) {
        const QByteArray parm = chainDb.shopParm(QString::fromLatin1(shop)).toUtf8();
        char error[2048] = {0};
        if (!tarvo_console_chain_demo_sales(parm.constData(), shop, error, int(sizeof error))
            || !tarvo_console_chain_demo_returns(parm.constData(), shop, error, int(sizeof error))) {
            *why = QString::fromUtf8(error);
            return false;
        }
    }
    return true;
}

QStringList column(rt::DataWindow* dw, QStringList names)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        QStringList cells;
        for (const QString& n : names)
            cells << dw->getItemString(r, n);
        out << cells.join(u'|');
    }
    return out;
}

QStringList items(rt::DropDownListBox* list)
{
    QStringList out;
    for (int i = 1; i <= list->totalItems(); ++i)
        out << list->text(i);
    return out;
}

void choose(rt::DropDownListBox* list, const QString& text)
{
    for (int i = 1; i <= list->totalItems(); ++i)
        if (list->text(i) == text)
            list->selectItem(i);
}

} // namespace

class TestReturnsDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void returnAndExchange()
    {
        tarvo::test::ProgramFolder folder;
        gs_path = folder.path();
        gs_userid = QStringLiteral("admin");
        tarvo::test::ChainDatabase chainDb;
        QString why;
        QVERIFY2(chainDb.create(true, &why), qPrintable(why));
        QVERIFY2(makeDemo(chainDb, &why), qPrintable(why));
        rt::Transaction t;
        QCOMPARE(t.connect(chainDb.ownerParm()), 0);
        // Each shop: the cup back on the sold line, one exchange numbered in
        // its own shop, the sold line now the next serial, both serials' stock.
        QCOMPARE(rows(t,
                      "SELECT d.RegID, d.Amount, d.BackIID = s.IID, s.BackAmount FROM T_BillDetail d "
                      "JOIN T_BillDetail s ON s.RegID = d.RegID AND s.ProductID = '1003' AND s.Amount > 0 "
                      "WHERE d.ProductID = '1003' AND d.Amount < 0 ORDER BY d.RegID"),
                 QStringLiteral("1|-1|1|1\n2|-1|1|1"));
        QCOMPARE(rows(t, "SELECT RegID, BillNO, NDate, Ph, New_Ph FROM T_Bill_Hh ORDER BY RegID"),
                 QStringLiteral("1|HH2026030001|2026-03-02 17:40:00|SN26030001|SN26030002\n"
                                "2|HH2026030001|2026-03-02 17:40:00|SN26030001|SN26030002"));
        QCOMPARE(rows(t,
                      "SELECT RegID, COUNT(*) FROM T_BillDetail WHERE Ph = 'SN26030002' AND Amount > 0 "
                      "GROUP BY RegID ORDER BY RegID"),
                 QStringLiteral("1|1\n2|1"));
        QCOMPARE(rows(t,
                      "SELECT RegID, Ph, Amount FROM T_Store WHERE Ph IN ('SN26030001', 'SN26030002') "
                      "ORDER BY RegID, Ph"),
                 QStringLiteral("1|SN26030001|1\n1|SN26030002|0\n2|SN26030001|1\n2|SN26030002|0"));
        QCOMPARE(gv_regid, 0);
    }

    // What shop 1's login finds in the demo: the day's shift closed, so the
    // payment list's closing filter has that closing and its takings; the
    // return after it still open; the label list by colour and size.
    void shopOneAsItsCashierSees()
    {
        tarvo::test::ProgramFolder folder;
        tarvo::test::ScriptedDialogs dialogs;
        gs_path = folder.path();
        tarvo::test::ChainDatabase chainDb;
        QString why;
        QVERIFY2(chainDb.create(true, &why), qPrintable(why));
        QVERIFY2(makeDemo(chainDb, &why), qPrintable(why));
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(chainDb.shopParm(QStringLiteral("1"))), 0);
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        gv_regid = 1;
        gs_userid = gs_username = QStringLiteral("admin");
        gv_year = 2026;
        gv_month = 3;
        QVERIFY2(pos::ShopSession::refresh(&why) && pos::ShopSession::loadUserStores(&why), qPrintable(why));

        QStringList closings, closed, open;
        mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
            w->dp_start->setValue(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
            choose(w->ddlb_ywy, QStringLiteral("admin"));
            w->ddlb_ywy_selectionchanged();
            closings = items(w->ddlb_jzsj);
            choose(w->ddlb_jzsj, QStringLiteral("2026-03-02 18:00:00"));
            w->ue_refresh();
            closed = column(w->dw_main, {"billno", "yfje"});
            choose(w->ddlb_jzsj, QStringLiteral("未结账"));
            w->ue_refresh();
            open = column(w->dw_main, {"billno", "yfje"});
        });
        QCOMPARE(closings, (QStringList{"", "未结账", "已结账", "2026-03-02 18:00:00"}));
        QCOMPARE(closed, (QStringList{"202603020001|217.00", "202603020002|199.00", "202603020003|299.00",
                                      "202603020004|79.00"}));
        // Still open: the repair intake's advance and the repair editor's
        // order, both paid in cash, then the return.
        QCOMPARE(open, (QStringList{"WX2026030002|50.00", "WX202603020001|299.00", "202603020005|-59.00"}));

        QStringList shirts;
        mdtest::runModal<pos::w_barcode_print>("pos::w_barcode_print", rt::Value(), [&](pos::w_barcode_print* w) {
            w->ue_refresh();
            for (const QString& row : column(w->dw_product, {"productid", "ys", "size", "tm", "kc"}))
                if (row.startsWith(u"1001"))
                    shirts << row;
        });
        // Each colour and size with its own barcode and the stock the day's
        // sales left, by size and then colour.
        for (QString& row : shirts)
            row = row.section(u'|', 0, 3) + u'|' + rt::Value(row.section(u'|', 4)).toDecimal().normalized().toString();
        QCOMPARE(shirts, (QStringList{"1001|白|L|2000002010036|10", "1001|黑|L|2000002010067|9",
                                      "1001|白|M|2000002010029|8", "1001|黑|M|2000002010050|10",
                                      "1001|白|S|2000002010012|10", "1001|黑|S|2000002010043|10"}));
        rt::sqlca().disconnect();
        gv_regid = 0;
    }
};

QTEST_MAIN(TestReturnsDemo)
#include "test_returns_demo.moc"
