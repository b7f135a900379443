/*
 * Builds a five-button toolbar menu by handing the base class a fixed item list, each entry ending
 * in its event name.
 */
#include "frame/m_dict.h"

#include "frame/list_menu.h"

using frame::toolItem;

m_dict::m_dict()
    : rt::Menu({toolItem("新增", "icons\\add.gif", "", "ue_Add"), toolItem("修改", "icons\\edit.gif", "", "ue_Edit"),
                toolItem("删除", "icons\\candle.gif", "", "ue_Del"), toolItem("打印", "print!", "", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "", "ue_Close")})
{
    setClassName(QStringLiteral("m_dict"));
}
