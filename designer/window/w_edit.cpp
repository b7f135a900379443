/*
 * Runs the report designer's window around one surface, uo_1, which holds the document; most
 * commands arrive by name through userEvents() and are passed on to it. Opening has two steps:
 * open() settles the template's name and gives way to a window already showing it, then the posted
 * ue_postopen() loads the document. il_design on the surface is the mode, 1 for designing and 0
 * for showing records, and some commands work in only one of them. Changing the mode or closing
 * goes through askSave() first, which can stop it.
 */
#include "designer/window/w_edit.h"

#include "business/templates/open_designer.h"
#include "designer/model/properties.h"
#include "designer/support/template_io.h"
#include "designer/surface/uo_report.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/uo_report_statusbar.h"
#include "designer/window/uo_showpmpt_meter.h"
#include "designer/window/w_expression.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/menu.h"

#include <QDir>
#include <QFrame>
#include <QLabel>

namespace {

const QString kTitle = QStringLiteral("系统提示");

// The toolbar shows no texts while any designer is open.
int openDesigners = 0;

} // namespace

const rt::EventTable<w_edit>& w_edit::userEvents()
{
    // The keys are matched as text: postEvent and triggerEvent in this file use "ue_postopen",
    // "wf_set_statusbar" and "wf_dwdyntax_clickobject". Renaming one means changing both places.
    static const rt::EventTable<w_edit> table{
        {"ue_postopen", &w_edit::ue_postopen},
        {"ue_init", &w_edit::ue_init},
        {"ue_retrieve", &w_edit::ue_retrieve},
        {"ue_dwdyn_save", &w_edit::ue_dwdyn_save},
        {"ue_dwdyn_saveas", &w_edit::ue_dwdyn_saveas},
        {"ue_dwdyn_saveasfile", &w_edit::ue_dwdyn_saveasfile},
        {"ue_pop_cut", &w_edit::ue_pop_cut},
        {"ue_pop_copy", &w_edit::ue_pop_copy},
        {"ue_pop_paste", &w_edit::ue_pop_paste},
        {"ue_pop_delete", &w_edit::ue_pop_delete},
        {"ue_pop_bringtofront", &w_edit::ue_pop_bringtofront},
        {"ue_pop_sendtoback", &w_edit::ue_pop_sendtoback},
        {"ue_pop_undo", &w_edit::ue_pop_undo},
        {"ue_pop_selectall", &w_edit::ue_pop_selectall},
        {"ue_property", &w_edit::ue_property},
        {"ue_pop_properties", &w_edit::ue_pop_properties},
        {"ue_append", &w_edit::ue_append},
        {"ue_delete", &w_edit::ue_delete},
        {"ue_dwfilter", &w_edit::ue_dwfilter},
        {"wf_add_object", &w_edit::wf_add_object},
        {"wf_dwdyntax_modify", &w_edit::wf_dwdyntax_modify},
        {"wf_multi_modify", &w_edit::wf_multi_modify},
        {"wf_set_statusbar", &w_edit::wf_set_statusbar},
        {"wf_dwdyntax_clickobject", &w_edit::wf_dwdyntax_clickobject},
    };
    return table;
}

