#include "business/menus/m_cust.h"

#include "frame/menu_look.h"

m_cust::m_cust()
    : ItemTableMenu(
        QStringLiteral("m_cust"),
        {{.caption = "新增", .picture = "icons\\add.gif", .event = "ue_Add", .menuImage = "icons\\add.gif"},
         {.caption = "修改",
          .picture = "icons\\edit.gif",
          .event = "ue_Edit",
          .menuImage = "icons\\edit.gif",
          .mergeOption = 4},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "全部删除",
          .picture = "icons\\candle.gif",
          .event = "ue_DelAll",
          .downPicture = "icons\\candle.gif"},
         {.caption = "导入", .picture = "custom043!", .event = "ue_Import"},
         {.caption = "导出", .picture = "custom043!", .event = "ue_Export", .downPicture = "custom043!"},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"},
         {.caption = "设置", .picture = "preferences!", .event = "ue_Set", .downPicture = "preferences!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.look = &frame::toolMenuLookMenuColourBitmaps(), .changes = {.untranslated = {QStringLiteral("m_全部删除")}}})
{
}
