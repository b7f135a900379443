// A shop's daily income and expenses and its salary sheet on the shop
// fixture (two shops with the same codes): entries entered, listed,
// changed, deleted and totalled, the drawer following a cash entry, the
// month's commission from the salesmen's till sale lines.

#include "common/w_printview.h"
#include "pos/cash/daily_book.h"
#include "pos/cash/w_salary.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/events.h"
#include "runtime/app/session.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/cash_fixture.h"
#include "tests/support/exported_rows.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>

using namespace postest;

namespace {

// Tests start at this moment. The seconds are not zero, so a stored entry that lost its time of
// day shows up in changedEntryKeepsItsMoment, and the day makes December 2026 the month the salary
// window opens on.
const QDateTime kNow(QDate(2026, 12, 2), QTime(18, 30, 15));

// Text that does not parse becomes 0 without a word, so a mistyped amount in a test shows up as a
// wrong total.
rt::Decimal dec(const QString& text) { return rt::Decimal::parse(text).value_or(rt::Decimal(0)); }
// Normalizing drops the trailing zeros, so amounts compare by value: "97.00" and "97" give the
// same text.
QString num(const QString& text) { return dec(text).normalized().toString(); }

// What the drawer holds: the open rows and the 12 the last handover left.
rt::Decimal drawerTotal()
{
    // When the drawer cannot be read the result is a sum no test expects, so a failed query is not
    // mistaken for an empty drawer.
    const pos::ShiftFigures f = pos::ShopDataService().shiftFigures(QStringLiteral("c1"), QStringLiteral("收银员"));
    return f.drawer.ok ? f.total() : rt::Decimal(-999999);
}

// What an entry is typed with.
struct Typed {
    // An empty item, money or payType leaves that control as the dialog filled it. The remark is
    // written in any case, so an empty rem clears it, and an edit that should keep the remark has
    // to repeat it.
    QString item, money, payType, rem;
};

// Runs the entry dialog the next command opens with what is typed, then OK.
void typeEntry(const Typed& t, QString* title = nullptr)
{
    // This must be armed before the event that opens the dialog, because that event does not
    // return until the dialog is closed. The entry is copied into the lambda, which runs after
    // typeEntry has returned; the title goes out through a pointer, so the caller's string must
    // outlive the dialog.
    tarvo::test::inModal([t, title](QWidget* m) {
        auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
        QVERIFY(e);
        if (title)
            *title = e->title();
        // The item is picked by its text, so it has to be in the list of the kind of entry being
        // made: 其他收入 for income, 水电费 for expenses.
        if (!t.item.isEmpty())
            e->ddlb_item->selectItem(t.item);
        if (!t.money.isEmpty())
            e->em_money->setValue(rt::Value(dec(t.money)));
        if (!t.payType.isEmpty())
            e->ddlb_paytype->selectItem(t.payType);
        e->sle_rem->setText(t.rem);
        e->cb_ok->triggerClicked();
        // A refused OK leaves the dialog open. Closing it here ends the modal loop, so that the
        // event which opened it can return and the test can look at the message.
        if (e->isLive())
            rt::close(e);
    });
}

// Despite its name this gives the whole result of any query as text: columns are joined by "|",
// rows by a line break, and no rows give an empty string. A single COUNT(*) therefore reads as
// "1".
QString count(const QString& sql, const QList<rt::Value>& params = {}) { return rows(db(), sql, params); }

} // namespace

