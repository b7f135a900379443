#include "business/menus/m_djsj.h"

m_djsj::m_djsj()
    : bizcore::ItemTableMenu(QStringLiteral("m_djsj"),
                             {{"新增", "Insert!", "ue_Add"},
                              {"保存", "Save!", "ue_Save"},
                              {"修改", "Custom050!", "ue_Edit"},
                              {"删除", "DeleteRow!", "ue_Del"},
                              {"重命名", "Custom038!", "ue_ReName"},
                              {"复制", "Copy!", "ue_Copy"},
                              {"设为默认", "Custom039!", "ue_SetDefault"},
                              {"退出", "icons\\logout.gif", "ue_Close"}})
{
}
