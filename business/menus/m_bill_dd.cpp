/*
 * Supplies the sales-order editor's commands as a table for ItemTableMenu; the class adds no
 * behaviour of its own.
 */
#include "business/menus/m_bill_dd.h"

// The default Form hides no button and translates every item. With no toolbarText given, each
// button starts with its caption, and with no order given the buttons follow the table. Item names
// come from the captions, so 保存 is found as m_保存 and changing a caption changes the name as well.
m_bill_dd::m_bill_dd()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_dd"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "修改", .picture = "custom072!", .event = "ue_Edit"},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "保存", .picture = "save!", .event = "ue_Save", .mergeOption = 2},
         {.caption = "增行", .picture = "icons\\plus.gif", .event = "ue_AddRow"},
         {.caption = "减行", .picture = "icons/busy.gif", .event = "ue_DelRow"},
         {.caption = "查找", .picture = "custom062!", .event = "ue_Find"},
         {.caption = "首张", .picture = "vcrfirst!", .event = "ue_First"},
         {.caption = "上张", .picture = "vcrprior!", .event = "ue_Prev"},
         {.caption = "下张", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末张", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "设置", .picture = "preferences!", .event = "ue_Set"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {})
{
}
