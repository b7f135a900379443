// The column settings window and its expression dialog.
#include "business/menus/m_bill_set.h"
#include "business/templates/expression_check.h"
#include "business/templates/w_bill_set.h"
#include "business/templates/w_bill_set_exp.h"
#include "business/templates/w_djsj.h"
#include "client/startup.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "tests/business/templates/templates_fixture.h"

#include <QApplication>
#include <QScreen>

using rt::Value;
using tmpltest::allowChanges;
using tmpltest::refuseChanges;
using tmpltest::rows;
using tmpltest::run;
using tmpltest::value;
using tmpltest::whenModal;

namespace {

// Gives null both when no window is open under the name and when the open one is of another class,
// because qobject_cast passes null through. The tests rely on this in both directions:
// QVERIFY(openOf...) proves a window is there, QVERIFY(!openOf...) that it has gone.
template <class W> W* openOf(const char* name)
{
    return qobject_cast<W*>(rt::Session::instance().findOpenWindow(QString::fromLatin1(name)));
}

// Reads the grid as it stands in memory, unsaved edits and moves included, so tests can compare it
// with what a query reads from T_Bill_Col. Rows count from 1; a grid without rows gives an empty
// list.
QStringList column(const rt::DataWindow& dw, const char* name)
{
    QStringList out;
    for (int r = 1; r <= dw.rowCount(); ++r)
        out << dw.getItemString(r, QString::fromLatin1(name));
    return out;
}

// Three line columns of a small part "2" with the given SortIDs.
bool threeLines(int a, int b, int c)
{
    // The seeded rows of part "2" are deleted first, so the line grid of kind OUT holds exactly
    // these three. The IIDs 901 to 903 let later queries pick them out with IID > 900 or by
    // number. Only 903 has an expression; the dialog tests therefore work on row 3.
    return run(QStringLiteral("DELETE FROM T_Bill_Col WHERE TableFlag = '2';"
                              "INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, SortID, TableFlag, Exp) VALUES "
                              "(901, 'Amount', '数量', 300, %1, '2', NULL), (902, 'Price', '单价', 300, %2, '2', NULL),"
                              "(903, 'BillMoney', '金额', 300, %3, '2', 'amount * price')")
                   .arg(a)
                   .arg(b)
                   .arg(c));
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one. A new test with rows needs both names to match.
class TestColumnSettingsWindow : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

    // Tests open the settings window through here so that gv_window points at it before an
    // expression dialog is opened. When the open fails or yields another class the result is null
    // and gv_window keeps its former value.
    w_bill_set* openSet(const QString& kind)
    {
        auto* w = rt::openWithParm(QStringLiteral("w_bill_set"), Value(kind)).as<w_bill_set>();
        if (w)
            gv_window = w;
        return w;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    // Runs before each test and before each data row, with cleanup after each one, so rows added,
    // moved or refused by one case are not meant to be seen by the next. If setUp fails, the test
    // body is not run.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // head and lines are the TableFlag values whose T_Bill_Col rows the two grids must show; an
    // empty flag means that the grid is expected to have no rows. The caption is that of the
    // second page, the first being the same for every kind.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("caption");
        QTest::newRow("OUT") << "OUT"
                             << "1"
                             << "2"
                             << "商品信息";
        QTest::newRow("IN") << "IN"
                            << "3"
                            << "4"
                            << "商品信息";
        QTest::newRow("DD") << "DD"
                            << "5"
                            << "6"
                            << "商品信息";
        QTest::newRow("CUSTER") << "CUSTER"
                                << "0"
                                << "9"
                                << "客户信息";
        // The repair windows' kind: the repair head and lines.
        QTest::newRow("SC") << "SC"
                            << "13"
                            << "14"
                            << "商品信息";
        QTest::newRow("another kind") << "XX"
                                      << ""
                                      << ""
                                      << "商品信息";
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, head);
        QFETCH(QString, lines);
        QFETCH(QString, caption);
        w_bill_set* w = openSet(kind);
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("项目设置"));
        QCOMPARE(w->tab_1->pageCaption(1), QStringLiteral("主信息"));
        QCOMPARE(w->tab_1->pageCaption(2), caption);
        // The two grids sit on different pages and must cover the same area, so that switching
        // pages does not shift the picture.
        QCOMPARE(w->dw_det->geometry(), w->dw_main->geometry());
        // Despite its name the lambda returns captions, put in SortID order. Comparing them with
        // the grid checks the order of the rows as well as which rows were loaded.
        const auto sortids = [](const QString& flag) {
            return rows("SELECT CnName FROM T_Bill_Col WHERE TableFlag = ? ORDER BY SortID", {Value(flag)});
        };
        QCOMPARE(column(*w->dw_main, "cnname"), head.isEmpty() ? QStringList() : sortids(head));
        QCOMPARE(column(*w->dw_det, "cnname"), lines.isEmpty() ? QStringList() : sortids(lines));
        // A save of an unchanged window writes nothing and closes it.
        w->ue_save();
        QVERIFY(!openOf<w_bill_set>("w_bill_set"));
        // fx.shown() holds the texts of the messages put up so far, so an empty list means that
        // the save closed the window without a word.
        QCOMPARE(fx.shown(), QStringList());
    }

    void moves_data()
    {
        // stored gives the SortIDs of 901, 902 and 903 before the move, row is the line made
        // current, and current is the row that must be current and selected afterwards.
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("order");   // CnName after the move
        QTest::addColumn<QString>("sortids"); // SortID of 901 902 903 after saving
        QTest::addColumn<int>("current");
        const QList<int> plain{1, 2, 3}, tens{10, 20, 30};
        QTest::newRow("third up, 1 2 3") << plain << 3 << "up"
                                         << "数量 金额 单价"
                                         << "1 3 2" << 2;
        // A move writes row numbers into the two rows concerned, not their old SortIDs, and the
        // grid is then sorted. Row 3 going up: 903 gets 2, 902 gets 3, while 901 keeps 10. Sorted,
        // that is 2, 3, 10, so 金额 and 单价 come before 数量. The current row is still 2, the position
        // moved to. With 1 2 3 stored, the same rule is a plain swap.
        QTest::newRow("third up, 10 20 30") << tens << 3 << "up"
                                            << "金额 单价 数量"
                                            << "10 3 2" << 2;
        QTest::newRow("first down") << plain << 1 << "down"
                                    << "单价 数量 金额"
                                    << "2 1 3" << 2;
        // At either end there is no neighbour to change places with: the order, the SortIDs and
        // the current row must all stay as they were.
        QTest::newRow("first up") << plain << 1 << "up"
                                  << "数量 单价 金额"
                                  << "1 2 3" << 1;
        QTest::newRow("last down") << plain << 3 << "down"
                                   << "数量 单价 金额"
                                   << "1 2 3" << 3;
    }
    void moves()
    {
        QFETCH(QList<int>, stored);
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QString, order);
        QFETCH(QString, sortids);
        QFETCH(int, current);
        QVERIFY(threeLines(stored[0], stored[1], stored[2]));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        // Nothing moves while the head page is shown.
        w->dw_det->setRow(row);
        // The events are sent by name, the way a menu would reach them, and not by calling ue_up
        // or ue_down. The window has just opened on its first page, so the row set in the line
        // grid must be ignored.
        w->triggerEvent(command == QLatin1String("up") ? QStringLiteral("ue_up") : QStringLiteral("ue_down"));
        QCOMPARE(column(*w->dw_det, "cnname").join(u' '), QStringLiteral("数量 单价 金额"));
        // From here the line page is the one shown, so the same event with the same row now has to
        // act on the line grid.
        w->tab_1->selectTab(2);
        w->dw_det->setRow(row);
        w->triggerEvent(command == QLatin1String("up") ? QStringLiteral("ue_up") : QStringLiteral("ue_down"));
        QCOMPARE(column(*w->dw_det, "cnname").join(u' '), order);
        QCOMPARE(w->dw_det->getRow(), current);
        QVERIFY(w->dw_det->isSelected(current));
        // Moves write nothing until the save.
        QCOMPARE(rows("SELECT SortID FROM T_Bill_Col WHERE IID > 900 ORDER BY IID").join(u' '),
                 QStringLiteral("%1 %2 %3").arg(stored[0]).arg(stored[1]).arg(stored[2]));
        w->ue_save();
        QCOMPARE(rows("SELECT SortID FROM T_Bill_Col WHERE IID > 900 ORDER BY IID").join(u' '), sortids);
    }

    void noCurrentRowMovesNothing()
    {
        QVERIFY(threeLines(1, 2, 3));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->tab_1->selectTab(2);
        w->dw_det->setRow(0);
        // The row is cleared in the control and in its store. The moves are then tried just when
        // the control reports row 0, since otherwise there is a current row and the case does not
        // arise.
        w->dw_det->dataStore().setRow(0);
        if (w->dw_det->getRow() == 0) {
            w->ue_up();
            w->ue_down();
            QCOMPARE(column(*w->dw_det, "cnname").join(u' '), QStringLiteral("数量 单价 金额"));
        }
    }

    void expressionDialog_data()
    {
        // A null QString, tested with isNull, picks the branch that closes the dialog; a text that
        // is merely empty would still be typed and confirmed. The confirmed row has a blank at
        // each end of the typed text and expects it stored without them.
        QTest::addColumn<QString>("typed"); // null: closed without OK
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inGrid");
        QTest::newRow("confirmed") << " amount * price * 2 "
                                   << "amount * price * 2"
                                   << "amount * price * 2";
        QTest::newRow("closed without OK") << QString() << "amount * price"
                                           << "amount * price";
    }
    void expressionDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, inGrid);
        QVERIFY(threeLines(1, 2, 3));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->tab_1->selectTab(2);
        w->dw_det->setRow(3);
        // An edit left unsaved on purpose. If the window reloaded its grid after the dialog, this
        // caption would be lost; the last check shows that only the exp column is refreshed.
        w->dw_det->setItem(3, QStringLiteral("cnname"), Value(QStringLiteral("小计")));
        QString shownText;
        QStringList listed;
        // The callback has to be handed over before ue_exp, because ue_exp does not return while
        // the dialog is open. Values seen in the dialog go into outer variables and are compared
        // after it has closed.
        whenModal([&] {
            auto* d = openOf<w_bill_set_exp>("w_bill_set_exp");
            QVERIFY(d);
            shownText = d->mle_exp->text();
            listed = column(*d->dw_list, "colname");
            if (typed.isNull()) {
                // The text is changed before closing, so the row proves that an edit is dropped
                // without 确定, not merely that nothing was edited.
                d->mle_exp->setText(QStringLiteral("something else"));
                rt::close(d);
            } else {
                d->mle_exp->setText(typed);
                // The check must come before the OK: 确定 stores nothing until the current text has
                // passed 校验.
                d->cb_check->triggerClicked();
                d->cb_ok->triggerClicked();
            }
        });
        w->ue_exp();
        QCOMPARE(shownText, QStringLiteral("amount * price"));
        QCOMPARE(listed, QStringList({"Amount", "Price", "BillMoney"}));
        // No ue_save has run by now, so the new expression reached T_Bill_Col through the dialog
        // alone, while captions and moves wait for the save.
        QCOMPARE(value("SELECT Exp FROM T_Bill_Col WHERE IID = 903"), stored);
        QCOMPARE(w->dw_det->getItemString(3, QStringLiteral("exp")), inGrid);
        // The caption typed before stays in the grid.
        QCOMPARE(w->dw_det->getItemString(3, QStringLiteral("cnname")), QStringLiteral("小计"));
    }

    // 项目设置 opens centred on the screen, its foot on it.
    void opensCentred()
    {
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        QVERIFY(w);
        w->show();
        // Showing and placing a window goes through events; they are handled first so that the
        // geometry read below is the final one.
        QApplication::processEvents();
        const QRect screen = w->screen()->availableGeometry();
        // frameGeometry includes the title bar and borders, and availableGeometry leaves out space
        // the desktop reserves, so the whole window with its foot must be visible.
        QVERIFY(screen.contains(w->frameGeometry()));
        // manhattanLength adds the horizontal and vertical distance, which leaves room for
        // rounding and the frame: 2 and 2 pixels off passes, 3 and 2 does not.
        QVERIFY2((w->geometry().center() - screen.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 in %3,%4 %5x%6").arg(w->geometry().x()).arg(w->geometry().y()).arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height())));
        rt::close(w);
    }

    // The expression dialog as laid out: the box at the upper left, 校验
    // above 确定 at its right, the column list across the bottom with a
    // row number first; captions and headings as written.
    void expressionDialogLayout()
    {
        QVERIFY(threeLines(1, 2, 3));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->tab_1->selectTab(2);
        w->dw_det->setRow(1);
        QStringList seen;
        // Findings are gathered as words and compared once the dialog has closed. A failing
        // QVERIFY or QCOMPARE in here would leave only the callback, before rt::close is reached,
        // and a list also shows all deviations at once.
        whenModal([&] {
            auto* d = openOf<w_bill_set_exp>("w_bill_set_exp");
            QVERIFY(d);
            const QRect box = d->mle_exp->geometry(), check = d->cb_check->geometry(), ok = d->cb_ok->geometry(),
                        list = d->dw_list->geometry();
            seen << d->cb_check->text() << d->cb_ok->text();
            seen << (check.left() >= box.right() && ok.left() >= box.right() ? "right of the box" : "not right");
            // QRect::bottom() is top + height - 1, so buttons that touch still pass: a check
            // button at top 10 with height 20 has bottom 29, and 确定 may start at 30.
            seen << (check.bottom() < ok.top() ? "校验 above 确定" : "not above");
            seen << (list.top() > box.bottom() && list.top() > ok.bottom() && list.width() >= box.width()
                         ? "list across the bottom"
                         : "list elsewhere");
            rt::DataStore& grid = d->dw_list->dataStore();
            seen << grid.describe(QStringLiteral("cnname_t.text")) << grid.describe(QStringLiteral("colname_t.text"));
            // Three facts about the row number: it is computed by getrow(), it stands left of the
            // caption (the comparison is printed as 1 when true), and evaluated for row 2 it gives
            // 2.
            seen << grid.describe(QStringLiteral("c_row.expression"))
                 << QString::number(grid.describe(QStringLiteral("c_row.x")).toInt()
                                    < grid.describe(QStringLiteral("cnname.x")).toInt())
                 << grid.describe(QStringLiteral("Evaluate('c_row', 2)"));
            rt::close(d);
        });
        w->ue_exp();
        QCOMPARE(seen,
                 (QStringList{"校验", "确定", "right of the box", "校验 above 确定", "list across the bottom",
                              "项目名称", "列名", "getrow()", "1", "2"}));
    }

    // 确定 stores the text only as it stood at its last passed check: it is
    // disabled at opening, after a failed check and after any change of the
    // text; neither a click nor its event sent by name stores anything then.
    void expressionStoredOnlyAsChecked()
    {
        QVERIFY(threeLines(1, 2, 3));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->tab_1->selectTab(2);
        w->dw_det->setRow(3);
        QStringList steps; // enabled, then what T_Bill_Col holds after trying to store
        bool closedByOk = false;
        whenModal([&] {
            auto* d = openOf<w_bill_set_exp>("w_bill_set_exp");
            QVERIFY(d);
            // Notes whether 确定 is enabled, and if so returns without pressing it, since a press
            // would store the text and end the run. When it is disabled, both the mouse and the
            // event sent by name are tried, and the stored expression is added to the step, as in
            // "opened: 0 amount * price".
            const auto tryStore = [&](const char* step) {
                steps << QStringLiteral("%1: %2").arg(QLatin1String(step)).arg(int(d->cb_ok->isEnabled()));
                if (d->cb_ok->isEnabled())
                    return;
                QTest::mouseClick(d->cb_ok, Qt::LeftButton);
                d->cb_ok->triggerClicked();
                steps.last() += u' ' + value("SELECT Exp FROM T_Bill_Col WHERE IID = 903");
            };
            // Uses real key presses, so the dialog sees the text change as it would from a user.
            // Ctrl+A selects everything and the typed text replaces it; Ctrl+End goes to the end
            // and the text is appended.
            const auto type = [&](const char* text, bool replace) {
                d->mle_exp->setFocus();
                QTest::keyClick(d->mle_exp, replace ? Qt::Key_A : Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(d->mle_exp, QString::fromUtf8(text));
            };
            tryStore("opened");
            QTest::mouseClick(d->cb_check, Qt::LeftButton);
            tryStore("checked");
            // The text is now amount * price * 2, which would pass a check but has not had one.
            // The earlier pass must not count for it, so 确定 is expected to be disabled again.
            type(" * 2", false);
            tryStore("typed");
            // The added name is no column of the line, so the check fails and the button has to
            // stay disabled.
            type(" * nosuch", false);
            QTest::mouseClick(d->cb_check, Qt::LeftButton);
            tryStore("refused");
            type("amount * price * 3", true);
            QTest::mouseClick(d->cb_check, Qt::LeftButton);
            tryStore("checked again");
            QTest::mouseClick(d->cb_ok, Qt::LeftButton);
            // Looked up inside the callback, right after the click, so that it records the dialog
            // being closed by 确定 itself.
            closedByOk = !openOf<w_bill_set_exp>("w_bill_set_exp");
        });
        w->ue_exp();
        QCOMPARE(steps,
                 QStringList({"opened: 0 amount * price", "checked: 1", "typed: 0 amount * price",
                              "refused: 0 amount * price", "checked again: 1"}));
        // One message for each of the three checks. The presses on the disabled button add none.
        QCOMPARE(fx.shown(), QStringList({"校验成功！", "表达式没有通过校验！", "校验成功！"}));
        QVERIFY(closedByOk);
        QCOMPARE(value("SELECT Exp FROM T_Bill_Col WHERE IID = 903"), QStringLiteral("amount * price * 3"));
        QCOMPARE(w->dw_det->getItemString(3, QStringLiteral("exp")), QStringLiteral("amount * price * 3"));
    }

    void expressionOnHeadPageDoesNothing()
    {
        // The first page is shown after opening, and here it is not changed. Setting a row in the
        // line grid makes sure that the page, not a lacking row, is what stops ue_exp.
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->dw_det->setRow(1);
        w->ue_exp(); // a dialog would block here without an answer
        QVERIFY(!openOf<w_bill_set_exp>("w_bill_set_exp"));
    }

    void expressionCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        // Each answer is the whole message, compared exactly, so a row that passes or fails for
        // another reason with another text is noticed.
        QTest::newRow("line arithmetic") << "amount * price"
                                         << "校验成功！";
        QTest::newRow("built-ins") << "round(amount * price, 2) + len(gg)"
                                   << "校验成功！";
        QTest::newRow("if and money words") << "if(amount > 0, f_chnmoney(billmoney), '')"
                                            << "校验成功！";
        QTest::newRow("unknown column") << "amount * nosuch"
                                        << "表达式没有通过校验！";
        // A text that does not parse says where, and what was expected.
        QTest::newRow("syntax") << "amount * (price"
                                << "表达式没有通过校验！第1行第16列：应为“)”";
        QTest::newRow("syntax on a later line") << "amount *\n  (price +"
                                                << "表达式没有通过校验！第2行第11列：应为一个值";
        // The text is well formed, yet it is refused because of the function it calls. The row
        // after it has the same name inside quotes, where it is plain text and must pass.
        QTest::newRow("writing function") << "f_store('P01', '1', '')"
                                          << "表达式没有通过校验！";
        QTest::newRow("name in a text is no call") << "'f_store(' + gg"
                                                   << "校验成功！";
    }
    void expressionCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        whenModal([&] {
            auto* d = openOf<w_bill_set_exp>("w_bill_set_exp");
            d->mle_exp->setText(text);
            d->cb_check->triggerClicked();
            rt::close(d);
        });
        // The call returns once the callback has closed the dialog, so the message of the check is
        // already in fx.shown() when it is compared.
        rt::openWithParm(QStringLiteral("w_bill_set_exp"), Value(QStringLiteral("Rem1")));
        QCOMPARE(fx.shown(), QStringList{answer});
    }

    // A purchase expression names purchase line columns: it is checked on
    // the purchase editor's line, not the delivery note's; a kind whose
    // editor's lines are not there yet is checked on the delivery line.
    void expressionCheckedOnItsKindsLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        // suppid is what tells the two layouts apart: the same text must pass for IN and fail for
        // OUT. The DD row uses columns common to both and so shows that an order expression can be
        // checked at all.
        QTest::newRow("purchase column, purchase kind") << "IN"
                                                        << "suppid + ''"
                                                        << "校验成功！";
        QTest::newRow("purchase column, delivery kind") << "OUT"
                                                        << "suppid + ''"
                                                        << "表达式没有通过校验！";
        QTest::newRow("line arithmetic, order kind") << "DD"
                                                     << "amount * price"
                                                     << "校验成功！";
    }
    void expressionCheckedOnItsKindsLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, answer);
        // The purchase editor's lines, where that editor is not registered yet.
        if (rt::ClassRegistry::global().layout(QStringLiteral("dw_bill_in_det")).isNull())
            rt::ClassRegistry::global().addLayout(
                QStringLiteral("test"), QStringLiteral("dw_bill_in_det"),
                QStringLiteral("release 1;\n"
                               "rizazarori(units=0 processing=1)\n"
                               "detail(height=72)\n"
                               "table(column=(type=char(20) name=suppid) column=(type=decimal(2) name=amount)"
                               " column=(type=decimal(2) name=price))\n"));
        // The settings window has to be open first. The dialog below is given just the column name
        // Rem1, which says nothing of the kind, so the kind must come from what openSet left
        // behind.
        QVERIFY(openSet(kind));
        whenModal([&] {
            auto* d = openOf<w_bill_set_exp>("w_bill_set_exp");
            d->mle_exp->setText(text);
            d->cb_check->triggerClicked();
            rt::close(d);
        });
        rt::openWithParm(QStringLiteral("w_bill_set_exp"), Value(QStringLiteral("Rem1")));
        QCOMPARE(fx.shown(), QStringList{answer});
    }

    void failedLineSaveWritesBothAgain()
    {
        QVERIFY(threeLines(1, 2, 3));
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        // One edit in each grid, so that the save has something to write in both parts.
        w->dw_main->setItem(1, QStringLiteral("cnname"), Value(QStringLiteral("客户代码")));
        w->dw_det->setItem(1, QStringLiteral("cnname"), Value(QStringLiteral("件数量")));
        // Changes are refused for rows of part "2" only. The head rows can therefore be written,
        // and the save fails at the lines, after the head.
        QVERIFY(refuseChanges(QStringLiteral("T_Bill_Col"), QStringLiteral("NEW.TableFlag = '2'")));
        w->ue_save();
        QCOMPARE(fx.shown().size(), 1);
        QVERIFY(fx.shown().first().startsWith(QStringLiteral("明细数据保存失败！")));
        QVERIFY(fx.shown().first().contains(QStringLiteral("busy")));
        // After the failure the window must still be open with its edits, since the second save
        // below works from them.
        QVERIFY(openOf<w_bill_set>("w_bill_set"));
        // The stored head caption is still the old one, although the head was not refused: head
        // and lines are saved together or not at all.
        QCOMPARE(value("SELECT CnName FROM T_Bill_Col WHERE TableFlag = '1' AND SortID = 1"),
                 QStringLiteral("客户编号"));
        QVERIFY(allowChanges(QStringLiteral("T_Bill_Col")));
        w->ue_save();
        QVERIFY(!openOf<w_bill_set>("w_bill_set"));
        // Both edits arrive with the second save, without being typed again. The head must
        // therefore still count as changed after the failed attempt; if it had been marked as
        // saved, only the line caption would be written.
        QCOMPARE(value("SELECT CnName FROM T_Bill_Col WHERE TableFlag = '1' AND SortID = 1"),
                 QStringLiteral("客户代码"));
        QCOMPARE(value("SELECT CnName FROM T_Bill_Col WHERE IID = 901"), QStringLiteral("件数量"));
    }

    void failedHeadSave()
    {
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        w->dw_main->setItem(1, QStringLiteral("cnname"), Value(QStringLiteral("客户代码")));
        // Without a condition every change of the table is refused, so the save already fails at
        // the head. A single message is expected, made of the head text and the reason "busy".
        QVERIFY(refuseChanges(QStringLiteral("T_Bill_Col")));
        w->ue_save();
        QCOMPARE(fx.shown(), QStringList({"主数据保存失败！busy"}));
    }

    // Pictures of the two module windows over the seeded rows, for looking at.
    void screens()
    {
        for (const char* f : {"icons/candle.gif", "icons/logout.gif"})
            QVERIFY(fx.ship(QString::fromUtf8(f)));
        // The environment variable names the folder for the pictures, with the system's temporary
        // folder in its place when unset. The folder must exist, as saving a picture does not
        // create it and the QVERIFY would fail.
        const QString target = qEnvironmentVariable("TARVO_SCREENS_DIR");
        const QString dir = target.isEmpty() ? QDir::tempPath() : target;
        w_bill_set* set = openSet(QStringLiteral("OUT"));
        set->tab_1->selectTab(2);
        set->dw_det->setRow(3);
        set->show();
        QCoreApplication::processEvents();
        QVERIFY(set->grab().save(dir + QStringLiteral("/w_bill_set.png")));
        rt::close(set);
        auto* list = rt::open(QStringLiteral("w_djsj")).as<w_djsj>();
        list->dw_list->setRow(2);
        list->show();
        // Pending events are handled so that the window is laid out before it is grabbed. The
        // picture is only written to disk, not compared with anything.
        QCoreApplication::processEvents();
        QVERIFY(list->grab().save(dir + QStringLiteral("/w_djsj.png")));
    }

    // Every line row of the delivery note configures a column of the line
    // layout; the head rows are the 27 names the editors look for.
    void seedRowsMatchTheLayouts()
    {
        rt::DataStore det;
        // The layout is loaded into a bare store, with no window involved. The column count is
        // fixed at 58, so adding or removing a column in dw_bill_det means changing this number
        // too.
        QCOMPARE(det.setDataObject(QStringLiteral("dw_bill_det")), 1);
        // The line keeps the size of the stock row picked for it (a hidden column).
        QCOMPARE(det.columnCount(), 58);
        // Names are collected instead of failing at the first one, so the comparison with an empty
        // list prints every configured column that the layout lacks.
        QStringList missing;
        for (const QString& name : rows("SELECT ColName FROM T_Bill_Col WHERE TableFlag = '2'"))
            if (det.columnNumber(name) <= 0)
                missing << name;
        QCOMPARE(missing, QStringList());
        QStringList head{"CustID",  "CustName", "BillNO",  "SendDate", "Ck",      "SalesmanName",
                         "PayType", "Address",  "LinkMan", "Tel",      "OrderNO", "Rem"};
        // Adds Rem1 to Rem15 to the 12 names above, which makes 27; plain Rem is a name of its
        // own.
        for (int i = 1; i <= 15; ++i)
            head << QStringLiteral("Rem%1").arg(i);
        QStringList seeded = rows("SELECT ColName FROM T_Bill_Col WHERE TableFlag = '1'");
        // The query sets no order, so both lists are sorted and only their contents count. A name
        // seeded twice would still show up, as the lists would differ in length.
        seeded.sort();
        head.sort();
        QCOMPARE(seeded, head);
        // The same Price and Amount formats in every part.
        QCOMPARE(rows("SELECT COUNT(DISTINCT ShowFormat) FROM T_Bill_Col WHERE ColName IN ('Price') "
                      "AND TableFlag IN ('2','4','6')"),
                 QStringList({"1"}));
    }

    void englishCaptions()
    {
        // The language is set and its table loaded before the window is opened, so that title,
        // menu and headings are built with the English texts.
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        w_bill_set* w = openSet(QStringLiteral("OUT"));
        QCOMPARE(w->title(), QStringLiteral("Column settings"));
        QStringList items;
        // The menu is walked by its own captions; itemName turns each into the name under which
        // the action is found, and the action's text is what the user sees.
        for (const QString& c : w->menu->captions())
            items << w->menu->menuAction(bizcore::ItemTableMenu::itemName(c))->text();
        QCOMPARE(items, QStringList({"Save", "Move up", "Move down", "Expression", "Exit"}));
        // The heading can carry a default text, a tab and then an expression. The quotes are
        // removed and the part after the tab is evaluated; without a tab indexOf gives -1, so
        // mid(0) takes the whole text.
        const QString heading = w->dw_main->describe(QStringLiteral("cnname_t.text")).remove(u'"');
        QCOMPARE(w->dw_main->dataStore().evaluate(heading.mid(heading.indexOf(u'\t') + 1), 1),
                 QStringLiteral("Caption"));
        gv_lang = QStringLiteral("1");
    }

    void refusedFunctions()
    {
        // Names come back in lower case and in the order they occur, and a blank before the
        // bracket still makes a call. mid is not among the refused functions and is left out.
        QCOMPARE(bizcore::refusedFunctions(QStringLiteral("f_upload(1,2,3) + F_STORE (a) + mid(gg, 1)")),
                 QStringList({"f_upload", "f_store"}));
        // A tilde keeps the quote after it inside the text, so the string runs on to the quote
        // after the bracket and f_store( is part of it. Read without the tilde rule, the string
        // would end at the second quote and f_store would be reported as a call.
        QCOMPARE(bizcore::refusedFunctions(QStringLiteral("'~'f_store(' + gg")), QStringList());
    }
};

// Supplies main with a QApplication, which the windows need. The class with Q_OBJECT is defined in
// a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestColumnSettingsWindow)
#include "test_column_settings_window.moc"
