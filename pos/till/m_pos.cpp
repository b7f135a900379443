/*
 * Builds the till's menu tree as nested Entry values and hands it to the base menu in the
 * constructor. Small helpers fill the entries, so tillEntries reads like the menu itself: groups,
 * then their items in order, with picture, toolbar text and toolbar order beside the items made by
 * button(). Once the menu is built, applyTillChanges alters single items, found by name. The items
 * it looks up set no name in the table, so their captions serve as keys too: changing one there
 * means changing the lookup here.
 */
#include "pos/till/m_pos.h"

#include "frame/menu_look.h"

namespace pos {

namespace {

using Entry = bizcore::ItemTableMenu::Entry;

// Designated initializers must follow the order in which Entry declares its members, here and in
// the helpers below. A member left out keeps Entry's default.
Entry command(const char* caption, const char* event) { return {.caption = caption, .picture = "", .event = event}; }

// A command with a toolbar button.
Entry button(const char* caption, const char* event, const char* picture, const char* down, const char* text, int order,
             int space = 0)
{
    // The down picture is passed separately because it may differ from the normal one, or be
    // empty, as for 修改价格 and 库存查询.
    return {.caption = caption,
            .picture = picture,
            .event = event,
            .toolbarText = text,
            .downPicture = down,
            .menuImage = "",
            .order = order,
            .space = space};
}

// All separators share the caption "-", so the caption cannot tell them apart and each is given
// its own name. m_0 to m_11 are taken, not in menu order; a new one needs an unused number.
Entry separator(const char* name) { return {.caption = "-", .picture = "", .event = "", .name = name}; }

// Takes the items by value, so a braced list at the call builds the vector, which is then moved on
// without copying the entries again.
Entry group(const char* caption, std::vector<Entry> items)
{
    return {.caption = caption, .picture = "", .event = "", .items = std::move(items)};
}

// The constructor passes this object's address to the base menu, so it must outlive the menus: a
// static local, built at the first call and shared by every m_pos.
const frame::MenuLook& chainTillLook()
{
    static const frame::MenuLook look{.menuStyle = 1,
                                      .menuBackColor = 33354732,
                                      .menuHighlightColor = 134217741,
                                      .textSize = -10,
                                      .weight = 400,
                                      .faceName = "宋体",
                                      .titleBackColor = 134217730,
                                      .bitmapBackColor = 33354732,
                                      .menuBitmaps = true,
                                      .titleGradient = true,
                                      .toolbarStyle = 1,
                                      .toolbarTextColor = 134217746,
                                      .toolbarBackColor = 33354732,
                                      .toolbarHighlightColor = 134217741,
                                      .toolbarGradient = true,
                                      .bitmapGradient = true};
    return look;
}

// Position in the lists sets the menu order, while the order numbers run across the groups: 门店设置
// has 1 in the first group, 商品信息 has 2 in the fourth, and 退出 has 99 although its group comes
// first. 备注 and 赠品 both carry 8.
QList<Entry> tillEntries()
{
    // command() has no argument for the button flag, so these two entries are made first, the flag
    // is cleared, and copies go into the lists below.
    Entry noExchangeButton = command("换货管理", "ue_hhgl");
    noExchangeButton.button = false;
    Entry noArrearsButton = command("回收欠款", "ue_qk");
    noArrearsButton.button = false;
    return {
        group("系统设置",
              {button("门店设置", "ue_dysz", "preferences!", "preferences!", "门店设置", 1),
               command("账户设置", "ue_zhsz"), command("条码打印", "ue_tmdy"), command("用户管理", "ue_yhgl"),
               command("更换收银员", "ue_ghsyy"), command("修改密码", "ue_xgmm"),
               button("退出系统", "ue_Exit", "icons\\logout.gif", "icons\\logout.gif", "退出", 99, 1)}),
        group("收银管理",
              {command("收款", "ue_sk"),
               noArrearsButton,
               separator("m_0"),
               button("修改价格", "ue_xgzk", "formatdollar!", "", "修改价格", 6, 2),
               button("修改数量", "ue_xgsl", "custom072!", "Custom072!", "修改数量", 7),
               button("修改备注", "ue_xgbz", "custom070!", "Custom070!", "备注", 8),
               separator("m_1"),
               button("删除当前商品", "ue_scdqsp", "notfound!", "NotFound!", "删除商品", 9),
               command("删除全部商品", "ue_scqbsp"),
               separator("m_2"),
               button("赠送", "ue_zs", "custom026!", "Custom026!", "赠品", 8),
               command("积分兑换商品", "ue_jfdh"),
               separator("m_3"),
               command("挂单", "ue_gd"),
               command("取单", "ue_qd"),
               separator("m_4"),
               command("中途入款", "ue_ztrk"),
               command("中途出款", "ue_ztck"),
               command("收银交班", "ue_syjb"),
               separator("m_5"),
               button("小票重打", "ue_xpcd", "print!", "Print!", "小票重打", 10),
               separator("m_11"),
               command("日常收入", "ue_rcsr"),
               command("日常支出", "ue_rczc")}),
        group("会员管理",
              {command("会员积分", "ue_hyjf"), command("会员充值", "ue_hycz"), command("充值查询", "ue_hyczjl"),
               command("会员办理", "ue_hybl"), command("会员换卡", "ue_hyhk")}),
        group("商品管理",
              {button("商品信息管理", "ue_spxxgl", "createindex!", "Library5!", "商品信息", 2),
               command("供应商管理", "ue_gysgl"),
               separator("m_9"),
               button("商品入库", "ue_cprk", "selecttable!", "SelectTable!", "商品入库", 3),
               separator("m_7"),
               {.caption = "商品调拔",
                .picture = "retrieve!",
                .event = "ue_spdb",
                .name = "m_商品调拨",
                .toolbarText = "商品调拔",
                .menuImage = "",
                .order = 4},
               separator("m_8"),
               button("库存查询", "ue_kccx", "custom062!", "", "库存查询", 5)}),
        group("售后管理",
              {command("退货管理", "ue_thgl"), noExchangeButton, separator("m_6"),
               button("维修管理", "ue_wxgl", "inkpicture!", "InkPicture!", "维修管理", 11),
               button("串号追踪", "ue_Chzz", "preview!", "Preview!", "串号追踪", 12)}),
        group("营业报表",
              {command("销售单据查询", "ue_yymxcx"),
               {.caption = "销售利润查询", .picture = "", .event = "ue_xslrcx", .name = "m_销售日报查询"},
               command("销售明细查询", "ue_xsmxcx"),
               separator("m_10"),
               command("结账记录查询", "ue_jzcx")}),
        group("员工管理", {command("员工信息管理", "ue_yggl"), command("员工工资管理", "ue_gzgl")}),
        group("帮助",
              {button("系统刷新", "ue_Refresh", "icons\\refresh.gif", "icons\\refresh.gif", "系统刷新", 13),
               button("视频演示", "ue_bzwd", "animation!", "animation!", "视频演示", 14),
               command("关于我们", "ue_about")}),
    };
}

} // namespace

m_pos::m_pos()
    : bizcore::ItemTableMenu(QStringLiteral("m_pos"), tillEntries(),
                             {.toolbarOnly = false, .look = &chainTillLook(), .changes = {.translate = false}})
{
}

void m_pos::applyTillChanges(const QString& lang, const QString& batchName)
{
    // Only the exact text "2" changes captions. Nothing here sets the earlier ones back, so a
    // later call with another language leaves the traditional ones standing.
    if (lang == QLatin1String("2")) {
        const QList<std::pair<const char*, const char*>> traditional{{"m_系统设置", "系統設置"},
                                                                     {"m_门店设置", "门店設置"},
                                                                     {"m_条码打印", "條碼打印"},
                                                                     {"m_更换收银员", "更換收銀員"},
                                                                     {"m_退出系统", "退出系統"}};
        for (const auto& [item, text] : traditional)
            setItemText(QString::fromUtf8(item), QString::fromUtf8(text));
    }
    // The name must match exactly. Menu item and toolbar button are switched by separate calls, so
    // both take the same flag; as it is set either way, a later call can show them again.
    const bool serials = batchName == QStringLiteral("串号");
    setItemVisible(QStringLiteral("m_串号追踪"), serials);
    setToolbarItemVisible(QStringLiteral("m_串号追踪"), serials);
}

} // namespace pos
