#pragma once

// The walk over every entry a login's desk and menus give (its T_Menu
// groups and their icons, the till's menu) and every command each window
// offers, as its user gives them: each enabled toolbar item, button and
// link, its questions answered yes (the dialogs' default). A road ends when
// the event loop is idle after it, or when a window shows modal over it
// (counted as it shows, then closed with all it opened over itself).
// Shared by the PostgreSQL pass's test and bench_shop_roads: each counts
// round trips with a counter of its own (the engine's, or the link's).

#include "business/documents/document_editor.h"
#include "business/documents/document_loader.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/events.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>

namespace postest {

// An entry: a desk icon (group, its window's tag), or an item of the till's
// menu (group empty, target the item's name) reached from the till's icon.
struct DeskEntry {
    QString name; // "group/tag" or "w_bill_pos/m_item"
    QString group;
    QString target;
};

// One road's figures: its round trips, the longest unit inside the shop's
// lock (-1: none taken) and its goals.
struct WalkedRoad {
    QString name;
    qint64 trips = -1;
    qint64 locked = -1;
    int goal = 3;
    double ms = 0;
};

// A caption without its access key ("确定(O)": "确定").
inline QString bareCaption(const QString& text)
{
    QString c = QString(text).remove(u'&').trimmed();
    if (c.size() > 3 && c.endsWith(u')') && c.at(c.size() - 3) == u'(')
        c.chop(3);
    return c.trimmed();
}

// Commands the walk leaves out, each with its reason.
inline QString leftOut(const QString& text)
{
    const QString caption = bareCaption(text);
    static const QHash<QString, QString> out{
        {QStringLiteral("退出"), QStringLiteral("ends the session or the window: the walk closes it itself")},
        {QStringLiteral("退出系统"), QStringLiteral("ends the session")},
        {QStringLiteral("关闭"), QStringLiteral("closes the window: the walk closes it itself")},
        {QStringLiteral("返回"), QStringLiteral("closes the window: the walk closes it itself")},
        {QStringLiteral("取消"), QStringLiteral("closes the window unchanged: the walk closes it itself")},
        {QStringLiteral("帮助"), QStringLiteral("the help file, no server")},
    };
    return out.value(caption);
}

// The commands of a stored document: its change, its print, its delete.
inline bool documentCommand(const QString& caption)
{
    return caption.contains(QStringLiteral("修改")) || caption.contains(QStringLiteral("删除"))
        || caption.contains(QStringLiteral("打印"));
}

// Commands that change what the next finds go last, in this order.
inline int commandOrder(const QString& caption)
{
    if (caption.contains(QStringLiteral("删除")))
        return 1;
    if (caption.contains(QStringLiteral("初始化")) || caption.contains(QStringLiteral("恢复")))
        return 2;
    return 0;
}

// Which stored document a caption moves an editor to: first (1), previous
// (2), next (3), last (4); 0 for any other command.
inline int documentStep(const QString& caption)
{
    static const QStringList steps[] = {{QStringLiteral("首张"), QStringLiteral("首条")},
                                        {QStringLiteral("上张"), QStringLiteral("上条")},
                                        {QStringLiteral("下张"), QStringLiteral("下条")},
                                        {QStringLiteral("末张"), QStringLiteral("末条")}};
    const QString c = bareCaption(caption);
    for (int i = 0; i < 4; ++i)
        if (steps[i].contains(c))
            return i + 1;
    return 0;
}

class DeskWalk {
public:
    std::function<qint64()> trips = [] { return rt::sqlca().roundTrips(); };
    std::function<void(const WalkedRoad&)> walked; // each road as it ends
    // Queues the answer of the next message box (the test's dialogs).
    std::function<void(int)> answer;

    // Closed as its user leaves it: a question whether to keep the changes
    // answered no (then cancel) where the first close asked and stayed.
    bool leave(rt::Window* w) const
    {
        QPointer<rt::Window> p = w;
        for (const int no : {0, 2, 3}) {
            if (!p || !p->isLive())
                return true;
            if (no && answer)
                answer(no);
            // As its close box closes it: an event of the window's own, where
            // what its close raises (a login given up ends the program) ends.
            rt::runEventBoundary(p->className(), QStringLiteral("close"), [&p] { rt::close(p); });
            QApplication::processEvents();
        }
        return !p || !p->isLive();
    }