// Drives the income, expenses and salary windows through their events and buttons, then checks
// what the window shows against what the tables hold. A test arms the dialog's handler first,
// triggers the event second and checks last, since the event runs the dialog to its end. Qt runs
// init and cleanup around each test function and each of its data rows, so no row builds on the
// entries of another. The tests share the fixture, the fixed clock and the globals for the current
// shop.
class TestDailyBooks : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(cashSetUp(fx));
        clock = std::make_unique<rt::FixedClock>(kNow);
        // Both shops get the same IIDs and codes, and just the name of 00230002 differs: S1收入 and
        // S2收入. A query that leaves out RegID would thus find doubles or the other shop's item.
        // The parameters follow the question marks in order, so the name is the third of the six.
        for (const char* reg : {"1", "2"}) {
            const QString m = QStringLiteral("S") + QLatin1String(reg);
            QVERIFY(run(db(),
                        "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                        "('00230001', ?, '0023', '收入项目', '00230001', '其他收入'), "
                        "('00230002', ?, '0023', '收入项目', '00230002', ?), "
                        "('00240001', ?, '0024', '支出项目', '00240001', '水电费'), "
                        "('00020001', ?, '0002', '支付方式', '00020001', '现金'), "
                        "('00020003', ?, '0002', '支付方式', '00020003', '微信')",
                        {reg, reg, m + "收入", reg, reg, reg}));
        }
        QCOMPARE(db().commit(), 0);
        // New entries are expected to carry this name in their ck column.
        gv_ck = QStringLiteral("S1门店");
    }
    void cleanup()
    {
        // A failed check returns from the test at once and leaves its windows open. They are
        // closed here, before the fixture they work on is torn down.
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        // Events queued by the closing run now, while the clock and the fixture still exist.
        QApplication::processEvents();
        clock.reset();
        fx.tearDown();
    }

    // The sign is the direction in which a cash entry moves the drawer, and the movement is the
    // start of the expected row, CustName and PayFlag. A cash entry of 40 takes the drawer from 97
    // to 137 as income and to 57 as an expense.
    void entriesOfAKind_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("movement");
        QTest::newRow("income") << "w_rcsr"
                                << "其他收入" << 1 << "中途入款|1";
        QTest::newRow("expenses") << "w_rczc"
                                  << "水电费" << -1 << "中途出款|2";
    }
    // One book is followed through its life, for both kinds. The total goes 40 + 12.5 = 52.5, then
    // 30 + 12.5 = 42.5 after the edit, then 30 once the second entry is deleted. Amounts in the
    // book are positive for both kinds; the sign appears in the drawer's movement.
    void entriesOfAKind()
    {
        QFETCH(QString, window);
        QFETCH(QString, item);
        QFETCH(int, sign);
        QFETCH(QString, movement);
        // Counted before anything is entered, so the check at the end holds whatever rows the
        // fixture gave shop 2.
        const QString shop2Before = count("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '2'");
        const rt::Decimal before = drawerTotal();
        // The fixed figure also proves that the drawer could be read at all; the later checks are
        // relative to it.
        QCOMPARE(before.normalized().toString(), QStringLiteral("97"));
        rt::open(window);
        auto* list = clienttest::openWindow<pos::DailyBook>(window);
        QVERIFY(list);
        QCOMPARE(list->dw_bill->rowCount(), 0);
        // The shop's own items only, and the dialog says what it enters.
        QString title;
        // The apostrophe checks that a remark with a quote in it gets through storing and reading
        // back unharmed.
        typeEntry({item, "40", "现金", "it's paid"}, &title);
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QCOMPARE(title, QStringLiteral("%1 - 新增").arg(sign > 0 ? "日常收入" : "日常支出"));
        typeEntry({item, "12.5", "微信", ""});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(list->dw_bill->rowCount(), 2);
        // The total is evaluated with row 0, not with a row of the list.
        QCOMPARE(num(list->dw_bill->describe("evaluate('s_money', 0)")), QStringLiteral("52.5"));
        QCOMPARE(list->dw_bill->getItemString(1, "rem"), QStringLiteral("it's paid"));
        QCOMPARE(list->dw_bill->getItemString(1, "ck"), QStringLiteral("S1门店"));
        QCOMPARE(list->dw_bill->getItemString(1, "handler"), QStringLiteral("收银员"));

        // The cash entry is a movement of the drawer, the other one is not.
        QCOMPARE(drawerTotal(), before + rt::Decimal(40 * sign));
        // The one bill number left out is a row that is there before the test enters anything;
        // what remains are the movements made by the entries. Both Xj and PayMoney carry the sign,
        // and one arg() fills both places marked %1.
        const QString moves = "SELECT CustName, PayFlag, Xj, PayMoney, RcdMan FROM T_BillOutPay WHERE RegID = '1' "
                              "AND PayFlag IN (1, 2) AND BillNO <> '202612010001X' ORDER BY IID";
        QCOMPARE(count(moves), movement + QStringLiteral("|%1|%1|收银员").arg(40 * sign));
        // The entry points to its movement through CashBillNO within the same shop. Two entries
        // exist by now, but just the cash one finds a partner.
        QCOMPARE(count("SELECT COUNT(*) FROM T_DailyBook d JOIN T_BillOutPay p ON p.BillNO = d.CashBillNO "
                       "AND p.RegID = d.RegID WHERE d.RegID = '1'"),
                 QStringLiteral("1"));

        // Changed: the movement follows the amount, then leaves with the cash.
        list->dw_bill->setRow(1);
        typeEntry({"", "30", "", "it's paid"});
        rt::triggerEvent(list, QStringLiteral("ue_edit"));
        QCOMPARE(drawerTotal(), before + rt::Decimal(30 * sign));
        QCOMPARE(count(moves), movement + QStringLiteral("|%1|%1|收银员").arg(30 * sign));
        QCOMPARE(num(list->dw_bill->describe("evaluate('s_money', 0)")), QStringLiteral("42.5"));
        list->dw_bill->setRow(1);
        // The amount is left as it is, so the entry stays at 30 in the book while its movement
        // goes away. The empty remark clears the old one.
        typeEntry({"", "", "微信", ""});
        rt::triggerEvent(list, QStringLiteral("ue_edit"));
        QCOMPARE(drawerTotal(), before);
        QCOMPARE(count(moves), QString());

        // Deleted after the question; the other entry stays.
        list->dw_bill->setRow(2);
        rt::triggerEvent(list, QStringLiteral("ue_del"));
        // The whole list of messages is compared, so this also shows that the two edits before it
        // said nothing.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"您确定要删除当前记录吗？"});
        QCOMPARE(list->dw_bill->rowCount(), 1);
        QCOMPARE(num(list->dw_bill->describe("evaluate('s_money', 0)")), QStringLiteral("30"));
        QCOMPARE(count("SELECT COUNT(*) FROM T_DailyBook WHERE RegID = '1'"), QStringLiteral("1"));

        // The other kind's list and the other shop see none of it.
        rt::open(window == QLatin1String("w_rcsr") ? QStringLiteral("w_rczc") : QStringLiteral("w_rcsr"));
        // Both kinds are windows of the same class, so the other one is looked up by name and must
        // be a different object from the list that is still open.
        auto* other = qobject_cast<pos::DailyBook*>(rt::Session::instance().findOpenWindow(
            window == QLatin1String("w_rcsr") ? QStringLiteral("w_rczc") : QStringLiteral("w_rcsr")));
        QVERIFY(other && other != list);
        QCOMPARE(other->dw_bill->rowCount(), 0);
        // The refresh reads the current shop anew, so the same open window now has to show shop
        // 2's empty book.
        gv_regid = 2;
        rt::triggerEvent(list, QStringLiteral("ue_refresh"));
        QCOMPARE(list->dw_bill->rowCount(), 0);
        gv_regid = 1;
        QCOMPARE(count("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '2'"), shop2Before);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DailyBook WHERE RegID = '2'"), QStringLiteral("0"));
    }

    // What the dialog refuses, and a movement a handover closed.
    void refusals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("message");
        QTest::newRow("no item") << "w_rcsr"
                                 << ""
                                 << "5"
                                 << "请选择项目后再确定！";
        // The amount is typed as "0" because typeEntry skips an empty one and would leave the
        // field untouched.
        QTest::newRow("no amount") << "w_rcsr"
                                   << "其他收入"
                                   << "0"
                                   << "请填写正确的金额后再确定！";
        // One cent over the 97.00 in the drawer, the smallest amount that has to be refused.
        QTest::newRow("more than the drawer") << "w_rczc"
                                              << "水电费"
                                              << "97.01"
                                              << "出款金额不能大于钱柜总现金！钱柜总现金：97.00";
    }
    void refusals()
    {
        QFETCH(QString, window);
        QFETCH(QString, item);
        QFETCH(QString, money);
        QFETCH(QString, message);
        rt::open(window);
        auto* list = clienttest::openWindow<pos::DailyBook>(window);
        QVERIFY(list);
        typeEntry({item, money, "现金", ""});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        // Exactly one message, no entry in either shop and an unchanged drawer: a refusal must
        // leave nothing half stored.
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(count("SELECT COUNT(*) FROM T_DailyBook"), QStringLiteral("0"));
        QCOMPARE(drawerTotal().normalized().toString(), QStringLiteral("97"));
    }

    // A changed entry keeps the moment it was entered at, and its place in
    // the list, unless its date is changed.
    void changedEntryKeepsItsMoment_data()
    {
        QTest::addColumn<QString>("money"); // "" unchanged
        QTest::addColumn<QDate>("day");     // null: unchanged
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing changed") << "" << QDate() << "2026-12-02 18:30:15";
        QTest::newRow("the amount changed") << "55" << QDate() << "2026-12-02 18:30:15";
        QTest::newRow("the date changed") << "" << QDate(2026, 11, 30) << "2026-11-30 00:00:00";
    }
    // The entries are made at 18:30:15 and 18:33:39 and the first one is edited at 18:40:15. An
    // edit that stamped the current time would store 18:40:15 and could move the entry behind the
    // second one.
    void changedEntryKeepsItsMoment()
    {
        QFETCH(QString, money);
        QFETCH(QDate, day);
        QFETCH(QString, stored);
        rt::open(QStringLiteral("w_rczc"));
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list);
        typeEntry({"水电费", "40", "微信", "first"});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        rt::setFixedClock(kNow.addSecs(204));
        typeEntry({"水电费", "12", "微信", "second"});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        rt::setFixedClock(kNow.addSecs(600));
        QCOMPARE(list->dw_bill->getItemString(1, "rem"), QStringLiteral("first"));
        list->dw_bill->setRow(1);
        // typeEntry does not fit here: it has no date, and it would overwrite the remark "first",
        // by which the query below finds the entry.
        tarvo::test::inModal([money, day](QWidget* m) {
            auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
            QVERIFY(e);
            if (!money.isEmpty())
                e->em_money->setValue(rt::Value(dec(money)));
            // An invalid date stands for "leave the date alone". A new day is set at midnight,
            // which is why the expected value ends in 00:00:00.
            if (day.isValid())
                e->dp_date->setValue(QDateTime(day, QTime(0, 0)));
            e->cb_ok->triggerClicked();
            if (e->isLive())
                rt::close(e);
        });
        rt::triggerEvent(list, QStringLiteral("ue_edit"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        // The first 19 characters are the date and the time down to the second; a fraction behind
        // them does not matter.
        QCOMPARE(count("SELECT NDate FROM T_DailyBook WHERE RegID = '1' AND Rem = 'first'").left(19), stored);
        if (!day.isValid())
            QCOMPARE(list->dw_bill->getItemString(1, "rem"), QStringLiteral("first"));
    }

    void handedOverCashStays()
    {
        rt::open(QStringLiteral("w_rcsr"));
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rcsr");
        QVERIFY(list);
        typeEntry({"其他收入", "20", "现金", ""});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        // Marking the movement as closed by hand takes the place of running a real handover. It is
        // committed before the delete is tried.
        QVERIFY(run(db(), "UPDATE T_BillOutPay SET IsEndDay = 1 WHERE RegID = '1' AND PayFlag = 1"));
        QCOMPARE(db().commit(), 0);
        list->dw_bill->setRow(1);
        rt::triggerEvent(list, QStringLiteral("ue_del"));
        // Just the last message is compared, so the test does not depend on whether the delete
        // question was asked first.
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("该笔现金已经交班，不能再修改或删除！"));
        QCOMPARE(list->dw_bill->rowCount(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND PayFlag = 1 AND Xj = 20"),
                 QStringLiteral("1"));
    }

    void listPrintsAndExports()
    {
        rt::open(QStringLiteral("w_rczc"));
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(list);
        typeEntry({"水电费", "33.3", "微信", "十二月"});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        // The value -1 means that no preview was seen, which differs from a preview with no rows.
        // The preview is looked for twice, inside the modal handler and again after the event, so
        // the test works whether or not the preview is modal.
        int previewRows = -1;
        clienttest::whenModal([&] {
            if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
                previewRows = p->dw_print->store().rowCount();
                rt::close(p);
            }
        });
        rt::triggerEvent(list, QStringLiteral("ue_print"));
        QApplication::processEvents();
        if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
            previewRows = p->dw_print->store().rowCount();
            rt::close(p);
        }
        QCOMPARE(previewRows, 1);
        QTemporaryDir dir;
        const QStringList book = tarvo::test::exportedRows(
            *fx.dialogs, dir.filePath("out.xlsx"), [&] { rt::triggerEvent(list, QStringLiteral("ue_export")); }, 6);
        QVERIFY2(book.join('\n').contains(QStringLiteral("水电费")), qPrintable(book.join('\n')));
        QVERIFY2(book.join('\n').contains(QStringLiteral("33.3")), qPrintable(book.join('\n')));
    }

    // 日常收入, 日常支出 and the preview of their print as they open: the
    // grid, the preview, reach down to the window's foot, and the list's
    // controls start just under the toolbar, no empty strip or band left.
    void noEmptyStrips_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("日常收入") << "w_rcsr";
        QTest::newRow("日常支出") << "w_rczc";
    }
    void noEmptyStrips()
    {
        QFETCH(QString, window);
        rt::open(window);
        auto* list = clienttest::openWindow<pos::DailyBook>(window);
        QVERIFY(list);
        QApplication::processEvents();
        // Pixels between the lower edge of the inner widget and the foot of the window, measured
        // in the window's own coordinates. It is negative when the inner widget reaches past the
        // foot.
        auto footGap = [](const QWidget* w, const QWidget* inside) {
            return w->height() - inside->mapTo(w, QPoint(0, inside->height())).y();
        };
        // The allowed gap is given in the runtime's units, so it is converted for the vertical
        // axis; one pixel is added for rounding.
        const int margin = rt::unitsToPixels(16, rt::Axis::Y) + 1;
        QVERIFY2(footGap(list, list->dw_bill) <= margin, qPrintable(QString::number(footGap(list, list->dw_bill))));
        // Under the toolbar: the rule above the date range, then the range.
        int toolbar = 0;
        // The lowest edge of the visible toolbars. QRect::bottom() is the last row inside the
        // rectangle, hence the + 1: a bar 40 pixels high at the top has its bottom at 39 and the
        // free space starts at 40. With no visible toolbar the band is measured from the window's
        // top.
        for (const QToolBar* t : list->findChildren<QToolBar*>())
            if (t->isVisible())
                toolbar = std::max(toolbar, t->geometry().bottom() + 1);
        const int band = list->ln_1->mapTo(list, QPoint(0, 0)).y() - toolbar;
        QVERIFY2(band <= margin, qPrintable(QString::number(band)));
        // The file name is fixed, so one data row saves the picture and the other does not
        // overwrite it.
        if (window == QLatin1String("w_rcsr"))
            QVERIFY(list->grab().save(tarvo::test::screenPath(QStringLiteral("w_rcsr_opened.png"))));

        // Starts below zero, so the check for a gap of at least 0 also fails when no preview was
        // ever found.
        int previewGap = -1;
        clienttest::whenModal([&] {
            if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
                QApplication::processEvents();
                previewGap = footGap(p, p->dw_print);
                if (window == QLatin1String("w_rcsr"))
                    p->grab().save(tarvo::test::screenPath(QStringLiteral("w_printview_list.png")));
                rt::close(p);
            }
        });
        rt::triggerEvent(list, QStringLiteral("ue_print"));
        QApplication::processEvents();
        if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
            QApplication::processEvents();
            previewGap = footGap(p, p->dw_print);
            rt::close(p);
        }
        QVERIFY2(previewGap >= 0 && previewGap <= rt::unitsToPixels(14, rt::Axis::Y) + 1,
                 qPrintable(QString::number(previewGap)));
        rt::close(list);
    }

    // Follows one month from the sale lines to a saved sheet: worked out, filled in, saved,
    // reopened, then worked out again on request. Net pay is base pay less deduction plus
    // commission.
    void salarySheet()
    {
        // Shop 1's sale lines of December: 1.50 stored, 2.00 worked out from
        // the line (mode 1 at 0.1 of 20.00); a voided sale and November's
        // sale do not count, nor shop 2's line of the same number.
        QVERIFY(
            run(db(), "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (102, '1', '02', 'S1李', '门店')"));
        QVERIFY(run(db(),
                    "UPDATE T_BillDetail SET SalesmanID = 'S1张', NDate = '2026-12-01 09:00:00', TcMoney = 1.5 "
                    "WHERE IID = 101"));
        QVERIFY(run(db(),
                    "UPDATE T_BillDetail SET SalesmanID = 'S1张', NDate = '2026-12-01 09:00:00', TcMoney = NULL, "
                    "Tcfs = 1, Tcbl = 0.1, Amount = 1, Price = 20, InPrice = 12 WHERE IID = 102"));
        QVERIFY(run(db(),
                    "UPDATE T_BillDetail SET SalesmanID = 'S1张', NDate = '2026-12-01 09:00:00', TcMoney = 9 "
                    "WHERE RegID = '2'"));
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill (IID, RegID, BillNO, NDate, IsPos, IsCancel) VALUES "
                    "(105, '1', 'V1', '2026-12-01 10:00:00', 1, 1), (106, '1', 'N1', '2026-11-30 10:00:00', 1, 0), "
                    "(107, '1', 'L1', '2026-12-31 23:00:00', 1, 0)"));
        // The amounts are chosen so that a wrongly counted line shows in the total: the voided
        // sale would add 100, November's 50. The sale at 23:00 on the 31st must still count as
        // December. Its three lines add up to exactly 1, but to 0.99 if each were rounded to cents
        // first.
        QVERIFY(run(db(),
                    "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, SalesmanID, ProductID, Amount, Price, "
                    "TcMoney) VALUES (105, '1', 'V1', '2026-12-01 10:00:00', 'S1张', 'P1', 1, 10, 100), "
                    "(106, '1', 'N1', '2026-11-30 10:00:00', 'S1张', 'P1', 1, 10, 50), "
                    "(107, '1', 'L1', '2026-12-31 23:00:00', 'S1李', 'P1', 1, 10, 0.333333), "
                    "(108, '1', 'L1', '2026-12-31 23:00:00', 'S1李', 'P1', 1, 10, 0.333333), "
                    "(109, '1', 'L1', '2026-12-31 23:00:00', 'S1李', 'P1', 1, 10, 0.333334)"));
        QCOMPARE(db().commit(), 0);

        rt::open(QStringLiteral("w_salary"));
        auto* w = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(w);
        // Year and month are folded into one number, so a single check covers both.
        QCOMPARE(w->year() * 100 + w->month(), 202612);
        QCOMPARE(w->st_state->text(), QStringLiteral("本月工资尚未保存"));
        QCOMPARE(w->dw_main->rowCount(), 2);
        QCOMPARE(w->dw_main->getItemString(1, "salesmanname"), QStringLiteral("S1张"));
        QCOMPARE(num(w->dw_main->getItemString(1, "commission")), QStringLiteral("3.5"));
        QCOMPARE(num(w->dw_main->getItemString(2, "commission")), QStringLiteral("1"));
        w->dw_main->setItem(1, "basepay", rt::Decimal(3000));
        w->dw_main->setItem(1, "deduction", rt::Decimal(100));
        w->dw_main->setItem(2, "basepay", dec("2500.5"));
        // 3000 − 100 + 3.5 = 2903.5 for the first row and 2500.5 + 1 = 2501.5 for the second,
        // which makes 5405 for the sheet.
        QCOMPARE(num(w->dw_main->describe("evaluate('netpay', 1)")), QStringLiteral("2903.5"));
        QCOMPARE(num(w->dw_main->describe("evaluate('c_netpay', 0)")), QStringLiteral("5405"));
        w->cb_save->triggerClicked();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"工资数据保存成功！"});
        // The second row was given no deduction; it is expected to be stored as 0.
        QCOMPARE(count("SELECT SalesmanID, SalesmanName, BasePay, Deduction, Commission, NetPay FROM T_Salary "
                       "WHERE RegID = '1' AND NYear = 2026 AND NMonth = 12 ORDER BY SalesmanID"),
                 QStringLiteral("01|S1张|3000|100|3.5|2903.5\n02|S1李|2500.5|0|1|2501.5"));
        QCOMPARE(count("SELECT COUNT(*) FROM T_Salary WHERE RegID = '2'"), QStringLiteral("0"));

        QTemporaryDir dir;
        const QStringList book = tarvo::test::exportedRows(
            *fx.dialogs, dir.filePath("salary.xlsx"), [&] { w->cb_export->triggerClicked(); }, 6);
        QVERIFY2(book.join('\n').contains(QStringLiteral("2903.5")), qPrintable(book.join('\n')));

        // Saved: the month opens as saved, later sales do not change it.
        rt::close(w);
        // Worked out afresh the commission would now be 7 + 2 = 9. The sheet must keep showing 3.5
        // until the calculation is asked for, since a saved month is a record of what was agreed
        // at the time.
        QVERIFY(run(db(), "UPDATE T_BillDetail SET TcMoney = 7 WHERE IID = 101"));
        QCOMPARE(db().commit(), 0);
        rt::open(QStringLiteral("w_salary"));
        // The old pointer belongs to the closed window, so it has to be fetched again before use.
        w = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(w);
        QCOMPARE(w->st_state->text(), QStringLiteral("本月工资已保存"));
        QCOMPARE(num(w->dw_main->getItemString(1, "basepay")), QStringLiteral("3000"));
        QCOMPARE(num(w->dw_main->getItemString(1, "commission")), QStringLiteral("3.5"));
        // Worked out again on request, the typed pay kept.
        w->cb_calc->triggerClicked();
        QCOMPARE(num(w->dw_main->getItemString(1, "commission")), QStringLiteral("9"));
        QCOMPARE(num(w->dw_main->getItemString(1, "basepay")), QStringLiteral("3000"));
        // Another month has no sheet yet.
        w->ddlb_month->selectItem(QStringLiteral("11"));
        w->cb_read->triggerClicked();
        QCOMPARE(w->st_state->text(), QStringLiteral("本月工资尚未保存"));
        // This is the sale of 30 November that was kept out of December. It also shows that a
        // month without a saved sheet is worked out from its sales when it is read.
        QCOMPARE(num(w->dw_main->getItemString(1, "commission")), QStringLiteral("50"));
    }

    // The three windows as the shop sees them.
    void screens()
    {
        // The toolbar's pictures as the program folder holds them.
        const QString before = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(TARVO_SOURCE_DIR "/program"));
        // The current directory belongs to the whole process. The guard puts it back even when a
        // failed check leaves the test early.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        rt::open(QStringLiteral("w_rcsr"));
        auto* list = clienttest::openWindow<pos::DailyBook>("w_rcsr");
        QVERIFY(list);
        typeEntry({"S1收入", "120", "现金", "门店活动收入"});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        typeEntry({"其他收入", "35.5", "微信", ""});
        rt::triggerEvent(list, QStringLiteral("ue_new"));
        // The qualified name picks Qt's own resize, which takes pixels, whatever resize the window
        // class itself declares.
        list->QWidget::resize(1100, 560);
        QApplication::processEvents();
        QVERIFY(list->grab().save(tarvo::test::screenPath(QStringLiteral("w_rcsr.png"))));

        // The dialog is closed without OK after its picture is taken, so the expense is shown but
        // not entered. The handler waits until ue_new is triggered further down.
        tarvo::test::inModal([](QWidget* m) {
            auto* e = qobject_cast<pos::w_rcsz_edit*>(m);
            QVERIFY(e);
            e->ddlb_item->selectItem(QStringLiteral("水电费"));
            e->em_money->setValue(rt::Value(dec("268.4")));
            e->sle_rem->setText(QStringLiteral("十一月电费"));
            QApplication::processEvents();
            QVERIFY(e->grab().save(tarvo::test::screenPath(QStringLiteral("w_rczc_edit.png"))));
            rt::close(e);
        });
        rt::open(QStringLiteral("w_rczc"));
        auto* expenses = clienttest::openWindow<pos::DailyBook>("w_rczc");
        QVERIFY(expenses);
        rt::triggerEvent(expenses, QStringLiteral("ue_new"));

        // The sale lines are dated at the fixed clock's moment so that they fall in the month the
        // salary window opens on.
        QVERIFY(run(db(), "UPDATE T_BillDetail SET SalesmanID = 'S1张', TcMoney = 12.5, NDate = ? WHERE RegID = '1'",
                    {kNow}));
        QCOMPARE(db().commit(), 0);
        rt::open(QStringLiteral("w_salary"));
        auto* w = clienttest::openWindow<pos::w_salary>("w_salary");
        QVERIFY(w);
        w->dw_main->setItem(1, "basepay", rt::Decimal(3000));
        w->dw_main->setItem(1, "deduction", rt::Decimal(50));
        QApplication::processEvents();
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_salary.png"))));
    }

private:
    Fixture fx;
    // Made anew by init and released by cleanup before the fixture is torn down. Members are
    // destroyed in reverse order, so declared after the fixture it would also go first.
    std::unique_ptr<rt::FixedClock> clock;
};

// Supplies main() with the application object and runs the private slots as tests. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDailyBooks)
#include "test_daily_books.moc"
