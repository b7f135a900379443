#include "business/menus/m_store.h"

namespace {

QStringList translated(bool withExport)
{
    QStringList names{QStringLiteral("m_刷新"), QStringLiteral("m_打印"), QStringLiteral("m_首条"),
                      QStringLiteral("m_上条"), QStringLiteral("m_下条"), QStringLiteral("m_末条")};
    if (withExport)
        names << QStringLiteral("m_导出");
    return names << QStringLiteral("m_退出");
}

} // namespace

m_store::m_store()
    : bizcore::ItemTableMenu(
        QStringLiteral("m_store"),
        {{.caption = "刷新",
          .picture = "icons/refresh.gif",
          .event = "ue_Refresh",
          .menuImage = "icons\\add.gif",
          .mergeOption = 1},
         {.caption = "打印", .picture = "print!", .event = "ue_Print", .downPicture = "Print!"},
         {.caption = "调价", .picture = "DosEdit5!", .event = "ue_Price", .name = "m_0", .downPicture = "DosEdit5!"},
         {.caption = "删除", .picture = "custom080!", .event = "ue_Del", .downPicture = "Custom080!"},
         {.caption = "首条", .picture = "vcrfirst!", .event = "ue_First", .downPicture = "VCRFirst!"},
         {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev", .toolbarText = "", .downPicture = "VCRPrior!"},
         {.caption = "下条", .picture = "vcrnext!", .event = "ue_Next"},
         {.caption = "末条", .picture = "vcrlast!", .event = "ue_End"},
         {.caption = "导出", .picture = "custom043!", .event = "ue_Export", .downPicture = "Custom043!"},
         {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close", .menuImage = "icons\\logout.gif"}},
        {.changes = {.translateOnly = translated(false)},
         .carrierChanges = {{QStringLiteral("w_store_acc"), {.translateOnly = translated(true)}}}})
{
}
