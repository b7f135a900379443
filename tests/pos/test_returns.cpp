// The networked returns dialog over a chain's database: its searches within
// the shop, the return checks, and the serial exchange stored whole (record,
// line, both stock changes) or not at all, as a second connection sees it.

#include "business/stock/kept_balances.h"
#include "business/stock/reorganise.h"
#include "business/till/till_records.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/w_pos_th.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"

#include <QApplication>
#include <QTabBar>

using namespace postest;

namespace {

// Serial-numbered phones of shop 1 (and one serial of shop 2): sold lines
// whole, returned in full, with no returned quantity recorded, voided, and
// one whose name holds a quote; stock of serials in two stores.
bool seedSerials(rt::Transaction& t)
{
    // The rows are chosen so that a wrong filter shows. Shop 2 repeats sale number XS9 and serial
    // A001, so a search that forgets the shop finds row 2001 as well. A001 has a stock row at 0
    // while A003 and Q001 have none, so taking a serial back must update in one case and insert in
    // the other. B005 has two rows, written with key 1106 before 1105, so insertion order and key
    // order differ. The caller commits.
    return run(t,
               "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, Ck, ProductID, ProductName, GG, Ph, Ys, Size, "
               "Amount, BackAmount, InPrice, Price, BillMoney, IsCancel, SortID) VALUES "
               "(1001, '1', 'XS9', '2026-12-10 10:00:00', '门店', 'P9', '手机', '64G', 'A001', '黑', '', 1, 0, 800, "
               "1000, 1000, 0, 1), "
               "(1002, '1', 'XS9', '2026-12-10 10:00:00', '门店', 'P9', '手机', '64G', 'A002', '黑', '', 1, 1, 800, "
               "1000, 1000, 0, 2), "
               "(1003, '1', 'XS8', '2026-12-11 10:00:00', '门店', 'P9', '手机', '64G', 'A003', '黑', '', 2, NULL, "
               "800, 1000, 2000, 0, 1), "
               "(1004, '1', 'XS7', '2026-12-11 11:00:00', '门店', 'P9', '手机', '64G', 'A004', '黑', '', 1, 0, 800, "
               "1000, 1000, 1, 1), "
               "(1005, '1', 'XS6', '2026-12-12 11:00:00', '门店', 'P8', 'O''Neil 机', '', 'Q001', '', '', 1, 0, 50, "
               "90, 90, 0, 1), "
               "(2001, '2', 'XS9', '2026-12-10 10:00:00', '门店', 'P9', '手机S2', '64G', 'A001', '黑', '', 1, 0, 800, "
               "1000, 1000, 0, 1)")
        && run(t,
               "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, GG, Ph, Ys, Size, InPrice, Price, Amount) VALUES "
               "(1101, '1', '门店', 'P9', '手机', '128G', 'B001', '白', '', 800, 1000, 1), "
               "(1102, '1', '门店', 'P9', '手机', '64G', 'B002', '黑', '', 800, 1000, 0), "
               "(1103, '1', '仓库', 'P9', '手机', '64G', 'B003', '黑', '', 800, 1000, 1), "
               "(1104, '1', '门店', 'P9', '手机', '64G', 'A001', '黑', '', 800, 1000, 0), "
               "(1106, '1', '门店', 'P9', '手机', '64G', 'B005', '蓝', '', 800, 1000, 1), "
               "(1105, '1', '门店', 'P9', '手机', '64G', 'B005', '红', '', 800, 1000, 1), "
               "(1107, '1', '门店', 'P8', 'O''Neil 机', '', 'Q002', '', '', 50, 90, 1), "
               "(2101, '2', '门店', 'P9', '手机S2', '64G', 'B009', '白', '', 800, 1000, 1)");
}

// What an exchange may touch, as another connection sees it.
QString exchangeState(rt::Transaction& t)
{
    // Everything is flattened to one text, so a test takes it before and after an action and
    // compares the two. Shop 2 is included so that a write straying into the other shop changes
    // the text too.
    return rows(t,
                "SELECT IID, BillNO, NDate, SellBillNO, ProductID, ProductName, Gg, Ph, Ys, Size, New_ProductID, "
                "New_ProductName, New_Gg, New_Ph, New_Ys, New_Size, RcdName, RegID FROM T_Bill_Hh ORDER BY IID")
        + u'\n' + shopState(t, QStringLiteral("1")) + shopState(t, QStringLiteral("2"));
}

// Gives one "iid=amount" text per row, in the order the grid shows them, so a comparison checks
// order as well as content. normalized() drops trailing zeros: a quantity stored as 1.00 reads
// "1001=1".
QStringList keys(rt::DataWindow* dw)
{
    // DataWindow rows count from 1 to rowCount() inclusive.
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() + u'='
                + dw->getItemDecimal(r, QStringLiteral("amount")).normalized().toString();
    return out;
}

// Finds the row by its key, so that a test does not depend on how the search sorts. The answer is
// 0 when the key is not among the rows found.
int rowOf(rt::DataWindow* dw, const QString& iid)
{
    for (int r = 1; r <= dw->rowCount(); ++r)
        if (dw->getItem(r, QStringLiteral("iid")).toDecimal().toShortString() == iid)
            return r;
    return 0;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so what one row
// stores is not meant to reach the next. Most checks read through fx.other(), a second connection,
// which sees what was committed and not what is still pending in the dialog's own transaction.
class TestReturns : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(): the tests open the dialogs by name, as "pos::w_pos_th"
    // or "pos::w_bill_hh_list".
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(seedSerials(db()));
        // Without the commit the seeded rows would stay invisible to the other connections that
        // the tests read and exchange through.
        QCOMPARE(db().commit(), 0);
        // The expected values rest on this moment: December 2026 gives exchange numbers their
        // HH202612 prefix, and 10:20:30 is the time stored in the record's NDate.
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
    }
    void cleanup()
    {
        // Undoes init() in reverse order: the clock was set last and is released first.
        clock.reset();
        fx.tearDown();
    }

