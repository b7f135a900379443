/*
 * Describes the repair list's toolbar as a table and passes it, with one form setting, to
 * ItemTableMenu, which does the rest. Each entry ties a caption and its pictures to the name of
 * the event it stands for.
 */
#include "pos/repair/m_bill_wx_list.h"

namespace pos {

namespace {

// A free function, because its result is an argument of the base constructor and so is needed
// before the menu object itself exists.
bizcore::ItemTableMenu::Form form()
{
    // Entries are picked out by item name, not by caption: m_3 is 刷新, m_1 is 查找 and m_2 is 首页.
    // Renaming an item in the table below means changing it here too.
    bizcore::ItemTableMenu::Form f;
    // Only the list's own words are translated; the repair desk's stay.
    f.changes.translateOnly = {"m_3", "m_1", "m_打印", "m_2", "m_上张", "m_下张", "m_末张", "m_退出"};
    return f;
}

} // namespace

// Event names are plain strings, so the compiler won't notice a misspelt one. Designated
// initializers must keep the order in which the item type declares its fields.
m_bill_wx_list::m_bill_wx_list()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_bill_wx_list"),
        {{.caption = "接件登记", .picture = "icons/add.gif", .event = "ue_New", .name = "m_新增",
          .menuImage = "icons\\add.gif"},
         {.caption = "维修管理", .picture = "custom072!", .event = "ue_Edit", .name = "m_修改"},
         {.caption = "维修进度", .picture = "hprogressbar!", .event = "ue_Status", .name = "m_维修进度",
          .downPicture = "DatePicker!"},
         {.caption = "收款", .picture = "formatdollar!", .event = "ue_Jz", .downPicture = "formatdollar!"},
         {.caption = "短信通知", .picture = "custom039!", .event = "ue_Msg"},
         {.caption = "客户领机", .picture = "custom038!", .event = "ue_Khlj", .downPicture = "Custom038!"},
         {.caption = "删除", .picture = "icons\\candle.gif", .event = "ue_Del", .menuImage = "icons\\candle.gif"},
         {.caption = "刷新", .picture = "icons\\refresh.gif", .event = "ue_Refresh", .name = "m_3",
          .downPicture = "icons\\refresh.gif"},
         {.caption = "查找", .picture = "custom062!", .event = "ue_Find", .name = "m_1", .button = false},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .printBig = 0, .menuImage = "Print!"},
         {.caption = "首页", .picture = "vcrfirst!", .event = "ue_First", .name = "m_2"},
         {.caption = "上页", .picture = "vcrprior!", .event = "ue_Prev", .name = "m_上张"},
         {.caption = "下页", .picture = "vcrnext!", .event = "ue_Next", .name = "m_下张"},
         {.caption = "末页", .picture = "vcrlast!", .event = "ue_End", .name = "m_末张"},
         {.caption = "维修统计", .picture = "createtable5!", .event = "ue_wxtj", .downPicture = "CreateTable5!"},
         {.caption = "单据设计", .picture = "custom032!", .event = "ue_sj", .downPicture = "custom032!"},
         {.caption = "导出", .picture = "custom043!", .event = "ue_export", .downPicture = "Custom043!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        form())
{
}

} // namespace pos
