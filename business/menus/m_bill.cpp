/*
 * Defines the delivery-note editor's menu purely as data for ItemTableMenu: the table gives each
 * command its caption, picture and event, and the Form lists what changes when the window opens.
 */
#include "business/menus/m_bill.h"

// No entry sets a name, so each is called "m_" plus its caption, and the strings in hideButtons
// and untranslated must follow any change of caption. The Form keeps toolbarOnly at true and no
// entry sets menuBar; 打印 and 批量打印 also set button to false, so they show on neither the menu bar
// nor the toolbar. 修改 and 签回 do start with a button and lose it only when applyWindowChanges()
// runs.
m_bill::m_bill()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_bill"),
          {{.caption = "新增", .picture = "icons/add.gif", .event = "ue_New", .menuImage = "icons\\add.gif",
            .mergeOption = 1},
           {.caption = "修改", .picture = "custom072!", .event = "ue_Edit"},
           {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
           {.caption = "保存", .picture = "save!", .event = "ue_Save", .mergeOption = 2},
           {.caption = "增行", .picture = "icons\\plus.gif", .event = "ue_AddRow"},
           {.caption = "减行", .picture = "icons/busy.gif", .event = "ue_DelRow"},
           {.caption = "订单", .picture = "custom070!", .event = "ue_Dd", .downPicture = "Custom070!"},
           {.caption = "复制", .picture = "copy!", .event = "ue_Copy", .downPicture = "Copy!"},
           {.caption = "查找", .picture = "custom062!", .event = "ue_Find"},
           {.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!", .button = false},
           {.caption = "批量打印", .picture = "print!", .event = "ue_MPrint", .button = false},
           {.caption = "首张", .picture = "vcrfirst!", .event = "ue_First"},
           {.caption = "上张", .picture = "vcrprior!", .event = "ue_Prev"},
           {.caption = "下张", .picture = "vcrnext!", .event = "ue_Next"},
           {.caption = "末张", .picture = "vcrlast!", .event = "ue_End"},
           {.caption = "签回", .picture = "DosEdit5!", .event = "ue_Status"},
           {.caption = "设置", .picture = "preferences!", .event = "ue_Set"},
           {.caption = "导入", .picture = "custom043!", .event = "ue_Import", .downPicture = "Custom043!"},
           {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
          {.changes = {.hideButtons = {QStringLiteral("m_修改"), QStringLiteral("m_签回")},
                       .untranslated = {QStringLiteral("m_复制"), QStringLiteral("m_导入")}}})
{
}