    void searches_data();
    void searches();
    void tabChangeKeepsRowsAndText();
    void returnChecks_data();
    void returnChecks();
    void exchangeRefused_data();
    void exchangeRefused();
    void exchangeStored_data();
    void exchangeStored();
    void exchangeListOpensInExchangeMode();
    void exchangeOfAnEarlierMonth();
    void failedStepStoresNothing_data();
    void failedStepStoresNothing();
    void numbersWithinShopAndMonth();
    void serialTakenMeanwhile();
    void columnsTheLinesCarry_data();
    void columnsTheLinesCarry();
    void amountIsWhatIsLeft();

private:
    // Opens the dialog, searches, chooses the line, types and confirms.
    QStringList confirm(const char* window, const QString& mode, const QString& search, const QString& line,
                        const QString& typed, bool* closed = nullptr)
    {
        // Drops what an earlier run left behind, so the texts returned belong to this run alone.
        fx.dialogs->messages().clear();
        // The script writes this while the dialog is up, because the window may no longer exist
        // once runModal has returned.
        bool live = true;
        mdtest::runModal<pos::w_pos_th>(QString::fromLatin1(window), rt::Value(mode), [&](pos::w_pos_th* w) {
            // No line to choose: a search that finds none.
            w->sle_value->setText(line.isEmpty() ? QStringLiteral("NOPE") : search);
            w->cb_find->triggerClicked();
            // With no line wanted, the search text becomes "NOPE", the grid stays empty and the
            // confirm button meets a dialog without a current row.
            if (!line.isEmpty())
                w->dw_th->setRow(rowOf(w->dw_th, line));
            // The same box serves both modes: it takes the quantity for a return and the new
            // serial for an exchange.
            w->sle_amount->setText(typed);
            w->cb_th->triggerClicked();
            // Tells the two outcomes apart: a stored exchange closes the dialog, a refused one
            // leaves it open.
            live = w->isLive();
        });
        if (closed)
            *closed = !live;
        return fx.dialogs->messages().texts();
    }

    Fixture fx;
    // Held by pointer because the test object lives for the whole run, while the fixed time has to
    // begin in init() and end in cleanup().
    std::unique_ptr<rt::FixedClock> clock;
};

void TestReturns::searches_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found"); // line = what is left of it
    // What is left is Amount less BackAmount: 1 - 0 for 1001, 1 - 1 for 1002, and 2 for 1003,
    // where a missing BackAmount counts as nothing returned. A line with 0 left is still listed.
    const QStringList phones{"1001=1", "1002=0", "1003=2"};
    QTest::newRow("code in full") << 1 << " P9 " << phones;
    // A code must match in full, so "P" does not find P9 or P8, whereas names match anywhere and
    // serials from their start.
    QTest::newRow("part of a code") << 1 << "P" << QStringList{};
    QTest::newRow("name anywhere") << 1 << "机" << QStringList{"1001=1", "1002=0", "1003=2", "1005=1"};
    // A004 begins the same way but its sale is voided, which leaves the same three lines as the
    // search by code.
    QTest::newRow("serial from its start") << 1 << "A00" << phones;
    QTest::newRow("serial not from its start") << 1 << "001" << QStringList{};
    QTest::newRow("a quote is text") << 1 << "O'Neil" << QStringList{"1005=1"};
    // The pattern spans O'Neil from its first letter to its last. Together with the row above it
    // fixes what typed text may do: a quote stays plain text, a percent sign keeps its meaning in
    // LIKE.
    QTest::newRow("a typed % is a wildcard") << 1 << "O%l" << QStringList{"1005=1"};
    QTest::newRow("sale number") << 2 << "XS9" << QStringList{"1001=1", "1002=0"};
    QTest::newRow("sale number, none returned recorded") << 2 << "XS8" << QStringList{"1003=2"};
    QTest::newRow("voided sale") << 2 << "XS7" << QStringList{};
}

