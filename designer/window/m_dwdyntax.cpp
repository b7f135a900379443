/*
 * Builds the designer's main menu and toolbar as one table of items and carries out their clicks.
 * What an item does is written in its event string: calls separated by ';', each with its
 * arguments separated by '|'. The helpers and table write these strings, and clicked takes them
 * apart again and triggers the named events on the parent window. A few event names are handled in
 * the menu itself, and mf_check_me with placeOf keeps the check marks of a group.
 */
#include "designer/window/m_dwdyntax.h"

#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/error.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>

namespace designer {

namespace {

// A top-level entry with its children. dropDown is only a wish: without items it is forced off and
// the group is hidden. The items have to be passed in here, because both flags are worked out once
// and adding children afterwards would not change them.
rt::MenuItem group(const char* name, const char* text, int space, QList<rt::MenuItem> items, int columns = 0,
                   bool dropDown = true)
{
    rt::MenuItem g;
    g.name = QString::fromLatin1(name);
    g.text = QString::fromUtf8(text);
    g.toolbarSpace = space;
    g.items = std::move(items);
    g.dropDown = dropDown && !g.items.isEmpty();
    g.dropDownColumns = columns;
    // A group whose items come later stays off the bar until it has some.
    g.visible = !g.items.isEmpty();
    return g;
}

rt::MenuItem separator(const char* name)
{
    rt::MenuItem s;
    s.name = QString::fromLatin1(name);
    s.text = QStringLiteral("-");
    return s;
}

} // namespace

// A null toolbarText means the toolbar shows the menu text, while an empty string is kept as it is
// and gives an empty toolbar text. The two are therefore not interchangeable in the table.
rt::MenuItem command(const char* name, const char* text, const char* picture, const char* event,
                     const char* toolbarText)
{
    rt::MenuItem i;
    i.name = QString::fromLatin1(name);
    i.text = QString::fromUtf8(text);
    i.toolbarPicture = QString::fromLatin1(picture);
    i.event = QString::fromLatin1(event);
    i.toolbarText = QString::fromUtf8(toolbarText ? toolbarText : text);
    return i;
}

// Packs a call into the event string: {"wf_add_object", "button"} becomes "wf_add_object|button".
// An argument must not contain '|' or ';', since clicked would split it there.
rt::MenuItem functionItem(const char* name, const char* text, const char* picture, const QStringList& call,
                          const char* toolbarText)
{
    rt::MenuItem i = command(name, text, picture, "", toolbarText);
    i.event = call.join(u'|');
    return i;
}

} // namespace designer

using designer::command;