w_edit::w_edit()
{
    setTitle(QStringLiteral("自定义数据窗口"));
    resizeUnits(2103, 1092);
    setBackColor(palette().color(QPalette::Button));
    QWidget* c = client();

    menu = new m_dwdyntax;
    menu->setParent(this);
    menu->attach(this);

    uo_statusbar = new uo_report_statusbar(c);

    uo_process = new uo_showpmpt_meter(c);

    dw_saveas = new QFrame(c);
    dw_saveas->setObjectName(QStringLiteral("dw_saveas"));
    dw_saveas->setFrameShape(QFrame::Panel);
    dw_saveas->setFrameShadow(QFrame::Raised);
    dw_saveas->setAutoFillBackground(true);
    using namespace rt::ctl;
    // The meter and the save-as panel are made above as their own kinds.
    const rt::ControlRow placed[] = {
        {Plain, "uo_process", "", 585, 308, designer::MeterWidth, designer::MeterHeight, 0, Inherited},
        {Plain, "dw_saveas", "", 500, 300, 1500, 500, 0, Inherited},
    };
    rt::ControlSet(this, c, placed);
    static const rt::ControlRow saveAs[] = {
        {Text, "st_caption", "名称输入窗", 0, 0, 1500, 76, 0, KeepFont},
        {Button, "cb_close", "×", 1400, 4, 90, 68, 0, KeepFont},
        {Text, "st_name", "另存为报表名称：", 40, 130, 480, 80, 0, KeepFont},
        {Edit, "reportdw", "", 530, 124, 900, 84, 0, KeepFont},
        {Check, "grid", "保存为网格表格式", 530, 230, 700, 72, 0, KeepFont},
        {Button, "cb_1", "确定", 1150, 320, 280, 90, 0, KeepFont},
        {Text, "st_note", "将当前编辑的数据窗口（包括尚未保存的修改）另存为另一报表。", 40, 320, 1080, 160, 0,
         WordWrap | KeepFont},
    };
    const rt::ControlSet panel(this, dw_saveas, saveAs);
    panel.bind("reportdw", reportdw).bind("grid", grid).bind("cb_1", cb_1);
    panel.control("st_caption")
        ->setStyleSheet(QStringLiteral("background: rgb(0,0,128); color: white; padding-left: 4px;"));
    // The close box needs no member: the pointer only serves to attach its click.
    rt::CommandButton* closeBox = nullptr;
    panel.bind("cb_close", closeBox);
    closeBox->onClicked = [this] { dw_saveas->hide(); };
    reportdw->setLimit(50);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    dw_saveas->hide();

    uo_1 = new uo_report(c);
    uo_1->iuo_meter = uo_process;
    uo_1->onStatus = [this] { triggerEvent(QStringLiteral("wf_set_statusbar")); };
    uo_1->onObjectPressed = [this] { triggerEvent(QStringLiteral("wf_dwdyntax_clickobject")); };
    // uo_1 is created after the meter and the panel and, as the later sibling, would lie on top of
    // them. Raising both keeps them visible over the page.
    uo_process->raise();
    dw_saveas->raise();
}

w_edit::~w_edit() = default;

