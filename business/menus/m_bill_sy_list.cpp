#include "business/menus/m_bill_sy_list.h"

m_bill_sy_list::m_bill_sy_list()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_sy_list"),
        {{.caption = "新增",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .printBig = 0, .menuImage = "Print!"},
         {.caption = "查看", .picture = "preview!", .event = "ue_View", .printBig = 0, .downPicture = "Preview!"},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .downPicture = "VCRFirst!"},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {})
{
}