void TestReturns::searches()
{
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QStringList got;
    // A failing QCOMPARE or QVERIFY inside this function returns from the lambda alone. The test
    // goes on after runModal, so results are collected in outer variables and compared there.
    mdtest::runModal<pos::w_pos_th>("pos::w_pos_th", rt::Value("退货管理"), [&](pos::w_pos_th* w) {
        QCOMPARE(w->tab_1->pageCaption(1), QStringLiteral("按商品信息退换"));
        // The dialog opens on the first tab, so a switch is needed only for the sale number
        // searches.
        if (tab == 2)
            w->tab_1->selectTab(2);
        w->sle_value->setText(typed);
        w->cb_find->triggerClicked();
        got = keys(w->dw_th);
    });
    QCOMPARE(got, found);
    // A search that finds nothing is no error: the grid stays empty and no message is shown.
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
}

// A tab clicked changes the search box's caption and gives it the focus
// with the typed text selected; the lines found and the text stay.
void TestReturns::tabChangeKeepsRowsAndText()
{
    QStringList seen;
    mdtest::runModal<pos::w_pos_th>("pos::w_pos_th", rt::Value("退货管理"), [&](pos::w_pos_th* w) {
        w->sle_value->setText(QStringLiteral("P9"));
        w->cb_find->triggerClicked();
        seen << keys(w->dw_th).join(u',');
        QTabBar* bar = w->tab_1->tabBar();
        // These are QTabBar indexes, counted from 0, unlike selectTab(), which counts from 1: the
        // second tab is clicked first, then the first one again.
        for (int tab : {1, 0}) {
            // A real click on the tab bar, not selectTab(), because the click could itself move
            // the focus, and where the focus ends up is part of what is checked.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            // Lets events queued by the click be handled before focus and selection are read.
            QApplication::processEvents();
            // Four parts joined by bars: the caption, the lines found, the typed text and the
            // selected text. If the search box lacks the focus, the last part reads "no focus",
            // which makes the failure readable.
            seen << QStringList{w->st_find->text(), keys(w->dw_th).join(u','), w->sle_value->text(),
                                QApplication::focusWidget() == w->sle_value ? w->sle_value->selectedText()
                                                                            : QStringLiteral("no focus")}
                        .join(u'|');
        }
    });
    QCOMPARE(seen,
             (QStringList{"1001=1,1002=0,1003=2", "请输入销售单号：|1001=1,1002=0,1003=2|P9|P9",
                          "请输入商品编码\\名称\\串号：|1001=1,1002=0,1003=2|P9|P9"}));
}

void TestReturns::returnChecks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("key"); // "" when nothing is handed back
    QTest::newRow("no line") << ""
                             << "1" << QStringList{"请选择记录后再退货！"} << "";
    QTest::newRow("zero") << "1003"
                          << "0" << QStringList{"请输入退货数量后再退货！"} << "";
    QTest::newRow("half") << "1003"
                          << "0.5" << QStringList{"请输入退货数量后再退货！"} << "";
    QTest::newRow("letters") << "1003"
                             << "ab" << QStringList{"请输入退货数量后再退货！"} << "";
    QTest::newRow("one and a half") << "1003"
                                    << "1.5" << QStringList{} << "1003";
    // The check takes " 2 " as the number 2, which equals what is left and passes. The text is
    // handed back as typed, blanks included.
    QTest::newRow("all that is left, blanks kept") << "1003"
                                                   << " 2 " << QStringList{} << "1003";
    QTest::newRow("over") << "1003"
                          << "3" << QStringList{"退货数量不能大于销售数量！"} << "";
    // Quantity 1 is a valid entry, so it gets past the quantity check and fails on the limit,
    // since 1 is more than the 0 left.
    QTest::newRow("returned in full") << "1002"
                                      << "1" << QStringList{"退货数量不能大于销售数量！"} << "";
}

void TestReturns::returnChecks()
{
    QFETCH(QString, line);
    QFETCH(QString, qty);
    QFETCH(QStringList, messages);
    QFETCH(QString, key);
    auto t = fx.other();
    const QString before = exchangeState(*t);
    QCOMPARE(confirm("pos::w_pos_th", QStringLiteral("退货管理"), QStringLiteral("P9"), line, qty), messages);
    // The dialog leaves its answer in the global message object: the line's key in value01, the
    // quantity in value02. After a refusal both are empty and cancelled is set, so the caller can
    // tell it from a return.
    const st_parm* answer = rt::message().object<st_parm>();
    QVERIFY(answer);
    QCOMPARE(answer->value01, key);
    QCOMPARE(answer->value02, key.isEmpty() ? QString() : qty);
    QCOMPARE(answer->cancelled, key.isEmpty());
    // A return writes nothing: the till adds the line.
    QCOMPARE(exchangeState(*t), before);
}

