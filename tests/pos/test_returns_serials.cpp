// Serial tracking over a chain's database: every line of the shop whose
// serial ends with the typed text, the five sources in their order, and no
// purchase price read for a user without the price right.

#include "client/globals.h"
#include "pos/till/w_chzz.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

using namespace postest;

namespace {

// One phone's trail in shop 1 (bought, one returned to the supplier,
// counted, moved, sold, repaired), a serial that holds the same digits
// elsewhere, one with a quote, and the same serial in shop 2.
bool seedTrail(rt::Transaction& t)
{
    // Purchase price and sale price differ in the purchase rows (800 or 790 against 1000), so the
    // result shows which one was read. The count PD1 is dated before the purchase RK1 but is
    // expected after it, which shows that the source decides the order before the date does.
    return run(t,
               "INSERT INTO T_BillInDetail (IID, RegID, BillNO, NDate, Ck, ProductName, GG, Ys, Size, Ph, Amount, "
               "SuppName, InPrice, Price, Rem) VALUES "
               "(501, '1', 'RK1', '2026-12-05 09:00:00', '仓库', '手机', '64G', '黑', '', 'SN00123', 1, '供应甲', 800, "
               "1000, ''), "
               "(502, '1', 'RK2', '2026-12-06 09:00:00', '仓库', '手机', '64G', '黑', '', 'SN00123', -1, '供应甲', "
               "790, 1000, ''), "
               "(503, '1', 'RK1', '2026-12-05 09:00:00', '仓库', '手机', '64G', '黑', '', 'SN01234', 1, '供应甲', "
               "800, 1000, ''), "
               "(504, '1', 'RK3', '2026-12-05 09:00:00', '仓库', '手机', '64G', '黑', '', 'X9''12', 1, '供应甲', "
               "800, 1000, ''), "
               "(505, '2', 'RK1', '2026-12-05 09:00:00', '仓库', '手机S2', '64G', '黑', '', 'SN00123', 1, '供应乙', "
               "700, 1000, '')")
        && run(t,
               "INSERT INTO T_BillPdDetail (IID, RegID, BillNO, NDate, Ck, ProductName, GG, Ys, Size, Ph, Amount, "
               "Price, Rem) VALUES (511, '1', 'PD1', '2026-12-01 09:00:00', '仓库', '手机', '64G', '黑', '', "
               "'SN00123', 1, 800, '')")
        && run(t,
               "INSERT INTO T_BillDbDetail (IID, RegID, BillNO, NDate, Ck, Drck, ProductName, GG, Ys, Size, Ph, "
               "Amount, Price, Rem) VALUES (521, '1', 'DB1', '2026-12-07 09:00:00', '仓库', '门店', '手机', '64G', "
               "'黑', '', 'SN00123', 1, 800, '')")
        && run(t,
               "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, Ck, ProductName, GG, Ys, Size, Ph, Amount, "
               "CustName, Price, Rem) VALUES (531, '1', 'XS1', '2026-12-08 09:00:00', '门店', '手机', '64G', '黑', "
               "'', 'SN00123', 1, '顾客甲', 1000, '')")
        && run(t,
               "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, NDate, Ck, CustName, OrderNO, Rem1, Rem) VALUES "
               "(541, '1', 'WX1', '2026-12-09 09:00:00', '门店', '顾客甲', 'SN00123', '手机 64G', ''), "
               "(542, '2', 'WX1', '2026-12-09 09:00:00', '门店', 'S2', 'SN00123', 'S2', '')");
}

// Opens the window with the typed text as its argument; the search runs at opening, so no refresh
// is called. Each row found becomes one text with its cells joined by a bar. With a name in png a
// picture of the window is taken too.
QStringList trail(const QString& typed, const char* png = nullptr)
{
    QStringList out;
    mdtest::runModal<pos::w_chzz>("pos::w_chzz", rt::Value(typed), [&](pos::w_chzz* w) {
        rt::DataWindow* dw = w->dw_find;
        for (int r = 1; r <= dw->rowCount(); ++r) {
            QStringList cells;
            for (const char* c :
                 {"sortid", "worktype", "billno", "ck", "custname", "ph", "amount", "price", "productname"})
                cells << tmpltest::cell(dw->getItem(r, QString::fromLatin1(c)));
            out << cells.join(u'|');
        }
        if (png) {
            w->QWidget::resize(1400, 420);
            // QVERIFY returns without a value, so it can stand in this lambda but not in trail
            // itself, which returns a list.
            QVERIFY(rettest::screen(w, png));
        }
    });
    return out;
}

} // namespace

