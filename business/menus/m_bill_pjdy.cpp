#include "business/menus/m_bill_pjdy.h"

m_bill_pjdy::m_bill_pjdy()
    : bizcore::ItemTableMenu(QStringLiteral("m_bill_pjdy"),
                             {{"刷新", "Retrieve!", "ue_Refresh"},
                              {"打印", "Print!", "ue_Print", 0},
                              {"设计", "Custom050!", "ue_Sj"},
                              {"首条", "vcrfirst!", "ue_First"},
                              {"上条", "vcrprior!", "ue_Prev"},
                              {"下条", "vcrnext!", "ue_Next"},
                              {"末条", "vcrlast!", "ue_End"},
                              {"退出", "icons\\logout.gif", "ue_Close"}})
{
}