void TestReturns::exchangeRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("message");
    QTest::newRow("no line") << ""
                             << "B001"
                             << "请选择记录后再退货！";
    // Stock without a serial (the shop's shirts) is no serial in stock.
    QTest::newRow("empty box") << "1001"
                               << "  "
                               << "仓库【门店】中没有【】这个串号，请重新选择！";
    // B003 has a piece in stock, but in 仓库. The new serial must come from the store the line was
    // sold from, which is the one the message names.
    QTest::newRow("serial of another store") << "1001"
                                             << "B003"
                                             << "仓库【门店】中没有【B003】这个串号，请重新选择！";
    // B002 has its stock row in the right store, at quantity 0: a row alone is not enough.
    QTest::newRow("serial out of stock") << "1001"
                                         << "B002"
                                         << "仓库【门店】中没有【B002】这个串号，请重新选择！";
    // B009 is in stock in a store of the same name, but that store is shop 2's.
    QTest::newRow("serial of another shop") << "1001"
                                            << "B009"
                                            << "仓库【门店】中没有【B009】这个串号，请重新选择！";
    // The quote must reach the message unchanged and must not break the statement that looks the
    // serial up.
    QTest::newRow("a quote in the serial") << "1001"
                                           << "B0'1"
                                           << "仓库【门店】中没有【B0'1】这个串号，请重新选择！";
    QTest::newRow("line with nothing left") << "1002"
                                            << "B001"
                                            << "该商品已经全部退货，不能换货！";
}

void TestReturns::exchangeRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, serial);
    QFETCH(QString, message);
    auto t = fx.other();
    const QString before = exchangeState(*t);
    bool closed = false;
    QCOMPARE(confirm("pos::w_pos_th", QStringLiteral("换货管理"), QStringLiteral("P9"), line, serial, &closed),
             QStringList{message});
    // The dialog stays open so that another line or serial can be chosen.
    QVERIFY(!closed);
    QCOMPARE(exchangeState(*t), before);
}

// The expected texts join the selected columns with bars, and an empty column leaves two bars side
// by side. The quantity, the returned quantity and the money of the sold line stay as they were;
// the exchange rewrites just the item columns.
void TestReturns::exchangeStored_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("record");    // T_Bill_Hh from SellBillNO on
    QTest::addColumn<QString>("rewritten"); // the line's item columns and quantity
    QTest::addColumn<QString>("stock");     // the stock rows of both serials
    // Taking back A001 raises its existing stock row from 0 to 1, and handing out B001 lowers its
    // row from 1 to 0.
    QTest::newRow("one phone for another, blanks trimmed") << "P9"
                                                           << "1001"
                                                           << " B001 "
                                                           << "XS9|P9|手机|64G|A001|黑||P9|手机|128G|B001|白||收银员|1"
                                                           << "P9|手机|128G|B001|白||1|0|1000"
                                                           << "门店|A001|黑|1\n门店|B001|白|0";
    // The line holds 2 pieces and all of them move. A003 had no stock row and gets a new one with
    // 2. B005 has rows 1105 (红) and 1106 (蓝); the lower key is used, so its colour goes into the
    // line and its stock becomes 1 - 2 = -1, while 1106 stays at 1.
    QTest::newRow("of several rows, the first by key") << "P9"
                                                       << "1003"
                                                       << "B005"
                                                       << "XS8|P9|手机|64G|A003|黑||P9|手机|64G|B005|红||收银员|1"
                                                       << "P9|手机|64G|B005|红||2|<null>|2000"
                                                       << "门店|A003|黑|2\n门店|B005|红|-1\n门店|B005|蓝|1";
    // Q001 gets a new stock row with 1 piece. The quote in the name has to survive three writes:
    // the record, the rewritten line and that new row.
    QTest::newRow("a quote in a name") << "O'Neil"
                                       << "1005"
                                       << "Q002"
                                       << "XS6|P8|O'Neil 机||Q001|||P8|O'Neil 机||Q002|||收银员|1"
                                       << "P8|O'Neil 机||Q002|||1|0|90"
                                       << "门店|Q001||1\n门店|Q002||0";
}

