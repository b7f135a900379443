#include "frame/w_sendmsg.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/paged_picker.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QFrame>

namespace {

void say(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// The account of every request, read at the moment of the call.
QString account() { return f_getoption(rt::Value(QStringLiteral("10"))); }

} // namespace

w_sendmsg::w_sendmsg()
{
    setTitle(QStringLiteral("短信发送"));
    setFixedSizeUnits(2400, 2064);
    setCentered(true);
    using namespace rt::ctl;
    constexpr qint64 blue = 16711680;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "接收号码", 37, 12, 2322, 512},
        {MultiEdit, "mle_no", "", 78, 84, 2240, 284, 10, 0, 10},
        {Text, "st_1", "注意：多个手机号码之间，请用逗号分开，例如：138001XXXXX,139001XXXXX", 78, 380, 1580, 128, 0,
         WordWrap, 0, nullptr, 400, blue},
        {Button, "cb_1", "通讯录", 1700, 384, 297, 104, 20},
        {Button, "cb_2", "清空", 2021, 384, 297, 104, 30},
        {Group, "gb_2", "发送内容", 37, 540, 2322, 1336},
        {MultiEdit, "mle_text", "", 78, 612, 2240, 380, 40, 0, 10},
        {Text, "st_2", "注意：内容超过67个字符后，将分为多条发送。", 78, 1008, 2240, 72, 0, 0, 0, nullptr, 400, blue},
        {Grid, "dw_mode", "dw_sys_msgmode_list", 78, 1092, 2240, 752, 50},
        // Enter in either box is a line break: no button is the default.
        {Button, "cb_5", "充值", 536, 1912, 343, 112, 60},
        {Button, "cb_3", "余额", 906, 1912, 343, 112, 70},
        {Button, "cb_4", "清空", 1276, 1912, 343, 112, 80},
        {Button, "cb_send", "发送(&S)", 1646, 1912, 343, 112, 90},
        {Button, "cb_cancel", "关闭(&C)", 2016, 1912, 343, 112, 100},
    };
    rt::ControlSet(this, client(), controls)
        .bind("gb_1", gb_1)
        .bind("mle_no", mle_no)
        .bind("st_1", st_1)
        .bind("cb_1", cb_1)
        .bind("cb_2", cb_2)
        .bind("gb_2", gb_2)
        .bind("mle_text", mle_text)
        .bind("st_2", st_2)
        .bind("dw_mode", dw_mode)
        .bind("cb_5", cb_5)
        .bind("cb_3", cb_3)
        .bind("cb_4", cb_4)
        .bind("cb_send", cb_send)
        .bind("cb_cancel", cb_cancel);
    cb_1->onClicked = [this] { cb_book_clicked(); };
    cb_2->onClicked = [this] { mle_no->setText(QString()); };
    cb_4->onClicked = [this] { mle_text->setText(QString()); };
    cb_5->onClicked = [this] { cb_topup_clicked(); };
    cb_3->onClicked = [this] { cb_balance_clicked(); };
    cb_send->onClicked = [this] { cb_send_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };

    dw_mode->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_mode, row);
    });
    dw_mode->on(QStringLiteral("rowfocuschanged"), [this](int row) { frame::highlightOnly(*dw_mode, row); });
    dw_mode->on(QStringLiteral("doubleclicked"),
                [this](int, int, int row, const QString&) { dw_mode_doubleclicked(row); });
}

std::pair<QString, QString> w_sendmsg::splitParm(const QString& parm)
{
    const qsizetype bar = parm.indexOf(u'|');
    if (bar < 0)
        return {QString(), parm};
    return {parm.left(bar), parm.mid(bar + 1)};
}

void w_sendmsg::open()
{
    setTitle(f_lang(title()));
    for (rt::GroupBox* g : {gb_1, gb_2})
        g->setText(f_lang(g->text()));
    for (rt::StaticText* s : {st_1, st_2})
        s->setText(f_lang(s->text()));
    for (rt::CommandButton* b : {cb_1, cb_2, cb_3, cb_4, cb_5, cb_send, cb_cancel})
        b->setText(f_lang(b->text()));

    dw_mode->setTransObject(rt::sqlca());
    dw_mode->retrieve();

    const rt::Value parm = rt::message().stringParm;
    const auto [numbers, text] = splitParm(parm.isNull() ? QString() : parm.toString());
    mle_no->setText(numbers);
    mle_text->setText(text);
    mle_no->setFocus(Qt::OtherFocusReason);
}

int w_sendmsg::closeQuery() { return m_busy ? 1 : 0; }

void w_sendmsg::cb_send_clicked()
{
    const QString numbers = mle_no->text().trimmed();
    const QString text = mle_text->text().trimmed();
    if (numbers.isEmpty()) {
        say(QStringLiteral("请输入手机号码后再发送短信！"));
        return;
    }
    if (text.isEmpty()) {
        say(QStringLiteral("请输入短信内容后再发送短信！"));
        return;
    }
    m_busy = true;
    const n_cst_sms::Answer a = inv_sms.of_sendsms(account(), f_getsmspwd(), numbers, text);
    m_busy = false;
    if (a.noGateway)
        say(n_cst_sms::kNoGateway);
    else if (!a.reply.ok)
        say(QStringLiteral("短信发送没有成功！") + a.reply.error);
    else
        say(a.reply.text);
}

void w_sendmsg::cb_balance_clicked()
{
    m_busy = true;
    const n_cst_sms::Answer a = inv_sms.of_havenum(account(), f_getsmspwd());
    m_busy = false;
    if (a.noGateway)
        say(n_cst_sms::kNoGateway);
    else if (a.balance)
        say(QStringLiteral("当前余额：") + QString::number(*a.balance));
    else
        say(QStringLiteral("余额查询没有成功！") + (a.reply.ok ? a.reply.text : a.reply.error));
}

void w_sendmsg::cb_topup_clicked()
{
    const QUrl url(f_getkey(rt::Value(n_cst_sms::kTopUpKey)).trimmed());
    rt::openWebAddress(url); // only an http or https address is handed on
}

void w_sendmsg::cb_book_clicked()
{
    rt::open(QStringLiteral("w_txl"), this);
    // Cancelled: the numbers typed stay.
    const auto* result = rt::message().object<brix::PickerResult>();
    if (!result || result->cancelled)
        return;
    mle_no->setText(result->value);
}

void w_sendmsg::dw_mode_doubleclicked(int row)
{
    if (row < 1 || row > dw_mode->rowCount())
        return;
    mle_text->setText(dw_mode->getItemString(row, QStringLiteral("msgtext")));
}
