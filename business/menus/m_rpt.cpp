#include "business/menus/m_rpt.h"

#include "frame/menu_look.h"

namespace {

using Entry = bizcore::ItemTableMenu::Entry;

// The report menu's items; the statements insert theirs among them.
QList<Entry> reportItems(const QList<Entry>& afterRefresh, const QList<Entry>& beforeExport)
{
    QList<Entry> items{
        {.caption = "刷新", .picture = "update5!", .event = "ue_Refresh", .menuImage = "icons\\add.gif"}};
    items << afterRefresh;
    items << Entry{.caption = "首条",
                   .picture = "vcrfirst!",
                   .event = "ue_First",
                   .menuImage = "icons\\edit.gif",
                   .mergeOption = 4}
          << Entry{.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev", .menuImage = "icons\\candle.gif"}
          << Entry{.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"}
          << Entry{.caption = "末条", .picture = "vcrlast!", .event = "ue_End"};
    items << beforeExport;
    items << Entry{.caption = "导出", .picture = "custom033!", .event = "ue_Export"}
          << Entry{.caption = "打印", .picture = "print!", .event = "ue_Print", .menuImage = "Print!"}
          << Entry{.caption = "退出",
                   .picture = "icons\\logout.gif",
                   .event = "ue_Close",
                   .menuImage = "icons\\logout.gif"};
    return items;
}

const Entry kDesign{.caption = "设计", .picture = "custom032!", .event = "ue_Sj", .downPicture = "custom032!"};

} // namespace

m_rpt::m_rpt()
    : bizcore::ItemTableMenu(QStringLiteral("m_rpt"), reportItems({}, {}),
                             {.look = &frame::toolMenuLookMenuColourBitmaps(),
                              .carrierChanges = {{QStringLiteral("w_rpt_yszk"), {.translate = false}},
                                                 {QStringLiteral("w_rpt_yfzk"), {.translate = false}}}})
{
}

m_rpt_dzd::m_rpt_dzd()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_rpt_dzd"),
        reportItems({{.caption = "货款对账",
                      .picture = "crosstab!",
                      .event = "ue_Check",
                      .downPicture = "CrossTab!",
                      .button = false}},
                    {kDesign}),
        {.look = &frame::toolMenuLookMenuColourBitmaps(), .changes = {.untranslated = {QStringLiteral("m_货款对账")}}})
{
}

m_rpt_in_dzd::m_rpt_in_dzd()
    : bizcore::ItemTableMenu(QStringLiteral("m_rpt_in_dzd"), reportItems({}, {kDesign}),
                             {.look = &frame::toolMenuLookMenuColourBitmaps()})
{
}