// The order of the table matters: top-level entries are appended in the order listed, and the
// place of a child in its group, separators included, is the number placeOf returns.
QList<rt::MenuItem> m_dwdyntax::table()
{
    QList<rt::MenuItem> t;
    // The older file menu, hidden with its open, data source and close; only
    // the product note would answer, and nothing shows it.
    rt::MenuItem open = command("m_o", "打开[&O]", "", "", "");
    rt::MenuItem source = command("m_d", "数据源[&D]", "", "", "");
    rt::MenuItem close = command("m_x", "关闭[&X]", "", "m_x", "");
    // Has to run before the group below is made, because the braces copy the three items; hiding
    // them later would not touch the copies in the table.
    for (rt::MenuItem* i : {&open, &source, &close})
        i->visible = false;
    rt::MenuItem file = designer::group("m_f", "文件[&F]", 0, {open, source, command("m_r", "产品说明[&R]", "", "m_r", ""), close},
                                        0, false);
    // group has just made the entry visible because it has children, so it is hidden afterwards.
    file.visible = false;
    t << file;
    t << designer::group("m_file1", "文件", 0,
                         {command("m_new", "新建", "new!", ""), command("m_open1", "打开", "tab!", ""),
                          command("m_edit", "编辑", "rizazarori!", "ue_init"),
                          command("m_save", "保存", "save!", "ue_dwdyn_save"),
                          command("m_saveas", "另存为...", "Database!", "ue_dwdyn_saveas"),
                          command("m_saveasfile", "另存为文件...", "custom039!", "ue_dwdyn_saveasfile"),
                          command("m_tab", "数据源", "listview!", ""), command("m_preview", "预览", "preview!", "")});
    t << designer::group(
        "m_record", "记录", 2,
        {command("m_retrieve", "取数", "movemode!", "ue_retrieve"), command("m_add", "新增", "insert5!", "ue_append"),
         command("m_delete", "删除", "custom009!", "ue_delete"),
         // The designer declares no ue_save: this item does nothing.
         command("m_save1", "保存", "custom008!", "ue_save"), command("m_print", "第一行", "vcrfirst!", ""),
         command("m_prior", "上一行", "vcrprior!", ""), command("m_next", "下一行", "vcrnext!", ""),
         command("m_last", "最后行", "vcrlast!", ""), command("m_print1", "打印预览", "preview!", ""),
         command("m_print_preview", "打印", "print!", "")});
    t << designer::group(
        "m_pop_edit", "编辑", 2,
        {command("m_", "属性...", "custom094!", "ue_property"), designer::separator("m_pop_line1"),
         command("m_pop_cut", "剪切", "custom091!", "ue_pop_cut"),
         command("m_pop_copy", "复制", "custom092!", "ue_pop_copy"),
         command("m_pop_delete", "删除", "custom096!", "ue_pop_delete"),
         command("m_pop_paste", "粘贴", "custom087!", "ue_pop_paste"), designer::separator("m_pop_line2"),
         command("m_pop_bringtofront", "置于前", "custom059!", "ue_pop_bringtofront"),
         command("m_pop_sendtoback", "置于后", "custom060!", "ue_pop_sendtoback"), designer::separator("m_pop_line3"),
         command("m_pop_undo", "取消上次操作", "custom061!", "ue_pop_undo"), designer::separator("m_pop_line4"),
         command("m_pop_selectall", "全选", "custom047!", "ue_pop_selectall")});
    // The create and formatting groups: their items call wf_add_object,
    // wf_dwdyntax_modify and wf_multi_modify (functionItem).
    auto add = [](const char* name, const char* text, const char* picture, const char* kind,
                  const char* toolbarText = nullptr) {
        return designer::functionItem(name, text, picture, {QStringLiteral("wf_add_object"), QString::fromLatin1(kind)},
                                      toolbarText);
    };
    t << designer::group(
        "m_new1", "创建对象", 2,
        {add("m_button", "按钮", "commandbutton!", "button"), add("m_text", "标签", "statictext!", "text"),
         add("m_graph", "图像", "picture5!", "bitmap"), add("m_group", "成组框", "groupbox!", "groupbox"),
         add("m_lineh", "水平直线", "justify!", "lineh", "直线"),
         add("m_linev", "垂直直线", "singlelineedit1!", "linev", ""), add("m_linex", "斜线", "line!", "linex", ""),
         add("m_oval", "圆形", "oval!", "ellipse"), add("m_rect", "方形", "rectangle!", "rectangle"),
         add("m_round", "矩圆形", "roundrectangle!", "roundrectangle"),
         add("m_column", "数据列", "placecolumn5!", "column"), add("m_compute", "计算列", "compute5!", "compute"),
         add("m_average", "平均值", "average!", "avg"), add("m_count", "个数", "count!", "count"),
         add("m_sum", "汇总数", "computesum!", "sum"), add("m_date", "日期", "blob!", "date"),
         add("m_groupband", "增加分组[&A]", "custom073!", "groupband", "增加分组"),
         add("m_deletegroup", "删除分组[&D]", "notfound!", "deletegroupband", "删除分组"),
         add("m_page", "页码", "compile!", "page")},
        2);
    t << designer::group("m_forecolor", "前景色", 2, designer::forecolorItems(), 3);
    t << designer::group("m_backgroundcolor", "背景色", 0, designer::backgroundItems(), 3);
    t << designer::group("m_allinline", "多对齐方式", 2, designer::allinlineItems(), 2);
    // group sets no picture of its own, so the border entry gets one before it is copied into the
    // table.
    rt::MenuItem border = designer::group("m_border", "边框", 2, designer::borderItems());
    border.toolbarPicture = QStringLiteral("bordernone!");
    t << border;
    t << designer::group("m_alignment", "对齐", 2, designer::alignmentItems());
    t << designer::group("m_style", "字型", 0, designer::styleItems());
    t << designer::group("m_font", "字体", 0, designer::fontItems(), 0, false);
    t << designer::group("m_fontsize", "字号", 0, designer::fontsizeItems(), 0, false);
    // A top-level entry without children: it carries its own event, which clicked answers by
    // closing the window.
    rt::MenuItem back = command("m_return", "返回", "exit!", "m_return", "");
    back.toolbarSpace = 2;
    t << back;
    return t;
}

