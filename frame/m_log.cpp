/*
 * Builds a seven-item toolbar menu and gives out its captions and item names apart from any
 * instance.
 */
#include "frame/m_log.h"

#include "frame/list_menu.h"

using frame::toolItem;

m_log::m_log()
    : rt::Menu({toolItem("清除日志", "icons\\candle.gif", "icons\\candle.gif", "ue_Del"),
                toolItem("首条", "vcrfirst!", "", "ue_First"), toolItem("上条", "vcrprior!", "", "ue_Prev"),
                toolItem("下条", "vcrnext!", "", "ue_Next"), toolItem("末条", "vcrlast!", "", "ue_End"),
                toolItem("打印", "print!", "", "ue_Print"),
                toolItem("退出", "icons\\logout.gif", "icons\\logout.gif", "ue_Close")})
{
    setClassName(QStringLiteral("m_log"));
}

// Keep text and order in step with the constructor's list: itemNames() is worked out from these
// captions, not from the items.
QStringList m_log::captions()
{
    return {QStringLiteral("清除日志"), QStringLiteral("首条"), QStringLiteral("上条"), QStringLiteral("下条"),
            QStringLiteral("末条"),     QStringLiteral("打印"), QStringLiteral("退出")};
}

QStringList m_log::itemNames() { return frame::itemNamesOf(captions()); }
