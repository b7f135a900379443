#include "business/menus/m_pos.h"

#include "frame/menu_look.h"

namespace {

using Entry = bizcore::ItemTableMenu::Entry;

Entry command(const char* caption, const char* event) { return {.caption = caption, .picture = "", .event = event}; }

Entry separator(const char* name) { return {.caption = "-", .picture = "", .event = "", .name = name}; }

Entry group(const char* caption, std::vector<Entry> items)
{
    return {.caption = caption, .picture = "", .event = "", .items = std::move(items)};
}

} // namespace

m_pos::m_pos()
    : bizcore::ItemTableMenu(
          QStringLiteral("m_pos"),
          {group("系统设置", {command("打印设置", "ue_PrintSet"), command("条码打印", "ue_tmdy"),
                              command("更换收银员", "ue_ghsyy"), command("修改密码", "ue_xgmm")}),
           group("收银管理",
                 {command("收银结账", "ue_Js"), separator(nullptr), command("修改数量", "ue_gsl"),
                  command("单品折扣", "ue_Dpzk"), command("整单折扣", "ue_Zdzk"), command("赠品", "ue_zp"),
                  separator("m_0"), command("删除单品", "ue_del"), command("删除全部", "ue_Delall"),
                  separator("m_1"), command("挂单", "ue_gd"), command("取单", "ue_qd"), separator("m_2"),
                  command("会员刷卡", "ue_hysk"), command("小票重打", "ue_cdxp")}),
           group("会员管理", {command("会员积分", "ue_Hyjf"), command("会员充值", "ue_Hycz"),
                              command("充值查询", "ue_Hyczcx"), command("新建会员", "ue_Xjhy"),
                              command("会员换卡", "ue_Hyhk")}),
           group("商品管理", {command("商品信息", "ue_spxx"), command("库存查询", "ue_Kccx")}),
           group("营业查询", {command("销售单据查询", "ue_djcx"), command("营业报表查询", "ue_yybb")}),
           command("退出系统", "ue_Exit")},
          {.toolbarOnly = false, .look = &frame::tillMenuLook(), .changes = {.translate = false}})
{
}
