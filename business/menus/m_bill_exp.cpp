#include "business/menus/m_bill_exp.h"

m_bill_exp::m_bill_exp()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_exp"),
        {{.caption = "保存", .picture = "save!", .event = "ue_Save", .mergeOption = 2},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"},
         {.caption = "收件人",
          .picture = "custom026!",
          .event = "ue_Sjr",
          .downPicture = "Custom026!",
          .menuBar = true},
         {.caption = "新增模板",
          .picture = "icons/add.gif",
          .event = "ue_New",
          .name = "m_新增",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "删除模板",
          .picture = "icons\\candle.gif",
          .event = "ue_Del",
          .name = "m_删除",
          .downPicture = "icons\\candle.gif"},
         {.caption = "设计模板", .picture = "custom072!", .event = "ue_Sj", .name = "m_设计"},
         {.caption = "命名模板",
          .picture = "rizazarori!",
          .event = "ue_ReName",
          .name = "m_重命名",
          .downPicture = "rizazarori!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.changes = {.translate = false}})
{
}