void TestReturns::exchangeStored()
{
    QFETCH(QString, search);
    QFETCH(QString, line);
    QFETCH(QString, serial);
    QFETCH(QString, record);
    QFETCH(QString, rewritten);
    QFETCH(QString, stock);
    auto t = fx.other();
    const QString theirs = shopState(*t, QStringLiteral("2"));
    bool closed = false;
    QCOMPARE(confirm("pos::w_pos_th", QStringLiteral("换货管理"), search, line, serial, &closed), QStringList());
    QVERIFY(closed);
    const st_parm* answer = rt::message().object<st_parm>();
    QVERIFY(answer);
    // Nothing is handed back to the till: the dialog has already stored the exchange itself, and a
    // key here would look like a return still to be added.
    QCOMPARE(answer->value01, QString());
    // The first number of a month ends in 0001. Selecting without a condition also shows that
    // exactly one record was written.
    QCOMPARE(rows(*t, "SELECT BillNO, NDate FROM T_Bill_Hh"), QStringLiteral("HH2026120001|2026-12-15 10:20:30"));
    QCOMPARE(rows(*t,
                  "SELECT SellBillNO, ProductID, ProductName, Gg, Ph, Ys, Size, New_ProductID, New_ProductName, "
                  "New_Gg, New_Ph, New_Ys, New_Size, RcdName, RegID FROM T_Bill_Hh"),
             record);
    QCOMPARE(rows(*t,
                  "SELECT ProductID, ProductName, GG, Ph, Ys, Size, Amount, BackAmount, BillMoney "
                  "FROM T_BillDetail WHERE IID = ?",
                  {line.toLongLong()}),
             rewritten);
    // The data row may type blanks around the serial; the stock row is stored without them.
    const QString newPh = serial.trimmed();
    // The old serial is taken from the record, whose content has just been compared, so the data
    // rows need no column for it.
    const QString oldPh = rows(*t, "SELECT Ph FROM T_Bill_Hh");
    // Ordering by Ph and then IID keeps the two B005 rows in a fixed order, 1105 before 1106.
    QCOMPARE(rows(*t, "SELECT Ck, Ph, Ys, Amount FROM T_Store WHERE RegID = '1' AND Ph IN (?, ?) ORDER BY Ph, IID",
                  {oldPh, newPh}),
             stock);
    QCOMPARE(shopState(*t, QStringLiteral("2")), theirs);
}

void TestReturns::exchangeListOpensInExchangeMode()
{
    bool closed = false;
    QString number;
    // Opened by name without a text, as the till's exchange command does.
    mdtest::runModal<pos::w_pos_th>("pos::w_bill_hh_list", rt::Value(), [&](pos::w_pos_th* w) {
        QCOMPARE(w->title(), QStringLiteral("换货管理"));
        number = w->st_num->text();
    });
    QCOMPARE(number, QStringLiteral("新串号："));
    mdtest::runModal<pos::w_pos_th>("pos::w_bill_hh_list", rt::Value(), [&](pos::w_pos_th* w) {
        // Qualified so that Qt's own resize, in pixels, is the one called.
        w->QWidget::resize(1100, 620);
        w->sle_value->setText(QStringLiteral("P9"));
        w->cb_find->triggerClicked();
        w->dw_th->setRow(rowOf(w->dw_th, QStringLiteral("1003")));
        w->sle_amount->setText(QStringLiteral("B005"));
        QVERIFY(rettest::screen(w, "pos_w_pos_th_exchange"));
    });
    QCOMPARE(confirm("pos::w_bill_hh_list", QString(), QStringLiteral("A001"), QStringLiteral("1001"),
                     QStringLiteral("B001"), &closed),
             QStringList());
    QVERIFY(closed);
    auto t = fx.other();
    QCOMPARE(rows(*t, "SELECT New_Ph FROM T_Bill_Hh"), QStringLiteral("B001"));
}

// A phone sold last month exchanged after a recount kept its stock at this
// month's start: what a document of today counts from the kept figures of
// either serial is what a recount from the lines finds.
void TestReturns::exchangeOfAnEarlierMonth()
{
    // Moves the sale before the month's start. By the lines, A001 was then bought once and sold
    // once, and B001 was bought once.
    QVERIFY(run(db(), "UPDATE T_BillDetail SET NDate = '2026-11-20 10:00:00' WHERE IID = 1001"));
    QVERIFY(run(db(),
                "INSERT INTO T_BillInDetail (IID, RegID, BillNO, NDate, Ck, ProductID, Ph, Ys, Amount) VALUES "
                "(1, '1', 'JH1', '2026-11-02 09:00:00', '门店', 'P9', 'A001', '黑', 1), "
                "(2, '1', 'JH1', '2026-11-02 09:00:00', '门店', 'P9', 'B001', '白', 1)"));
    QCOMPARE(db().commit(), 0);
    const QList<bizcore::RecountKey> serials{{QStringLiteral("门店"), QStringLiteral("P9"), QStringLiteral("A001")},
                                           {QStringLiteral("门店"), QStringLiteral("P9"), QStringLiteral("B001")}};
    QString failure;
    QVERIFY2(bizcore::recountStock(serials, failure), qPrintable(failure));
    auto t = fx.other();
    // Guards the premise of the test: without a kept figure at 1 December the comparison below
    // would set two plain recounts against each other and prove nothing.
    QCOMPARE(rows(*t, "SELECT Ph, KeptDate FROM T_StoreKept WHERE PID = 'P9' AND Ph = 'B001' ORDER BY KeptDate"),
             QStringLiteral("B001|2026-12-01 00:00:00"));

    QCOMPARE(confirm("pos::w_pos_th", QStringLiteral("换货管理"), QStringLiteral("P9"), QStringLiteral("1001"),
                     QStringLiteral("B001"), nullptr),
             QStringList());
    // The November line now names B001, which changes the past of both serials: by the lines A001
    // is back to 1 and B001 down to 0 at the start of December. Figures kept earlier no longer fit
    // unless the exchange deals with them.
    QCOMPARE(rows(*t, "SELECT Ph FROM T_BillDetail WHERE IID = 1001"), QStringLiteral("B001"));
    for (const bizcore::RecountKey& k : serials) {
        rt::Decimal kept, recounted;
        // The same function is asked twice: with the present moment, as a document of today would,
        // and with a null date for the full recount. The test asks that both agree, not that they
        // reach a given number.
        QVERIFY(bizcore::detail::keptStockQuantity(db(), k.ck, k.pid, k.ph.toString(), rt::now(), kept));
        QVERIFY(bizcore::detail::keptStockQuantity(db(), k.ck, k.pid, k.ph.toString(), QDateTime(), recounted));
        QCOMPARE(db().commit(), 0);
        QCOMPARE(kept.toString(), recounted.toString());
    }
}

