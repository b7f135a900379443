// The networked payment list over a chain's database: each filter (period,
// store, member card, cashier, salesman, closing) narrows the shop's sale
// payments exactly, with totals; a payment's lines below, the heading sort,
// the closing list of a cashier and the printable copy's texts.

#include "common/w_printview.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_pos_paylist.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"
#include "tests/support/pdf_text.h"

#include "runtime/core/clock.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace postest;

namespace {

// Besides the fixture's sale (cashier 收银员, card C1, no store, open):
// payments of shop 1 closed and open, of other cashiers, stores and cards,
// a cash withdrawal, and a look-alike of shop 2.
bool seedPayments(rt::Transaction& t)
{
    // The rows differ where a filter could go wrong: 收银员2 begins with 收银员, C'2 shares its first
    // letter with C1, and A9 of shop 2 repeats the card, cashier, salesman and day of shop 1's
    // payments. A4 has PayFlag 2 and is expected by no filter. The bill number A2 has a line in
    // both shops, so lines looked up by number alone would show S2 too.
    return run(t,
               "INSERT INTO T_BillOutPay (IID, RegID, BillNO, NDate, BillDate, CustID, CustName, RcdMan, SalesmanName, "
               "Ck, PayFlag, IsEndDay, EndDayTime, Zje, Ml, Yfje, Xj, Yhk, Wxzf) VALUES "
               "(301, '1', 'A1', '2026-12-02', '2026-12-02 10:00:00', '0', '零售', 'admin', '张', '门店', 0, 1, "
               "'2026-12-02 20:00:00', 10, 0, 10, 10, 0, 0), "
               "(302, '1', 'A2', '2026-12-03', '2026-12-03 11:00:00', 'C''2', '王', '收银员', '李', '仓库', 0, 0, NULL, "
               "20.5, 0.5, 20, 5, 15, 0), "
               "(303, '1', 'A3', '2026-12-03', '2026-12-03 12:00:00', 'C1', '会员', '收银员2', '张', '门店', 0, 1, "
               "'2026-12-03 20:00:00', 30, 0, 30, 0, 0, 30), "
               "(304, '1', 'A4', '2026-12-03', '2026-12-03 13:00:00', '0', '中途出款', '收银员', '', '门店', 2, 0, "
               "NULL, 0, 0, 0, -7, 0, 0), "
               "(305, '2', 'A9', '2026-12-03', '2026-12-03 11:00:00', 'C1', 'S2', '收银员', '李', '门店', 0, 0, NULL, "
               "99, 0, 99, 99, 0, 0)")
        && run(t,
               "INSERT INTO T_BillDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, Price, BillMoney, SortID) "
               "VALUES (311, '1', 'A2', 'P2', '裤子', 1, 20, 20, 1), (312, '2', 'A2', 'P9', 'S2', 1, 1, 1, 1)")
        && run(t,
               "INSERT INTO T_UserAccount (IID, RegID, UserID, UserName, NDate, Balance) VALUES "
               "(321, '1', 'c1', '收银员', '2026-12-02 20:00:00', 0), (322, '1', 'c1', '收银员', '2026-12-03 20:00:00', 0), "
               "(323, '1', 'c2', '收银员2', '2026-12-03 21:00:00', 0), (324, '2', 'c1', '收银员', '2026-12-04 20:00:00', 0)");
}

// Reads the rows in the order the window holds them, so comparing the result checks the sort as
// well as the content. Rows count from 1, and no rows give an empty list.
QStringList column(rt::DataWindow* dw, const char* name)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, QString::fromLatin1(name));
    return out;
}

// Picks the entry of that text, added first when the list lacks it.
void choose(rt::DropDownListBox* list, const QString& text)
{
    for (int i = 1; i <= list->totalItems(); ++i)
        if (list->text(i) == text) {
            // Returning at the first match keeps a text that is already listed from being added a
            // second time.
            list->selectItem(i);
            return;
        }
    // The cashier 收银员 needs this: the window lists only a blank, admin and S1张 at open (see
    // listsAtOpen). addItem's result is the position to select.
    list->selectItem(list->addItem(text));
}