// The trail is seeded anew before each data row, so the price right granted in one row is gone in
// the next.
class TestReturnsSerials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(seedTrail(db()));
        QCOMPARE(db().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void trails_data();
    void trails();
    void emptyTextSearchesNothing();

private:
    Fixture fx;
};

void TestReturnsSerials::trails_data()
{
    QTest::addColumn<QString>("typed");
    // Whether the user is given the price right before the window opens.
    QTest::addColumn<bool>("right");
    QTest::addColumn<QStringList>("found");
    // The fifth cell depends on the source: supplier, receiving store or customer. A purchase line
    // with amount -1 is named 退货管理. The repair row has no amount or price of its own in the seed
    // and is expected with 1 and 0.
    const QStringList withPrices{
        "1|产品入库|RK1|仓库|供应甲|SN00123|1|800|手机",  "1|退货管理|RK2|仓库|供应甲|SN00123|-1|790|手机",
        "2|库存修改|PD1|仓库||SN00123|1|800|手机",        "3|仓库调拔|DB1|仓库|门店|SN00123|1|800|手机",
        "4|商品销售|XS1|门店|顾客甲|SN00123|1|1000|手机", "5|商品维修|WX1|门店|顾客甲|SN00123|1|0|手机 64G"};
    // Only the two purchase lines lose their price and show 0. The count, the transfer and the
    // sale keep theirs.
    QStringList withoutPrices = withPrices;
    withoutPrices[0] = "1|产品入库|RK1|仓库|供应甲|SN00123|1|0|手机";
    withoutPrices[1] = "1|退货管理|RK2|仓库|供应甲|SN00123|-1|0|手机";
    // Trimmed to 123, which ends SN00123. SN01234 also holds 123, but a 4 follows it, so it stays
    // out.
    QTest::newRow("suffix, blanks trimmed, with the right") << " 123 " << true << withPrices;
    QTest::newRow("without the right: no purchase price") << "00123" << false << withoutPrices;
    QTest::newRow("the digits elsewhere only") << "0123" << true << withPrices;
    // Both phone serials begin with SN0, so this would find rows if the beginning counted.
    QTest::newRow("not a suffix") << "SN0" << true << QStringList{};
    // The % stands for 0123 in SN01234. SN00123 ends in 3 and does not match.
    QTest::newRow("a typed % is a wildcard")
        << "SN%4" << true << QStringList{"1|产品入库|RK1|仓库|供应甲|SN01234|1|800|手机"};
    QTest::newRow("a quote is text") << "9'12" << true << QStringList{"1|产品入库|RK3|仓库|供应甲|X9'12|1|800|手机"};
}

void TestReturnsSerials::trails()
{
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(QStringList, found);
    // The right is a row for the login c1. It has to be stored before trail opens the window,
    // which reads prices as it searches.
    if (right)
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_User_Right (IID, RegID, LoginID, RightID, RightName) "
                    "VALUES ('c1100103', '1', 'c1', '100103', '进价')"));
    QCOMPARE(db().commit(), 0);
    // The picture is taken only for the full trail with prices, not for the rows that find one
    // line or none.
    QStringList got = trail(typed, right && found.size() > 1 ? "pos_w_chzz" : nullptr);
    QCOMPARE(got, found);
}

void TestReturnsSerials::emptyTextSearchesNothing()
{
    // Blanks trim to an empty text, and every serial ends with that, so a search would list the
    // whole shop. The window must open with no rows and, as checked next, without a message.
    QCOMPARE(trail(QStringLiteral("  ")), QStringList());
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
}

QTEST_MAIN(TestReturnsSerials)
#include "test_returns_serials.moc"
