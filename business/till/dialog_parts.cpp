/*
 * Shared pieces of the till's dialogs: passing a result back through the global message object,
 * asking the cashier about odd payment signs, and giving a dialog its frame and its member
 * details. A closing dialog calls handBack, and its opener then reads the object slot through
 * lastDialogResult. The same message object's text slot carries a card number in the other
 * direction, into showMember.
 */
#include "business/till/dialog_parts.h"

#include "business/till/member_account.h"
#include "business/till/till_sale.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/window.h"

namespace bizcore {

void handBack(const DialogResult& r)
{
    rt::message().setParm(rt::Value(r.text));
    rt::message().setObject(r);
}

const DialogResult* lastDialogResult() { return rt::message().object<DialogResult>(); }

bool till::signsConfirmed(const Payment& pay)
{
    const QStringList wrong = wrongSignWays(pay);
    QString question;
    // Ways of the wrong sign come first, so a payment that also has negative cash gets one
    // question, listing those ways.
    if (!wrong.isEmpty())
        question = f_lang(pay.yfje.sign() >= 0 ? QStringLiteral("以下付款金额为负数，您确定要保存吗？")
                                               : QStringLiteral("退款中有付款金额为正数，您确定要保存吗？"))
            + u'\n' + wrong.join(u'\n');
    else if (pay.xj.sign() < 0)
        question = f_lang(QStringLiteral("付款金额为负数（退款），您确定要保存吗？"));
    // An empty question counts as consent without a box. Otherwise only the first button, Yes,
    // returns 1.
    return question.isEmpty()
        || rt::messageBox(gs_msgtitle, question, rt::Icon::Question, rt::Buttons::YesNo, 2) == 1;
}

namespace tillui {

void frameDialog(rt::Window* w, const QString& title, int width, int height)
{
    w->setTitle(title);
    w->resizeUnits(width, height);
    w->setCentered(true);
    w->setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    w->setBackColor(background());
}

QString showMember(rt::StaticText* kh, rt::StaticText* name, rt::StaticText* amount, bool points)
{
    const QString card = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    kh->setText(card);
    const auto found = MemberAccount::byCard(card, rt::sqlca());
    if (found.found == MemberAccount::Found::Error)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + found.error, rt::Icon::Exclamation);
    // When no single member matches, name and amount keep the texts they had, while kh already
    // shows the card.
    if (found.found == MemberAccount::Found::Yes) {
        const rt::Value& v = points ? found.member.jfStored : found.member.yeStored;
        name->setText(found.member.custName);
        amount->setText(v.isNull() ? QString() : v.toString());
    }
    return card;
}

} // namespace tillui
} // namespace bizcore
