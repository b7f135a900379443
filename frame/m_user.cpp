/*
 * Builds a five-button toolbar menu and gives out its captions and item names without needing an
 * instance.
 */
#include "frame/m_user.h"

#include "frame/list_menu.h"

using frame::toolItem;

m_user::m_user()
    : rt::Menu({toolItem("新增", "icons\\add.gif", "icons\\add.gif", "ue_Add"),
                toolItem("修改", "icons\\edit.gif", "icons\\edit.gif", "ue_Edit"),
                toolItem("删除", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
                toolItem("打印", "print!", "", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_user"));
}

// Repeats the constructor's captions by hand, so a caption changed there must change here too, or
// itemNames() goes astray.
QStringList m_user::captions()
{
    return {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("打印"),
            QStringLiteral("退出")};
}

QStringList m_user::itemNames() { return frame::itemNamesOf(captions()); }
