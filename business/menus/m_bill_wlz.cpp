#include "business/menus/m_bill_wlz.h"

m_bill_wlz::m_bill_wlz()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_bill_wlz"),
          {{.caption = "刷新", .picture = "icons/refresh.gif", .event = "ue_Refresh", .menuImage = "icons\\add.gif",
            .mergeOption = 1},
           {.caption = "查看", .picture = "preview!", .event = "ue_View", .printBig = 0, .downPicture = "Preview!"},
           {.caption = "收款", .picture = "formatdollar!", .event = "ue_Sk", .downPicture = "FormatDollar!"},
           {.caption = "打印", .picture = "print!", .event = "ue_Print", .downPicture = "Print!"},
           {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .downPicture = "VCRFirst!"},
           {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
           {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
           {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
           {.caption = "设计", .picture = "custom032!", .event = "ue_Sj", .downPicture = "Custom032!"},
           {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
          {.changes = {.translateOnly = {QStringLiteral("m_刷新"), QStringLiteral("m_查看"), QStringLiteral("m_收款"),
                                         QStringLiteral("m_打印"), QStringLiteral("m_首条"), QStringLiteral("m_上条"),
                                         QStringLiteral("m_下条"), QStringLiteral("m_末条"),
                                         QStringLiteral("m_退出")}}})
{
}

m_bill_in_wlz::m_bill_in_wlz()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_bill_in_wlz"),
          {{.caption = "刷新", .picture = "icons/refresh.gif", .event = "ue_Refresh", .menuImage = "icons\\add.gif",
            .mergeOption = 1},
           {.caption = "查看", .picture = "preview!", .event = "ue_View", .printBig = 0, .downPicture = "Preview!"},
           {.caption = "付款", .picture = "formatdollar!", .event = "ue_Pay", .downPicture = "FormatDollar!"},
           {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .downPicture = "VCRFirst!"},
           {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
           {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
           {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
           {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
          {})
{
}
