// The repair list on shop 1: pages of fifteen by number, the filters, and
// the commands that write an order (progress, pick-up, payment, delete),
// with shop 2's orders of the same numbers never shown or changed.

#include "business/accounts/w_bill_pay.h"
#include "common/dwtoexcel.h"
#include "pos/repair/m_bill_wx_list.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/repair/w_bill_wx_status.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include "runtime/core/units.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QFontMetricsF>

using namespace postest;
using pos::w_bill_wx_list;

namespace {

// n orders of a shop numbered 2026120001 on, each a field of its own.
struct Order {
    // The defaults describe an open December 2026 order of store 门店, so a test changes just the
    // field it is about. no has no default and must be set first: store() builds the row keys and
    // the shown number from it.
    QString no, ck = QStringLiteral("门店"), linkMan = QStringLiteral("张"), rcdMan = QStringLiteral("收银员");
    // Stored as NYear and NMonth, apart from the send date below, so filters() can move an order
    // to another month or year while its SendDate stays in December 2026.
    int year = 2026, month = 12;
    QDate send = QDate(2026, 12, 1);
    QString status = QStringLiteral("2026-12-01 等待维修");
    // 100 less the advance of 20 leaves 80 owed, since store() writes a PayMoney of 0. payment()
    // relies on this: paying 30 leaves the order open, paying 80 settles it.
    QString money = QStringLiteral("100"), advance = QStringLiteral("20");
};

// Writes the order and one line of product P1, amount 1, under keys made of shop and number, such
// as 1-2026120001, so both shops can hold the same number. It stops with false at the first failed
// insert, before any commit. The commit at the end also takes in whatever the test ran on db()
// earlier; an empty list just commits.
bool store(const QString& reg, const QList<Order>& orders)
{
    for (const Order& o : orders)
        if (!run(db(),
                 "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth, SendDate, NDate, CustID, "
                 "CustName, Ck, LinkMan, RcdMan, BillStatus, BillMoney, YfMoney, PayMoney, IsSk) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'C1', '客户', ?, ?, ?, ?, ?, ?, 0, '未结账')",
                 {reg + u'-' + o.no, reg, o.no, QStringLiteral("WX") + o.no, o.year, o.month,
                  QDateTime(o.send, QTime(0, 0)), QDateTime(o.send, QTime(0, 0)), o.ck, o.linkMan, o.rcdMan,
                  o.status, rt::Value(*rt::Decimal::parse(o.money)), rt::Value(*rt::Decimal::parse(o.advance))})
            || !run(db(),
                    "INSERT INTO T_BillWxDetail (IID, RegID, BillNO, ProductID, Amount, Ck, Ys, Size, Ph, SortID) "
                    "VALUES (?, ?, ?, 'P1', 1, '门店', '红', 'M', '', 1)",
                    {reg + u'-' + o.no + QStringLiteral("-1"), reg, o.no}))
            return false;
    return db().commit() == 0;
}

// Serials are padded to four digits, so 1 gives 2026120001 and text order equals number order,
// which comparisons such as BillNO > '2026120020' depend on. The order at index i has serial from
// + i: numbered(16)[15] is 0016, and numbered(1, 31) is the single order 0031.
QList<Order> numbered(int n, int from = 1)
{
    QList<Order> out;
    for (int i = from; i < from + n; ++i) {
        Order o;
        o.no = QStringLiteral("202612%1").arg(i, 4, 10, QChar(u'0'));
        out << o;
    }
    return out;
}

// Reads the grid, not the database: rows count from 1, and the last four digits stand for the
// number, so 2026120016 reads 0016. The result keeps the grid's order, which lets tests check
// sorting and paging in one comparison.
QStringList shown(w_bill_wx_list* w)
{
    QStringList out;
    for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
        out << w->dw_bill->getItemString(r, QStringLiteral("billno")).right(4);
    return out;
}

// "first-last" of the shown numbers' serials, "" for none.
QString span(w_bill_wx_list* w)
{
    // A full page from 0002 to 0016 gives "0002-0016", and a single row gives its serial twice, as
    // in "0001-0001".
    const QStringList s = shown(w);
    return s.isEmpty() ? QString() : s.first() + u'-' + s.last();
}

// One text of shop 2's rows in five tables, sorted by IID so that two calls on unchanged data give
// equal text. A test takes it after storing shop 2's orders and before the command, then compares
// it at the end; any change in a column of these rows shows up.
QString shop2()
{
    QString all;
    for (const char* t : {"T_Bill_Wx", "T_BillWxDetail", "T_BillOutPay", "T_Store", "T_Customer"})
        all += rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = '2' ORDER BY IID").arg(QString::fromLatin1(t)));
    return all;
}

} // namespace

class TestRepairList : public QObject {
    Q_OBJECT

    w_bill_wx_list* openList()
    {
        // Opened by name, as the program opens it, then events are processed so that whatever the
        // opening posted is delivered before a test reads the page. The window must be of the
        // expected class for the result to be usable, hence the QVERIFY(w) in many tests.
        const rt::WindowRef ref = rt::open(QStringLiteral("w_bill_wx_list"));
        auto* w = ref.as<w_bill_wx_list>();
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init(). If it fails, Qt Test runs none of the tests, since
        // the list could not be opened by name.
        QVERIFY(postest::loadRepairLibraries());
    }
    void init()
    {
        // Qt Test calls init() before each test and each data row, so every row starts on a
        // database set up anew and no order carries over from the row before.
        QVERIFY(fx.setUp());
        // As a shop is seeded: its admin works in every store.
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (2, '1', 'admin', '全部')")
                && db().commit() == 0);
        // Opened after the grant above is committed. Tests that add stores or change grants later
        // have to open the session again, as storeFilter() and storesOfTheUser() do, or reload the
        // stores, as filters() does.
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        // Today is 3 December 2026, two days after the default send date. The "today" filter
        // therefore leaves default orders out, and a pick-up is written as 2026-12-03, whatever
        // day the tests run.
        rt::setFixedClock(QDateTime(QDate(2026, 12, 3), QTime(10, 0)));
        // The login of the grant above, which gives the list the stores it may show. filters()
        // replaces it with c1 to see the list of another user.
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        // Qt Test also calls cleanup() after a failed test, so the clock set in init() is released
        // here and does not reach the next row. The session is reset before the fixture is taken
        // down.
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Opened on the last page; the first page holds the lowest numbers; a
    // last page is always full, overlapping the one before.
    void pages_data()
    {
        // The page count is the number of orders divided by fifteen, rounded up, and at least 1.
        // The last page counts back fifteen from the end: 31 orders make 3 pages, and the last one
        // shows ranks 17 to 31, not just the 31st, sharing 17 to 30 with page 2.
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::newRow("none") << 0 << 1 << "" << "";
        QTest::newRow("15") << 15 << 1 << "0001-0015" << "0001-0015";
        QTest::newRow("16") << 16 << 2 << "0002-0016" << "0001-0015";
        QTest::newRow("20") << 20 << 2 << "0006-0020" << "0001-0015";
        QTest::newRow("30") << 30 << 2 << "0016-0030" << "0001-0015";
        QTest::newRow("31") << 31 << 3 << "0017-0031" << "0001-0015";
    }
    void pages()
    {
        QFETCH(int, orders);
        QVERIFY(store(QStringLiteral("1"), numbered(orders)));
        // Forty orders of shop 2 with overlapping numbers. If they were counted, the row without
        // own orders would report 3 pages instead of 1.
        QVERIFY(store(QStringLiteral("2"), numbered(40)));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // QTEST compares with the named column of the current data row; the plain QCOMPARE below
        // holds for all rows, because the list opens on its last page.
        QTEST(w->ii_pagecnt, "pages");
        QCOMPARE(w->ii_curpage, w->ii_pagecnt);
        QTEST(span(w), "last");
        QCOMPARE(w->dw_bill->describe(QStringLiteral("t_page.text")),
                 QStringLiteral("第%1页,共%1页").arg(w->ii_pagecnt));
        w->ue_first();
        QTEST(span(w), "first");
        QCOMPARE(w->ii_curpage, 1);
        // Past either end nothing moves; an empty list answers 1.
        QCOMPARE(w->fu_seek(2), orders > 0 ? 0 : 1);
        // With a single page there is no next one to go to; with more, flag 3 must answer 1 and
        // land on page 2.
        if (w->ii_pagecnt > 1) {
            QCOMPARE(w->fu_seek(3), 1);
            QCOMPARE(w->ii_curpage, 2);
        }
        // store() starts the IID with the shop, so the first character tells whose order a row is,
        // which the number alone cannot.
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            QVERIFY(w->dw_bill->getItemString(r, QStringLiteral("iid")).startsWith(u'1'));
    }

