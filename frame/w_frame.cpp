/*
 * Runs the main window: a menu of groups on the left, a desk showing the chosen group's modules,
 * and a banner and a status line around them. open reads the menu, the modules, the user's rights
 * and one option together, and fu_loadmenu then drops the modules without a right and the groups
 * left empty. showModules fills the hidden dw_menusub for one group from m_modules, or from the
 * database when the joint read failed. A change of user runs the same load again and tries to keep
 * the group shown. Closing first asks every other open window to close.
 */
#include "frame/w_frame.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "client/startup.h"
#include "common/options.h"
#include "frame/frame_register.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/builtins.h"
#include "runtime/core/clock.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/core/units.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace frame {

// The build ships no contact numbers: an installation writes its own support
// line, numbers included, as "Help" in "System.ini".
const QString kSupportMark = QStringLiteral("技术支持");
// The default holds the mark itself, so without a "Help" entry open leaves the help links visible.
const QString kDefaultHelp = kSupportMark;

// Pure arithmetic in layout units, with no widget touched. For 4110 by 1936 it gives p_exit_x
// 3630, st_date_x 3480, a menu height of 1406 and dw_bottom_y 1696. Widths and heights computed by
// subtraction stop at 0, while positions may turn negative in a very small window.
FrameLayout frameLayout(int W, int H)
{
    FrameLayout l;
    l.dw_top_width = std::max(0, W - 20);
    l.ln_top_x2 = W;
    l.p_exit_x = W - 480;
    l.st_exit_x = W - 400;
    l.dw_local_width = l.dw_top_width;
    l.dw_desk_width = l.dw_local_width;
    l.dw_menu_height = std::max(0, H - 530);
    l.dw_desk_height = std::max(0, H - 670);
    l.dw_bottom_width = std::max(0, W);
    l.dw_bottom_y = H - 240;
    l.p_help_x = W - 1000;
    l.st_help_x = W - 900;
    l.st_date_x = l.p_exit_x - 150;
    return l;
}

QString windowClass(const QString& name)
{
    // The desk's till entry names the first edition's till.
    return name == QLatin1String("w_pos") ? startup::tillWindowClass() : name;
}

// Looks the class up before opening it, so a name that is not registered, or is no window, ends in
// an empty reference. With say the user is told; without it the call stays silent, as for the
// reminder that open shows.
rt::WindowRef openByName(const QString& name, bool say)
{
    const QString className = windowClass(name);
    const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(className);
    if (!entry || entry->kind != rt::ClassKind::Window) {
        if (say)
            rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("该功能暂未提供！")), rt::Icon::Information,
                           rt::Buttons::Ok);
        return {};
    }
    return rt::open(className);
}

} // namespace frame

namespace {

const QString kIni = QStringLiteral("System.ini");
const QString kServer = QStringLiteral("Server");
constexpr qint64 kWhite = 16777215;
constexpr qint64 kTransparent = 553648127;

using namespace rt::ctl;

// Texts and pictures over the banner; those without events of their own let
// the banner see its double-click.
constexpr unsigned kFront = NoFocus;
constexpr unsigned kPassive = NoFocus | Transparent;

// The order of the rows is the stacking order, front first. Whatever has to show over the banner
// must stand before dw_top, and the heading picture p_2 before dw_local.
const rt::ControlRow kControls[] = {
    {Grid, "dw_user_right", "dw_user_right", 1422, 1108, 686, 400, 50, NoFrame | Hidden},
    {Picture, "p_help", ".\\image\\help.gif", 3077, 172, 69, 60, 0, kFront, 0, nullptr, 400, -1, kTransparent},
    {Text, "st_help", "使用说明", 3159, 172, 329, 80, 0, kFront, 10, "Arial", 700, kWhite, kTransparent},
    {Text, "st_2", "", 434, 168, 2007, 92, 0, kPassive, 12, "宋体", 400, kWhite, kTransparent},
    {Text, "st_date", "日期：", 3264, 316, 782, 72, 0, kPassive, 12, "Arial", 400, kWhite, kTransparent},
    {Grid, "dw_menusub", "dw_menu_sub", 1746, 488, 686, 400, 40, NoFrame | Hidden},
    {Grid, "dw_bottom", "dw_bottom", 0, 1672, 4041, 124, 60, NoFrame | NoScrollBars},
    {Text, "st_exit", "退出系统", 3621, 172, 329, 80, 0, kFront, 10, "Arial", 700, kWhite, kTransparent},
    {Picture, "p_exit", ".\\image\\exit.gif", 3534, 172, 69, 60, 0, kFront, 0, nullptr, 400, -1, kTransparent},
    {Grid, "dw_menu", "dw_menu", 0, 284, 800, 1380, 30, NoFrame | NoHScroll},
    {Picture, "p_2", "", 850, 320, 73, 64, 0, kPassive},
    {Text, "st_1", "", 421, 68, 2007, 108, 0, kPassive, 16, "宋体", 400, kWhite, kTransparent},
    {Grid, "dw_local", "dw_top", 818, 284, 3232, 136, 0, NoFrame | NoScrollBars},
    {Grid, "dw_desk", "dw_desk", 818, 424, 3218, 1240, 10, NoFrame | NoHScroll},
    {Grid, "dw_top", "dw_formtop", 0, 0, 4059, 276, 20, NoFrame | NoScrollBars},
    {Plain, "ln_top", "", 0, 280, 4059, 4, 0, 0, 0, nullptr, 400, -1, 232 + 240 * 256 + 250 * 65536},
};

} // namespace

