#include "frame/frame_register.h"

#include "frame/w_msg_edit.h"
#include "frame/w_msgmode.h"
#include "frame/w_sendmsg.h"
#include "frame/w_txl.h"
#include "runtime/app/classregistry.h"
#include "runtime/sql/transaction.h"

#include <QStringList>

void frame::registerSms(rt::Registrar& r)
{
    r.window<w_sendmsg>(QStringLiteral("w_sendmsg"));
    r.window<w_txl>(QStringLiteral("w_txl"));
    r.window<w_msgmode>(QStringLiteral("w_msgmode"));
    r.window<w_msg_edit>(QStringLiteral("w_msg_edit"));
}

// The demo firm's templates, stored as the editor stores a new one, on the
// console's connection (tarvo-dw newdb --demo). 1 when all four are stored.
extern "C" __attribute__((visibility("default"))) int tarvo_console_demo_templates()
{
    const QStringList texts{
        QStringLiteral("您好，您的货物已经发出，请注意查收，谢谢！"),
        QStringLiteral("您好，您在本公司尚有货款未结清，请您及时安排付款，如已付款请忽略本短信，谢谢！"),
        QStringLiteral("节日快乐！感谢您一直以来的支持与信任，祝您生意兴隆，阖家幸福！"),
        QStringLiteral("您好，您的手机已经维修好，请您带上维修单到本店领取，谢谢！"),
    };
    for (const QString& text : texts)
        if (w_msg_edit::storeNew(rt::sqlca(), text) == 0)
            return 0;
    return 1;
}