    // A refresh keeps the page on show and the count made last, also when
    // orders came meanwhile (查询 and the commands alike); a period button
    // counts again and shows the last page; an order the intake stores is
    // shown on the page that holds it.
    void refreshKeepsThePage()
    {
        QVERIFY(store(QStringLiteral("1"), numbered(30)));
        w_bill_wx_list* w = openList();
        QCOMPARE(w->ii_pagecnt, 2);
        w->ue_first();
        // The 31st order would make a third page if the list counted again. It arrives while page
        // 1 of 2 is on show, so the checks below can tell reading the page again from counting
        // again.
        QVERIFY(store(QStringLiteral("1"), numbered(1, 31)));
        // The changed name is the proof of a fresh read: row 2 of page 1 is order 0002, and it can
        // show the new text only if the refresh went back to the database.
        QVERIFY(run(db(), "UPDATE T_Bill_Wx SET CustName = '改过' WHERE BillNO = '2026120002'"));
        QCOMPARE(db().commit(), 0);
        rt::triggerEvent(w, QStringLiteral("ue_refresh"));
        QCOMPARE(w->dw_bill->getItemString(2, QStringLiteral("custname")), QStringLiteral("改过"));
        // The search button behaves like the refresh here: page 1 stays, and the label still says
        // 2 pages although 31 orders are stored.
        w->pb_cx->triggerClicked();
        QCOMPARE(span(w), QStringLiteral("0001-0015"));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("t_page.text")), QStringLiteral("第1页,共2页"));
        // Clicking a period counts again: 31 orders give 3 pages, and the list jumps from page 1
        // to the last, 0017 to 0031.
        w->rb_year->click();
        QCOMPARE(w->ii_pagecnt, 3);
        QCOMPARE(w->ii_curpage, 3);
        QCOMPARE(span(w), QStringLiteral("0017-0031"));

        // From the last page of all orders, a November order typed in the
        // intake: the list goes to page 1, which holds it first.
        w->rb_all->click();
        QCOMPARE(w->ii_curpage, 3);
        // The steps for the intake window are handed over before ue_new is triggered, because the
        // trigger does not come back until that window is closed. The list's own checks can
        // therefore stand right after the trigger.
        clienttest::whenModal([] {
            auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>(QStringLiteral("w_bill_wx_reg"));
            QVERIFY(reg);
            reg->dp_date->setValue(QDateTime(QDate(2026, 11, 20), QTime(9, 0)));
            // The name is typed one character at a time as key presses carrying text, so the edit
            // receives it as input from a keyboard and not as text set by the program.
            for (const QChar c : QStringLiteral("新客户")) {
                QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(reg->sle_custname, &down);
            }
            reg->cb_ok->click();
            QCoreApplication::processEvents();
            // If saving was refused the window is still open, and closing it here lets ue_new
            // return. The count of 32 below then fails the test instead of leaving it waiting.
            if (reg->isLive())
                rt::close(reg);
        });
        rt::triggerEvent(w, QStringLiteral("ue_new"));
        // 30 orders at the start, one added behind the list and one from the intake make 32. That
        // is still 3 pages, so the page count cannot tell whether the order was stored; this query
        // does.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("32"));
        QCOMPARE(w->ii_pagecnt, 3);
        QCOMPARE(w->ii_curpage, 1);
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("custname")), QStringLiteral("新客户"));
        QCOMPARE(w->dw_bill->describe(QStringLiteral("t_page.text")), QStringLiteral("第1页,共3页"));
        // Closed without saving: the page stays.
        w->ue_end();
        clienttest::whenModal([] {
            if (auto* reg = clienttest::openWindow<pos::w_bill_wx_reg>(QStringLiteral("w_bill_wx_reg")))
                reg->cb_close->click();
        });
        rt::triggerEvent(w, QStringLiteral("ue_new"));
        QCOMPARE(w->ii_curpage, 3);
    }

    // The page moves: 0 at a bound with nothing read again, 1 otherwise;
    // any other flag shows the page again; an empty list moves nowhere and
    // answers 1.
    void pageMoves_data()
    {
        // Flags 1 to 4 are first, previous, next and last page. 31 orders make 3 pages, so there
        // is a middle page with neighbours on both sides, and each move has one starting page
        // where it is at a bound and one where it is not.
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("reread");
        QTest::newRow("first on the first") << 31 << 1 << 1 << 0 << 1 << false;
        QTest::newRow("previous on the first") << 31 << 1 << 2 << 0 << 1 << false;
        QTest::newRow("next on the last") << 31 << 3 << 3 << 0 << 3 << false;
        QTest::newRow("last on the last") << 31 << 3 << 4 << 0 << 3 << false;
        QTest::newRow("first") << 31 << 3 << 1 << 1 << 1 << true;
        QTest::newRow("previous") << 31 << 3 << 2 << 1 << 2 << true;
        QTest::newRow("next") << 31 << 1 << 3 << 1 << 2 << true;
        QTest::newRow("last") << 31 << 1 << 4 << 1 << 3 << true;
        QTest::newRow("5 shows the page again") << 31 << 2 << 5 << 1 << 2 << true;
        QTest::newRow("0 shows the page again") << 31 << 3 << 0 << 1 << 3 << true;
        // For an empty list the answer is 1 although the page stays 1. "reread" is false because
        // there is no row that could show the changed name.
        QTest::newRow("empty, next") << 0 << 1 << 3 << 1 << 1 << false;
        QTest::newRow("empty, 5") << 0 << 1 << 5 << 1 << 1 << false;
    }
    void pageMoves()
    {
        QFETCH(int, orders);
        QFETCH(int, from);
        QFETCH(int, flag);
        QVERIFY(store(QStringLiteral("1"), numbered(orders)));
        w_bill_wx_list* w = openList();
        // The list opens on its last page, so a row starting at 3 needs no move, and 2 is reached
        // by one step back. The comparison below makes sure the start is right before the flag is
        // tried.
        if (from == 1)
            w->ue_first();
        else if (from == 2)
            w->fu_seek(2);
        QCOMPARE(w->ii_curpage, from);
        // All orders of the shop are renamed behind the list, so whichever page the move lands on,
        // its first row shows the new name exactly when the page was read again.
        QVERIFY(run(db(), "UPDATE T_Bill_Wx SET CustName = '改过' WHERE RegID = '1'"));
        QCOMPARE(db().commit(), 0);
        QTEST(w->fu_seek(flag), "answer");
        QTEST(w->ii_curpage, "to");
        const bool changed = w->dw_bill->rowCount() > 0
                             && w->dw_bill->getItemString(1, QStringLiteral("custname")) == QStringLiteral("改过");
        QTEST(changed, "reread");
        // The label has to agree with the two counters after refused moves as well, and on an
        // empty list it reads page 1 of 1.
        QCOMPARE(w->dw_bill->describe(QStringLiteral("t_page.text")),
                 QStringLiteral("第%1页,共%2页").arg(w->ii_curpage).arg(w->ii_pagecnt));
    }

    void filters_data()
    {
        // The listed column follows from the seven orders set up in filters(). For example,
        // "month" leaves out 0003, which is in month 3, and 0007, which is in 2025; "year" brings
        // back 0003 alone.
        QTest::addColumn<QString>("period"); // all, year, month, today
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("listed");
        QTest::newRow("month") << "month" << "全部" << "" << "admin" << "0001 0002 0004 0005 0006";
        QTest::newRow("year") << "year" << "全部" << "" << "admin" << "0001 0002 0003 0004 0005 0006";
        QTest::newRow("all") << "all" << "全部" << "" << "admin" << "0001 0002 0003 0004 0005 0006 0007";
        QTest::newRow("today and later") << "today" << "全部" << "" << "admin" << "0005 0006";
        QTest::newRow("a store") << "all" << "维修部" << "" << "admin" << "0002";
        // The quote has to reach the query as part of the value. The next row does the same for
        // the percent sign: no sender is called that, so nothing is listed, where a pattern match
        // would have listed everything.
        QTest::newRow("a sender with a quote") << "all" << "全部" << "O'Neil" << "admin" << "0004";
        QTest::newRow("a sender with a wildcard") << "all" << "全部" << "%" << "admin" << "";
        // Two spaces count as no sender at all, so all seven orders are listed.
        QTest::newRow("blank sender") << "all" << "全部" << "  " << "admin" << "0001 0002 0003 0004 0005 0006 0007";
        // c1 may see every store, so the missing 0004 comes from its recorder: it is the one order
        // recorded by someone else.
        QTest::newRow("own orders") << "all" << "全部" << "" << "c1" << "0001 0002 0003 0005 0006 0007";
    }
    void filters()
    {
        QFETCH(QString, period);
        QFETCH(QString, store);
        QFETCH(QString, sender);
        QFETCH(QString, user);
        // Index i holds serial i + 1, so orders[1] is 0002. The changes below are spread so that
        // each filter leaves out a different set.
        QList<Order> orders = numbered(7);
        orders[1].ck = QStringLiteral("维修部");
        orders[2].month = 3; // this year, another month
        orders[3].linkMan = QStringLiteral("O'Neil");
        orders[3].rcdMan = QStringLiteral("别人");
        orders[4].send = QDate(2026, 12, 3);  // today
        orders[5].send = QDate(2026, 12, 4);  // tomorrow
        // The month stays 12 and the send date stays in 2026, so this order tells whether the
        // month filter also looks at the year. It is listed under "all" alone.
        orders[6].year = 2025;
        // The fetched column named store hides the helper inside this test, so the helper is
        // called with its global name.
        QVERIFY(::store(QStringLiteral("1"), orders));
        QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (51, '1', 'c1', '全部')")
                && db().commit() == 0);
        // The grant for c1 was added after init() opened the session, so the stores are loaded
        // again before the list opens.
        QVERIFY(pos::ShopSession::loadUserStores());
        gs_userid = user;
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // This test adds no dictionary entry for 维修部, so the box does not offer it; the item is
        // added by hand before it is chosen. "全部" is already there.
        if (store != QStringLiteral("全部"))
            w->ddlb_ck->addItem(store);
        w->ddlb_ck->setText(store);
        w->sle_sxr->setText(sender);
        rt::RadioButton* rb = period == QLatin1String("all") ? w->rb_all
            : period == QLatin1String("year")                ? w->rb_year
            : period == QLatin1String("month")               ? w->rb_month
                                                             : w->rb_today;
        // The period is just ticked, and the search button after it applies period, store and
        // sender together, as a user would who fills in the bar first.
        rb->setChecked(true);
        w->pb_cx->click();
        QTEST(shown(w).join(u' '), "listed");
    }

    // The store filter offers every store of the shop after "全部", and a
    // store chosen lists its orders alone.
    void storeFilter()
    {
        // Shop 1's new store has blanks around its name and shop 2 gets a store of its own. The
        // box must offer the first one trimmed, equal to the store name written in the orders, and
        // must not offer the second.
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('0099x2', '1', '0099', '仓库', '0002', ' 维修部 '), "
                    "('0099x3', '2', '0099', '仓库', '0003', '二店后场')")
                && db().commit() == 0);
        // The dictionary changed after init(), so the session is opened again before the list
        // fills its box.
        QVERIFY(pos::ShopSession::open());
        QList<Order> orders = numbered(3);
        orders[1].ck = QStringLiteral("维修部");
        QVERIFY(store(QStringLiteral("1"), orders));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QStringList offered;
        for (int i = 1; i <= w->ddlb_ck->totalItems(); ++i)
            offered << w->ddlb_ck->text(i);
        // The whole list is compared, so the order counts: "全部" first, then the fixture's store,
        // then the new one. A store of shop 2 would show as a fourth item.
        QCOMPARE(offered, (QStringList{"全部", "S1门店", "维修部"}));
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("全部"));
        w->ddlb_ck->setText(QStringLiteral("维修部"));
        w->pb_cx->click();
        QCOMPARE(shown(w), QStringList{"0002"});
    }

    // Progress and pick-up write the order in the database and the list.
    void progressAndPickUp()
    {
        QVERIFY(store(QStringLiteral("1"), numbered(2)));
        QVERIFY(store(QStringLiteral("2"), numbered(2)));
        // Taken once shop 2's orders are stored, and compared after the last command, so one check
        // covers progress, pick-up and the declined pick-up together.
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        // The commands act on the current row; row 1 is order 0001, whose database row is checked
        // under the key 1-2026120001.
        w->dw_bill->setRow(1);
        clienttest::whenModal([] {
            auto* s = clienttest::openWindow<pos::w_bill_wx_status>(QStringLiteral("w_bill_wx_status"));
            QVERIFY(s);
            // 2 December differs from the fixed clock's 3rd, so the status text shows that the
            // date comes from the window. A pick-up, in contrast, takes the clock's date.
            s->dp_date->setValue(QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
            s->ddplb_status->setText(QStringLiteral("维修完成"));
            s->cb_ok->click();
        });
        w->ue_status();
        QCOMPARE(rows(db(), "SELECT BillStatus, Rem10 FROM T_Bill_Wx WHERE IID = '1-2026120001'"),
                 QStringLiteral("2026-12-02 维修完成|<null>"));
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("billstatus")), QStringLiteral("2026-12-02 维修完成"));

        // Picked up once; a second time is refused, the question asked first.
        fx.dialogs->messages().answer(1);
        w->ue_khlj();
        // The pick-up replaces the progress text and puts its date in Rem10, which was null after
        // the progress step above.
        QCOMPARE(rows(db(), "SELECT BillStatus, Rem10 FROM T_Bill_Wx WHERE IID = '1-2026120001'"),
                 QStringLiteral("2026-12-03 已领机|2026-12-03"));
        fx.dialogs->messages().answer(1);
        w->ue_khlj();
        // The texts add up over both calls: a question from the first, then a question and the
        // refusal from the second. The first pick-up therefore went through without a further
        // message.
        QCOMPARE(fx.dialogs->messages().texts(),
                 (QStringList{"确定要做领机操作吗？", "确定要做领机操作吗？", "客户已经领机，不能重复领机！"}));
        // Declined: nothing written.
        w->dw_bill->setRow(2);
        // Answer 2 is No. Row 2 is used because order 0001 is already picked up and would be
        // refused anyway, which would hide whether No is respected.
        fx.dialogs->messages().answer(2);
        w->ue_khlj();
        QCOMPARE(rows(db(), "SELECT BillStatus FROM T_Bill_Wx WHERE IID = '1-2026120002'"),
                 QStringLiteral("2026-12-01 等待维修"));
        QCOMPARE(shop2(), before);
    }

    // A payment answered by the receipt window is written with its row;
    // covering what is owed settles the order.
    void payment_data()
    {
        // The order column is PayMoney and IsSk joined by a bar. Of 100 with 20 in advance, 80 is
        // owed: 30 keeps the order open and 80 settles it. An empty amount means the receipt
        // window is closed without paying, so both stay as stored.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("order");
        QTest::newRow("part") << "30" << "30|未结账";
        QTest::newRow("all owed") << "80" << "80|已结账";
        QTest::newRow("cancelled") << "" << "0|未结账";
    }
    void payment()
    {
        QFETCH(QString, amount);
        // Left uncommitted here; the commit at the end of store() below takes the two payment ways
        // along, before the receipt window needs them.
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('0002x1', '1', '0002', '支付方式', '0001', '现金'), "
                    "('0002x2', '1', '0002', '支付方式', '0002', '刷卡')"));
        QVERIFY(store(QStringLiteral("1"), numbered(1)));
        QVERIFY(store(QStringLiteral("2"), numbered(1)));
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        w->dw_bill->setRow(1);
        // Captures by reference, which holds because the steps run inside ue_jz(), while amount
        // and the fixture are still alive.
        clienttest::whenModal([&] {
            auto* pay = clienttest::openWindow<w_bill_pay>(QStringLiteral("w_bill_pay"));
            QVERIFY(pay);
            if (amount.isEmpty()) {
                rt::close(pay);
                return;
            }
            pay->em_paymoney->setValue(rt::Value(*rt::Decimal::parse(amount)));
            pay->ddlb_paytype->selectItem(QStringLiteral("现金"));
            pay->ddlb_ywy->setText(QStringLiteral("S1张"));
            // Answers the question that confirming the receipt asks. It is set after the early
            // return, so a cancelled row leaves no answer waiting.
            fx.dialogs->messages().answer(1);
            pay->cb_ok->click();
        });
        w->ue_jz();
        QTEST(rows(db(), "SELECT PayMoney, IsSk FROM T_Bill_Wx WHERE IID = '1-2026120001'"), "order");
        // The payment row carries the shown number with its WX in front, not the bare order
        // number. The LIKE also keeps the fixture's own payments out of the result.
        QCOMPARE(rows(db(), "SELECT BillNO, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND BillNO LIKE 'WX%'"),
                 amount.isEmpty() ? QString() : QStringLiteral("WX2026120001|") + amount);
        // The handler, the recorder and the way's column: the cashier's
        // drawer counts the cash once, beside the fixture's sale of 30.
        QCOMPARE(rows(db(),
                      "SELECT SalesmanName, RcdMan, PayTypeName, Xj, PayFlag, Ck FROM T_BillOutPay "
                      "WHERE RegID = '1' AND BillNO LIKE 'WX%'"),
                 amount.isEmpty() ? QString() : QStringLiteral("S1张|收银员|现金|%1|0|门店").arg(amount));
        // The fixture's sale of 30 is already in this cashier's drawer, so paying 30 must give 60,
        // paying 80 must give 110, and a cancelled receipt leaves 30. A payment written twice
        // would show here. Both sides are normalized, so trailing zeros do not matter.
        const pos::Drawer drawer = pos::ShopDataService().drawer(QStringLiteral("收银员"));
        QVERIFY(drawer.ok);
        QCOMPARE(drawer.cash.normalized().toString(),
                 (rt::Decimal(30) + (amount.isEmpty() ? rt::Decimal(0) : *rt::Decimal::parse(amount)))
                     .normalized()
                     .toString());
        // The grid has to show the same settled state as the database without a refresh from the
        // test.
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("issk")),
                 rows(db(), "SELECT IsSk FROM T_Bill_Wx WHERE IID = '1-2026120001'"));
        QCOMPARE(shop2(), before);
    }

    // The ticked orders go with their lines and payments and give their
    // parts back, all or none; with none ticked the highlighted one, which
    // the question names, goes.
    void deletion_data()
    {
        // The left column lists the shop's remaining orders. Row 3 is highlighted in every case,
        // so with ticks on 1, 2 and 4 the highlighted 0003 must stay, and without ticks it is the
        // one that goes.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("failSecond");
        QTest::addColumn<QString>("left");
        QTest::newRow("none ticked: the highlighted one") << QList<int>{} << false << "0001 0002 0004";
        QTest::newRow("three") << QList<int>{1, 2, 4} << false << "0003";
        QTest::newRow("a failure at the second keeps all three") << QList<int>{1, 2, 4} << true
                                                                 << "0001 0002 0003 0004";
    }
    void deletion()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, failSecond);
        QVERIFY(store(QStringLiteral("1"), numbered(4)));
        QVERIFY(store(QStringLiteral("2"), numbered(4)));
        // The trigger refuses deleting the lines of the second ticked order. By then the first
        // order's turn has come, so finding all four orders afterwards shows that its deletion was
        // taken back as well.
        if (failSecond)
            QVERIFY(tarvo::test::refuseChanges(db(), "t_fail",
                                               "BEFORE DELETE ON T_BillWxDetail WHEN OLD.BillNO = '2026120002'",
                                               "refused here"));
        // Committed before the command, so the trigger is in place and ue_del() starts with
        // nothing pending.
        QCOMPARE(db().commit(), 0);
        const QString before = shop2();
        // Read after the orders are stored. Each order has one line of P1 with amount 1, so the
        // stock must rise by one for each order deleted.
        const QString stock = rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = '门店' AND PID = 'P1'");
        w_bill_wx_list* w = openList();
        for (int r : ticked)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        w->dw_bill->setRow(3);
        fx.dialogs->messages().answer(1);
        w->ue_del();
        QCOMPARE(fx.dialogs->messages().shown().first().buttons, QStringLiteral("yesno"));
        QStringList left;
        // rows() puts each record on its own line, so splitting at the line break gives one order
        // number per entry.
        for (const QString& no : rows(db(), "SELECT BillNO FROM T_Bill_Wx WHERE RegID = '1' ORDER BY BillNO").split(u'\n'))
            left << no.right(4);
        QTEST(left.join(u' '), "left");
        // The number of orders expected to go: 0 after a failure, 1 without ticks, otherwise the
        // ticked ones. Three deleted leave 4 - 3 = 1 line, and the stock is three higher.
        const int gone = failSecond ? 0 : ticked.isEmpty() ? 1 : int(ticked.size());
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1'"), QString::number(4 - gone));
        QCOMPARE(rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = '门店' AND PID = 'P1'"),
                 QString::number(stock.toInt() + gone));
        QCOMPARE(shop2(), before);
        if (failSecond)
            QVERIFY(fx.dialogs->messages().texts().last().startsWith(QStringLiteral("删除失败！")));
    }

    // The store box holds the user's stores: a user whose rows hold "全部"
    // starts on it and lists every store's orders; one with a store, that
    // store and its orders; one without rows, who registers orders in every
    // store, is given every store as "全部" is.
    void storesOfTheUser_data()
    {
        // An empty text means the user has no grant row at all, which must give the same box and
        // the same orders as a grant of "全部".
        QTest::addColumn<QString>("granted"); // the user's T_UserStore stores, comma-separated
        QTest::addColumn<QString>("offered"); // the box's items, the chosen one first
        QTest::addColumn<QString>("listed");
        QTest::newRow("全部") << "全部"
                              << "全部|S1门店|维修部"
                              << "0001 0002 0003";
        QTest::newRow("one store") << "维修部"
                                   << "维修部"
                                   << "0002";
        QTest::newRow("no row") << ""
                                << "全部|S1门店|维修部"
                                << "0001 0002 0003";
    }
    void storesOfTheUser()
    {
        QFETCH(QString, granted);
        QList<Order> orders = numbered(3);
        orders[1].ck = QStringLiteral("维修部");
        QVERIFY(::store(QStringLiteral("1"), orders));
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('0099x2', '1', '0099', '仓库', '0002', '维修部')"));
        // Removes the grant from init(), so the data row alone decides which stores the user has.
        // An empty granted text then adds nothing.
        QVERIFY(run(db(), "DELETE FROM T_UserStore WHERE LoginID = 'admin'"));
        int iid = 60;
        for (const QString& ck : granted.split(u',', Qt::SkipEmptyParts))
            QVERIFY(run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (?, '1', 'admin', ?)",
                        {iid++, ck}));
        QCOMPARE(db().commit(), 0);
        QString error;
        // Both the new store and the changed grants are committed by now, and the session has to
        // read them before the list fills its box.
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // The chosen store goes first and is skipped in the loop, so one text checks both the
        // selection and the items: "全部|S1门店|维修部" means "全部" is chosen. A box with a single store
        // gives just that name.
        QStringList offered{w->ddlb_ck->text()};
        for (int i = 1; i <= w->ddlb_ck->totalItems(); ++i)
            if (w->ddlb_ck->text(i) != offered.first())
                offered << w->ddlb_ck->text(i);
        QTEST(offered.join(u'|'), "offered");
        // Lists all periods with the store the box started on; the test never chooses one, so the
        // orders shown follow from the user's grants.
        w->rb_all->click();
        QTEST(shown(w).join(u' '), "listed");
        rt::close(w);
    }

    // The filter bar's "分店" and "送修人" stay as written in another
    // language, in 宋体.
    void filterCaptionsAsWritten()
    {
        // The other language is in force just while the list opens. It is set back before the
        // first check, because a failing check leaves the function at once and would carry the
        // language into later tests.
        gv_lang = QStringLiteral("3");
        w_bill_wx_list* w = openList();
        gv_lang = QStringLiteral("1");
        QVERIFY(w);
        QCOMPARE(w->st_ck->text() + u'|' + w->st_sxr->text(), QStringLiteral("分店|送修人"));
        QCOMPARE(w->st_ck->objectName() + u'|' + w->st_sxr->objectName(), QStringLiteral("ck_t|st_2"));
        QCOMPARE(w->sle_sxr->font().family(), QStringLiteral("宋体"));
        rt::close(w);
    }

    // 退出 keeps the list grid's column widths for the next opening; the
    // title bar's close keeps none.
    void closingKeepsWidths()
    {
        // The widths are kept in a file in this folder, so the folder has to exist before the
        // window closes.
        QVERIFY(QDir(gs_path).mkpath(QStringLiteral("Style")));
        QFile f(QDir(gs_path).filePath(QStringLiteral("Style/dw_bill_wx_brow.txt")));
        // Reads the file afresh at each call and gives an empty text when it cannot be opened. The
        // first check can thus pass with no file written at all.
        auto kept = [&f] {
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            const QString text = QString::fromUtf8(f.readAll());
            f.close();
            return text;
        };
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        // modify() answers an empty text when it succeeds. Two widths are used, 555 here and 777
        // below, so what the file holds tells which closing wrote it.
        QVERIFY(w->dw_bill->modify(QStringLiteral("custname.Width=555")).isEmpty());
        w->QWidget::close(); // the close box: the window closes through its close event
        QCoreApplication::processEvents();
        QVERIFY2(!kept().contains(QStringLiteral("custname\t555")), qPrintable(kept()));
        w = openList();
        QVERIFY(w);
        QVERIFY(w->dw_bill->modify(QStringLiteral("custname.Width=777")).isEmpty());
        // ue_Close is the event that the toolbar's 退出 relays, so triggering it takes the same way
        // out as the button.
        rt::triggerEvent(w, QStringLiteral("ue_Close"));
        QCoreApplication::processEvents();
        QVERIFY2(kept().contains(QStringLiteral("custname\t777")), qPrintable(kept()));
    }

    // Narrowed by the search button on a page past the ones now matching:
    // the last matching orders, the page count and label as they were; the
    // same after a delete.
    void narrowedOnALaterPage()
    {
        // 40 orders make 3 pages, the last one 0026 to 0040. The first ten get their own sender,
        // so none of the matching orders is on the page open at the time of the search.
        QList<Order> orders = numbered(40);
        for (int i = 0; i < 10; ++i)
            orders[i].linkMan = QStringLiteral("李");
        QVERIFY(store(QStringLiteral("1"), orders));
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QCOMPARE(w->ii_curpage, 3);
        QCOMPARE(span(w), QStringLiteral("0026-0040"));
        w->sle_sxr->setText(QStringLiteral("李"));
        // Page 3 would begin past the ten matches, so the list falls back to the last fifteen
        // matching orders, of which there are just ten. The count of 40 rows, the 3 pages and the
        // label stay, as the search button does not count again.
        w->pb_cx->click();
        QCOMPARE(span(w), QStringLiteral("0001-0010"));
        QCOMPARE(w->ii_pagecnt, 3);
        QCOMPARE(w->ii_curpage, 3);
        QCOMPARE(w->il_rows, 40);
        QCOMPARE(w->dw_bill->describe(QStringLiteral("t_page.text")), QStringLiteral("第3页,共3页"));

        // Back to every sender on page 2 (ranks 16-30), then the order on
        // its last row deleted and the rest of the list shown moved down.
        w->sle_sxr->setText(QString());
        w->fu_seek(2);
        QCOMPARE(span(w), QStringLiteral("0016-0030"));
        // Leaves orders 0001 to 0020 in the database while the grid still shows 0016 to 0030. The
        // lines go first, then their orders.
        QVERIFY(run(db(), "DELETE FROM T_BillWxDetail WHERE RegID = '1' AND BillNO > '2026120020'"));
        QVERIFY(run(db(), "DELETE FROM T_Bill_Wx WHERE RegID = '1' AND BillNO > '2026120020'"));
        QCOMPARE(db().commit(), 0);
        // The page starts at 0016, so row 5 is 0020, the last order still stored. After its
        // deletion 19 remain and page 2 would hold just ranks 16 to 19, so the last fifteen, 0005
        // to 0019, are shown instead. Page number and page count stay.
        w->dw_bill->setRow(5);
        fx.dialogs->messages().answer(1);
        w->ue_del();
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("19"));
        QCOMPARE(span(w), QStringLiteral("0005-0019"));
        QCOMPARE(w->dw_bill->rowCount(), 15);
        QCOMPARE(w->ii_pagecnt, 3);
        QCOMPARE(w->ii_curpage, 2);
    }

    // With neither a tick nor a highlighted order, 删除 says so; batch print
    // with none ticked says so too; neither asks or touches anything.
    void nothingChosenSaysSo()
    {
        QVERIFY(store(QStringLiteral("1"), numbered(2)) && db().commit() == 0);
        w_bill_wx_list* w = openList();
        w->dw_bill->setRow(0);
        if (w->currentRow() > 0) {
            // A list always holding a current row: an empty one then.
            w->dw_bill->reset();
        }
        // No answer is prepared for these two calls, and the texts below are compared as a whole,
        // so a question asked by either command would fail the test.
        w->ue_del();
        w->ue_mprint();
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"请先选择要删除的单据！", "请先选择一张单据！"}));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("2"));
    }

    // The delete question names the ticked orders and the money they
    // received in the shop, which goes with them; an order without
    // payments is named as well. No keeps everything, Yes takes the payments too.
    void deleteQuestion_data()
    {
        // paymentsLeft counts the three payments added in deleteQuestion(): No keeps all 3, and
        // Yes leaves 1, the one of shop 2.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("paymentsLeft");
        // 441.00 is 400 and 41, both of shop 1. Neither the order's advance of 20 nor the 100 that
        // shop 2 received under the same number may enter the sum.
        QTest::newRow("paid, no") << QList<int>{1} << "1" << 2
                                  << "维修单 WX2026120001 已收款 441.00 元，删除后收款记录一并删除，确定要删除吗？"
                                  << 3;
        QTest::newRow("paid, yes") << QList<int>{1} << "1" << 1
                                   << "维修单 WX2026120001 已收款 441.00 元，删除后收款记录一并删除，确定要删除吗？"
                                   << 1;
        QTest::newRow("unpaid") << QList<int>{2} << "1" << 2 << "您确定要删除当前维修单 WX2026120002 吗？" << 3;
        QTest::newRow("two, one paid")
            << QList<int>{1, 2} << "1" << 2
            << "所选维修单 WX2026120001、WX2026120002 已收款 441.00 元，删除后收款记录一并删除，确定要删除吗？" << 3;
        QTest::newRow("paid, in English")
            << QList<int>{1} << "3" << 2
            << "Repair order WX2026120001 has received 441.00; its payment records are deleted with it. Delete it?"
            << 3;
    }
    void deleteQuestion()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, lang);
        QFETCH(int, answer);
        QVERIFY(store(QStringLiteral("1"), numbered(2)));
        QVERIFY(store(QStringLiteral("2"), numbered(2)));
        // 400 and 41 on shop 1's first order; shop 2's order of that number has 100.
        QVERIFY(run(db(),
                    "INSERT INTO T_BillOutPay (IID, RegID, BillNO, PayMoney) VALUES (901, '1', 'WX2026120001', 400), "
                    "(902, '1', 'WX2026120001', 41), (903, '2', 'WX2026120001', 100)"));
        QCOMPARE(db().commit(), 0);
        w_bill_wx_list* w = openList();
        for (int r : ticked)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), 1);
        // Switched after the list is open, so the question alone has to follow the language. It is
        // set back before the checks, which may leave the function early.
        gv_lang = lang;
        fx.dialogs->messages().answer(answer);
        w->ue_del();
        gv_lang = QStringLiteral("1");
        // Guards first() below, which must not be called on an empty list when no question was
        // asked.
        QVERIFY(!fx.dialogs->messages().texts().isEmpty());
        QTEST(fx.dialogs->messages().texts().first(), "question");
        QTEST(rows(db(), "SELECT COUNT(*) FROM T_BillOutPay WHERE IID IN (901, 902, 903)").toInt(), "paymentsLeft");
        // The payment of shop 2 has the same shown number, so this holds just as long as the
        // delete also goes by shop.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillOutPay WHERE IID = 903"), QStringLiteral("1"));
    }

    // The toolbar: eighteen items in order, none on the menu bar, 查找 off
    // the toolbar too; each relays its event to the list.
    void menu()
    {
        QVERIFY(store(QStringLiteral("1"), numbered(20)));
        w_bill_wx_list* w = openList();
        auto* m = qobject_cast<pos::m_bill_wx_list*>(w->menu);
        QVERIFY(m);
        QStringList items;
        // Each item becomes one text: its name, its event, "(no button)" if it is off the toolbar
        // and "(bar)" if it is on the menu bar. One comparison then covers order, events and
        // visibility.
        for (const QString& name : m->itemNames()) {
            const rt::MenuItem* i = m->item(name);
            items << name + u':' + i->event + (i->toolbarVisible ? QString() : QStringLiteral("(no button)"))
                    + (i->visible ? QStringLiteral("(bar)") : QString());
        }
        QCOMPARE(items, (QStringList{"m_新增:ue_New", "m_修改:ue_Edit", "m_维修进度:ue_Status", "m_收款:ue_Jz",
                                     "m_短信通知:ue_Msg", "m_客户领机:ue_Khlj", "m_删除:ue_Del", "m_3:ue_Refresh",
                                     "m_1:ue_Find(no button)", "m_打印:ue_Print", "m_2:ue_First", "m_上张:ue_Prev",
                                     "m_下张:ue_Next", "m_末张:ue_End", "m_维修统计:ue_wxtj", "m_单据设计:ue_sj",
                                     "m_导出:ue_export", "m_退出:ue_Close"}));
        // Each picture is one of the program's files or a stock picture
        // that draws.
        for (const QString& name : m->itemNames()) {
            const rt::MenuItem* i = m->item(name);
            for (const QString& picture : {i->toolbarPicture, i->menuPicture}) {
                if (picture.isEmpty())
                    continue;
                // A stock picture has to give a pixmap that is not null. Other names are paths
                // with backslashes, turned into slashes and looked up under the program folder.
                // Items without a picture are passed over.
                if (rt::isStockPictureName(picture))
                    QVERIFY2(!rt::stockPicture(picture).pixmap(24, 24).isNull(), qPrintable(picture));
                else
                    QVERIFY2(QFile::exists(tarvo::test::sourcePath("program/" + QString(picture).replace(u'\\', u'/'))),
                             qPrintable(picture));
            }
        }
        // 首页 moves the list to its first page through the relay.
        w->activate();
        m->click(QStringLiteral("m_2"));
        QCOMPARE(w->ii_curpage, 1);
        QCOMPARE(span(w), QStringLiteral("0001-0015"));
        // 20 orders make two pages, and the last counts back fifteen from the end, from 0006 to
        // 0020.
        m->click(QStringLiteral("m_末张"));
        QCOMPARE(span(w), QStringLiteral("0006-0020"));
        // No phone: the message is refused before anything opens.
        w->dw_bill->setRow(1);
        m->click(QStringLiteral("m_短信通知"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"客户没有留手机号，不能发送短信！"});
    }

    // The current order on the shop's "维修单": its 23 lines filled up to
    // whole pages of the template's Row, on the printer of the settings,
    // and marked only when it printed.
    void print_data()
    {
        // The page column is what the print should measure: 21 by 14.8 centimetres of the template
        // give 210 by 148 millimetres, although the setting says A4. With a height of 0 the
        // setting counts, and A5 gives 148 by 210.
        QTest::addColumn<QString>("layout"); // "ours", "broken", "" for no template
        QTest::addColumn<QString>("width");  // the template's page, centimetres
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("fixBill"); // the paper setting
        QTest::addColumn<QSizeF>("page");     // millimetres of the printed page
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("rows");
        // The order has 23 lines and the template takes 10 to a page, so blank rows fill it up to
        // 30, three whole pages. The rows without a usable template expect 0 rows and no print
        // mark.
        QTest::newRow("printed on its own page") << "ours" << "21" << "14.8" << "A4" << QSizeF(210, 148) << "已打印" << 30;
        QTest::newRow("no height: the paper setting") << "ours" << "21" << "0" << "A5" << QSizeF(148, 210) << "已打印"
                                                      << 30;
        QTest::newRow("no template") << "" << "" << "" << "A5" << QSizeF() << "<null>" << 0;
        QTest::newRow("a broken template") << "broken" << "21" << "14.8" << "A5" << QSizeF() << "<null>" << 0;
    }
    void print()
    {
        QFETCH(QString, layout);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, fixBill);
        QFETCH(QSizeF, page);
        // The print goes to a real queue, so a machine without one skips the test instead of
        // failing it.
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(store(QStringLiteral("1"), numbered(1)));
        QVERIFY(store(QStringLiteral("2"), numbered(1)));
        for (int i = 2; i <= 23; ++i)
            QVERIFY(run(db(),
                        "INSERT INTO T_BillWxDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, Price, "
                        "BillMoney, SortID) VALUES (?, '1', '2026120001', 'P2', ?, 1, 5, 5, ?)",
                        {QStringLiteral("line%1").arg(i), QStringLiteral("配件%1").arg(i), i}));
        // The program's own print layout serves as the template's text, so the "ours" rows need no
        // layout written out here. The "broken" row gets a text that stops in the middle of its
        // table part.
        const std::optional<QString> ours = rt::LayoutRegistry::instance().find(QStringLiteral("dw_bill_wx_print"));
        QVERIFY(ours);
        if (!layout.isEmpty())
            QVERIFY(run(db(),
                        "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, BillType, DwSyntax, Row, IsDefault, "
                        "BillWidth, BillHeight, BillTop, BillLeft) VALUES (150, '1', '维修单', '维修单', ?, 10, '1', "
                        "?, ?, '0', '0')",
                        {layout == QLatin1String("ours") ? *ours : QStringLiteral("release 1; table("), width,
                         height}));
        // Shop 2's template of the name is never taken.
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, BillType, DwSyntax, Row, IsDefault) "
                    "VALUES (250, '2', '维修单', '维修单', ?, 10, '1')",
                    {*ours}));
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
        QCOMPARE(db().commit(), 0);
        // The paper setting read from the file.
        gs_keytype = QStringLiteral("1");
        // Written before the list is opened and prints, with the printer's queue name and the
        // paper of the data row.
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"),
                                     (QStringLiteral("[Print]\r\nPrinter=PDF\r\nFixBill=") + fixBill).toUtf8()));
        const QString before = shop2();
        // Made before the printing, so the job looked up below is one that came out of this call
        // and not a file left in the queue's folder.
        const tarvo::test::PdfQueueWatch watch;
        w_bill_wx_list* w = openList();
        w->dw_bill->setRow(1);
        w->ue_print();
        QTEST(rows(db(), "SELECT IsPrint FROM T_Bill_Wx WHERE IID = '1-2026120001'"), "marked");
        QTEST(w->dw_print->rowCount(), "rows");
        QFETCH(QString, marked);
        // The grid gives an empty text for a null column, while rows() writes "<null>", so the
        // expected value is translated before comparing.
        QCOMPARE(w->dw_bill->getItemString(1, QStringLiteral("isprint")), marked == QLatin1String("<null>") ? QString() : marked);
        if (layout == QLatin1String("ours")) {
            // Row 23 is the last real line and row 24 the first one added as filling, which must
            // have no product name.
            QCOMPARE(w->dw_print->getItemString(24, QStringLiteral("t_billwxdetail_productname")), QString());
            QCOMPARE(w->dw_print->getItemString(23, QStringLiteral("t_billwxdetail_productname")),
                     QStringLiteral("配件23"));
            // Its job by its number; the page it came out on.
            const tarvo::test::QueuedPdf made = watch.firstMatching([](const tarvo::test::QueuedPdf& q) {
                // The file is found by the shown order number in its path, so the job must have
                // been named after the order.
                return q.path.contains(QStringLiteral("WX2026120001"));
            });
            QVERIFY2(!made.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
            QVERIFY(made.pages >= 1);
            QVERIFY2(made.isPageMm(page.width(), page.height()), qPrintable(made.pageText()));
        } else if (layout == QLatin1String("broken")) {
            // A broken template must be reported with exactly one message. A missing one, below,
            // may pass without any, but not with more than one.
            QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        } else {
            QVERIFY(fx.dialogs->messages().texts().size() <= 1);
        }
        QCOMPARE(shop2(), before);
    }

    // An approved order is not opened for editing.
    void editRefusesApproved()
    {
        QVERIFY(store(QStringLiteral("1"), numbered(2)));
        // Approves the order straight in the database before the list opens, so the list has the
        // approved state when it reads the page.
        QVERIFY(run(db(), "UPDATE T_Bill_Wx SET IsCheck = '已审核' WHERE IID = '1-2026120001'") && db().commit() == 0);
        w_bill_wx_list* w = openList();
        w->dw_bill->setRow(1);
        w->ue_edit();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"该单据已经审核，请反审核后再进行修改！"});
    }

    // The page shown to a workbook titled "维修报表", read back.
    void exportPage()
    {
        // 16 orders make two pages, and the list opens on the last, 0002 to 0016. Order 0001 is
        // therefore stored but not on show, and it must be missing from the workbook.
        QList<Order> orders = numbered(16);
        // A quote, a bar and a percent sign together, on the last order of the page, to see that
        // the text reaches its cell unchanged.
        orders[15].linkMan = QStringLiteral("O'Neil|%");
        QVERIFY(store(QStringLiteral("1"), orders));
        // Shop 2's orders of the same numbers never reach the workbook.
        QList<Order> theirs = numbered(16);
        for (Order& o : theirs)
            o.linkMan = QStringLiteral("S2送修");
        QVERIFY(store(QStringLiteral("2"), theirs));
        const QString before = shop2();
        w_bill_wx_list* w = openList();
        const QString book = fx.folder->filePath(QStringLiteral("wx.xlsx"));
        fx.dialogs->answerFileSave(book);
        // Replaces the step that would open the finished workbook in a spreadsheet program, and
        // reports success. The previous opener is put back right after the export, before a check
        // can leave the function.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        w->ue_export();
        setExcelOpener(previous);
        rt::WorkbookReader r;
        QVERIFY2(r.open(book), qPrintable(r.error()));
        QCOMPARE(r.text(1, 1), QStringLiteral("维修报表"));
        // The headings as the grid shows them, and the columns of text and
        // figures it shows: the row number, no tick box.
        QStringList headings, first;
        // The title is in row 1, the headings are in row 3 and the orders start in row 4. The
        // first heading is empty because it belongs to the row number, which reads 1 for the first
        // order shown.
        for (int c = 1; c <= r.columnCount(); ++c) {
            headings << r.text(3, c);
            first << r.text(4, c);
        }
        QCOMPARE(headings,
                 (QStringList{"", "维修单号", "送修日期", "客户名称", "金额", "门店", "联系电话", "送修人", "送厂维修",
                              "维修进度", "结账状态", "串号", "产品型号", "送修状态", "故障描述", "维修措施"}));
        QCOMPARE(first.mid(0, 6), (QStringList{"1", "WX2026120002", "2026-12-01", "客户", "100", "门店"}));
        // All cells in one text, each closed by a bar. Looking for the number of order 0001 with
        // its bar makes sure a whole cell is meant, and "S2" would give away a sender of shop 2.
        QString all;
        for (int row = 1; row <= r.rowCount(); ++row)
            for (int c = 1; c <= r.columnCount(); ++c)
                all += r.text(row, c) + u'|';
        QVERIFY2(all.contains(QStringLiteral("WX2026120016")) && all.contains(QStringLiteral("O'Neil|%"))
                     && all.contains(QStringLiteral("WX2026120002")) && !all.contains(QStringLiteral("WX2026120001|"))
                     && !all.contains(QStringLiteral("S2")),
                 qPrintable(all));
        QCOMPARE(shop2(), before);
    }

    // The demo's store, telephone and serial show whole in their columns,
    // as the grid draws them.
    void demoValuesShowWhole()
    {
        QList<Order> orders = numbered(1);
        orders[0].ck = QStringLiteral("一店门市");
        QVERIFY(store(QStringLiteral("1"), orders));
        QVERIFY(run(db(),
                    "UPDATE T_Bill_Wx SET Tel = '13800000211', OrderNO = 'SN26030001', LinkMan = '刘强' "
                    "WHERE RegID = '1'")
                && db().commit() == 0);
        w_bill_wx_list* w = openList();
        QVERIFY(w);
        QCOMPARE(w->dw_bill->rowCount(), 1);
        // Measures what the grid's renderer places, using the grid's own data in screen mode, so
        // the widths checked are those of the drawn columns.
        rt::DataStoreRenderSource source(w->dw_bill->dataStore());
        rt::RenderOptions options;
        options.screen = true;
        const rt::Renderer renderer(source, options);
        QVERIFY(renderer.pageCount() > 0);
        const rt::UnitMapper m;
        QStringList cut, seen;
        for (const rt::PlacedObject& po : renderer.pageObjects(0)) {
            const QString name = po.object->name();
            if (po.object->kind != u"column" || !QStringList{"ck", "tel", "orderno", "linkman"}.contains(name))
                continue;
            const QString text = renderer.objectText(po);
            seen << text;
            // The attributes come with quotes around them, which are removed before the face is
            // used and the height is turned into points.
            QFont font(po.object->attrs.value(u"font.face").remove(u'"'));
            font.setPointSizeF(rt::fontPointsFromHeight(po.object->attrs.value(u"font.height").remove(u'"').toInt()));
            const QFontMetricsF fm(font);
            const QRectF ink = fm.tightBoundingRect(text);
            // Takes the wider of the text's advance and its inked right edge, since a glyph can
            // reach past its advance. One pixel is allowed for rounding between layout units and
            // pixels.
            if (std::max(fm.horizontalAdvance(text), ink.right()) > m.x(po.rect.width()) + 1)
                cut << QStringLiteral("%1: %2 needs %3 px, has %4")
                           .arg(name, text)
                           .arg(fm.horizontalAdvance(text))
                           .arg(m.x(po.rect.width()));
        }
        // One value for each of the four columns. Without this, a column missing from the page
        // would be measured nowhere and the check below would pass.
        QCOMPARE(seen.size(), 4);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Draws the list for looking at: the pictures are put in the program folder before the window
    // opens, then the page is filled, ticked, grabbed and saved to the screens folder. The two
    // special states are on orders 0019 and 0020, which the last page of twenty shows.
    void screen()
    {
        // The toolbar's pictures, where an installation has them.
        for (const QFileInfo& f : QDir(tarvo::test::sourcePath("program/icons")).entryInfoList(QDir::Files)) {
            QFile in(f.filePath());
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(fx.folder->writeFile("icons/" + f.fileName(), in.readAll()));
        }
        QList<Order> orders = numbered(20);
        orders[18].status = QStringLiteral("2026-12-02 维修完成");
        orders[19].status = QStringLiteral("2026-12-03 已领机");
        QVERIFY(store(QStringLiteral("1"), orders));
        w_bill_wx_list* w = openList();
        w->QWidget::resize(1500, 700);
        w->dw_bill->setItem(3, QStringLiteral("checkit"), 1);
        QCoreApplication::processEvents();
        const QString out = tarvo::test::screensFolder();
        QDir().mkpath(out);
        w->grab().save(out + QStringLiteral("/w_bill_wx_list.png"));
    }

private:
    // One fixture for the whole class. init() sets it up and cleanup() takes it down around each
    // data row, so nothing in it should be used before init() or kept after cleanup().
    Fixture fx;
};

// Gives the program its main() with an application object, which the windows need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRepairList)
#include "test_repair_list.moc"