// Has the DataWindow evaluate an expression for one row, which gives the text a computed field
// shows rather than the stored column. The expression goes between single quotes as it stands, so
// it should hold none itself. For a sum or count "for all" the default row will do.
QString shown(rt::DataWindow* dw, const char* expression, int row = 1)
{
    return dw->describe(QStringLiteral("evaluate('%1', %2)").arg(QString::fromLatin1(expression)).arg(row));
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row of filters, so
// every case starts from a newly seeded database and none sees what another left.
class TestReturnsPaylist : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(seedPayments(db()));
        QCOMPARE(db().commit(), 0);
        // The stores the login c1 may choose. They have to be stored before loadUserStores below
        // reads them; listsAtOpen expects them in this order, 全部 first.
        QVERIFY(run(db(),
                    "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (901, '1', 'c1', '全部'), "
                    "(902, '1', 'c1', '门店'), (903, '1', 'c1', '仓库')"));
        QCOMPARE(db().commit(), 0);
        QString error;
        // The session is loaded last, after the seeds are committed, so that the windows opened by
        // the tests find the shop and its user's stores. The second call runs only when the first
        // succeeded, so error tells of the one that failed.
        QVERIFY2(pos::ShopSession::refresh(&error) && pos::ShopSession::loadUserStores(&error), qPrintable(error));
    }
    void cleanup() { fx.tearDown(); }

    void filters_data();
    void filters();
    void listsAtOpen();
    void linesSortAndTotals();
    void closingList();
    void printedCopy();

private:
    Fixture fx;
};

// Each row names the window's filters and the bill numbers they must leave. A blank text means no
// filter, and 全部 does the same for the store. The withdrawal A4 and shop 2's A9 appear in no
// expected list.
void TestReturnsPaylist::filters_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("salesman");
    QTest::addColumn<QString>("closing");
    // Compared as a whole, so order counts as well as membership.
    QTest::addColumn<QStringList>("found");
    // This period covers all the seeded days, so in the rows using it only the other filters can
    // narrow the result.
    const QString d1 = "2026-12-01", d31 = "2026-12-31";
    QTest::newRow("all") << d1 << d31 << "全部"
                         << ""
                         << ""
                         << ""
                         << "" << QStringList{"202612010001", "A1", "A2", "A3"};
    QTest::newRow("one day") << "2026-12-03"
                             << "2026-12-03"
                             << "全部"
                             << ""
                             << ""
                             << ""
                             << "" << QStringList{"A2", "A3"};
    // Reversed dates find nothing; they are not swapped.
    QTest::newRow("start after end") << "2026-12-04"
                                     << "2026-12-03"
                                     << "全部"
                                     << ""
                                     << ""
                                     << ""
                                     << "" << QStringList{};
    // The fixture's sale has no store, so it drops out here although 全部 includes it.
    QTest::newRow("store") << d1 << d31 << "门店"
                           << ""
                           << ""
                           << ""
                           << "" << QStringList{"A1", "A3"};
    QTest::newRow("card") << d1 << d31 << "全部"
                          << "C1"
                          << ""
                          << ""
                          << "" << QStringList{"202612010001", "A3"};
    // The seed writes C''2, which is SQL for C'2. The typed blanks must go and the quote must
    // reach the query as data, or A2 is not found.
    QTest::newRow("card with a quote, blanks trimmed") << d1 << d31 << "全部"
                                                       << " C'2 "
                                                       << ""
                                                       << ""
                                                       << "" << QStringList{"A2"};
    // Both C1 and C'2 begin with C, so a search by part of the number would find three payments
    // instead of none.
    QTest::newRow("part of a card") << d1 << d31 << "全部"
                                    << "C"
                                    << ""
                                    << ""
                                    << "" << QStringList{};
    // A match by beginning or by part would bring in A3, whose cashier is 收银员2.
    QTest::newRow("cashier by =") << d1 << d31 << "全部"
                                  << ""
                                  << "收银员"
                                  << ""
                                  << "" << QStringList{"202612010001", "A2"};
    QTest::newRow("cashier admin") << d1 << d31 << "全部"
                                   << ""
                                   << "admin"
                                   << ""
                                   << "" << QStringList{"A1"};
    QTest::newRow("salesman") << d1 << d31 << "全部"
                              << ""
                              << ""
                              << "李"
                              << "" << QStringList{"A2"};
    // A4 is open as well, but a withdrawal is not listed as a sale payment.
    QTest::newRow("not closed") << d1 << d31 << "全部"
                                << ""
                                << ""
                                << ""
                                << "未结账" << QStringList{"202612010001", "A2"};
    QTest::newRow("closed") << d1 << d31 << "全部"
                            << ""
                            << ""
                            << ""
                            << "已结账" << QStringList{"A1", "A3"};
    // The entry's text is matched with the payment's closing time: A3 was closed at 20:00 on the
    // 3rd, A1 at the same hour on the 2nd, so only A3 stays.
    QTest::newRow("one closing") << d1 << d31 << "全部"
                                 << ""
                                 << ""
                                 << ""
                                 << "2026-12-03 20:00:00" << QStringList{"A3"};
    // Filters add up: 未结账 alone leaves the fixture's sale and A2, and the store then removes the
    // sale, which has none.
    QTest::newRow("store and closing") << d1 << d31 << "仓库"
                                       << ""
                                       << ""
                                       << ""
                                       << "未结账" << QStringList{"A2"};
}