w_frame::w_frame()
{
    setTitle(QStringLiteral("管理系统"));
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // The restored size, centred; the open event maximizes the window. Set
    // here rather than through the runtime's geometry, which the opening
    // would apply again after the open event and so undo the maximizing.
    QMainWindow::resize(rt::unitsToPixels(4110, rt::Axis::X), rt::unitsToPixels(1936, rt::Axis::Y));
    // A window without a screen keeps the position it has.
    if (QScreen* s = screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }

    QPalette bg = client()->palette();
    // Set on the client area's own palette; without autoFillBackground Qt would not paint that
    // colour by itself.
    bg.setColor(QPalette::Window, QColor(166, 202, 240));
    client()->setPalette(bg);
    client()->setAutoFillBackground(true);

    const rt::ControlSet controls(this, client(), kControls);
    controls.bind("dw_user_right", dw_user_right)
        .bind("p_help", p_help)
        .bind("st_help", st_help)
        .bind("st_2", st_2)
        .bind("st_date", st_date)
        .bind("dw_menusub", dw_menusub)
        .bind("dw_bottom", dw_bottom)
        .bind("st_exit", st_exit)
        .bind("p_exit", p_exit)
        .bind("dw_menu", dw_menu)
        .bind("p_2", p_2)
        .bind("st_1", st_1)
        .bind("dw_local", dw_local)
        .bind("dw_desk", dw_desk)
        .bind("dw_top", dw_top)
        .bind("ln_top", ln_top);
    // The first control of the table lies in front: the title lines and links
    // over the banner, the heading picture over the heading bar.
    for (QWidget* w : controls.controls())
        w->lower();
    // Just the clickable texts and pictures get the hand; the two grids get theirs row by row in
    // eventFilter.
    for (QWidget* w : {p_help, st_help, st_exit, p_exit})
        w->setCursor(Qt::PointingHandCursor);
    p_2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p_2->setPixmap(rt::stockPicture(QStringLiteral("Having!")).pixmap(p_2->size()));

    dw_menu->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { dw_menu_clicked(row); });
    dw_desk->on(QStringLiteral("clicked"),
                [this](int x, int y, int row, const QString& dwo) { dw_desk_clicked(x, y, row, dwo); });
    dw_top->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { dw_top_doubleclicked(); });
    st_exit->onClicked = [this] { st_exit_clicked(); };
    st_help->onClicked = [this] { st_help_clicked(); };
    p_help->onClicked = [this] { p_help_clicked(); };

    // A widget gets move events without a pressed button once tracking is on, and a scroll area's
    // mouse events go to its viewport. Both are needed for the pointer to change on hovering.
    for (rt::DataWindow* dw : {dw_menu, dw_desk}) {
        dw->viewport()->setMouseTracking(true);
        dw->viewport()->installEventFilter(this);
    }
}