// Kept in a replaceable function, so that the "m_x" event can be answered without ending the
// process; by default it calls rt::haltClose.
std::function<void()> m_dwdyntax::endApplication = [] { rt::haltClose(); };

// The version is added only when the application has set one, so the text doesn't end in a loose
// space: "2.0" gives the name, a space and "2.0".
QString m_dwdyntax::aboutText()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("报表设计器") : QStringLiteral("报表设计器 ") + version;
}

m_dwdyntax::m_dwdyntax() : rt::Menu(table())
{
    setClassName(QStringLiteral("m_dwdyntax"));
    setAppearance(rt::MenuAppearance{});
}

// Finds the group and the 1-based position of an item, ignoring case. Separators count: m_pop_cut
// is third in m_pop_edit, after the property item and the first line. Only direct children are
// searched and the first match wins; an unknown name gives an empty group and 0.
std::pair<QString, int> m_dwdyntax::placeOf(const QString& itemName) const
{
    for (const rt::MenuItem& g : items())
        for (qsizetype i = 0; i < g.items.size(); ++i)
            if (g.items[i].name.compare(itemName, Qt::CaseInsensitive) == 0)
                return {g.name, int(i + 1)};
    return {QString(), 0};
}

// Marks one child and clears its siblings, like a radio group. With index 2 the second child is
// checked and the others are not; 0 or an index past the end clears them all. An unknown group
// raises a runtime error.
void m_dwdyntax::mf_check_me(const QString& parent_menu, int index)
{
    const rt::MenuItem* g = item(parent_menu);
    if (!g)
        throw rt::RuntimeError(QStringLiteral("菜单项 %1 不存在").arg(parent_menu), rt::RuntimeError::NullObject);
    // Works on a copy of the list, so the loop doesn't depend on what setItemChecked does to the
    // items behind g.
    const QList<rt::MenuItem> children = g->items;
    for (int i = 0; i < children.size(); ++i)
        setItemChecked(children[i].name, i + 1 == index);
}

// The parent window is looked up before the event is read, so without one even an item with an
// empty event raises the error.
void m_dwdyntax::clicked(const rt::MenuItem& item)
{
    auto* w = qobject_cast<rt::Window*>(parent());
    if (!w)
        throw rt::RuntimeError(QStringLiteral("菜单没有父窗口"), rt::RuntimeError::NullObject);
    if (item.event.isEmpty())
        return;
    // The next three names are compared as whole event strings and exactly by case; they are not
    // passed on to the window and cannot be one step of a longer chain.
    if (item.event == u"m_return") {
        rt::close(w);
        // Leaves at once, so nothing further down uses the window after it was closed.
        return;
    }
    if (item.event == u"m_r") {
        rt::messageBox(QStringLiteral("产品说明"), aboutText(), rt::Icon::Information);
        return;
    }
    if (item.event == u"m_x") {
        endApplication();
        return;
    }
    // The calls one after the other; a failed one stops the click there.
    for (const QString& step : item.event.split(u';')) {
        // This step carries no arguments: group and position come from the clicked item itself.
        // Written after another step, it moves the mark only if that step didn't throw.
        if (step == u"mf_check_me") {
            const auto [group, position] = placeOf(item.name);
            mf_check_me(group, position);
            continue;
        }
        // split returns at least one part even for an empty step, so first() is valid here.
        QStringList call = step.split(u'|');
        // Needs exactly four parts: the word, a property and two values. For "toggle|p|A|B" a
        // marked item sends A and an unmarked one sends B. With another number of parts the step
        // falls through and is triggered as an event named "toggle".
        if (call.first() == u"toggle" && call.size() == 4) {
            // Asks for the opposite of its mark, then turns the mark over.
            const bool marked = itemChecked(item.name);
            w->triggerEvent(
                QStringLiteral("wf_dwdyntax_modify"),
                {rt::Value(QString()), rt::Value(call[1]), rt::Value(marked ? call[2] : call[3]), rt::Value(true)});
            // Comes after the event, so an exception there leaves the mark as it was. The mark is
            // read again instead of taken from marked, so a change made by the event's handler is
            // the one turned over.
            setItemChecked(item.name, !itemChecked(item.name));
            continue;
        }
        // The parts after the name become text arguments in their order: "wf_add_object|button"
        // triggers wf_add_object with "button", and a plain "ue_init" is triggered with an empty
        // list.
        QList<rt::Value> args;
        for (int i = 1; i < call.size(); ++i)
            args.append(rt::Value(call[i]));
        w->triggerEvent(call.first(), args);
    }
}