void TestReturnsPaylist::filters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, store);
    QFETCH(QString, card);
    QFETCH(QString, cashier);
    QFETCH(QString, salesman);
    QFETCH(QString, closing);
    QFETCH(QStringList, found);
    // Filled while the window is open and compared after it has closed. A failing QCOMPARE inside
    // the lambda would leave only the lambda, not the test.
    QStringList got, printed;
    mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
        // The start is given 15:00 and the end 00:00 on purpose: for "one day" that puts the start
        // after the end, yet A2 of 11:00 and A3 of 12:00 must be found. Only the dates may count.
        w->dp_start->setValue(QDateTime(QDate::fromString(from, Qt::ISODate), QTime(15, 0)));
        w->dp_end->setValue(QDateTime(QDate::fromString(to, Qt::ISODate), QTime(0, 0)));
        choose(w->ddlb_ck, store);
        w->sle_hykh->setText(card);
        choose(w->ddlb_ywy, cashier);
        // Changing the cashier fills the closing list, so this comes before a closing is chosen;
        // the other way round the choice could be lost with the old list.
        w->ddlb_ywy_selectionchanged();
        choose(w->ddlb_xsy, salesman);
        choose(w->ddlb_jzsj, closing);
        w->ue_refresh();
        got = column(w->dw_main, "billno");
        printed = column(w->dw_print, "billno");
    });
    QCOMPARE(got, found);
    // The printable copy must hold the same rows in the same order as the list on screen.
    QCOMPARE(printed, found);
}

void TestReturnsPaylist::listsAtOpen()
{
    mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
        QStringList stores, cashiers;
        for (int i = 1; i <= w->ddlb_ck->totalItems(); ++i)
            stores << w->ddlb_ck->text(i);
        for (int i = 1; i <= w->ddlb_ywy->totalItems(); ++i)
            cashiers << w->ddlb_ywy->text(i);
        QCOMPARE(stores, (QStringList{"全部", "门店", "仓库"}));
        QCOMPARE(w->ddlb_ck->text(), QStringLiteral("全部"));
        // Names that occur only in payments, such as 收银员2, are not offered.
        QCOMPARE(cashiers, (QStringList{"", "admin", "S1张"}));
        // Closings belong to a cashier, so the list stays empty until one is chosen, and no
        // payments are listed before a refresh.
        QCOMPARE(w->ddlb_jzsj->totalItems(), 0);
        QCOMPARE(w->dw_main->rowCount(), 0);
    });
}