void w_frame::fu_layout(int W, int H)
{
    using rt::Axis;
    const frame::FrameLayout l = frame::frameLayout(W, H);
    // The frame's bands and panels follow the window's size.
    const auto setWidth = [](QWidget* w, int units) {
        // Each helper reads the present geometry and changes one value, so what the layout does
        // not govern keeps its place from the control table.
        const QRect g = rt::geometryUnits(w);
        rt::setGeometryUnits(w, g.x(), g.y(), units, g.height());
    };
    const auto setHeight = [](QWidget* w, int units) {
        const QRect g = rt::geometryUnits(w);
        rt::setGeometryUnits(w, g.x(), g.y(), g.width(), units);
    };
    const auto setX = [](QWidget* w, int units) {
        const QRect g = rt::geometryUnits(w);
        rt::moveUnits(w, units, g.y());
    };
    setWidth(dw_top, l.dw_top_width);
    setWidth(ln_top, l.ln_top_x2);
    setX(p_exit, l.p_exit_x);
    setX(st_exit, l.st_exit_x);
    setWidth(dw_local, l.dw_local_width);
    setWidth(dw_desk, l.dw_desk_width);
    setHeight(dw_menu, l.dw_menu_height);
    setHeight(dw_desk, l.dw_desk_height);
    setWidth(dw_bottom, l.dw_bottom_width);
    // The status line is moved here as well as stretched, since it hangs on the window's lower
    // edge.
    rt::moveUnits(dw_bottom, rt::geometryUnits(dw_bottom).x(), l.dw_bottom_y);
    setX(p_help, l.p_help_x);
    setX(st_help, l.st_help_x);
    setX(st_date, l.st_date_x);
}

// The size passed in is ignored and the outer size measured instead.
void w_frame::resize(int, int, int)
{
    // The rule is written for the window's outer size, frame included.
    const QSize outer = frameGeometry().size();
    fu_layout(rt::pixelsToUnits(outer.width(), rt::Axis::X), rt::pixelsToUnits(outer.height(), rt::Axis::Y));
}

