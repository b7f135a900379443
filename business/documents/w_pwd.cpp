#include "business/documents/w_pwd.h"

#include "business/documents/authorisation.h"
#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/stockpictures.h"

w_pwd::w_pwd()
{
    setTitle(QStringLiteral("请输入密码"));
    setFixedSizeUnits(1280, 420);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    QWidget* c = client();
    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_ok, 740, 228, 457, 116);
    cb_ok->onClicked = [this] { confirm(); };

    st_pwd = new rt::StaticText(QStringLiteral("密码："), c);
    st_pwd->setObjectName(QStringLiteral("st_pwd"));
    rt::setControlFont(st_pwd, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(st_pwd, 78, 84, 210, 76);

    gb_1 = new rt::GroupBox(QString(), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setGeometryUnits(gb_1, 32, 8, 1198, 196);
    gb_1->lower();

    sle_pwd = new rt::SingleLineEdit(c);
    sle_pwd->setObjectName(QStringLiteral("sle_pwd"));
    sle_pwd->setEchoMode(QLineEdit::Password);
    rt::setControlFont(sle_pwd, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(sle_pwd, 288, 72, 905, 96);
    sle_pwd->onKey = [this](int key, int) {
        if (key == 13)
            confirm();
    };
    sle_pwd->raise();
    setTabOrder(sle_pwd, cb_ok);
}

void w_pwd::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    st_pwd->setText(f_lang(st_pwd->text()));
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
