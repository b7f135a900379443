#include "business/menus/m_bill_set.h"

m_bill_set::m_bill_set()
    : bizcore::ItemTableMenu(QStringLiteral("m_bill_set"),
                             {{"保存", "Save!", "ue_Save"},
                              {"向上移动", "VCRPrior!", "ue_Up"},
                              {"向下移动", "VCRNext!", "ue_Down"},
                              {"表达式", "Compute!", "ue_Exp"},
                              {"退出", "icons\\logout.gif", "ue_Close"}})
{
}
