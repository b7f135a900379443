#include "frame/w_msgmode.h"

#include "frame/m_user.h"
#include "runtime/sql/transaction.h"

namespace {

frame::PlainList::Config msgModeConfig()
{
    frame::PlainList::Config c;
    c.title = QStringLiteral("短信模板");
    c.dataObject = QStringLiteral("dw_sys_msgmode");
    c.editor = QStringLiteral("w_msg_edit");
    c.errorInDeleteMessage = false;
    return c;
}

} // namespace

w_msgmode::w_msgmode() : frame::CloseEvent<frame::PlainList>(msgModeConfig(), new m_user, m_user::captions()) {}

bool w_msgmode::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_Sys_MsgMode WHERE IID = ?"),
                            {rt::Value(qint64(grid.getItemNumber(row, QStringLiteral("iid"))))});
}
