#include "business/menus/m_bill_list.h"

m_bill_list::m_bill_list()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_bill_list"),
          {{.caption = "新增", .picture = "icons/add.gif", .event = "ue_New", .menuImage = "icons\\add.gif",
            .mergeOption = 1},
           {.caption = "修改", .picture = "custom072!", .event = "ue_Edit"},
           {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
           {.caption = "保存", .picture = "save!", .event = "ue_Save", .name = "m_0", .mergeOption = 2},
           {.caption = "增行", .picture = "icons\\plus.gif", .event = "ue_AddRow"},
           {.caption = "减行", .picture = "icons/busy.gif", .event = "ue_DelRow"},
           {.caption = "刷新",
            .picture = "icons\\refresh.gif",
            .event = "ue_Refresh",
            .name = "m_3",
            .downPicture = "icons\\refresh.gif"},
           {.caption = "查找", .picture = "custom062!", .event = "ue_Find", .name = "m_1"},
           {.caption = "打印", .picture = "print!", .event = "ue_Print", .printBig = 0, .menuImage = "Print!"},
           {.caption = "批量打印", .picture = "print!", .event = "ue_MPrint"},
           {.caption = "作废", .picture = "retrievecancel!", .event = "ue_Cancel", .downPicture = "RetrieveCancel!"},
           {.caption = "首张", .picture = "vcrfirst!", .event = "ue_First", .name = "m_2"},
           {.caption = "上张", .picture = "vcrprior!", .event = "ue_Prev"},
           {.caption = "下张", .picture = "vcrnext!", .event = "ue_Next"},
           {.caption = "末张", .picture = "vcrlast!", .event = "ue_End"},
           {.caption = "发货", .picture = "DosEdit5!", .event = "ue_Status"},
           {.caption = "审核", .picture = "custom082!", .event = "ue_Check"},
           {.caption = "反审核", .picture = "custom094!", .event = "ue_UnCheck"},
           {.caption = "收款", .picture = "formatdollar!", .event = "ue_Sk", .downPicture = "FormatDollar!"},
           {.caption = "导出", .picture = "custom033!", .event = "ue_Export", .downPicture = "custom033!"},
           {.caption = "快递单", .picture = "custom033!", .event = "ue_Exp"},
           {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
          {.changes = {.hideButtons = {QStringLiteral("m_0"), QStringLiteral("m_增行"), QStringLiteral("m_减行")},
                       .untranslated = {QStringLiteral("m_作废")},
                       .hideInEdition3 = {QStringLiteral("m_发货"), QStringLiteral("m_收款"),
                                          QStringLiteral("m_快递单")}}})
{
}
