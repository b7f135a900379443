#include "business/documents/w_pwd.h"

#include "business/documents/authorisation.h"
#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

w_pwd::w_pwd()
{
    setTitle(QStringLiteral("请输入密码"));
    setFixedSizeUnits(1280, 420);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 32, 8, 1198, 196, 0, KeepFont},
        {Button, "cb_ok", "确定(&O)", 740, 228, 457, 116, 20},
        {Text, "st_pwd", "密码：", 78, 84, 210, 76},
        {Edit, "sle_pwd", "", 288, 72, 905, 96, 10, Password},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("cb_ok", cb_ok)
        .bind("st_pwd", st_pwd)
        .bind("sle_pwd", sle_pwd);
    cb_ok->onClicked = [this] { confirm(); };
    sle_pwd->onKey = [this](int key, int) {
        if (key == 13)
            confirm();
    };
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
