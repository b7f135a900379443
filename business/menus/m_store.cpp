#include "business/menus/m_store.h"

#include "frame/list_menu.h"

using frame::toolItem;

namespace {

rt::MenuItem priceItem()
{
    rt::MenuItem i = toolItem("调价", "DosEdit5!", "", "ue_Price");
    i.name = QStringLiteral("m_0");
    return i;
}

} // namespace

m_store::m_store()
    : rt::Menu({toolItem("刷新", "icons/refresh.gif", "icons\\add.gif", "ue_Refresh"),
                toolItem("打印", "print!", "", "ue_Print"), priceItem(), toolItem("删除", "custom080!", "", "ue_Del"),
                toolItem("首条", "vcrfirst!", "", "ue_First"), toolItem("上条", "vcrprior!", "", "ue_Prev"),
                toolItem("下条", "vcrnext!", "", "ue_Next"), toolItem("末条", "vcrlast!", "", "ue_End"),
                toolItem("导出", "custom043!", "", "ue_Export"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_store"));
}

QStringList m_store::translatedCaptions()
{
    return {QStringLiteral("刷新"), QStringLiteral("打印"), QStringLiteral("首条"), QStringLiteral("上条"),
            QStringLiteral("下条"), QStringLiteral("末条"), QStringLiteral("退出")};
}
