/*
 * Defines the order list's fifteen commands as a table for ItemTableMenu, including two print
 * commands that share one event and are told apart by a flag.
 */
#include "business/menus/m_bill_dd_list.h"

// 打印 and 打印繁体 both relay ue_Print; printBig, 0 for the first and 1 for the second, is passed along
// by clicked() and is all that separates them for the receiving window. The first button starts as
// 打印简体 beside the menu text 打印. As the default Form translates, applyWindowChanges() later sets
// both texts from the caption 打印.
m_bill_dd_list::m_bill_dd_list()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_dd_list"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "修改", .picture = "custom072!", .event = "ue_Edit"},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "刷新",
          .picture = "icons\\refresh.gif",
          .event = "ue_Refresh",
          .downPicture = "icons\\refresh.gif"},
         {.caption = "查找", .picture = "custom062!", .event = "ue_Find"},
         {.caption = "完成", .picture = "icons/right.gif", .event = "ue_OK", .downPicture = "icons/right.gif"},
         {.caption = "打印",
          .picture = "print!",
          .event = "ue_Print",
          .printBig = 0,
          .toolbarText = "打印简体",
          .menuImage = "Print!"},
         {.caption = "打印繁体", .picture = "print!", .event = "ue_Print", .printBig = 1, .downPicture = "Print!"},
         {.caption = "首张", .picture = "vcrfirst!", .event = "ue_First"},
         {.caption = "上张", .picture = "vcrprior!", .event = "ue_Prev"},
         {.caption = "下张", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末张", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "导出", .picture = "custom033!", .event = "ue_Export", .downPicture = "custom033!"},
         {.caption = "单据设计", .picture = "custom032!", .event = "ue_Sj", .downPicture = "custom032!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {})
{
}
