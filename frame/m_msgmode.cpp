/*
 * Builds a five-button toolbar menu that is fixed at construction: the items go to the base class
 * first, then the class name is set on it.
 */
#include "frame/m_msgmode.h"

#include "frame/list_menu.h"

using frame::toolItem;

m_msgmode::m_msgmode()
    : rt::Menu({toolItem("新增", "icons\\add.gif", "icons\\add.gif", "ue_Add"),
                toolItem("修改", "icons\\edit.gif", "icons\\edit.gif", "ue_Edit"),
                toolItem("删除", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
                toolItem("打印", "print!", "Print!", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_msgmode"));
}
