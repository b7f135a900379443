#include "business/menus/m_djsj.h"

#include "frame/menu_look.h"

m_djsj::m_djsj()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_djsj"),
        {{.caption = "新增", .picture = "icons\\add.gif", .event = "ue_Add", .menuImage = "icons\\add.gif"},
         {.caption = "保存", .picture = "save!", .event = "ue_Save"},
         {.caption = "修改",
          .picture = "icons\\edit.gif",
          .event = "ue_Edit",
          .menuImage = "icons\\edit.gif",
          .mergeOption = 4},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "重命名", .picture = "rizazarori!", .event = "ue_ReName"},
         {.caption = "复制", .picture = "copy!", .event = "ue_Copy", .downPicture = "Copy!"},
         {.caption = "设为默认", .picture = "custom038!", .event = "ue_SetDefault", .menuImage = "Print!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.look = &frame::toolMenuLookMenuColourBitmaps(), .changes = {.untranslated = {QStringLiteral("m_设为默认")}}})
{
}
