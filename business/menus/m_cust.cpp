#include "business/menus/m_cust.h"

m_cust::m_cust()
    : ItemTableMenu(QStringLiteral("m_cust"),
                    {{"新增", "icons\\add.gif", "ue_Add"},
                     {"修改", "icons\\edit.gif", "ue_Edit"},
                     {"删除", "icons\\candle.gif", "ue_Del"},
                     {"全部删除", "icons\\candle.gif", "ue_DelAll"},
                     {"导入", "custom043!", "ue_Import"},
                     {"导出", "custom043!", "ue_Export"},
                     {"打印", "print!", "ue_Print"},
                     {"设置", "preferences!", "ue_Set"},
                     {"退出", "icons\\logout.gif", "ue_Close"}})
{
}