void TestReturnsPaylist::linesSortAndTotals()
{
    mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
        w->dp_start->setValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        w->ue_refresh();
        // The fixture's sale, then A1, A2 and A3; the row numbers used below rest on this order.
        QCOMPARE(w->dw_main->rowCount(), 4);
        // A walk-in's card and name show blank.
        QCOMPARE(shown(w->dw_main, "c_custid", 2), QString());
        QCOMPARE(shown(w->dw_main, "c_custname", 2), QString());
        QCOMPARE(shown(w->dw_main, "c_custid", 3), QStringLiteral("C'2"));
        QCOMPARE(shown(w->dw_main, "count(billno for all)"), QStringLiteral("4"));
        // 10 + 20 + 30 of A1 to A3 make 60, so the fixture's sale adds nothing. The text is turned
        // into a normalized decimal so that 60.00 and 60 compare equal.
        QCOMPARE(rt::Value(shown(w->dw_main, "sum(yfje for all)")).toDecimal().normalized().toString(),
                 QStringLiteral("60"));
        // A heading sorts ascending, again on a second click.
        w->dw_main_clicked(0, QStringLiteral("xj_t"));
        w->dw_main_clicked(0, QStringLiteral("xj_t"));
        // By cash: A3 has 0, A2 has 5, A1 has 10, and the fixture's sale comes last. Had the
        // second click reversed the order, A3 would be at the end.
        QCOMPARE(column(w->dw_main, "billno"), (QStringList{"A3", "A2", "A1", "202612010001"}));
        QCOMPARE(w->dw_det->rowCount(), 0);
        // After the sort, row 2 is A2. Its single line is 裤子; the line S2 under the same number
        // belongs to shop 2.
        w->dw_main_clicked(2, QStringLiteral("billno"));
        QCOMPARE(column(w->dw_det, "productname"), QStringList{"裤子"});
        // The state is reset first, since a maximised window would not keep the size set next.
        w->setWindowState(Qt::WindowNoState);
        w->QWidget::resize(1500, 700);
        QVERIFY(rettest::screen(w, "pos_w_pos_paylist"));
        // A click outside the rows keeps the lines.
        w->dw_main_clicked(0, QStringLiteral("datawindow"));
        QCOMPARE(w->dw_det->rowCount(), 1);
    });
}

void TestReturnsPaylist::closingList()
{
    QStringList items;
    QString date, syy;
    mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
        w->dp_start->setValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        choose(w->ddlb_ywy, QStringLiteral("收银员"));
        w->ddlb_ywy_selectionchanged();
        for (int i = 1; i <= w->ddlb_jzsj->totalItems(); ++i)
            items << w->ddlb_jzsj->text(i);
        // Filling the list leaves the blank entry showing, so choosing a cashier does not yet
        // narrow by closing.
        QCOMPARE(w->ddlb_jzsj->text(), QString());
        choose(w->ddlb_jzsj, QStringLiteral("已结账"));
        w->ue_refresh();
        // With 已结账 chosen the heading carries the period asked for, not the time of one closing.
        date = w->dw_print->describe(QStringLiteral("t_date.text"));
        syy = w->dw_print->describe(QStringLiteral("t_syy.text"));
        // Without a closing the closing date stays as it was.
        w->ddlb_jzsj->selectItem(1);
        w->ue_refresh();
        QCOMPARE(w->dw_print->describe(QStringLiteral("t_date.text")), date);
    });
    // Shop 1's closings of that cashier only, the fixture's handover included.
    QCOMPARE(items.mid(0, 3), (QStringList{"", "未结账", "已结账"}));
    // The first three entries are fixed choices and are checked in place. The dated ones are
    // sorted before comparing, so their order in the list is not tested; as year-first text they
    // sort by time.
    QStringList dated = items.mid(3);
    dated.sort();
    // 20:00 on the 2nd and 3rd come from the seed and 09:00 on the 1st from the fixture. The
    // closing of 收银员2 and the one of shop 2 on the 4th must be absent.
    QCOMPARE(dated, (QStringList{"2026-12-01 09:00:00", "2026-12-02 20:00:00", "2026-12-03 20:00:00"}));
    QCOMPARE(date.remove(u'"'), QStringLiteral("2026-12-01 - 2026-12-31"));
    QCOMPARE(syy.remove(u'"'), QStringLiteral("收银员"));
}