// Each row makes the database refuse one of the writes an exchange consists of. The text in "when"
// is the timing and table of the trigger that refuses it.
void TestReturns::failedStepStoresNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("when");
    QTest::newRow("record") << "1001"
                            << "BEFORE INSERT ON T_Bill_Hh";
    QTest::newRow("line") << "1001"
                          << "BEFORE UPDATE ON T_BillDetail";
    // Both A001 and B001 have stock rows, so this exchange changes stock by updates alone.
    QTest::newRow("stock") << "1001"
                           << "BEFORE UPDATE ON T_Store";
    // Line 1003's serial has no stock row: taking it back makes one.
    QTest::newRow("new stock row") << "1003"
                                   << "BEFORE INSERT ON T_Store";
}

void TestReturns::failedStepStoresNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, when);
    QVERIFY(tarvo::test::refuseChanges(db(), QStringLiteral("refuse_step"), when, QStringLiteral("no step today")));
    // The refusal has to be committed before it applies to the connection that does the exchange.
    QCOMPARE(db().commit(), 0);
    auto t = fx.other();
    const QString before = exchangeState(*t);
    // Starts as true, so the check below can pass only if confirm() has really reported an open
    // dialog.
    bool closed = true;
    const QStringList shown = confirm("pos::w_pos_th", QStringLiteral("换货管理"), QStringLiteral("P9"), line,
                                      QStringLiteral("B001"), &closed);
    // Checked before first() is called, which must not be used on an empty list.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("换货没有成功！")), qPrintable(shown.first()));
    // The database's own reason has to reach the user behind the general sentence.
    QVERIFY2(shown.first().contains(QStringLiteral("no step today")), qPrintable(shown.first()));
    QVERIFY(!closed);
    // Whichever step failed, the writes that came before it must be gone as well: the record, the
    // line and the stock stand or fall together.
    QCOMPARE(exchangeState(*t), before);
}

void TestReturns::numbersWithinShopAndMonth()
{
    // Shop 2 is further on, last month further still, and a number of
    // another form stands among this month's.
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Hh (IID, RegID, BillNO, NDate) VALUES "
                "(1, '1', 'HH2026120009', '2026-12-01 09:00:00'), (2, '2', 'HH2026120042', '2026-12-02 09:00:00'), "
                "(3, '1', 'HH2026110077', '2026-11-30 09:00:00'), (4, '1', 'HH202612000X', '2026-12-03 09:00:00')"));
    QCOMPARE(db().commit(), 0);
    // Calls the service without the dialog. Of the four numbers only HH2026120009 belongs to this
    // shop and month and ends in digits, so the next is 9 + 1 = 0010. Comparing as text would
    // mislead here, because HH202612000X sorts after HH2026120009.
    const pos::ExchangeOutcome first = pos::ShopDataService().exchangeSerial(1001, QStringLiteral("B001"));
    QVERIFY2(first.ok, qPrintable(first.message));
    QCOMPARE(first.billNo, QStringLiteral("HH2026120010"));
    // Shows that the count continues from the record just stored.
    const pos::ExchangeOutcome second = pos::ShopDataService().exchangeSerial(1003, QStringLiteral("B005"));
    QVERIFY2(second.ok, qPrintable(second.message));
    QCOMPARE(second.billNo, QStringLiteral("HH2026120011"));
    auto t = fx.other();
    // Keys up to 4 are the rows inserted above, so the filter leaves the two new records.
    QCOMPARE(rows(*t, "SELECT RegID, BillNO FROM T_Bill_Hh WHERE IID > 4 ORDER BY IID"),
             QStringLiteral("1|HH2026120010\n1|HH2026120011"));
}

