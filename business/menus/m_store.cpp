#include "business/menus/m_store.h"

m_store::m_store()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_store"),
          {{.caption = "刷新", .picture = "icons/refresh.gif", .event = "ue_Refresh", .menuImage = "icons\\add.gif"},
           {.caption = "打印", .picture = "print!", .event = "ue_Print"},
           {.caption = "调价", .picture = "DosEdit5!", .event = "ue_Price", .name = "m_0"},
           {.caption = "删除", .picture = "custom080!", .event = "ue_Del"},
           {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First"},
           {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev"},
           {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
           {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
           {.caption = "导出", .picture = "custom043!", .event = "ue_Export"},
           {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
          {})
{
}

QStringList m_store::translatedCaptions()
{
    return {QStringLiteral("刷新"), QStringLiteral("打印"), QStringLiteral("首条"), QStringLiteral("上条"),
            QStringLiteral("下条"), QStringLiteral("末条"), QStringLiteral("退出")};
}