// Builds the reads and sends nothing. The order is a contract with fu_loadmenu: 0 the groups, 1
// the modules, 2 the rights unless the user is admin, and the option last when reminder is set.
// bound turns false when a data object could not give its query.
QList<rt::Transaction::Query> w_frame::menuQueries(bool reminder, bool* bound)
{
    const int li_systype = int(rt::longValue(rt::Value(gv_systype)).toLong());
    // The admin's menu is not filtered, so the rights are not read either.
    const bool checked = gs_username != QLatin1String("admin");
    dw_menu->setTransObject(rt::sqlca());
    dw_user_right->setTransObject(rt::sqlca());
    // The layout is set once and kept for later loads.
    if (!m_modules.hasLayout())
        m_modules.setDataObject(QStringLiteral("dw_menu_sub"));
    QList<rt::Transaction::Query> queries(1);
    bool b = dw_menu->dataStore().retrieveQuery({rt::Value(li_systype)}, &queries[0].sql, &queries[0].params);
    // Every module row, each group's in its order.
    queries.append({QStringLiteral("SELECT IID, parentid, MenuName, MenuName2, MenuName3, ImageName, WindowName, "
                                   "sortid, SysType1, SysType2, SysType3 FROM T_Menu ORDER BY sortid, IID"),
                    {}});
    // An empty query is appended first and then filled in place, so sql and params point into the
    // list's last element.
    if (checked) {
        queries.append(rt::Transaction::Query{});
        b = b
            && dw_user_right->dataStore().retrieveQuery({rt::Value(gs_userid)}, &queries.last().sql,
                                                        &queries.last().params);
    }
    if (reminder)
        queries.append(
            {QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?"), {rt::Value(QStringLiteral("44"))}});
    *bound = b;
    return queries;
}

// Fills the menu and then filters it by rights. A null reminder leaves the option unread. When the
// joint read fails outside a unit of work, the grids retrieve for themselves and showModules asks
// the database group by group.
void w_frame::fu_loadmenu(QString* reminder)
{
    const int li_systype = int(rt::longValue(rt::Value(gv_systype)).toLong());
    const bool checked = gs_username != QLatin1String("admin");
    bool bound = false;
    const QList<rt::Transaction::Query> queries = menuQueries(reminder != nullptr, &bound);
    QList<rt::RowSet> rows;
    if (bound && rt::sqlca().selectMany(queries, rows) == 0) {
        dw_menu->dataStore().retrieveFrom(rows.at(0));
        m_modules.retrieveFrom(rows.at(1));
        m_modulesRead = true;
        // Index 2 exists under the same condition that menuQueries used; the two tests of the name
        // have to stay alike.
        if (checked)
            dw_user_right->dataStore().retrieveFrom(rows.at(2));
        if (reminder) {
            // Taken from the end, as its index is 2 or 3 depending on whether the rights were
            // read. Anything but one row with a value gives the empty text.
            const rt::RowSet& option = rows.last();
            *reminder =
                option.rowCount() == 1 && !option.value(1, 1).isNull() ? option.value(1, 1).toString() : QString();
        }
    } else if (rt::sqlca().inUnitOfWork()) {
        // The unit failed (the sign-in's log row): its owner reads again
        // after it.
        m_modulesRead = false;
        // Leaves before the filtering below, so the menu is not complete until the next call.
        return;
    } else {
        // One by one, as they failed alone before.
        m_modules.reset();
        m_modulesRead = false;
        dw_menu->retrieve(li_systype);
        if (checked)
            dw_user_right->retrieve(gs_userid);
        if (reminder)
            *reminder = f_getcs(rt::Value(QStringLiteral("44")));
    }
    keepEdition(dw_menu);

    if (checked) {
        // For each group the modules are shown, those without a right discarded, and the group
        // itself discarded when none is left. The rows are dropped from the view alone; nothing is
        // deleted in the database.
        for (int i = 1; i <= dw_menu->rowCount(); ++i) {
            showModules(dw_menu->getItem(i, QStringLiteral("iid")));
            for (int j = 1; j <= dw_menusub->rowCount(); ++j) {
                if (!holdsRightOf(long(dw_menusub->getItem(j, QStringLiteral("iid")).toLong()))) {
                    dw_menusub->dataStore().rowsDiscard(j, j, rt::Buffer::Primary);
                    // The next row has moved up into place j, so the index steps back: after row 2
                    // of 3 goes, the former row 3 is looked at as row 2.
                    --j;
                }
            }
            if (dw_menusub->rowCount() == 0) {
                dw_menu->dataStore().rowsDiscard(i, i, rt::Buffer::Primary);
                --i;
            }
        }
        // The rows were discarded in the data store beneath the grid, so the grid is refreshed
        // once at the end.
        dw_menu->refresh();
    }
}

// Puts one group's modules into dw_menusub, whose former rows are replaced. The rows come from
// memory when fu_loadmenu read them all, which saves a query for each group.
void w_frame::showModules(const rt::Value& group)
{
    dw_menusub->setTransObject(rt::sqlca());
    if (!m_modulesRead) {
        dw_menusub->retrieve(group);
        return;
    }
    // A null group is looked for as parentid 0.
    m_modules.setFilter(QStringLiteral("parentid = %1").arg(group.isNull() ? 0 : group.toLong()));
    m_modules.filter();
    rt::DataStore& sub = dw_menusub->dataStore();
    sub.reset();
    sub.appendRows(m_modules);
    // The copied rows are marked unmodified, as if they had been retrieved.
    sub.resetUpdate();
    // The filter is taken off again so that m_modules holds every group's rows for the next call.
    m_modules.setFilter(QString());
    m_modules.filter();
}

void w_frame::open()
{
    setTitle(gs_msgtitle);
    st_date->setText(f_lang(QStringLiteral("日期")) + QStringLiteral(":")
                     + rt::today().toString(QStringLiteral("yyyy-MM-dd")));
    dw_desk->setTransObject(rt::sqlca());

    // The sign-in's log row, its commit and the menu's reads in one round
    // trip, the reads sent after the commit; where the unit stored nothing
    // (its commit failed) they go by themselves, and the row by f_log.
    QString reminder;
    // Stays false unless the log row was committed with the unit, and so decides whether f_log
    // writes it further down.
    bool logged = false;
    {
        // Declared outside the unit's block, so the read-ahead is still alive when fu_loadmenu
        // asks for the same queries after the unit has ended.
        rt::ReadAhead menu(rt::sqlca());
        // Without a server there is no round trip to save: fu_loadmenu reads directly and f_log
        // writes the row.
        if (rt::sqlca().onServer()) {
            rt::UnitOfWork unit;
            if (f_logLater(rt::Value(QStringLiteral("登录系统")))) {
                bool bound = false;
                // Built with the reminder, as fu_loadmenu below builds them, so the queries sent
                // ahead are the very ones it runs.
                for (const rt::Transaction::Query& q : menuQueries(true, &bound))
                    menu.add(q.sql, q.params);
                if (bound)
                    menu.sendWithCommit();
                // commit is not tried once the unit has failed.
                logged = !unit.failed() && unit.commit();
            } else {
                // No log row was queued; the unit is ended and logged stays false.
                unit.commit();
            }
        }
        fu_loadmenu(&reminder);
    }

    st_1->setText(f_lang(gs_msgtitle));
    st_exit->setText(f_lang(st_exit->text()));
    setTitle(f_lang(title()));

    // With no group left after the filtering, the desk is not filled.
    if (dw_menu->rowCount() >= 1)
        fu_setdesk(1);

    if (!logged)
        f_log(rt::Value(QStringLiteral("登录系统")));

    st_2->setText(
        rt::profileString(kIni, kServer, QStringLiteral("Title2"), QStringLiteral("Tarvo Manage System Ver 6.0")));
    const QString ls_help = rt::profileString(kIni, kServer, QStringLiteral("Help"), frame::kDefaultHelp);

    fu_setstatus();

    // A "Help" text without the support mark hides both help links and gives the second title line
    // another text than the one read from the profile.
    if (!ls_help.contains(frame::kSupportMark)) {
        st_help->hide();
        p_help->hide();
        st_2->setText(QStringLiteral("Vazuvera Rura Rozera Ruvoda Zod 6.0"));
    }

    // The state is set before show, so the window appears maximized at once.
    setWindowState(windowState() | Qt::WindowMaximized);
    show();

    // The option has to hold exactly this text; an empty or missing one opens nothing. An
    // unregistered window passes without a message.
    if (reminder == QStringLiteral("是"))
        frame::openByName(QStringLiteral("w_fhtx"), false);
}

// Reads the profile and the globals anew on each call, so ue_userchanged can call it again once
// gs_username has changed.
void w_frame::fu_setstatus()
{
    const QString ls_help = rt::profileString(kIni, kServer, QStringLiteral("Help"), frame::kDefaultHelp);
    const QString colon = QStringLiteral("：");
    const QString status = QStringLiteral("  ") + f_lang(QStringLiteral("使用单位")) + colon + gv_reguser
        + QStringLiteral("  ") + f_lang(QStringLiteral("当前用户")) + colon + gs_username + QStringLiteral("  ")
        + f_lang(QStringLiteral("版本")) + QStringLiteral("：6.0  ") + ls_help;
    // The text goes into a modify expression, so it is quoted: a quotation mark in a company's
    // name would otherwise end it early.
    dw_bottom->modify(QStringLiteral("t_title.text=") + frame::layoutQuoted(status));
}

const rt::EventTable<w_frame>& w_frame::userEvents()
{
    // Built once, on the first call, and shared by every later one.
    static const rt::EventTable<w_frame> table{
        {"ue_userchanged", &w_frame::ue_userchanged},
    };
    return table;
}

void w_frame::ue_userchanged()
{
    // Noted before the reload, since fu_setdesk may change it.
    const qint64 shown = m_shownGroup;
    // The rights are the new user's, the old ones gone even when none are read.
    dw_user_right->reset();
    fu_loadmenu();
    // Row 1 stands unless the group shown before is still in the new user's menu; 0 means that the
    // menu is empty.
    int row = dw_menu->rowCount() >= 1 ? 1 : 0;
    for (int r = 1; r <= dw_menu->rowCount(); ++r)
        if (dw_menu->getItem(r, QStringLiteral("iid")).toLong() == shown)
            row = r;
    if (row >= 1) {
        fu_setdesk(row);
    } else {
        // No group left: an empty desk.
        QString reset;
        // Each of the 20 slots has a picture and a text, and both are hidden and their tags set to
        // "0". All of it goes to the desk as one modify.
        for (int n = 1; n <= 20; ++n)
            reset += QStringLiteral("p_%1.visible=0 t_%1.visible=0 p_%1.tag=\"0\" t_%1.tag=\"0\" ").arg(n);
        dw_desk->modify(reset);
        // The slots' ids and the group shown are cleared with the pictures, so no module of the
        // former user stays attached to the empty desk.
        il_slotiid.fill(0);
        m_shownGroup = 0;
    }
    fu_setstatus();
}

void w_frame::dw_menu_clicked(int row)
{
    // A click beside the rows brings no row and changes nothing.
    if (row >= 1)
        fu_setdesk(row);
}

// Returns 1 to keep the frame open and 0 to let it close.
int w_frame::closeQuery()
{
    // Guarded pointers, because closing one window may destroy others in the list; those then read
    // as null and are skipped.
    QList<QPointer<rt::Window>> others;
    // Prepending turns the session's order round, so the last window in its list is asked first.
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o); w && w != this)
            others.prepend(w);
    for (const QPointer<rt::Window>& w : others) {
        if (!w || !w->isLive())
            continue;
        rt::close(w);
        // A window that is still live has refused to close. The loop stops there; windows closed
        // before it stay closed.
        if (w && w->isLive())
            return 1;
    }
    return 0;
}