// Two tills of the shop hand out the same serial: the first is stored, the
// second finds it gone, read again inside its unit, and stores nothing.
void TestReturns::serialTakenMeanwhile()
{
    auto t = fx.other();
    // This test drives the dialog itself instead of through confirm(), so it has to clear old
    // messages too.
    fx.dialogs->messages().clear();
    QStringList shown;
    mdtest::runModal<pos::w_pos_th>("pos::w_pos_th", rt::Value("换货管理"), [&](pos::w_pos_th* w) {
        w->sle_value->setText(QStringLiteral("P9"));
        w->cb_find->triggerClicked();
        w->dw_th->setRow(rowOf(w->dw_th, QStringLiteral("1003")));
        w->sle_amount->setText(QStringLiteral("B001"));
        // The other till's exchange, on its own connection, while this one waits.
        const pos::ExchangeOutcome other = pos::ShopDataService().exchangeSerial(1001, QStringLiteral("B001"));
        // The other exchange must succeed, as it takes the one piece of B001 in stock; otherwise
        // the refusal below would have another cause.
        QVERIFY2(other.ok, qPrintable(other.message));
        // Taken after the first exchange, so the comparison after the click covers the second
        // attempt alone.
        const QString afterOther = exchangeState(*t);
        w->cb_th->triggerClicked();
        QVERIFY(w->isLive());
        QCOMPARE(exchangeState(*t), afterOther);
    });
    QCOMPARE(fx.dialogs->messages().texts(),
             QStringList{QStringLiteral("仓库【门店】中没有【B001】这个串号，请重新选择！")});
    QCOMPARE(rows(*t, "SELECT SellBillNO, New_Ph FROM T_Bill_Hh"), QStringLiteral("XS9|B001"));
    // Sold by a till on another connection meanwhile: the same refusal.
    QVERIFY(run(*t, "UPDATE T_Store SET Amount = 0 WHERE Ph = 'B005'"));
    QCOMPARE(t->commit(), 0);
    const QString before = exchangeState(*t);
    const pos::ExchangeOutcome late = pos::ShopDataService().exchangeSerial(1003, QStringLiteral("B005"));
    QVERIFY(!late.ok);
    // ok alone does not say why nothing was stored; refused marks an exchange turned down by a
    // check.
    QVERIFY(late.refused);
    QCOMPARE(late.message, QStringLiteral("仓库【门店】中没有【B005】这个串号，请重新选择！"));
    QCOMPARE(exchangeState(*t), before);
}

// 金额 is the money of what is left to take back: a line of two at 199.00
// with one returned shows 199.00, a discounted line its share.
void TestReturns::amountIsWhatIsLeft()
{
    // The money shown is BillMoney times what is left over Amount: 398 * 1 / 2 = 199.00, 99.99 * 2
    // / 3 = 66.66, nothing left gives 0.00, a missing BackAmount keeps the full 398.00, and 399 *
    // 1 / 2 = 199.50.
    QVERIFY(run(db(),
                "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, Ck, ProductID, ProductName, Amount, BackAmount, "
                "Price, BillMoney, IsCancel, SortID) VALUES "
                "(1011, '1', 'XS5', '2026-12-12 11:00:00', '门店', 'P7', '耳机', 2, 1, 199, 398, 0, 1), "
                "(1012, '1', 'XS5', '2026-12-12 11:00:00', '门店', 'P7', '耳机', 3, 1, 33.33, 99.99, 0, 2), "
                "(1013, '1', 'XS5', '2026-12-12 11:00:00', '门店', 'P7', '耳机', 2, 2, 199, 398, 0, 3), "
                "(1014, '1', 'XS5', '2026-12-12 11:00:00', '门店', 'P7', '耳机', 2, NULL, 199, 398, 0, 4), "
                "(1015, '1', 'XS5', '2026-12-12 11:00:00', '门店', 'P7', '耳机', 2, 1, 199.5, 399, 0, 5)"));
    QCOMPARE(db().commit(), 0);
    // Both tabs are tried, as the search by item and the search by sale number must show the same
    // figures for the same lines.
    for (int tab : {1, 2}) {
        QStringList shown;
        mdtest::runModal<pos::w_pos_th>("pos::w_pos_th", rt::Value("退货管理"), [&](pos::w_pos_th* w) {
            if (tab == 2)
                w->tab_1->selectTab(2);
            w->sle_value->setText(tab == 2 ? QStringLiteral("XS5") : QStringLiteral("耳机"));
            w->cb_find->triggerClicked();
            for (int r = 1; r <= w->dw_th->rowCount(); ++r)
                shown << w->dw_th->getItemDecimal(r, QStringLiteral("amount")).normalized().toString() + u'|'
                        + rt::format(w->dw_th->getItem(r, QStringLiteral("billmoney")), QStringLiteral("########0.00"));
        });
        QCOMPARE(shown, (QStringList{"1|199.00", "2|66.66", "0|0.00", "2|398.00", "1|199.50"}));
    }
}

// The two functions defined below still take part: Qt Test finds tests through the private slots
// declared in the class, not by their place in the source.
QTEST_MAIN(TestReturns)
#include "test_returns.moc"