// The printable copy as its 打印 prints it (the preview's copy fitted to the
// page's width): the closing date after "结账日期：", the cashier after
// "收银员：", the columns in their order, and under every page the time of
// printing and "第n/N页".
void TestReturnsPaylist::printedCopy()
{
    // Holds the time still until the test ends, so the footer's time of printing can be compared
    // to the second.
    const rt::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("paylist.pdf"));
    mdtest::runModal<pos::w_pos_paylist>("pos::w_pos_paylist", rt::Value(), [&](pos::w_pos_paylist* w) {
        w->dp_start->setValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        w->dp_end->setValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        choose(w->ddlb_ywy, QStringLiteral("收银员"));
        w->ddlb_ywy_selectionchanged();
        choose(w->ddlb_jzsj, QStringLiteral("未结账"));
        w->ue_refresh();
        // Must outlive the click below, as it sends the print to the file only while it exists.
        rt::PrintFileScope toFile(pdf);
        // Queued before the click because the preview then holds control in its own event loop.
        // The timer fires in that loop, finds the live preview among the top-level windows and
        // prints it.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                    p->ue_print();
        });
        w->st_print_clicked();
    });
    QVERIFY(QFileInfo::exists(pdf));
    // Text extraction gives the full-width colon as ":".
    auto kc = [](const char* text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_KC); };
    const QStringList lines = tarvo::test::pdfText(pdf).split(u'\n');
    // Gives the first line holding the text, with runs of blanks made one. When there is none it
    // gives an empty string, which fails the patterns below, and the whole extracted text is then
    // shown.
    auto lineWith = [&](const QString& text) {
        for (const QString& l : lines)
            if (l.contains(text))
                return l.simplified();
        return QString();
    };
    const QString all = lines.join(u'\n');
    // The blank after each colon is optional, since extraction may or may not yield one; the
    // anchors allow nothing else on the line.
    QVERIFY2(lineWith(kc("结账日期：")).contains(QRegularExpression(kc("^结账日期： ?未结账 收银员： ?收银员$"))),
             qPrintable(all));
    // The heading row is found by its first title and cut at blanks, so this works only while no
    // title contains a blank.
    const QStringList headings = lineWith(kc("单号")).split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(headings,
             (QStringList{kc("单号"), kc("摘要"), kc("销售金额"), kc("抹零"), kc("应付金额"), kc("现金"), kc("银行卡"),
                          kc("会员卡"), kc("优惠券"), kc("微信支付"), kc("支付宝"), kc("其他支付"), kc("其他金额"),
                          kc("备注")}));
    // The page counter's last character comes out of the PDF in its radical form.
    QVERIFY2(lineWith(kc("打印时间：")).contains(QRegularExpression(kc("^打印时间：2026-12-15 10:20:30 第1/1.$"))),
             qPrintable(all));
}

// The moc file is included below because a Q_OBJECT class defined in a .cpp needs its generated
// code compiled there.
QTEST_MAIN(TestReturnsPaylist)
#include "test_returns_paylist.moc"
