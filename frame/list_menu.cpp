#include "frame/list_menu.h"

#include "frame/menu_look.h"

#include <QMainWindow>

namespace frame {

rt::MenuItem toolItem(const char* caption, const char* picture, const char* menuPicture, const char* event)
{
    rt::MenuItem i;
    i.name = QStringLiteral("m_") + QString::fromUtf8(caption);
    i.text = QString::fromUtf8(caption);
    i.toolbarText = i.text;
    i.toolbarPicture = QString::fromUtf8(picture);
    i.menuPicture = QString::fromUtf8(menuPicture);
    i.event = QString::fromUtf8(event);
    i.visible = false;
    return i;
}

QStringList itemNamesOf(const QStringList& captions)
{
    QStringList names;
    for (const QString& c : captions)
        names << QStringLiteral("m_") + c;
    return names;
}

void styleListToolbar(rt::Menu& menu, QMainWindow* window)
{
    menu.attach(window);
    applyMenuLook(menu, window, toolMenuLook());
}

} // namespace frame