void TestReturns::columnsTheLinesCarry_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("showph");
    QTest::addColumn<int>("showsize");
    QTest::addColumn<QString>("shown"); // the grid's shown columns, left to right
    // The names stand in the order expected on screen, with ph, ys and size directly after gg. The
    // test sorts the columns by position before it compares.
    const QString all = QStringLiteral("productid productname gg ph ys size amount price billmoney billno ndate");
    const QString bare = QStringLiteral("productid productname gg amount price billmoney billno ndate");
    // The settings say hide, but the phones found carry serials and colours, so those columns
    // appear all the same. Size comes along with colour although these lines have none.
    QTest::newRow("serials and colours, settings hide them") << "pos::w_pos_th" << 1 << "A00" << 0 << 0 << all;
    QTest::newRow("serials only") << "pos::w_pos_th" << 1 << "Q001" << 0 << 0
                                  << "productid productname gg ph amount price billmoney billno ndate";
    QTest::newRow("none carried, settings hide them") << "pos::w_pos_th" << 1 << "杯" << 0 << 0 << bare;
    // The settings can add columns that the lines do not need: a column is hidden when neither the
    // setting nor the lines ask for it.
    QTest::newRow("none carried, settings show them") << "pos::w_pos_th" << 1 << "杯" << 1 << 1 << all;
    QTest::newRow("exchange, by sale number") << "pos::w_bill_hh_list" << 2 << "XS9" << 0 << 0 << all;
    QTest::newRow("exchange, a sale without them") << "pos::w_bill_hh_list" << 2 << "XS5" << 0 << 0 << bare;
}

// A chain's lines tell its phones apart by serial and its shirts by colour
// and size: the dialog shows what the lines found carry, next to each other.
void TestReturns::columnsTheLinesCarry()
{
    QFETCH(QString, window);
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(int, showph);
    QFETCH(int, showsize);
    QFETCH(QString, shown);
    // The cup has empty texts for serial and colour and NULL for size; both forms must count as
    // carrying nothing.
    QVERIFY(run(db(),
                "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, Ck, ProductID, ProductName, GG, Ph, Ys, Size, "
                "Amount, BackAmount, InPrice, Price, BillMoney, IsCancel, SortID) VALUES "
                "(1006, '1', 'XS5', '2026-12-12 12:00:00', '门店', 'P7', '保温杯', '', '', '', NULL, 1, 0, 30, 59, 59, "
                "0, 1)"));
    QCOMPARE(db().commit(), 0);
    // These are globals that outlive the test, so their values are saved here and put back right
    // after the dialog. The checks inside the lambda leave just the lambda when they fail, so the
    // restoring lines still run.
    const qint16 ph = gv_showph, size = gv_showsize, gg = gv_showgg;
    const QString phName = gv_phname;
    gv_showgg = 1;
    gv_showph = qint16(showph);
    gv_showsize = qint16(showsize);
    gv_phname = QStringLiteral("串号");
    QStringList columns, headings;
    mdtest::runModal<pos::w_pos_th>(window, rt::Value(), [&](pos::w_pos_th* w) {
        if (tab == 2)
            w->tab_1->selectTab(2);
        w->sle_value->setText(typed);
        w->cb_find->triggerClicked();
        // An empty grid would carry nothing either, and the rows that expect the short list would
        // then pass without testing anything.
        QVERIFY(w->dw_th->rowCount() > 0);
        // Shown left to right, each heading over its column, none over another.
        QList<std::pair<int, QString>> at;
        for (int c = 1; c <= w->dw_th->dataStore().columnCount(); ++c) {
            const QString name = w->dw_th->dataStore().columnName(c);
            // describe() answers in text, so visibility is compared with "1" and positions are
            // converted to numbers.
            if (w->dw_th->describe(name + QStringLiteral(".visible")) == QLatin1String("1"))
                at.append({w->dw_th->describe(name + QStringLiteral(".x")).toInt(), name});
        }
        std::sort(at.begin(), at.end());
        int right = 0;
        for (const auto& [x, name] : at) {
            // right is where the previous column ends; a column starting before it would lie over
            // its neighbour.
            QVERIFY2(x >= right, qPrintable(name));
            // A heading is a separate object named after its column with _t added, so it has to be
            // moved and shown along with the column.
            QCOMPARE(w->dw_th->describe(name + QStringLiteral("_t.x")).toInt(), x);
            QCOMPARE(w->dw_th->describe(name + QStringLiteral("_t.visible")), QStringLiteral("1"));
            right = x + w->dw_th->describe(name + QStringLiteral(".width")).toInt();
            columns << name;
        }
        // The heading's text can come back in quotes, which are taken off before the comparison.
        headings << w->dw_th->describe(QStringLiteral("ph_t.text")).remove(u'"');
        // Comparing with QLatin1String compares the characters, where a bare == between two char
        // pointers would compare addresses.
        if (QTest::currentDataTag() == QLatin1String("serials and colours, settings hide them"))
            QVERIFY(rettest::screen(w, "pos_w_pos_th_serials"));
    });
    gv_showph = ph;
    gv_showsize = size;
    gv_showgg = gg;
    gv_phname = phName;
    QCOMPARE(columns.join(u' '), shown);
    // Without a visible ph column its heading is of no interest, so the name from the settings is
    // checked only when ph is shown.
    if (columns.contains(QStringLiteral("ph")))
        QCOMPARE(headings, QStringList{QStringLiteral("串号")});
}
