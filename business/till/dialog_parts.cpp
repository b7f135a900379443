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

bool till::refundConfirmed(const Payment& pay)
{
    return pay.xj.sign() >= 0
        || rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("付款金额为负数（退款），您确定要保存吗？")),
                          rt::Icon::Question, rt::Buttons::YesNo, 2)
               == 1;
}

namespace tillui {

namespace {

template <class T> T* placed(T* control, const char* name, int x, int y, int w, int h, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(control, QStringLiteral("宋体"), height);
    rt::setGeometryUnits(control, x, y, w, h);
    return control;
}

} // namespace

void frameDialog(rt::Window* w, const QString& title, int width, int height)
{
    w->setTitle(title);
    w->resizeUnits(width, height);
    w->setCentered(true);
    w->setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    w->setBackColor(background());
}

rt::GroupBox* groupBox(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    return placed(new rt::GroupBox(QString(), parent), name, x, y, w, h, -12);
}

rt::StaticText* text(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, int height)
{
    return placed(new rt::StaticText(caption, parent), name, x, y, w, h, height);
}

rt::SingleLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w, int h, int height)
{
    auto* e = placed(new rt::SingleLineEdit(parent), name, x, y, w, h, height);
    e->setSelectOnFocus(true);
    return e;
}

rt::MaskedEdit* masked(QWidget* parent, const char* name, const QString& mask, int x, int y, int w, int h, int height)
{
    auto* e = placed(new rt::MaskedEdit(mask, parent), name, x, y, w, h, height);
    e->setSelectOnFocus(true);
    return e;
}

QString showMember(rt::StaticText* kh, rt::StaticText* name, rt::StaticText* amount, bool points)
{
    const QString card = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    kh->setText(card);
    const auto found = MemberAccount::byCard(card, rt::sqlca());
    if (found.found == MemberAccount::Found::Error)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + found.error, rt::Icon::Exclamation);
    if (found.found == MemberAccount::Found::Yes) {
        const rt::Value& v = points ? found.member.jfStored : found.member.yeStored;
        name->setText(found.member.custName);
        amount->setText(v.isNull() ? QString() : v.toString());
    }
    return card;
}

rt::CommandButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h,
                          int height)
{
    return placed(new rt::CommandButton(caption, parent), name, x, y, w, h, height);
}

} // namespace tillui
} // namespace bizcore
