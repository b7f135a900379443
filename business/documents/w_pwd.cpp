#include "business/documents/w_pwd.h"

#include "business/documents/authorisation.h"
#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"

w_pwd::w_pwd()
{
    setTitle(QStringLiteral("请输入密码"));
    setFixedSizeUnits(1280, 420);
    setCentered(true);
    QWidget* c = client();
    sle_pwd = new rt::SingleLineEdit(c);
    sle_pwd->setObjectName(QStringLiteral("sle_pwd"));
    sle_pwd->setEchoMode(QLineEdit::Password);
    rt::setControlFont(sle_pwd, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(sle_pwd, 64, 72, 1130, 96);
    sle_pwd->onKey = [this](int key, int) {
        if (key == 13)
            confirm();
    };
    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_ok, 740, 228, 457, 116);
    cb_ok->onClicked = [this] { confirm(); };
}

void w_pwd::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    sle_pwd->setFocus();
}

void w_pwd::confirm()
{
    m_confirmed = true;
    rt::close(this);
}

void w_pwd::close()
{
    bizcore::PasswordAnswer answer;
    answer.cancelled = !m_confirmed;
    answer.text = m_confirmed ? sle_pwd->text() : QString();
    rt::message().clear();
    rt::message().setParm(rt::Value(answer.text));
    rt::message().setObject(answer);
}
