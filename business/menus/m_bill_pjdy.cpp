#include "business/menus/m_bill_pjdy.h"

m_bill_pjdy::m_bill_pjdy()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_pjdy"),
        {{.caption = "刷新",
          .picture = "icons/refresh.gif",
          .event = "ue_Refresh",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .printBig = 0, .downPicture = "Print!"},
         {.caption = "设计", .picture = "custom041!", .event = "ue_Sj", .downPicture = "Custom041!"},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .downPicture = "VCRFirst!"},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {})
{
}