void w_edit::open()
{
    // Counted before the early exits below, since close() counts down for those windows as well.
    ++openDesigners;
    rt::setToolbarText(false);
    // A DesignRequest brings name, kind and base; a plain text brings the name alone and leaves
    // the other two as they were.
    if (const auto* request = rt::message().object<bizcore::DesignRequest>()) {
        is_dwname = request->name;
        is_kind = request->kind;
        is_basedw = request->base;
    } else {
        is_dwname = rt::message().stringParm.toString();
    }
    if (is_dwname.isEmpty()) {
        rt::close(this);
        return;
    }
    // One window per template: the open one comes forward.
    for (QObject* o : rt::Session::instance().openWindows()) {
        auto* other = qobject_cast<w_edit*>(o);
        // The list can contain this window itself, hence the test against this. Names must match
        // exactly, case included.
        if (other && other != this && other->isLive() && other->is_dwname == is_dwname) {
            other->raise();
            other->activateWindow();
            rt::close(this);
            return;
        }
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    // Posted and not called, so loading starts only after open() has finished.
    postEvent(QStringLiteral("ue_postopen"));
}

void w_edit::ue_postopen()
{
    // A text that comes back is the reason for failure. The window then closes before the surface
    // is given a name or set up.
    const QString rc = f_getdataobject(uo_1->doc, is_dwname, true, is_kind, is_basedw);
    if (!rc.isEmpty()) {
        rt::messageBox(QString(), QStringLiteral("\n\r") + rc);
        rt::close(this);
        return;
    }
    setTitle(QStringLiteral("Kelmora报表设计器--<") + is_dwname + u'>');
    uo_1->is_dwname = is_dwname;
    uo_1->iuo_meter = uo_process;
    uo_1->ue_init();
}

// True means the caller may go on. Nothing is asked when records are shown or the design is
// unchanged; No goes on without saving, Cancel stops.
bool w_edit::askSave(const QString& text)
{
    if (uo_1->il_design != 1 || !uo_1->doc.isModified())
        return true;
    const int answer = rt::messageBox(kTitle, text, rt::Icon::Question, rt::Buttons::YesNoCancel, 3);
    if (answer == 3)
        return false;
    // A design whose save failed stays on screen to be saved again.
    if (answer == 1)
        return uo_1->ue_save();
    return true;
}

// Loads for the mode il_design holds at that moment, so ue_init() and ue_retrieve() must set it
// before calling.
void w_edit::reload()
{
    // A failed reload keeps what the surface holds.
    f_getdataobject(uo_1->doc, uo_1->is_dwname, uo_1->il_design == 1);
}

void w_edit::ue_init()
{
    // Stopping here leaves both the mode and the document as they are.
    if (!askSave(QStringLiteral("自定义报表已被修改,重定义前是否保存?")))
        return;
    uo_1->il_design = 1;
    reload();
    uo_1->ue_init();
}

void w_edit::ue_retrieve()
{
    if (!askSave(QStringLiteral("自定义报表已被修改,检索数据前是否保存?")))
        return;
    // Loaded for its rows, a grid template stays a grid.
    uo_1->il_design = 0;
    reload();
    uo_1->showRecords(uo_1->doc.loadedText());
}

// Turns the answer round: 0 lets the window close, 1 keeps it open.
int w_edit::closeQuery() { return askSave(QStringLiteral("自定义报表已被修改,退出前是否保存?")) ? 0 : 1; }

void w_edit::close()
{
    // Only the last designer to close brings the toolbar texts back; the reset keeps the count
    // from going below zero.
    if (--openDesigners <= 0) {
        openDesigners = 0;
        rt::setToolbarText(true);
    }
}

void w_edit::resize(int, int newWidth, int newHeight)
{
    // The runtime hands the window's size; the rules are the client area's.
    if (client()->height() > 0) {
        newWidth = rt::pixelsToUnits(client()->width(), rt::Axis::X);
        newHeight = rt::pixelsToUnits(client()->height(), rt::Axis::Y);
    }
    // The page and the status bar follow the client's size.
    rt::setGeometryUnits(uo_1, 0, 0, newWidth, std::max(0, newHeight - 100));
    rt::setGeometryUnits(uo_statusbar, 0, std::max(0, newHeight - 63), std::max(0, newWidth - 2), 60);
    uo_1->page()->refresh();
}

void w_edit::ue_dwdyn_save() { uo_1->ue_save(); }

void w_edit::ue_dwdyn_saveas()
{
    reportdw->deselect();
    dw_saveas->show();
    dw_saveas->raise();
    reportdw->setFocus();
}

void w_edit::cb_1_clicked()
{
    const QString name = reportdw->text().trimmed();
    if (name.isEmpty())
        return;
    QString message;
    // Saves the document as it stands on the surface. A negative result leaves the panel open, so
    // another name can be tried; is_dwname is not changed here, so the window stays on its own
    // template.
    const int rc = designer::saveTemplateAs(uo_1->doc, uo_1->is_dwname, name, &message);
    if (rc < 0) {
        rt::messageBox(kTitle, message, rt::Icon::Exclamation);
        return;
    }
    dw_saveas->hide();
}

void w_edit::ue_dwdyn_saveasfile()
{
    // Suggests a name made from the template's name and today's date. Any result but 1 from the
    // dialog ends without writing.
    QString path = designer::exportFileName(uo_1->is_dwname, rt::today());
    QString file = path;
    if (rt::getFileSaveName(QStringLiteral("选择文件保存"), path, file, QStringLiteral(" "),
                            QStringLiteral("数据窗口文件 (*.srd),*.srd,文本文件 (*.txt),*.txt"))
        != 1)
        return;
    QString message;
    if (!designer::exportTemplate(uo_1->doc, path, &message))
        rt::messageBox(kTitle, message, rt::Icon::Exclamation);
}

void w_edit::ue_pop_cut() { uo_1->ue_cut(QStringLiteral("cut")); }
void w_edit::ue_pop_copy() { uo_1->ue_cut(QStringLiteral("copy")); }
void w_edit::ue_pop_paste() { uo_1->ue_paste(); }
void w_edit::ue_pop_delete() { uo_1->ue_delete(); }
void w_edit::ue_pop_bringtofront() { uo_1->ue_bringtofront(true); }
void w_edit::ue_pop_sendtoback() { uo_1->ue_bringtofront(false); }
void w_edit::ue_pop_undo() { uo_1->ue_undo(); }
void w_edit::ue_pop_selectall() { uo_1->ue_selectall(); }
// Passes no real point and no object name, whereas ue_pop_properties() below passes the place and
// the object the popup menu was opened on.
void w_edit::ue_property() { uo_1->doubleclicked(QPoint(-1, -1), QString()); }
void w_edit::ue_pop_properties() { uo_1->doubleclicked(uo_1->in.popupPoint(), uo_1->in.popupObject()); }

void w_edit::ue_dwfilter()
{
    ExpressionRequest request;
    request.working = &uo_1->doc;
    request.filterTarget = &uo_1->doc;
    request.is_action = QStringLiteral("F");
    request.is_value = designer::layoutFilter(uo_1->doc);
    // Cleared first, so a text left over from earlier is not taken for the builder's answer.
    rt::message().clear();
    rt::openWithObject(QStringLiteral("w_expression"), request, this);
    const rt::Value answer = rt::message().stringParm;
    const QString text = answer.isNull() ? QString() : answer.toString();
    // The check that closed the builder has set it already; setting it
    // again changes nothing, and rows are not filtered.
    if (!text.isEmpty() && designer::layoutFilter(uo_1->doc) != text)
        designer::setLayoutFilter(uo_1->doc, text);
    if (uo_1->page())
        uo_1->page()->refresh();
}

void w_edit::ue_append()
{
    // Rows can be added and deleted only while records are shown; ue_delete() has the same test.
    if (uo_1->il_design == 0)
        uo_1->ue_append();
}

void w_edit::ue_delete()
{
    if (uo_1->il_design == 0)
        uo_1->ue_deleterow();
}

void w_edit::wf_add_object(const QString& obj)
{
    if (uo_1->il_design == 0)
        return;
    // Only notes what is to be added; nothing is placed on the layout by this call.
    uo_1->in.pendingAdd = obj;
}

void w_edit::wf_dwdyntax_modify(const QString& as_string, const QString& as_modify, const QString& as_value,
                                bool ab_modify)
{
    uo_1->uf_dwsyntax_modify(as_string, as_modify, as_value, ab_modify);
}

void w_edit::wf_multi_modify(const QString& context) { uo_1->uf_multi_modify(context); }

void w_edit::wf_set_statusbar()
{
    uo_statusbar->setTexts(designer::statusTexts(uo_1->doc.layout(), uo_1->in.pressed()));
}

// Sets the menu's check marks to match the selection. If marksFor gives nothing, the marks stay as
// they were.
void w_edit::wf_dwdyntax_clickobject()
{
    if (uo_1->il_design == 0)
        return;
    const std::optional<designer::Marks> m = designer::marksFor(uo_1->doc.layout(), uo_1->doc.selection());
    if (!m)
        return;
    // Goes through one menu group and lets isMarked decide for each item. It gets the item's
    // position, counted from 1, and the item itself, so a group can be matched by place or by
    // text.
    auto mark = [this](const char* group, auto isMarked) {
        const rt::MenuItem* g = menu->item(QString::fromLatin1(group));
        if (!g)
            return;
        // Held as a separate list, so the loop does not read through g while setItemChecked works
        // on the menu.
        const QList<rt::MenuItem> items = g->items;
        for (qsizetype i = 0; i < items.size(); ++i)
            menu->setItemChecked(items[i].name, isMarked(int(i + 1), items[i]));
    };
    const QList<bool> style{m->bold, m->italic, m->underline};
    // Item 2 reads style.value(1), which is italic. value() gives false past the end, so a fourth
    // item would simply be unmarked.
    mark("m_style", [&](int k, const rt::MenuItem&) { return style.value(k - 1); });
    mark("m_border", [&](int k, const rt::MenuItem&) { return k == m->border; });
    mark("m_alignment", [&](int k, const rt::MenuItem&) { return k == m->alignment; });
    // Size and face are matched by the item's text, so a size that is not in the menu leaves all
    // its items unmarked.
    mark("m_fontsize", [&](int, const rt::MenuItem& i) { return i.text == m->size; });
    mark("m_font", [&](int, const rt::MenuItem& i) { return i.text == m->face; });
}