    // Until the event loop is idle: nothing posted, no timer due at once.
    static void idle()
    {
        for (int i = 0; i < 8; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The entries of the desk (and the till's menu, through its icon).
    static QList<DeskEntry> entries(w_frame* frame)
    {
        QList<DeskEntry> out;
        QStringList groups;
        for (int r = 1; r <= frame->dw_menu->rowCount(); ++r)
            groups << frame->dw_menu->dataStore().getItemString(r, QStringLiteral("menuname")).trimmed();
        for (const QString& g : groups)
            for (const QString& tag : ChainClient::deskWindows(frame, g))
                if (!tag.trimmed().isEmpty())
                    out.append({g + u'/' + tag.trimmed(), g, tag.trimmed()});
        return out;
    }
    // The till's menu items that give an event or a script of their own.
    static QList<DeskEntry> tillEntries(pos::w_bill_pos* till)
    {
        QList<DeskEntry> out;
        std::function<void(const QList<rt::MenuItem>&)> add = [&](const QList<rt::MenuItem>& items) {
            for (const rt::MenuItem& i : items) {
                if (!i.items.isEmpty()) {
                    add(i.items);
                    continue;
                }
                const QString caption = QString(i.text).remove(u'&').trimmed();
                if (caption == QLatin1String("-") || (i.event.isEmpty() && !i.onClicked))
                    continue;
                out.append({QStringLiteral("w_bill_pos/") + caption, QString(), i.name});
            }
        };
        if (till && till->menu)
            add(till->menu->items());
        return out;
    }

    // The commands a window offers now, by caption, in the order given.
    static QStringList commands(rt::Window* w)
    {
        QStringList out;
        auto take = [&](const QString& text) {
            const QString c = QString(text).remove(u'&').trimmed();
            if (!c.isEmpty() && !out.contains(c))
                out << c;
        };
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                    take(a->text());
        for (rt::CommandButton* b : w->findChildren<rt::CommandButton*>())
            if (b->isVisible() && b->isEnabled())
                take(b->text());
        for (rt::StaticText* t : w->findChildren<rt::StaticText*>())
            if (t->isVisible() && t->isEnabled() && t->onClicked)
                take(t->text());
        std::stable_sort(out.begin(), out.end(),
                         [](const QString& a, const QString& b) { return commandOrder(a) < commandOrder(b); });
        return out;
    }

    // Three rows of each list the window shows ticked, as a click on a
    // row's check box ticks it (its tick column set): a list's 删除 then
    // takes three documents, not the highlighted one alone.
    static int tickThree(rt::Window* w)
    {
        int ticked = 0;
        for (rt::DataWindow* dw : w->findChildren<rt::DataWindow*>())
            if (dw->isVisible() && dw->dataStore().columnNumber(QStringLiteral("checkit")) > 0)
                for (int r = 1; r <= std::min(3, dw->rowCount()); ++r) {
                    dw->setItem(r, QStringLiteral("checkit"), rt::Value(1));
                    ++ticked;
                }
        return ticked;
    }

    // Runs act as one road; whenShown, given a window that shows modal over
    // the road, walks it before the walk closes it. The window the road left
    // open (modal or not) in *opened.
    WalkedRoad road(const QString& name, int goal, const std::function<void()>& act,
                    const std::function<void(rt::Window*)>& whenShown = {}, QPointer<rt::Window>* opened = nullptr)
    {
        WalkedRoad r;
        r.name = name;
        if (qEnvironmentVariableIsSet("TARVO_WALK_TRACE"))
            qInfo().noquote() << "road" << name;
        r.goal = goal;
        const QList<QObject*> before = rt::Session::instance().openWindows();
        QWidget* over = QApplication::activeModalWidget();
        bool ended = false;
        qint64 closedAt = -1;
        rt::sqlengine::takeLockedUnits();
        const qint64 start = trips();
        QElapsedTimer clock;
        clock.start();
        auto finish = [&] {
            ended = true;
            r.trips = trips() - start;
            r.ms = double(clock.nsecsElapsed()) / 1e6;
            for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
                r.locked = std::max(r.locked, qint64(u.trips));
            if (walked)
                walked(r);
        };
        QTimer watch;
        watch.setInterval(5);
        bool acting = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<QWidget> m = QApplication::activeModalWidget();
            // A window the road waits on in a loop of its own without being
            // the application's modal one (a print's preview over its
            // caller).
            if ((!m || m == over) && acting)
                for (QObject* o : rt::Session::instance().openWindows())
                    if (auto* w = qobject_cast<rt::Window*>(o);
                        w && !before.contains(o) && w->isLive() && w->isVisible())
                        m = w;
            if (!m || m == over)
                return;
            // A later window of the same road (a print's preview after its
            // template was chosen): closed as its user closes it, uncounted.
            if (ended) {
                closeOver(over, m, before);
                if (auto* w = qobject_cast<rt::Window*>(m.data()))
                    leave(w);
                return;
            }
            idle();
            finish();
            if (auto* w = qobject_cast<rt::Window*>(m.data()); w && whenShown)
                whenShown(w);
            closeOver(over, m, before);
            if (auto* w = qobject_cast<rt::Window*>(m.data()))
                leave(w);
            // What the caller does once its window closed (a document the
            // find chose loaded, a picked customer's figures read) runs
            // after this, as the window's own loop ends.
            rt::sqlengine::takeLockedUnits();
            closedAt = trips();
        });
        watch.start();
        acting = true;
        act();
        acting = false;
        idle();
        watch.stop();
        if (!ended)
            finish();
        else if (closedAt >= 0 && trips() > closedAt) {
            WalkedRoad after;
            after.name = name + QStringLiteral(" (after its window closed)");
            after.goal = 2;
            after.trips = trips() - closedAt;
            for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
                after.locked = std::max(after.locked, qint64(u.trips));
            if (walked)
                walked(after);
        }
        if (opened) {
            *opened = nullptr;
            for (QObject* o : rt::Session::instance().openWindows())
                if (!before.contains(o))
                    if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                        *opened = w;
        }
        return r;
    }

    // Every command of w given in turn (the window reopened by reopen where
    // one closed it); an editor a command shows modal gets its own commands
    // given too, once.
    void giveAll(const QString& prefix, QPointer<rt::Window> w, const std::function<rt::Window*()>& reopen,
                 int depth = 0)
    {
        if (!w)
            return;
        QStringList done;
        for (;;) {
            if (!w || !w->isLive()) {
                if (!reopen)
                    return;
                w = reopen();
                if (!w)
                    return;
            }
            QString next;
            for (const QString& c : commands(w))
                if (!done.contains(c)) {
                    next = c;
                    break;
                }
            if (next.isEmpty())
                return;
            done << next;
            if (!leftOut(next).isEmpty() || (depth == 0 && only && !only(next)))
                continue;
            // In what a command showed, its user saves (确定, 保存) or leaves;
            // a print's template picker he confirms (确认), and the print
            // goes on to the printer.
            if (depth > 0 && !bareCaption(next).startsWith(QStringLiteral("确定"))
                && !bareCaption(next).startsWith(QStringLiteral("保存"))
                && !(bareCaption(next) == QStringLiteral("确认") && w->className() == QLatin1String("w_bill_style")))
                continue;
            const std::function<void()> press = ChainClient::commandOf(w, next);
            if (!press)
                continue;
            if (depth == 0 && next.contains(QStringLiteral("删除")))
                tickThree(w);
            if (depth == 0)
                given << next;
            const QList<GridRows> before = depth == 0 ? gridRows(w) : QList<GridRows>();
            leaveChangesFor(w, next);
            const WalkedRoad first = give(prefix + u' ' + next, w, press, depth);
            // Its later use, the first no dearer: given again at once, where
            // it does not change what the next finds (a 删除, 初始化 or 恢复
            // takes what the first left).
            if (depth > 0 || commandOrder(next) > 0 || !compared)
                continue;
            if (w && w->isLive() && !showed && !onLikeRow(w, before))
                continue;
            if ((!w || !w->isLive()) && reopen)
                w = reopen();
            if (!w || !w->isLive())
                continue;
            if (const std::function<void()> again = ChainClient::commandOf(w, next)) {
                leaveChangesFor(w, next);
                compared(first, give(prefix + u' ' + next + QStringLiteral(" again"), w, again, depth));
            }
        }
    }
    // Before a step to another stored document in an editor that holds
    // changes (what the commands before it typed or added), its question
    // whether to keep them answered no, as its user moving through the
    // stored documents answers it: the step then loads the document, which
    // is what it is walked for, not a save of what the walk left.
    void leaveChangesFor(rt::Window* w, const QString& caption) const
    {
        auto* editor = qobject_cast<bizcore::DocumentEditor*>(w);
        const int step = documentStep(caption);
        rt::DataWindow* list = editor && step ? editor->navigationGrid() : nullptr;
        if (!list || !answer || bizcore::load::seekTarget(list->rowCount(), list->getRow(), step) < 1
            || !editor->hasUnsavedChanges())
            return;
        answer(2);
    }
    // A window's shown grids as a command found them: each grid's rows'
    // cells and its current row.
    struct GridRows {
        QPointer<rt::DataWindow> grid;
        int current = 0;
        QList<QStringList> rows;
    };
    static QList<GridRows> gridRows(rt::Window* w)
    {
        QList<GridRows> out;
        // An editor's lines are its own to change (新增, 增行, 保存).
        if (!w || qobject_cast<bizcore::DocumentEditor*>(w))
            return out;
        for (rt::DataWindow* dw : w->findChildren<rt::DataWindow*>()) {
            if (!dw->isVisible())
                continue;
            GridRows g{dw, dw->getRow(), {}};
            const rt::DataStore& ds = dw->dataStore();
            for (int r = 1; r <= std::min(dw->rowCount(), 2000); ++r) {
                QStringList cells;
                for (int c = 1; c <= ds.columnCount(); ++c)
                    cells << ds.getItemString(r, c);
                g.rows << cells;
            }
            out << g;
        }
        return out;
    }
    // A command's later use finds what its first found: where the first
    // changed the row it acted on (a mark: 作废, 审核, 收款), the later use
    // is given on another row as the first found its own (the cells the
    // first changed as they were), where there is one; where the first took
    // rows away (清除), not at all, as a 删除's. False: no later use to
    // compare.
    static bool onLikeRow(rt::Window* w, const QList<GridRows>& before)
    {
        const QList<GridRows> after = gridRows(w);
        for (const GridRows& b : before) {
            const auto a =
                std::find_if(after.cbegin(), after.cend(), [&](const GridRows& g) { return g.grid == b.grid; });
            if (a == after.cend())
                continue;
            if (a->rows.size() < b.rows.size())
                return false;
            const int r = b.current;
            if (r < 1 || r > b.rows.size() || b.rows.at(r - 1) == a->rows.at(r - 1))
                continue;
            QList<int> changed;
            for (int c = 0; c < b.rows.at(r - 1).size(); ++c)
                if (b.rows.at(r - 1).at(c) != a->rows.at(r - 1).value(c))
                    changed << c;
            for (int o = 1; o <= a->rows.size(); ++o) {
                if (o == r)
                    continue;
                if (std::all_of(changed.cbegin(), changed.cend(),
                                [&](int c) { return a->rows.at(o - 1).value(c) == b.rows.at(r - 1).at(c); })) {
                    a->grid->setRow(o);
                    a->grid->scrollToRow(o);
                    idle();
                    return true;
                }
            }
        }
        return true;
    }

    // Whether the last command given showed a window (an editor, a
    // dialog): its later use is given where the first was, a mark's on a
    // like row (onLikeRow).
    bool showed = false;

    // The commands given (a window's own, not its editors'); only those
    // `only` takes where it is set.
    QStringList given;
    std::function<bool(const QString&)> only;
    // Each command's first use and its later one, as they end.
    std::function<void(const WalkedRoad& first, const WalkedRoad& later)> compared;

    // One command given as a road; what it showed (modal or beside) gets
    // its 确定 or 保存 given, then closed.
    WalkedRoad give(const QString& name, QPointer<rt::Window> w, const std::function<void()>& press, int depth)
    {
        QPointer<rt::Window> shown;
        bool showedOne = false;
        const WalkedRoad r = road(
            name, 2, press,
            [&](rt::Window* modal) {
                showedOne = true;
                if (depth == 0)
                    giveAll(name + QStringLiteral(" →"), modal, {}, depth + 1);
            },
            &shown);
        // A window the command opened beside: its own, closed.
        if (shown && shown != w) {
            showedOne = true;
            if (depth == 0)
                giveAll(name + QStringLiteral(" →"), shown, {}, depth + 1);
            if (shown)
                leave(shown);
            idle();
        }
        showed = showedOne;
        return r;
    }

    // A line's code typed into the delivery note's first code cell and
    // Enter, as its user types it (key by key, then Enter): on a new note,
    // then, a customer chosen (its name typed and Enter), on the next line.
    // Goal: 1. What went wrong, in its answer; codeAndEnterLeftOut where the
    // demo gave nothing to type.
    bool codeAndEnterLeftOut = false;
    QStringList codeAndEnter(const QString& name, rt::Window* w)
    {
        QStringList faults;
        codeAndEnterLeftOut = false;
        auto* editor = qobject_cast<bizcore::DocumentEditor*>(w);
        rt::DataWindow* lines = editor ? editor->dw_det : nullptr;
        auto* cust = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_cust"));
        auto* store = w->findChild<rt::DropDownListBox*>(QStringLiteral("ddlb_ck"));
        // What its user knows (outside the roads): a product the note's
        // store holds in one row (one of several rows shows the stock
        // picker, a window's opening), and a customer by a name no other
        // holds (a text not all digits is looked up by name).
        QList<rt::Value> one;
        QString customer;
        if (editor) {
            rt::DataWindow* customers = editor->dw_cust;
            customers->setFilter(QString());
            customers->filter();
            for (int r = 1; r <= customers->rowCount() && customer.isEmpty(); ++r) {
                const QString named = customers->getItemString(r, QStringLiteral("custname")).trimmed();
                int holders = 0;
                for (int o = 1; o <= customers->rowCount(); ++o)
                    holders += customers->getItemString(o, QStringLiteral("custname")).contains(named) ? 1 : 0;
                if (!named.isEmpty() && holders == 1)
                    customer = named;
            }
        }
        if (store)
            rt::sqlca().selectInto(QStringLiteral("SELECT PID FROM T_Store WHERE CK = ? GROUP BY PID "
                                                  "HAVING COUNT(*) = 1 ORDER BY PID"),
                                   {rt::Value(store->text().trimmed())}, one);
        if (!lines || !cust || customer.isEmpty() || one.isEmpty()) {
            codeAndEnterLeftOut = true;
            return {name + QStringLiteral(" code + Enter: the note has no lines, or the demo no customer or stock")};
        }
        const QString code = one.first().toString().trimmed();
        auto type = [](const QString& text) {
            for (const QChar c : text) {
                const int k = c.unicode() < 128 ? c.toUpper().unicode() : 0;
                QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &down);
                QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
                QApplication::sendEvent(QApplication::focusWidget(), &up);
            }
            QApplication::processEvents();
        };
        auto enter = [] {
            if (QWidget* f = QApplication::focusWidget())
                QTest::keyClick(f, Qt::Key_Return);
        };
        auto line = [&](int row, const QString& road) {
            const QRect r = lines->cellRect(row, QStringLiteral("productid"));
            if (r.isEmpty()) {
                faults << road + QStringLiteral(": no code cell");
                return;
            }
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, r.center());
            idle();
            type(code);
            this->road(road, 1, enter);
            if (lines->getItemString(row, QStringLiteral("productid")).trimmed() != code)
                faults << road + QStringLiteral(": the line does not hold ") + code;
        };
        w->activateWindow();
        line(1, name + QStringLiteral(" code + Enter"));
        cust->setFocus(Qt::OtherFocusReason);
        cust->setText(QString());
        type(customer);
        enter();
        idle();
        if (auto* custName = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_custname"));
            !custName || custName->text().trimmed().isEmpty())
            faults << name + QStringLiteral(" code + Enter: the customer ") + customer + QStringLiteral(" not chosen");
        line(2, name + QStringLiteral(" code + Enter (customer)"));
        return faults;
    }

    // Closes the modal windows over `over`, from the top down to m.
    // A window open before the road (the editor under its picker, when the
    // picker is not the application's modal window) is not the road's: it
    // stays.
    void closeOver(QWidget* over, QWidget* m, const QList<QObject*>& before = {}) const
    {
        QPointer<QWidget> bottom = m;
        while (QWidget* top = QApplication::activeModalWidget()) {
            if (top == over || before.contains(top))
                break;
            if (auto* w = qobject_cast<rt::Window*>(top))
                leave(w);
            else
                top->close();
            QApplication::processEvents();
            if (top == bottom || !bottom)
                break;
        }
    }
};

} // namespace postest
