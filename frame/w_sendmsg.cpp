#include "frame/w_sendmsg.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/paged_picker.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"

#include <QFrame>

namespace {

void say(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

rt::CommandButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new rt::CommandButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(b, QStringLiteral("宋体"), -9);
    return b;
}

rt::StaticText* note(QWidget* parent, const char* name, const QString& text)
{
    auto* s = new rt::StaticText(text, parent);
    s->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(s, QStringLiteral("宋体"), -9);
    rt::setTextColorCode(s, 16711680); // blue
    return s;
}

rt::MultiLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new rt::MultiLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(e, QStringLiteral("宋体"), -10);
    return e;
}

// The account of every request, read at the moment of the call.
QString account() { return f_getoption(rt::Value(QStringLiteral("10"))); }

} // namespace

w_sendmsg::w_sendmsg()
{
    setTitle(QStringLiteral("短信发送"));
    setFixedSizeUnits(2400, 2064);
    setCentered(true);
    QWidget* c = client();

    gb_1 = new rt::GroupBox(QStringLiteral("接收号码"), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setControlFont(gb_1, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(gb_1, 37, 12, 2322, 512);
    mle_no = box(c, "mle_no");
    rt::setGeometryUnits(mle_no, 78, 84, 2240, 284);
    st_1 = note(c, "st_1", QStringLiteral("注意：多个手机号码之间，请用逗号分开，例如：138001XXXXX,139001XXXXX"));
    st_1->setWordWrap(true);
    rt::setGeometryUnits(st_1, 78, 380, 1580, 128);
    cb_1 = button(c, "cb_1", QStringLiteral("通讯录"));
    rt::setGeometryUnits(cb_1, 1700, 384, 297, 104);
    cb_2 = button(c, "cb_2", QStringLiteral("清空"));
    rt::setGeometryUnits(cb_2, 2021, 384, 297, 104);

    gb_2 = new rt::GroupBox(QStringLiteral("发送内容"), c);
    gb_2->setObjectName(QStringLiteral("gb_2"));
    rt::setControlFont(gb_2, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(gb_2, 37, 540, 2322, 1336);
    mle_text = box(c, "mle_text");
    rt::setGeometryUnits(mle_text, 78, 612, 2240, 380);
    st_2 = note(c, "st_2", QStringLiteral("注意：内容超过67个字符后，将分为多条发送。"));
    rt::setGeometryUnits(st_2, 78, 1008, 2240, 72);
    dw_mode = new rt::DataWindow(c);
    dw_mode->setObjectName(QStringLiteral("dw_mode"));
    dw_mode->setDataObject(QStringLiteral("dw_sys_msgmode_list"));
    dw_mode->setFrameShape(QFrame::StyledPanel);
    dw_mode->setFrameShadow(QFrame::Sunken);
    dw_mode->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_mode, 78, 1092, 2240, 752);

    cb_5 = button(c, "cb_5", QStringLiteral("充值"));
    cb_3 = button(c, "cb_3", QStringLiteral("余额"));
    cb_4 = button(c, "cb_4", QStringLiteral("清空"));
    cb_send = button(c, "cb_send", QStringLiteral("发送(&S)"));
    cb_cancel = button(c, "cb_cancel", QStringLiteral("关闭(&C)"));
    int x = 536;
    for (rt::CommandButton* b : {cb_5, cb_3, cb_4, cb_send, cb_cancel}) {
        rt::setGeometryUnits(b, x, 1912, 343, 112);
        x += 370;
    }

    // Enter in either box is a line break: no button is the default.
    for (rt::CommandButton* b : {cb_1, cb_2, cb_5, cb_3, cb_4, cb_send, cb_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(mle_no, cb_1);
    setTabOrder(cb_1, cb_2);
    setTabOrder(cb_2, mle_text);
    setTabOrder(mle_text, dw_mode);
    setTabOrder(dw_mode, cb_5);
    setTabOrder(cb_5, cb_3);
    setTabOrder(cb_3, cb_4);
    setTabOrder(cb_4, cb_send);
    setTabOrder(cb_send, cb_cancel);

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
