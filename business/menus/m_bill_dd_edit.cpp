/*
 * Defines two sibling toolbars with the same eight events, one for orders and one for quotations,
 * as tables for ItemTableMenu. They differ in some menu captions and in how the items are named.
 */
#include "business/menus/m_bill_dd_edit.h"

// Translation has to stay off here: applyWindowChanges() would otherwise write the translated
// caption to both menu and button, and 首张 would give way to the text for 首条.
m_bill_dd_edit::m_bill_dd_edit()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_dd_edit"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "保存", .picture = "save!", .event = "ue_Save", .mergeOption = 2},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .toolbarText = "首张"},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev", .toolbarText = "上张"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next", .toolbarText = "下张"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End", .toolbarText = "末张"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        // The buttons keep their own texts (首张, not the menu's 首条).
        {.changes = {.translate = false}})
{
}

// Five entries carry a fixed name, which nameOf() prefers to the caption: save is found as m_0 and
// not as m_保存, and 上一条 as m_上张. The other three still take their names from their captions. Code
// that addresses items of both menus by name cannot use one list for the two.
m_bill_bj_edit::m_bill_bj_edit()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_bj_edit"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "保存", .picture = "save!", .event = "ue_Save", .name = "m_0", .mergeOption = 2},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .name = "m_2", .toolbarText = "首张"},
         {.caption = "上一条", .picture = "vcrprior!", .event = "ue_Prev", .name = "m_上张", .toolbarText = "上张"},
         {.caption = "下一条", .picture = "vcrnext!", .event = "ue_Next", .name = "m_下张", .toolbarText = "下张"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End", .name = "m_末张", .toolbarText = "末张"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        // The buttons keep their own texts (首张, not the menu's 首条).
        {.changes = {.translate = false}})
{
}