void w_frame::close()
{
    // Once the program has ended (a cancelled re-login) the database is
    // closed: the line could not be written, and its error box would only
    // hold up the ending.
    if (rt::Session::instance().ended())
        return;
    f_log(rt::Value(QStringLiteral("退出系统")));
}

void w_frame::st_exit_clicked()
{
    const int answer =
        rt::messageBox(gs_msgtitle, QStringLiteral("您确定要退出《") + gs_msgtitle + QStringLiteral("》吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 1);
    // Any answer but the first button leaves the program running.
    if (answer != 1)
        return;
    rt::close(this);
}

void w_frame::st_help_clicked() { frame::openByName(QStringLiteral("w_help"), true); }

void w_frame::p_help_clicked() { st_help_clicked(); }

void w_frame::dw_top_doubleclicked()
{
    // The banner's double-click does something just where the profile sets "Debug" to "1"; a
    // missing entry reads as "0".
    const QString debug = rt::profileString(gs_path + QStringLiteral("\\System.ini"), kServer, QStringLiteral("Debug"),
                                            QStringLiteral("0"));
    if (debug == QLatin1String("1"))
        frame::openByName(QStringLiteral("w_pos"), true);
}

bool w_frame::eventFilter(QObject* watched, QEvent* event)
{
    // The hand pointer over the objects whose layout asks for it.
    if (event->type() == QEvent::MouseMove) {
        for (rt::DataWindow* dw : {dw_menu, dw_desk}) {
            // The filter serves two viewports, and the grid whose viewport sent the event is the
            // one asked.
            if (watched != dw->viewport())
                continue;
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Over no object the name is empty and the cursor falls back to the default.
            const QString name = dw->objectAt(pos);
            const bool hand = !name.isEmpty()
                && dw->describe(name + QStringLiteral(".pointer"))
                       .contains(QLatin1String("HyperLink"), Qt::CaseInsensitive);
            if (hand)
                dw->viewport()->setCursor(Qt::PointingHandCursor);
            else
                dw->viewport()->unsetCursor();
        }
    }
    // The event is passed on in every case, so the grids still get their mouse moves.
    return rt::MainWindow::eventFilter(watched, event);
}

// Registers the class under the name by which the program can open it.
void frame::registerMainWindow(rt::Registrar& r) { r.window<w_frame>(QStringLiteral("w_frame")); }
