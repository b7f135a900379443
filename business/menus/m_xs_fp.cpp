#include "business/menus/m_xs_fp.h"

#include "frame/menu_look.h"

m_xs_fp::m_xs_fp()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_xs_fp"),
        {{.caption = "开票", .picture = "icons\\add.gif", .event = "ue_New", .menuImage = "icons\\add.gif"},
         {.caption = "首条",
          .picture = "vcrfirst!",
          .event = "ue_First",
          .menuImage = "icons\\edit.gif",
          .mergeOption = 4},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev", .menuImage = "icons\\candle.gif"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "导出", .picture = "custom033!", .event = "ue_Export"},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.look = &frame::toolMenuLookMenuColourBitmaps()})
{
}
