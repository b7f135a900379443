#include "business/menus/m_bill_set.h"

#include "frame/menu_look.h"

m_bill_set::m_bill_set()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_set"),
        {{.caption = "保存", .picture = "save!", .event = "ue_Save", .menuImage = "icons\\add.gif"},
         {.caption = "向上",
          .picture = "vcrfirst!",
          .event = "ue_Up",
          .toolbarText = "向上移动",
          .menuImage = "icons\\edit.gif",
          .mergeOption = 4},
         {.caption = "向下",
          .picture = "vcrlast!",
          .event = "ue_Down",
          .toolbarText = "向下移动",
          .menuImage = "icons\\candle.gif"},
         {.caption = "表达式", .picture = "compute5!", .event = "ue_Exp", .downPicture = "Compute5!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.look = &frame::toolMenuLookMenuColourBitmaps(),
         .changes = {.translateFrom = {{QStringLiteral("m_向上"), QStringLiteral("向上移动")},
                                       {QStringLiteral("m_向下"), QStringLiteral("向下移动")}}}})
{
}
