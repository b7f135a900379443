/*
 * Supplies the eight commands of the stock document editors as a table for ItemTableMenu, which
 * does the building and relaying.
 */
#include "business/menus/m_bill_db_edit.h"

// The empty last argument selects the constructor that takes a Form, with its defaults: toolbar
// only and translation on. applyWindowChanges() thus replaces the button text 首张 with the
// translation of the caption 首条.
m_bill_db_edit::m_bill_db_edit()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_db_edit"),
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
        {})
{
}
