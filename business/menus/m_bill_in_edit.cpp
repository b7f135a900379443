#include "business/menus/m_bill_in_edit.h"

m_bill_in_edit::m_bill_in_edit()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_in_edit"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "保存", .picture = "save!", .event = "ue_Save", .mergeOption = 2},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .toolbarText = "首张"},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End", .toolbarText = "末张"},
         {.caption = "设置", .picture = "preferences!", .event = "ue_Set"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {})
{
}
