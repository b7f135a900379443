#include "business/menus/menu_table.h"

#include "client/f_lang.h"
#include "runtime/ui/controls.h"

#include <QMainWindow>
#include <QToolBar>

namespace bizcore {

namespace {

QList<rt::MenuItem> itemsOf(const QList<MenuRow>& rows)
{
    QList<rt::MenuItem> items;
    for (const MenuRow& r : rows) {
        rt::MenuItem i;
        i.text = QString::fromUtf8(r.caption);
        i.name = QStringLiteral("m_") + i.text;
        i.toolbarText = i.text;
        i.toolbarPicture = QString::fromUtf8(r.picture);
        i.menuPicture = i.toolbarPicture;
        i.event = QString::fromUtf8(r.event);
        items << i;
    }
    return items;
}

} // namespace

MenuTable::MenuTable(const QString& className, const QList<MenuRow>& rows) : rt::Menu(itemsOf(rows))
{
    setClassName(className);
    for (const MenuRow& r : rows)
        m_captions << QString::fromUtf8(r.caption);
}

QStringList MenuTable::itemNames() const
{
    QStringList names;
    for (const QString& c : m_captions)
        names << QStringLiteral("m_") + c;
    return names;
}

void MenuTable::translate(const QStringList& captions)
{
    for (const QString& c : captions) {
        const QString text = f_lang(c);
        setItemText(QStringLiteral("m_") + c, text);
        setToolbarItemText(QStringLiteral("m_") + c, text);
    }
}

void MenuTable::attachTo(QMainWindow* window)
{
    attach(window);
    QToolBar* bar = toolbar();
    if (!bar)
        return;
    bar->setFont(rt::runtimeFont(QStringLiteral("宋体"), -9, 400));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(236, 243, 252));
    p.setColor(QPalette::Button, QColor(236, 243, 252));
    bar->setPalette(p);
}

} // namespace bizcore
