/*
 * Drives the stock window w_store and the price dialog w_chg_price through their events and
 * controls, then checks what the user sees against what the database holds. A test that opens a
 * window makes its own Installation, usually fills it with the four stock rows of stockFixture,
 * sets gs_userid where rights matter, and only then opens the window, because rows and prices are
 * checked straight after opening. Modal pickers and previews block the caller, so their answers
 * are scheduled before the event that opens them. Session state and globals outlive a test
 * function, and cleanup resets them between runs.
 */
#include "business/stock/w_chg_price.h"
#include "business/stock/w_store.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/w_printview.h"
#include "frame/w_dict_select.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/treeview.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QScrollBar>
#include <QTemporaryDir>

using clienttest::Installation;

namespace {

// Stores A and AB, brands with a prefix and a NULL one, products P1 and
// P10, one expiring soon, limits on P1 (min 10) and P10 (max 100).
QString stockFixture()
{
    // The dates hang on the current day so that the cases with a day limit hold whenever they run.
    // This one lies 3 days ahead, the next one 1 day back; a limit of 5 days takes in both, since
    // -1 <= 5 as well.
    const QString soon = rt::today().addDays(3).toString(QStringLiteral("yyyy-MM-dd"));
    const QString past = rt::today().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Tests address these rows by IID and by grid position, which agree: IID 4 is grid row 4,
    // A/Q5. A new or moved row shifts the expected lists and counts below. The text ends without a
    // semicolon, so a caller that adds a statement begins with one. The brand '%牌' passes through
    // arg() unchanged because no digit follows its percent sign.
    return QStringLiteral(
               "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
               "('00069901', '0006', '仓库', 'A', 'A'), ('00069902', '0006', '仓库', 'AB', 'AB'), "
               "('01019901', '0101', '商品类别', '01', '食品'), ('01019902', '0101', '商品类别', '0101', '饮料'), "
               "('01019903', '0101', '商品类别', '02', '用品');"
               "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, MinNum, MaxNum) VALUES "
               "(1, 'P1', '苹果汁', 'pgz', 10, 0), (2, 'P10', '苹果', 'pg', 0, 100), (3, 'Q5', '肥皂', 'fz', 0, 0);"
               "INSERT INTO T_Store (IID, Ck, PID, PName, PP, TypeCode, Ph, Amount, InPrice, Price, Dqsj) VALUES "
               "(1, 'A', 'P1', '苹果汁', '牌子', '0101', '', 3, 2, 5, '%1'), "
               "(2, 'AB', 'P1', '苹果汁', '牌', '0101', '', 20, 2, 5, NULL), "
               "(3, 'A', 'P10', '苹果', NULL, '01', '', 150, 1, 3, '%2'), "
               "(4, 'A', 'Q5', '肥皂', '%牌', '02', '', 4, 1, 2, NULL)")
        .arg(soon, past);
}

// Writes the grid as store/product in the order shown, so that one list comparison checks content,
// count and order together. The store is needed because P1 is stocked in both A and AB.
QStringList pids(rt::DataWindow* dw)
{
    // Rows count from 1, and rowCount() is itself a valid row, hence the <= in the loop.
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "ck") + "/" + dw->getItemString(r, "pid");
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a test with a _data slot once per
// newRow, with cleanup after each of those runs. A test must therefore not count on rows or
// windows left by an earlier one.
class TestWStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Runs after a failed test too. By then the locals of the test function, its Installation
    // among them, are already destroyed.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
        // Several tests log in as admin or u1 through this global. Left set, it would give the
        // next test that user's rights.
        gs_userid.clear();
    }

    // The store choice from the store dictionary: its entries in their
    // order, neither the type's heading row (no code) nor other types.
    void storeChoice()
    {
        Installation db;
        QVERIFY(db.ok);
        // Adds three entries of the store type to the fixture: one with an empty code, one with a
        // NULL code, and one whose code and name hold a quote. The first two must stay out of the
        // list, the last must come through intact.
        QVERIFY(mdtest::run(db, stockFixture() + QStringLiteral(
                                    ";INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                                    "('00069905', '0006', '仓库', '', '空码'), ('00069903', '0006', '仓库', NULL, '无码'), "
                                    "('00069904', '0006', '仓库', 'C''1', 'O''Neil')")));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        QStringList items;
        // List entries count from 1, like grid rows.
        for (int i = 1; i <= w->ddplb_ck->totalItems(); ++i)
            items << w->ddplb_ck->text(i);
        QCOMPARE(items.first(), QStringLiteral("全部"));
        // The first two lack a code; 食品 has one but belongs to the category type 0101, so it shows
        // that the type is checked too.
        for (const char* name : {"空码", "无码", "食品"})
            QVERIFY2(!items.contains(QString::fromUtf8(name)), name);
        // indexOf on a string list compares whole entries, so "A" does not hit "AB". A missing
        // entry gives -1, which breaks the chain of comparisons below; a must exceed 0 because 全部
        // holds place 0.
        const int a = int(items.indexOf("A")), ab = int(items.indexOf("AB")), o = int(items.indexOf("O'Neil"));
        QVERIFY(a > 0 && a < ab && ab < o);
    }

    void limitsFilter_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("filter");
        // A field of blanks counts as empty, and without limits the filter is an empty string,
        // which leaves the rows unfiltered.
        QTest::newRow("none") << ""
                              << " "
                              << "";
        // Blanks around the number are trimmed, and no AND is left over when the other field is
        // empty.
        QTest::newRow("stock 5") << " 5 "
                                 << ""
                                 << "amount < 5";
        QTest::newRow("letters add nothing") << "abc"
                                             << "7"
                                             << "daysafter(today(), date(dqsj)) <= 7";
        // Negative and fractional numbers are accepted, and 0 days is a real limit, not the same
        // as an empty field.
        QTest::newRow("both") << "-2.5"
                              << "0"
                              << "amount < -2.5 AND daysafter(today(), date(dqsj)) <= 0";
        // The typed text ends up inside a filter expression, so it must be a number as a whole.
        // Text that merely starts with one, such as 1 or 1=1, adds no condition at all.
        QTest::newRow("an expression is no number") << "1 or 1=1"
                                                    << "5'"
                                                    << "";
    }
    // limitsFilter is static and works on its two strings alone, so neither a window nor a
    // database is needed here. The comparison is on the exact text, spacing included.
    void limitsFilter()
    {
        QFETCH(QString, num);
        QFETCH(QString, days);
        QFETCH(QString, filter);
        QCOMPARE(w_store::limitsFilter(num, days), filter);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("rows");
        // A/P10 has a NULL brand and must still appear while the brand box is empty; a plain LIKE
        // on NULL would drop it.
        QTest::newRow("all") << "全部"
                             << ""
                             << ""
                             << ""
                             << ""
                             << "" << QStringList{"A/P1", "AB/P1", "A/P10", "A/Q5"};
        // The store is compared as a whole. Taken as a prefix, A would bring in AB/P1 too.
        QTest::newRow("A is not AB") << "A"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "" << QStringList{"A/P1", "A/P10", "A/Q5"};
        // The brand is matched from its start: 牌 finds 牌子 and 牌 but not %牌, and once a brand is
        // typed the NULL one no longer matches.
        QTest::newRow("brand prefix") << "全部"
                                      << "牌"
                                      << ""
                                      << ""
                                      << ""
                                      << "" << QStringList{"A/P1", "AB/P1"};
        // The typed % stands for any run of characters, so %子 reaches 牌子. Taken literally it would
        // find nothing, since the one brand that starts with a percent sign is %牌.
        QTest::newRow("percent typed is a wildcard") << "全部"
                                                     << "%子"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{"A/P1"};
        // The underscore needs exactly one character before 牌. That fits %牌, whereas 牌 alone has
        // nothing in front and 牌子 has 子 in second place.
        QTest::newRow("underscore typed is one character") << "全部"
                                                           << "_牌"
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "" << QStringList{"A/Q5"};
        // No brand in the fixture starts with this character, so the list must come out empty
        // rather than unfiltered.
        QTest::newRow("the escape character is a character") << "全部"
                                                             << "!"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "" << QStringList{};
        // The name is filled in along with the product because the product counts only while the
        // name box holds text. P10 would slip in here if the product were matched as a prefix.
        QTest::newRow("P1 is not P10") << "全部"
                                       << ""
                                       << "苹果汁"
                                       << "P1"
                                       << ""
                                       << "" << QStringList{"A/P1", "AB/P1"};
        QTest::newRow("store and product") << "A"
                                           << ""
                                           << "苹果汁"
                                           << "P1"
                                           << ""
                                           << "" << QStringList{"A/P1"};
        // Same product as above but with the name box empty: the product left in sle_pid is
        // ignored and the four rows return.
        QTest::newRow("picked product dropped with the name") << "全部"
                                                              << ""
                                                              << ""
                                                              << "P1"
                                                              << ""
                                                              << "" << QStringList{"A/P1", "AB/P1", "A/P10", "A/Q5"};
        // Amounts are 3, 20, 150 and 4, and the limit is exclusive, so 3 and 4 remain.
        QTest::newRow("stock below 5") << "全部"
                                       << ""
                                       << ""
                                       << ""
                                       << "5"
                                       << "" << QStringList{"A/P1", "A/Q5"};
        QTest::newRow("abc adds no limit") << "全部"
                                           << ""
                                           << ""
                                           << ""
                                           << "abc"
                                           << "" << QStringList{"A/P1", "AB/P1", "A/P10", "A/Q5"};
        // Days to expiry are 3 for A/P1 and -1 for A/P10, so goods already expired are listed as
        // well. The two rows with a NULL date drop out.
        QTest::newRow("expiring within 5 days") << "全部"
                                                << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "5" << QStringList{"A/P1", "A/P10"};
        // The limits are joined by AND. Store A leaves amounts 3, 150 and 4; below 100 leaves 3
        // and 4; of these only A/P1 has an expiry date.
        QTest::newRow("both limits") << "A"
                                     << ""
                                     << ""
                                     << ""
                                     << "100"
                                     << "5" << QStringList{"A/P1"};
    }
    void filters()
    {
        QFETCH(QString, store);
        QFETCH(QString, brand);
        QFETCH(QString, name);
        QFETCH(QString, pid);
        QFETCH(QString, num);
        QFETCH(QString, days);
        QFETCH(QStringList, rows);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        // The window must open with no store chosen and the list already filled. The case then
        // sets its fields, and the list is compared after the refresh event.
        QCOMPARE(w->ddplb_ck->text(), QStringLiteral("全部"));
        QCOMPARE(w->dw_bill->rowCount(), 4);
        w->ddplb_ck->selectItem(store);
        w->sle_pp->setText(brand);
        w->sle_name->setText(name);
        w->sle_pid->setText(pid);
        w->sle_num->setText(num);
        w->sle_bzq->setText(days);
        w->triggerEvent("ue_Refresh");
        QCOMPARE(pids(w->dw_bill), rows);
        // A chosen store or product is asked for as such, so that the
        // statement can use the table's index.
        const QString select = w->dw_bill->dataStore().getSQLSelect();
        // The SELECT holds the text :ls_ck = '' just when no store is chosen. Comparing two
        // booleans checks both directions: the text must be there for 全部 and gone for A.
        QCOMPARE(select.contains(QStringLiteral(":ls_ck = ''")), store == u"全部");
        // An empty name has the same effect as an empty product, which is the rule of the case
        // where the picked product is dropped with the name.
        QCOMPARE(select.contains(QStringLiteral(":ls_pid = ''")), pid.isEmpty() || name.isEmpty());
    }

    void rightsAndLimits_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("prices"); // inprice/price of row 1
        // Row 1 is stored with InPrice 2 and Price 5. A price the user may not see reads as 0, and
        // the two rights work independently of each other.
        QTest::newRow("admin") << "admin"
                               << ""
                               << "2/5";
        QTest::newRow("no rights") << "u1"
                                   << ""
                                   << "0/0";
        QTest::newRow("cost only") << "u1"
                                   << "100103"
                                   << "2/0";
        QTest::newRow("retail only") << "u1"
                                     << "100104"
                                     << "0/5";
    }
    void rightsAndLimits()
    {
        QFETCH(QString, user);
        QFETCH(QString, rights);
        QFETCH(QString, prices);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        // The right is stored for u1, the user in the cases that name one. The admin case has none
        // and must see both prices regardless.
        if (!rights.isEmpty())
            QVERIFY(db.exec("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES (1, 'u1', ?)",
                            {rt::Value(rights)}));
        // Must come before the window is opened, because the prices are read from the grid right
        // after opening, with no refresh in between.
        gs_userid = user;
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        rt::DataWindow* g = w->dw_bill;
        QCOMPARE(g->getItemDecimal(1, "inprice").toShortString() + "/" + g->getItemDecimal(1, "price").toShortString(),
                 prices);
        // Limits from the product: min 10 on P1, max 100 on P10, none on Q5.
        QStringList limits, red;
        for (int r = 1; r <= g->rowCount(); ++r) {
            limits << g->getItemString(r, "minnum") + "-" + g->getItemString(r, "maxnum");
            // Evaluates the condition for one row in the grid's own expression language. A limit
            // of 0 means no limit, which the > 0 tests provide for; without the one on maxnum, any
            // stock above zero would count as over the maximum.
            red << g->describe(
                QStringLiteral("evaluate('%1', %2)")
                    .arg("if((minnum > 0 and amount < minnum) or (maxnum > 0 and amount > maxnum), 1, 0)")
                    .arg(r));
        }
        QCOMPARE(limits, QStringList({"10-0", "10-0", "0-100", "0-0"}));
        // Row by row: 3 < 10 is short, 20 is enough for a minimum of 10, 150 > 100 is too much,
        // and Q5 has no limits.
        QCOMPARE(red, QStringList({"1", "0", "1", "0"}));
        // The evaluation above uses the test's own copy of the condition. This line ties it to the
        // grid by looking for the minimum half in the colour expression of column ck.
        QVERIFY(g->describe("ck.color").contains("minnum > 0 and amount < minnum"));
    }

    void treeNarrowsAndRefreshRestores()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        gs_userid = "admin";
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        // Find the item of category 01 below the root.
        const long root = w->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
        long h = w->tv_1->findItem(rt::TreeNavigation::ChildTreeItem, root);
        rt::TreeViewItem item;
        QVERIFY(w->tv_1->getItem(h, item) == 1);
        // Checks the category code before the click, so that a change in the tree's order fails
        // here and not as a puzzling row list further down.
        QCOMPARE(item.data.toString(), QStringLiteral("01"));
        // Choosing 01 also takes in its subcategory 0101: both P1 rows carry 0101 and P10 carries
        // 01. Q5 under 02 is left out.
        w->tv_1->onClicked(h);
        QCOMPARE(pids(w->dw_bill), QStringList({"A/P1", "AB/P1", "A/P10"}));
        // Row 3 is A/P10 both in the narrowed list and in the full one. The refresh must lift the
        // tree's restriction and still leave row 3 current.
        w->dw_bill->setRow(3);
        w->triggerEvent("ue_Refresh");
        QCOMPARE(w->dw_bill->rowCount(), 4);
        QCOMPARE(w->dw_bill->getRow(), 3);
        w->show();
        QCoreApplication::processEvents();
        // Pictures are written only when this variable names a directory; no check depends on
        // them.
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + "/w_store.png");
    }

    // The grid's 合计 row in view above its scroll bar at the designed size,
    // the last row scrolled to; maximised, the grid takes the room.
    void totalsRowInViewAndMaximised()
    {
        Installation db;
        QVERIFY(db.ok);
        QString many = stockFixture() + QStringLiteral(";INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Amount, InPrice) VALUES ");
        // A batch each: one store, product and batch has one row.
        for (int i = 0; i < 60; ++i)
            many += QStringLiteral("%1(%2, 'AB', 'Q5', '肥皂', 'B%2', 1, 1)").arg(i ? QStringLiteral(", ") : QString()).arg(100 + i);
        QVERIFY(mdtest::run(db, many));
        gs_userid = "admin";
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        w->show();
        QCoreApplication::processEvents();
        rt::DataWindow* dw = w->dw_bill;
        // Scrolls to the end, lets Qt handle pending events so that the geometry is current, then
        // requires the totals object to lie within the viewport. The viewport leaves out the
        // scroll bars, so a total hidden behind the horizontal one fails. The grid itself must
        // also fit inside its parent.
        const auto inView = [dw] {
            dw->verticalScrollBar()->setValue(dw->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            const QRect foot = dw->objectRect(QStringLiteral("s_c_money"), 0);
            return !foot.isEmpty() && foot.top() >= 0 && foot.bottom() <= dw->viewport()->rect().bottom()
                   && dw->parentWidget()->rect().contains(dw->geometry());
        };
        QVERIFY(inView());
        // The grid's right and bottom edges keep their distance from the
        // client's as the window grows, and when it is maximised.
        QWidget* client = dw->parentWidget();
        // QRect::right() and bottom() give the last pixel inside, so these distances are one more
        // than the visible gap. That does no harm, as they are only compared with values taken the
        // same way.
        const int right = client->width() - dw->geometry().right();
        const int below = client->height() - dw->geometry().bottom();
        const QSize before = dw->size();
        // The qualified call picks Qt's own resize in pixels, whatever resize a class in between
        // may declare.
        w->QWidget::resize(w->width() + 300, w->height() + 200);
        QCoreApplication::processEvents();
        // The grid must take up the whole growth, 300 by 200, which means its top left corner
        // stays put while the other two edges follow the window.
        QCOMPARE(dw->size(), before + QSize(300, 200));
        QVERIFY(inView());
        w->showMaximized();
        QCoreApplication::processEvents();
        QCOMPARE(client->width() - dw->geometry().right(), right);
        QCOMPARE(client->height() - dw->geometry().bottom(), below);
        QVERIFY(inView());
        // The tree and the grid must end at the same height when maximised, so the tree has to
        // stretch as well.
        QCOMPARE(w->tv_1->geometry().bottom(), dw->geometry().bottom());
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + "/w_store_max.png");
    }

    void deleteOnlyEmptyRows_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << "0"
                           << "";
        // A NULL amount counts as empty stock, so the row may go. A negative one, below, does not:
        // the amount has to be zero, not merely without goods.
        QTest::newRow("null") << "NULL"
                              << "";
        QTest::newRow("5") << "5"
                           << "只能删除库存为0的记录！";
        QTest::newRow("-5") << "-5"
                            << "只能删除库存为0的记录！";
    }
    void deleteOnlyEmptyRows()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        // The amount is put into the statement as text because NULL has to arrive as the SQL
        // keyword; bound as a string it would be the word.
        QVERIFY(db.exec("UPDATE T_Store SET Amount = " + amount + " WHERE IID = 4"));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        // The delete event works on the current row. Grid row 4 is IID 4, the row just changed.
        w->dw_bill->setRow(4);
        w->triggerEvent("ue_Del");
        // An empty message in the case means the delete goes through without any message. The
        // table and the grid are then both counted, so a row removed from just one of them is
        // noticed.
        QCOMPARE(dialogs.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Store").toLong(), message.isEmpty() ? 3 : 4);
        QCOMPARE(w->dw_bill->rowCount(), message.isEmpty() ? 3 : 4);
    }

    // Print: nothing on an empty list, else the printer set-up and the
    // preview. Export: the titles "库存" and "时间：" with the moment.
    void printAndExport()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        int previews = 0;
        // Runs while the preview is modal: it counts and closes the live w_printview windows.
        // Without the close, the print event would not return. The isLive() test passes over
        // windows that are closed but still exist.
        auto closePreview = [&previews] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                    ++previews;
                    rt::close(p);
                }
        };
        // Empties the list through the grid's filter and leaves the table alone, so that clearing
        // the filter brings the rows back for the second print.
        w->dw_bill->setFilter("pid = 'none'");
        w->dw_bill->filter();
        QCOMPARE(w->dw_bill->rowCount(), 0);
        w->triggerEvent("ue_Print");
        QCOMPARE(dialogs.printerSetups(), 0);
        QCOMPARE(previews, 0);
        w->dw_bill->setFilter(QString());
        w->dw_bill->filter();
        // Has to be scheduled before the event, since ue_Print returns only after the preview has
        // closed.
        clienttest::whenModal(closePreview);
        w->triggerEvent("ue_Print");
        QCOMPARE(dialogs.printerSetups(), 1);
        QCOMPARE(previews, 1);

        QTemporaryDir out;
        const QString book = out.filePath(QStringLiteral("store.xlsx"));
        dialogs.answerFileSave(book);
        // Replaces the step that opens the finished workbook with one that just reports success,
        // so that no spreadsheet program starts. The former opener is put back right after the
        // export because the setting is not bound to this test.
        const auto previous = setExcelOpener([](const QString&) { return true; });
        // Taken before the export to give the day expected in the title.
        const QDateTime before = rt::now();
        w->triggerEvent("ue_Export");
        setExcelOpener(previous);
        rt::WorkbookReader r;
        QVERIFY2(r.open(book), qPrintable(r.error()));
        QCOMPARE(r.text(1, 1), QStringLiteral("库存"));
        QVERIFY2(r.text(2, 1).startsWith(QStringLiteral("时间：") + before.toString(QStringLiteral("yyyy-MM-dd "))),
                 qPrintable(r.text(2, 1)));
        // The title must be as long as this pattern, 3 + 19 = 22 characters, which shows that the
        // time of day is written down to the second without comparing its value.
        QCOMPARE(r.text(2, 1).size(), QStringLiteral("时间：yyyy-MM-dd hh:mm:ss").size());
    }

    void priceDialogRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("inprice");
        QTest::addColumn<QString>("price");
        // Written as text/enabled for the cost price, then the retail price. 2/1 5/1 means 2 and
        // 5, both open; /0 is an empty, disabled field.
        QTest::addColumn<QString>("shown");  // what the two fields show, and whether they are open
        QTest::addColumn<QString>("stored"); // InPrice|Price afterwards
        QTest::addColumn<QString>("message");
        QTest::newRow("admin") << "admin"
                               << ""
                               << "2.5"
                               << "6"
                               << "2/1 5/1"
                               << "2.5|6"
                               << "";
        // The test sets 9 in the closed cost field, yet the stored cost stays 2: a field without
        // its right is not written, whatever text it holds.
        QTest::newRow("retail only") << "u1"
                                     << "100104"
                                     << "9"
                                     << "7"
                                     << "/0 5/1"
                                     << "2|7"
                                     << "";
        QTest::newRow("cost only") << "u1"
                                   << "100103"
                                   << "3"
                                   << "9"
                                   << "2/1 /0"
                                   << "3|5"
                                   << "";
        // One bad price stops the whole change. The 6 is valid but is not stored either, and the
        // dialog stays open with the message.
        QTest::newRow("not a number") << "admin"
                                      << ""
                                      << "2'"
                                      << "6"
                                      << "2/1 5/1"
                                      << "2|5"
                                      << "价格修改没有成功！价格必须为数字！";
    }
    void priceDialogRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, right);
        QFETCH(QString, inprice);
        QFETCH(QString, price);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        if (!right.isEmpty())
            QVERIFY(db.exec("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID) VALUES (1, 'u1', ?)",
                            {rt::Value(right)}));
        gs_userid = user;
        tarvo::test::ScriptedDialogs dialogs;
        QString seen;
        bool open = false;
        // The dialog receives the IID of the stock row as text. What it shows is copied into
        // locals inside the callback and compared after runModal, when the dialog may be gone.
        mdtest::runModal<w_chg_price>("w_chg_price", rt::Value("1"), [&](w_chg_price* w) {
            seen = w->em_inprice->text() + "/" + QString::number(w->em_inprice->isEnabled()) + " " + w->em_price->text()
                + "/" + QString::number(w->em_price->isEnabled());
            w->em_inprice->setText(inprice);
            w->em_price->setText(price);
            w->cb_ok->triggerClicked();
            // Read after the click: the dialog closes itself on success and stays live on a
            // failure, which is compared below with whether a message was expected.
            open = w->isLive();
        });
        QCOMPARE(seen, shown);
        QCOMPARE(dialogs.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(open, !message.isEmpty());
        QCOMPARE(db.value("SELECT InPrice FROM T_Store WHERE IID = 1").toDecimal().toShortString() + "|"
                     + db.value("SELECT Price FROM T_Store WHERE IID = 1").toDecimal().toShortString(),
                 stored);
    }

    void priceDialogGoneRow()
    {
        Installation db;
        QVERIFY(db.ok);
        gs_userid = "admin";
        tarvo::test::ScriptedDialogs dialogs;
        bool open = false;
        // No fixture is loaded, so row 99 does not exist and the update can change nothing. The
        // dialog has to report this rather than close as if the prices were stored.
        mdtest::runModal<w_chg_price>("w_chg_price", rt::Value("99"), [&](w_chg_price* w) {
            // The two price lines in their frame, the button below it.
            QVERIFY(w->gb_1);
            // geometry() is relative to the parent widget, so comparing the frame with the fields
            // and the button is valid only while they share one parent.
            const QRect frame = w->gb_1->geometry();
            for (QWidget* c : std::initializer_list<QWidget*>{w->st_1, w->em_inprice, w->st_price, w->em_price})
                QVERIFY(frame.contains(c->geometry()));
            QVERIFY(w->cb_ok->geometry().top() > frame.bottom());
            w->em_inprice->setText("1");
            w->em_price->setText("2");
            w->cb_ok->triggerClicked();
            // A QVERIFY that fails above returns from the callback alone, not from the test. The
            // variable then keeps its false and the check after runModal fails too.
            open = w->isLive();
        });
        QVERIFY(open);
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QVERIFY(dialogs.messages().texts().first().startsWith("价格修改没有成功！"));
    }

    void productSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name"); // the name field afterwards
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("rows");
        // When nothing matches, the name and product boxes are emptied and the list of four rows
        // is left as it was.
        QTest::newRow("none") << "橘子"
                              << ""
                              << "" << 4;
        // A single match is taken without a picker: the typed code is replaced by the product's
        // name, the code goes to sle_pid and the list is narrowed to it.
        QTest::newRow("one by code") << "Q5"
                                     << "肥皂"
                                     << "Q5" << 1;
        QTest::newRow("quote finds nothing") << "苹果'"
                                             << ""
                                             << "" << 4;
        // P10 contains 10 but does not begin with it, so this counts as no match.
        QTest::newRow("a code holding it elsewhere") << "10"
                                                     << ""
                                                     << "" << 4;
        // 苹果 matches both 苹果汁 and 苹果, so the picker opens. The one row is left from the refresh on
        // P10 made before the search.
        QTest::newRow("several, picker cancelled") << "苹果"
                                                   << ""
                                                   << "" << 1;
    }
    void productSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, pid);
        QFETCH(int, rows);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        const bool several = typed == "苹果";
        if (several) {
            // A cancelled picker drops an earlier pick; the rows stay.
            w->sle_name->setText("苹果");
            w->sle_pid->setText("P10");
            w->triggerEvent("ue_Refresh");
            // The picker is modal within sle_name_enter(), so the call that closes it must be
            // waiting beforehand.
            clienttest::whenModal([] {
                if (auto* picker = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_product_find")))
                    rt::close(picker);
            });
        }
        w->sle_name->setText(typed);
        w->sle_name_enter();
        QCOMPARE(w->sle_name->text(), name);
        QCOMPARE(w->sle_pid->text(), pid);
        QCOMPARE(w->dw_bill->rowCount(), rows);
    }

    // The brand label, a link, picks a brand from the dictionary into the
    // brand box; closed without a choice it empties the box.
    void brandLabel()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        QVERIFY(db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                        "('00059901', '0005', '品牌', 'B1', '牌子')"));
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        QCOMPARE(w->st_pp->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(w->st_pp->font().underline());
        QStringList parms;
        // The first round picks the brand, the second closes the window without a choice.
        for (const QString& answer : {QStringLiteral("牌子"), QString()}) {
            clienttest::whenModal([&parms, answer] {
                auto* d = qobject_cast<w_dict_select*>(rt::Session::instance().findOpenWindow("w_dict_select"));
                // If the window is not found nothing is recorded, and the comparison of titles at
                // the end fails.
                if (!d)
                    return;
                parms << d->title();
                for (int r = 1; r <= d->dw_select->rowCount(); ++r)
                    if (!answer.isEmpty() && d->dw_select->getItemString(r, "name") == answer) {
                        d->dw_select_doubleclicked(r);
                        return;
                    }
                rt::close(d);
            });
            // Filled anew in each round, so that both results, 牌子 and empty, are real changes of
            // the box.
            w->sle_pp->setText(QStringLiteral("旧"));
            // A real mouse click on the label, so the connection from the label to its handler is
            // tested as well.
            QTest::mouseClick(w->st_pp, Qt::LeftButton);
            QCOMPARE(w->sle_pp->text(), answer);
        }
        QCOMPARE(parms, (QStringList{"品牌", "品牌"}));
    }

    void maintenanceCodeArmsTheLabels()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        // The only document line in this test: 8 pieces of P1 into store A, while the stock row
        // says 3. A recount must therefore arrive at 8.
        QVERIFY(db.exec(
            "INSERT INTO T_BillInDetail (IID, BillNO, ProductID, Ck, Ph, Amount) VALUES (1, 'I1', 'P1', 'A', '', 8)"));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        // The leading blank makes this a different text, and the labels must not respond to it:
        // the amount stays 3 and no message appears.
        w->sle_name->setText(" 71430");
        w->st_3->onDoubleClicked();
        w->st_2->onDoubleClicked();
        QCOMPARE(db.value("SELECT Amount FROM T_Store WHERE IID = 1").toLong(), 3);
        QVERIFY(dialogs.messages().texts().isEmpty());
        w->sle_name->setText("71430");
        // Recounts the amount from the documents, 3 becoming 8, and leaves the brand of the row in
        // place.
        w->st_4->onDoubleClicked();
        QCOMPARE(db.value("SELECT Amount FROM T_Store WHERE IID = 1").toLong(), 8);
        QCOMPARE(db.value("SELECT PP FROM T_Store WHERE IID = 1").toString(), QStringLiteral("牌子"));
        w->st_2->onDoubleClicked();
        // The list covers everything since the start of the test, so it also shows that the
        // recount by st_4 gave no message.
        QCOMPARE(dialogs.messages().texts(), QStringList({"开始整理！", "整理完成！"}));
        // Only P1 in A has documents: the others go, P1 keeps its columns.
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Store").toLong(), 1);
        QCOMPARE(db.value("SELECT TypeCode FROM T_Store WHERE PID = 'P1'").toString(), QStringLiteral("0101"));
    }
    // A product kept in two sizes, each row stale: a recount of the rows
    // shown, and the reorganisation, give each size its own lines.
    void recountKeepsEachSize_data()
    {
        QTest::addColumn<QString>("label");
        // The row is named after the label's action; the value says which label is double-clicked.
        QTest::newRow("重新计算") << "st_4";
        QTest::newRow("整理") << "st_2";
    }
    void recountKeepsEachSize()
    {
        QFETCH(QString, label);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, stockFixture()));
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (4, 'T1', 'T恤')"));
        // Both rows share store, product, colour and batch and differ in size alone. Their amounts
        // start at 0, so a recount that does nothing is noticed.
        QVERIFY(db.exec("INSERT INTO T_Store (IID, Ck, PID, PName, Ys, Size, Ph, Amount) VALUES "
                        "(5, 'A', 'T1', 'T恤', '白', 'S', '', 0), (6, 'A', 'T1', 'T恤', '白', 'M', '', 0)"));
        QVERIFY(db.exec("INSERT INTO T_BillInDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Ys, Size, Amount) VALUES "
                        "(1, 'I1', '2026-01-05', 'T1', 'A', '', '白', 'S', 5), "
                        "(2, 'I1', '2026-01-05', 'T1', 'A', '', '白', 'M', 3)"));
        QVERIFY(db.exec("INSERT INTO T_BillDetail (IID, BillNO, NDate, ProductID, Ck, Ph, Ys, Size, Amount) VALUES "
                        "(1, 'S1', '2026-02-03', 'T1', 'A', '', '白', 'M', 1)"));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_store").as<w_store>();
        QVERIFY(w);
        w->sle_name->setText("71430");
        (label == "st_4" ? w->st_4 : w->st_2)->onDoubleClicked();
        // The reorganisation reports its start and end, so the messages cannot be required to be
        // empty; just the words for a failure are ruled out.
        QVERIFY(!dialogs.messages().texts().join(u'\n').contains(QStringLiteral("没有成功")));
        QStringList sizes;
        for (const char* size : {"S", "M"})
            sizes << QStringLiteral("%1:%2").arg(QString::fromLatin1(size))
                         .arg(db.value(QStringLiteral("SELECT CAST(SUM(Amount) AS INTEGER) FROM T_Store WHERE PID = "
                                                      "'T1' AND Size = '%1'")
                                           .arg(QString::fromLatin1(size)))
                                  .toLong());
        // S has 5 in. M has 3 in and 1 out, which leaves 2. If the size were ignored, both would
        // share 5 + 3 - 1 = 7.
        QCOMPARE(sizes.join(u','), QStringLiteral("S:5,M:2"));
        // The sums alone would not show a size split over several rows, so the number of rows is
        // checked too.
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Store WHERE PID = 'T1'").toLong(), 2);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the code that moc generates for it has to be included
// after its definition.
QTEST_MAIN(TestWStore)
#include "test_w_store.moc"
