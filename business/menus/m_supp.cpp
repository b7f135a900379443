#include "business/menus/m_supp.h"

#include "frame/list_menu.h"

using frame::toolItem;

m_supp::m_supp()
    : rt::Menu({toolItem("新增", "icons\\add.gif", "icons\\add.gif", "ue_Add"),
                toolItem("修改", "icons\\edit.gif", "icons\\edit.gif", "ue_Edit"),
                toolItem("删除", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
                toolItem("导入", "custom043!", "", "ue_Import"), toolItem("打印", "print!", "Print!", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_supp"));
}

QStringList m_supp::captions()
{
    return {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
            QStringLiteral("导入"), QStringLiteral("打印"), QStringLiteral("退出")};
}

m_tool::m_tool()
    : rt::Menu({toolItem("新增", "icons\\add.gif", "icons\\add.gif", "ue_Add"),
                toolItem("修改", "icons\\edit.gif", "icons\\edit.gif", "ue_Edit"),
                toolItem("删除", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
                toolItem("打印", "print!", "Print!", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_tool"));
}

QStringList m_tool::captions()
{
    return {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("打印"),
            QStringLiteral("退出")};
}
