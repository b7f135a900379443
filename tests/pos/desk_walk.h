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
#include "business/documents/document_store.h"
#include "common/w_printview.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/events.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/support/modal_closer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <optional>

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

// The commands of a stored document: its view, its change, its print, its
// delete.
inline bool documentCommand(const QString& caption)
{
    return caption.contains(QStringLiteral("查看")) || caption.contains(QStringLiteral("修改"))
        || caption.contains(QStringLiteral("删除")) || caption.contains(QStringLiteral("打印"));
}

// The windows a print goes through to its printer: the template's choice
// and the preview. The walk follows a print through them to the end.
inline bool printWindow(const rt::Window* w)
{
    return w && (w->className() == QLatin1String("w_bill_style") || w->className() == QLatin1String("w_printview"));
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

    // Until the event loop is idle: nothing posted, no timer due at once;
    // the windows closed meanwhile deleted, unless deletes is false (a road
    // given inside another's window loop, a print's preview whose loop is
    // still running below it).
    static void idle(bool deletes = true)
    {
        for (int i = 0; i < 8; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (deletes)
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The roads being acted, one inside another's window.
    int acting = 0;
    // A print's preview after its template was chosen is being walked.
    bool afterChoice = false;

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

    // Whether a list's row is a document of the list's own kind: a till
    // sale the delivery list shows beside its notes is not what its user
    // changes, prints or deletes there.
    static bool ownKind(rt::DataWindow* dw, int row)
    {
        return dw->dataStore().columnNumber(QStringLiteral("ispos")) < 1
            || dw->getItem(row, QStringLiteral("ispos")).toLong() != 1;
    }
    // Before a document's command, each list the window shows on a row of
    // its own kind, as its user clicks the document first.
    static void toOwnKind(rt::Window* w)
    {
        for (rt::DataWindow* dw : w->findChildren<rt::DataWindow*>()) {
            if (!dw->isVisible() || dw->getRow() < 1 || ownKind(dw, dw->getRow()))
                continue;
            for (int r = 1; r <= dw->rowCount(); ++r)
                if (ownKind(dw, r)) {
                    dw->setRow(r);
                    dw->scrollToRow(r);
                    break;
                }
        }
        idle();
    }
    // Three rows of each list the window shows ticked (documents of its
    // own kind), as a click on a row's check box ticks it (its tick column
    // set): a list's 删除 then takes three documents, not the highlighted
    // one alone.
    static int tickThree(rt::Window* w)
    {
        int ticked = 0;
        for (rt::DataWindow* dw : w->findChildren<rt::DataWindow*>())
            if (dw->isVisible() && dw->dataStore().columnNumber(QStringLiteral("checkit")) > 0)
                for (int r = 1, n = 0; r <= dw->rowCount() && n < 3; ++r)
                    if (ownKind(dw, r)) {
                        dw->setItem(r, QStringLiteral("checkit"), rt::Value(1));
                        ++ticked;
                        ++n;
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
        // What the road took since its window closed, as a road of its own.
        auto afterClosed = [&](const QString& what) {
            WalkedRoad after;
            after.name = name + what;
            after.goal = 2;
            after.trips = trips() - closedAt;
            for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
                after.locked = std::max(after.locked, qint64(u.trips));
            if (walked)
                walked(after);
        };
        QTimer watch;
        watch.setInterval(5);
        bool acted = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<QWidget> m = QApplication::activeModalWidget();
            // A window the road waits on in a loop of its own without being
            // the application's modal one (a print's preview over its
            // caller).
            if ((!m || m == over) && acted)
                for (QObject* o : rt::Session::instance().openWindows())
                    if (auto* w = qobject_cast<rt::Window*>(o);
                        w && !before.contains(o) && w->isLive() && w->isVisible())
                        m = w;
            if (!m || m == over)
                return;
            // A later window of the same road: a print's preview after its
            // template was chosen ends what the choice's closing took (a road
            // of its own), then its print is walked; any other closed as its
            // user closes it, uncounted.
            if (ended) {
                QPointer<rt::Window> later = qobject_cast<rt::Window*>(m.data());
                if (later && whenShown && printWindow(later) && closedAt >= 0) {
                    idle(acting <= 1);
                    afterClosed(QStringLiteral(" (to its preview)"));
                    const bool was = afterChoice;
                    afterChoice = true;
                    whenShown(later);
                    afterChoice = was;
                    rt::sqlengine::takeLockedUnits();
                    closedAt = trips();
                }
                closeOver(over, m, before);
                if (later)
                    leave(later);
                return;
            }
            idle(acting <= 1);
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
        acted = true;
        ++acting;
        act();
        --acting;
        acted = false;
        idle(acting == 0);
        watch.stop();
        if (!ended)
            finish();
        else if (closedAt >= 0 && trips() > closedAt)
            afterClosed(QStringLiteral(" (after its window closed)"));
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
        // The preview's 打印 (a button of its own kind), by its key, where it
        // shows after the template's choice (a report's preview that shows
        // first is closed unprinted: printing there left the link that
        // opened it deleted under its own click).
        if (auto* preview = qobject_cast<w_printview*>(w.data())) {
            if (!afterChoice)
                return;
            give(
                prefix + QStringLiteral(" 打印"), w,
                [preview] { QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier); }, depth);
            return;
        }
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
            // a print's template is confirmed (确认).
            if (depth > 0 && !bareCaption(next).startsWith(QStringLiteral("确定"))
                && !bareCaption(next).startsWith(QStringLiteral("保存"))
                && !(printWindow(w) && bareCaption(next) == QStringLiteral("确认")))
                continue;
            const std::function<void()> press = ChainClient::commandOf(w, next);
            if (!press)
                continue;
            // A save proves something of a filled form only: an empty one is
            // refused before any trip.
            const bool saves = bareCaption(next).startsWith(QStringLiteral("保存"));
            // A kind numbered by its date gets its date moved for a later
            // new document's save of the walk, as a clerk enters last week's.
            const bool moved = saves && pendingMovedDate.contains(datedKind(w));
            if (saves)
                fillNew(w, moved);
            if (depth == 0 && documentCommand(next))
                toOwnKind(w);
            if (depth == 0 && next.contains(QStringLiteral("删除")))
                tickThree(w);
            if (depth == 0)
                given << next;
            const QList<GridRows> before = depth == 0 ? gridRows(w) : QList<GridRows>();
            leaveChangesFor(w, next);
            const QString saveName =
                prefix + u' ' + next + (moved ? QStringLiteral(" (dated another day)") : QString());
            const StoredBefore stored = saves ? storedBefore(w) : StoredBefore();
            const WalkedRoad first = give(saveName, w, press, depth);
            if (saves)
                judgeStored(saveName, stored);
            if (moved)
                pendingMovedDate.remove(datedKind(w));
            else if (stored.isNew && !datedKindOf(stored).isEmpty())
                savedNewDated(saveName, stored, w, depth == 0 ? reopen : std::function<rt::Window*()>(), depth);
            // Its later use, the first no dearer: given again at once, where
            // it does not change what the next finds (a 删除, 初始化 or 恢复
            // takes what the first left; a 保存 of a filled form leaves it
            // stored, and the second saves nothing new).
            if (depth > 0 || commandOrder(next) > 0 || !compared || next.contains(QStringLiteral("保存")))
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
    // A window's stored documents of an earlier month, where the process's
    // clock stands a month past them: the window opened by act, its list's
    // period widened as its user widens it (the period row's 全部, or a date
    // range's start at the first of last month and its find), then only its
    // 修改, 打印 and 删除 given on what it shows, the window reopened and
    // widened again where a command closed it. Its roads are "<name>
    // (earlier month) …". till: the till whose menu act clicks (what act
    // shows over it is the entry's window, not the till).
    void earlierMonth(const QString& name, const std::function<void()>& act, rt::Window* till = nullptr)
    {
        only = documentCommand;
        const QPointer<rt::Window> kept = till; // a command may end the program, its till with it
        const QString prefix = name + QStringLiteral(" (earlier month)");
        auto widen = [&](rt::Window* w) {
            for (rt::RadioButton* b : w->findChildren<rt::RadioButton*>())
                if (b->isVisible() && b->isEnabled() && bareCaption(b->text()).endsWith(QStringLiteral("全部")))
                    road(prefix + QStringLiteral(" 全部"), 2, [b] { QTest::mouseClick(b, Qt::LeftButton); });
            auto* start = w->findChild<rt::DatePicker*>(QStringLiteral("dp_start"));
            auto* find = w->findChild<rt::PictureButton*>(QStringLiteral("pb_find"));
            if (start && find && start->isVisible() && find->isVisible()) {
                const QDate today = rt::today();
                start->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
                road(prefix + QStringLiteral(" 查询"), 2, [find] { QTest::mouseClick(find, Qt::LeftButton); });
            }
        };
        auto walkIt = [&](rt::Window* w, const std::function<rt::Window*()>& reopen) {
            widen(w);
            giveAll(prefix, w, reopen);
        };
        auto reopen = [&]() -> rt::Window* {
            QPointer<rt::Window> w;
            road(prefix + QStringLiteral(" reopened"), 3, act, {}, &w);
            if (w)
                widen(w);
            return w;
        };
        QPointer<rt::Window> opened;
        road(
            prefix + QStringLiteral(" open"), 3, act, [&](rt::Window* modal) { walkIt(modal, {}); }, &opened);
        if (opened && opened != kept.data()) {
            walkIt(opened, reopen);
            if (opened)
                leave(opened);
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
    // first changed as they were), where there is one, else not at all (on
    // the marked row it would be the mark's refusal); where the first took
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
            return false;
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
                // A print followed through its windows to the printer.
                if (depth == 0 || (printWindow(modal) && depth < 4))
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
        // A product the store holds in several rows (colours and sizes): its
        // code and Enter opens the product picker (goal 2), whose current
        // row is chosen by Enter, as its user chooses it; the line's filling
        // after the picker closed is a road of its own (goal 2).
        QList<rt::Value> several;
        rt::sqlca().selectInto(QStringLiteral("SELECT PID FROM T_Store WHERE CK = ? GROUP BY PID HAVING COUNT(*) > 1 "
                                              "ORDER BY PID LIMIT 1"),
                               {rt::Value(store->text().trimmed())}, several);
        if (several.isEmpty())
            return faults;
        const QString picked = several.first().toString().trimmed();
        while (lines->rowCount() < 3)
            lines->insertRow(0);
        idle();
        const QRect r = lines->cellRect(3, QStringLiteral("productid"));
        if (r.isEmpty())
            return faults;
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, r.center());
        idle();
        type(picked);
        bool chosen = false;
        this->road(name + QStringLiteral(" code + Enter, the picker"), 2, enter, [&chosen](rt::Window* picker) {
            if (auto* grid = picker->findChild<rt::DataWindow*>(QStringLiteral("dw_product"));
                grid && grid->getRow() > 0) {
                QTest::keyClick(grid, Qt::Key_Return);
                chosen = true;
            }
        });
        if (!chosen || lines->getItemString(3, QStringLiteral("productid")).trimmed() != picked)
            faults << name + QStringLiteral(" code + Enter, the picker: the line does not hold ") + picked;
        return faults;
    }

    // Text typed key by key into what holds the focus, as its user types it.
    static void typeKeys(const QString& text)
    {
        for (const QChar c : text) {
            const int k = c.unicode() < 128 ? c.toUpper().unicode() : 0;
            QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &down);
            QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &up);
        }
        QApplication::processEvents();
    }

    // A new document's form filled before its 保存, as its user fills it
    // (outside the roads): its partner's name typed and Enter (a name no
    // other partner holds), a second store other than the first where the
    // kind moves stock between two, and a line of a product its store holds
    // in one row, by its code and Enter, its quantity 1. A form that holds a
    // line already (a stored document's) is left as it is.
    void fillNew(rt::Window* w, bool movedDate = false)
    {
        auto* editor = qobject_cast<bizcore::DocumentEditor*>(w);
        rt::DataWindow* lines = editor ? editor->dw_det : nullptr;
        if (!editor)
            choosePartner(w);
        if (movedDate)
            moveDate(w);
        if (!lines || !lines->isVisible() || lines->dataStore().columnNumber(QStringLiteral("productid")) < 1)
            return;
        for (int r = 1; r <= lines->rowCount(); ++r)
            if (!lines->getItemString(r, QStringLiteral("productid")).trimmed().isEmpty())
                return;
        // A picker Enter shows over the form (a product of several stock
        // rows) is answered as its user answers it: its current row, Enter.
        auto enter = [w] {
            QTimer pick;
            pick.setInterval(20);
            QObject::connect(&pick, &QTimer::timeout, [w, &pick] {
                QWidget* m = QApplication::activeModalWidget();
                if (!m || m == w)
                    return;
                pick.stop();
                auto* grid = m->findChild<rt::DataWindow*>(QStringLiteral("dw_product"));
                if (grid && grid->getRow() > 0)
                    QTest::keyClick(grid, Qt::Key_Return);
                else
                    m->close();
            });
            pick.start();
            if (QWidget* f = QApplication::focusWidget())
                QTest::keyClick(f, Qt::Key_Return);
            idle();
        };
        w->activateWindow();
        for (const char* box : {"sle_cust", "sle_supp"}) {
            auto* partner = w->findChild<rt::SingleLineEdit*>(QLatin1String(box));
            rt::DataWindow* partners = editor->dw_cust;
            if (!partner || !partner->isVisible() || !partners)
                continue;
            const QString column = partners->dataStore().columnNumber(QStringLiteral("custname")) > 0
                ? QStringLiteral("custname")
                : QStringLiteral("suppname");
            partners->setFilter(QString());
            partners->filter();
            QStringList names;
            for (int r = 1; r <= partners->rowCount(); ++r)
                names << partners->getItemString(r, column);
            // An editor that finds its partners as a name is typed (the
            // repair order) holds none before: its user knows the login's
            // own.
            if (names.isEmpty()) {
                rt::RowSet known;
                rt::sqlca().select(QLatin1String(box) == QLatin1String("sle_cust")
                                       ? QStringLiteral("SELECT CustName FROM T_Customer ORDER BY CustID")
                                       : QStringLiteral("SELECT SuppName FROM T_Supplier ORDER BY SuppID"),
                                   {}, known);
                for (int r = 1; r <= known.rowCount(); ++r)
                    names << known.value(r, 1).toString();
            }
            const QString named = heldByOne(names);
            if (named.isEmpty())
                continue;
            partner->setFocus(Qt::OtherFocusReason);
            partner->setText(QString());
            typeKeys(named);
            enter();
        }
        auto* store = w->findChild<rt::DropDownListBox*>(QStringLiteral("ddlb_ck"));
        if (auto* second = w->findChild<rt::DropDownListBox*>(QStringLiteral("ddlb_drck"));
            second && store && second->isVisible())
            for (int i = 1; i <= second->totalItems(); ++i)
                if (second->text(i).trimmed() != store->text().trimmed() && !second->text(i).trimmed().isEmpty()) {
                    second->selectItem(i);
                    break;
                }
        QList<rt::Value> one;
        if (store)
            rt::sqlca().selectInto(QStringLiteral("SELECT PID FROM T_Store WHERE CK = ? AND Amount > 1 GROUP BY PID "
                                                  "HAVING COUNT(*) = 1 ORDER BY PID LIMIT 1"),
                                   {rt::Value(store->text().trimmed())}, one);
        else // a kind that moves no stock (a quotation): a product of the shop's
            one = {rt::Value(foundByOne())};
        rt::sqlca().rollback();
        if (!one.isEmpty() && one.first().toString().isEmpty())
            one.clear();
        if (one.isEmpty())
            return;
        auto cell = [&](const QString& column) {
            if (lines->rowCount() < 1)
                lines->insertRow(0);
            const QRect r = lines->cellRect(1, column);
            if (r.isEmpty())
                return false;
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, r.center());
            idle();
            return true;
        };
        if (!cell(QStringLiteral("productid")))
            return;
        typeKeys(one.first().toString().trimmed());
        enter();
        if (cell(QStringLiteral("amount"))) {
            typeKeys(QStringLiteral("1"));
            enter();
        }
    }

    // What a save is judged by: a new document's head rows before it, or a
    // stored one's change stamp.
    struct StoredBefore {
        QString table; // the editor's head table; "": not judged
        QString kind;  // its numbering's kind ("delivery")
        bool isNew = false;
        qint64 rows = -1; // a new document's: the head table's rows before
        rt::Value key;    // a stored one's key (a number, or a text key)
        std::optional<qint64> stamp;
    };
    // Kinds whose new document's next save in the walk is dated another day.
    QSet<QString> pendingMovedDate;
    // What a save stored that it should not have left, each said once.
    std::function<void(const QString&)> failed;

    // The kind a save numbers by its date: the delivery note and the repair
    // order; "" for any other.
    static QString datedKind(rt::Window* w) { return datedKindOf(storedKind(w)); }
    static QString storedKind(rt::Window* w)
    {
        if (auto* editor = qobject_cast<bizcore::DocumentEditor*>(w))
            return editor->spec().numbers.kind;
        return w && QLatin1String(w->metaObject()->className()) == QLatin1String("pos::w_bill_wx_reg")
            ? QStringLiteral("repair")
            : QString();
    }
    static QString datedKindOf(const StoredBefore& s) { return datedKindOf(s.kind); }
    static QString datedKindOf(const QString& kind)
    {
        return kind == QLatin1String("delivery") || kind == QLatin1String("repair") ? kind : QString();
    }
    // The date picker's day moved 17 days back, as its user picks it.
    static void moveDate(rt::Window* w)
    {
        auto* date = w->findChild<rt::DatePicker*>(QStringLiteral("dp_date"));
        if (!date || !date->isVisible() || !date->isEnabled())
            return;
        const QDate day = date->value().toDateTime().date();
        if (day.isValid())
            date->setValue(rt::Value(QDateTime(day.addDays(-17), QTime(0, 0))));
    }
    static qint64 headRows(const QString& table)
    {
        QList<rt::Value> row;
        const bool read = rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, row) == 0;
        // The walk's own read holds nothing open into the road after it.
        rt::sqlca().rollback();
        return read && !row.isEmpty() ? row.first().toLong() : -1;
    }
    static std::optional<qint64> stampOf(const QString& table, const rt::Value& key)
    {
        const std::optional<qint64> stamp = bizcore::DocumentStore::storedStamp(table, key);
        rt::sqlca().rollback();
        return stamp;
    }
    // Outside the road: its trips are the walk's own.
    static StoredBefore storedBefore(rt::Window* w)
    {
        StoredBefore s;
        auto* editor = qobject_cast<bizcore::DocumentEditor*>(w);
        auto* key = w ? w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_iid")) : nullptr;
        // The repair intake stores a new order without the editors' base.
        if (w && !editor && QLatin1String(w->metaObject()->className()) == QLatin1String("pos::w_bill_wx_reg")) {
            s.table = QStringLiteral("T_Bill_Wx");
            s.kind = QStringLiteral("repair");
            s.isNew = true;
            s.rows = headRows(s.table);
            return s;
        }
        // A document shown to be viewed saves nothing by design.
        if (!editor || !key || editor->linesFixed() || editor->spec().headTable.isEmpty())
            return s;
        s.table = editor->spec().headTable;
        s.kind = editor->spec().numbers.kind;
        const QString text = key->text().trimmed();
        bool number = false;
        const qint64 iid = text.toLongLong(&number);
        s.isNew = text.isEmpty() || (number && iid <= 0);
        if (s.isNew) {
            s.rows = headRows(s.table);
        } else {
            s.key = number ? rt::Value(iid) : rt::Value(text);
            s.stamp = stampOf(s.table, s.key);
        }
        return s;
    }
    void judgeStored(const QString& road, const StoredBefore& s) const
    {
        if (s.table.isEmpty() || !failed)
            return;
        if (s.isNew) {
            const qint64 now = headRows(s.table);
            if (s.rows >= 0 && now != s.rows + 1)
                failed(QStringLiteral("%1: %2 held %3 rows before, %4 after (one more expected)")
                           .arg(road, s.table)
                           .arg(s.rows)
                           .arg(now));
        } else if (s.stamp) {
            const std::optional<qint64> now = stampOf(s.table, s.key);
            if (now && *now == *s.stamp)
                failed(QStringLiteral("%1: %2 %3's change stamp did not move").arg(road, s.table, s.key.toString()));
        }
    }
    // After a new document of a kind numbered by its date was stored: the
    // same window's next new document saved dated another day, where the
    // editor stays on a new form or opens again from the desk; else the
    // kind's next new document of the walk (its 新增 given again).
    void savedNewDated(const QString& road, const StoredBefore& s, QPointer<rt::Window> w,
                       const std::function<rt::Window*()>& reopen, int depth)
    {
        // An editor closed, or left on what it stored, opens again where it
        // can; else the next new document of the walk is the one.
        if (!w || !w->isLive() || !storedBefore(w).isNew) {
            if (w && w->isLive() && reopen)
                leave(w);
            w = reopen && (!w || !w->isLive()) ? reopen() : nullptr;
        }
        if (!w || !w->isLive()) {
            pendingMovedDate.insert(s.kind);
            return;
        }
        std::function<void()> press;
        for (const QString& c : commands(w))
            if (bareCaption(c).startsWith(QStringLiteral("保存")))
                press = ChainClient::commandOf(w, c);
        if (!press) {
            pendingMovedDate.insert(s.kind); // a window that is closing
            return;
        }
        fillNew(w, true);
        const QString name = QString(road).append(QStringLiteral(" (dated another day)"));
        const StoredBefore again = storedBefore(w);
        give(name, w, press, depth);
        judgeStored(name, again);
    }

    // A product code the search finds in no other product (from a code's
    // start, in a name, pinyin or size).
    static QString foundByOne()
    {
        rt::RowSet p;
        if (rt::sqlca().select(
                QStringLiteral("SELECT ProductID, ProductName, Spell, GG FROM T_Product ORDER BY ProductID"), {}, p)
            != 0)
            return {};
        for (int r = 1; r <= p.rowCount(); ++r) {
            const QString code = p.value(r, 1).toString().trimmed();
            int found = 0;
            for (int o = 1; o <= p.rowCount() && !code.isEmpty(); ++o) {
                const bool hit = p.value(o, 1).toString().startsWith(code, Qt::CaseInsensitive)
                    || p.value(o, 2).toString().contains(code, Qt::CaseInsensitive)
                    || p.value(o, 3).toString().contains(code, Qt::CaseInsensitive)
                    || p.value(o, 4).toString().contains(code, Qt::CaseInsensitive);
                found += hit ? 1 : 0;
            }
            if (found == 1)
                return code;
        }
        return {};
    }

    // The first name no other of the list holds (a text typed is looked up
    // by its part too).
    static QString heldByOne(const QStringList& names)
    {
        for (const QString& name : names) {
            const QString n = name.trimmed();
            if (!n.isEmpty()
                && std::count_if(names.cbegin(), names.cend(), [&n](const QString& o) { return o.contains(n); }) == 1)
                return n;
        }
        return {};
    }

    // A form of no lines whose customer its 客户名称 caption's picker chooses
    // (the repair intake): the picker's first customer taken by Enter, as
    // its user takes one the shop knows (outside the roads); a form that
    // names one already is left as it is.
    void choosePartner(rt::Window* w)
    {
        auto* caption = w->findChild<rt::StaticText*>(QStringLiteral("custname_t"));
        auto* name = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_custname"));
        if (!caption || !caption->onClicked || !caption->isVisible() || !name || !name->text().trimmed().isEmpty())
            return;
        tarvo::test::inModal([](QWidget* m) {
            auto* grid = m->findChild<rt::DataWindow*>(QStringLiteral("dw_select"));
            if (!grid || grid->rowCount() < 1) {
                m->close();
                return;
            }
            grid->setRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        caption->onClicked();
        idle();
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
