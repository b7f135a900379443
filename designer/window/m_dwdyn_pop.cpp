/*
 * Keeps the right-click menu as a fixed item table, sets its states from a PopupState and turns it
 * into a QMenu on demand. A press has to go through apply before popup, because buildPopup copies
 * text, visibility and enabled state at that moment. A chosen action goes back by name through
 * click, and clicked then triggers the item's event on the parent window.
 */
#include "designer/window/m_dwdyn_pop.h"

#include "runtime/core/error.h"
#include "runtime/ui/window.h"

#include <QMenu>

namespace {

rt::MenuItem entry(const char* name, const char* text, const char* event, bool visible = true)
{
    rt::MenuItem i;
    i.name = QString::fromLatin1(name);
    i.text = QString::fromUtf8(text);
    i.event = QString::fromLatin1(event);
    i.visible = visible;
    return i;
}

QList<rt::MenuItem> popupItems()
{
    rt::MenuItem pop = entry("m_pop", "弹出菜单", "");
    pop.items = {
        entry("m_properties", "属性...", "ue_pop_properties"),
        entry("m_line1", "-", ""),
        entry("m_cut", "剪切", "ue_pop_cut"),
        entry("m_copy", "复制", "ue_pop_copy"),
        entry("m_delete", "删除", "ue_pop_delete"),
        entry("m_paste", "粘贴", "ue_pop_paste"),
        entry("m_line2", "-", ""),
        entry("m_bringtofront", "置于前", "ue_pop_bringtofront"),
        entry("m_sendtoback", "置于后", "ue_pop_sendtoback"),
        entry("m_line3", "-", "", false),
        entry("m_undo", "取消上次操作", "ue_pop_undo"),
    };
    return {pop};
}

} // namespace

m_dwdyn_pop::m_dwdyn_pop() : rt::Menu(popupItems()) { setClassName(QStringLiteral("m_dwdyn_pop")); }

void m_dwdyn_pop::apply(const designer::PopupState& s)
{
    // The separator follows the undo item, so no stray line ends the menu when there is nothing to
    // undo. The caption is replaced only while undo is offered.
    setItemVisible(QStringLiteral("m_line3"), s.undo);
    setItemVisible(QStringLiteral("m_undo"), s.undo);
    if (s.undo)
        setItemText(QStringLiteral("m_undo"), s.undoCaption);
    setItemEnabled(QStringLiteral("m_properties"), s.properties);
    for (const char* n : {"m_cut", "m_copy", "m_delete", "m_bringtofront", "m_sendtoback"})
        setItemEnabled(QString::fromLatin1(n), s.editing);
    setItemEnabled(QStringLiteral("m_paste"), s.paste);
}

// The caller takes the menu. Later changes to the item states don't reach a QMenu already built.
QMenu* m_dwdyn_pop::buildPopup(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const rt::MenuItem& i : item(QStringLiteral("m_pop"))->items) {
        if (i.text == u"-") {
            if (i.visible)
                menu->addSeparator();
            continue;
        }
        if (!i.visible)
            continue;
        QAction* a = menu->addAction(i.text);
        a->setObjectName(i.name);
        a->setEnabled(i.enabled);
        // The lambda holds a copy of the name, since the loop's reference is gone by the time the
        // action fires.
        const QString name = i.name;
        connect(a, &QAction::triggered, this, [this, name] { click(name); });
    }
    return menu;
}

void m_dwdyn_pop::popup(QWidget* over, QPoint global)
{
    // exec blocks until the menu closes, so the menu can be deleted here; deleting it also takes
    // it off its Qt parent.
    std::unique_ptr<QMenu> menu(buildPopup(over));
    menu->exec(global);
}

void m_dwdyn_pop::clicked(const rt::MenuItem& item)
{
    auto* w = qobject_cast<rt::Window*>(parent());
    if (!w)
        throw rt::RuntimeError(QStringLiteral("菜单没有父窗口"), rt::RuntimeError::NullObject);
    if (!item.event.isEmpty())
        w->triggerEvent(item.event);
}
