/*
 * Builds the password dialog from a control table and changes the signed-in user's own password.
 * cb_ok_clicked works in a fixed order: the old password against the stored one, then the two new
 * entries against each other, and last the update in a unit of work. A failed check tells the user
 * and leaves the dialog open; success closes it. The constructor sets the captions as Chinese
 * source texts, which open replaces with what f_lang returns for them.
 */
#include "frame/w_chgpwd.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/builtins.h"
#include "runtime/core/paths.h"
#include "runtime/core/units.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

namespace {

using namespace rt::ctl;

// Colours pack red, green times 256 and blue times 65536: 16777215 is 255 of each, and 8388608 is
// 128 * 65536, a blue of 128 alone.
constexpr qint64 kWhite = 16777215;
constexpr qint64 kNavy = 8388608;
constexpr qint64 kBand = 60 + 141 * 256 + 197 * 65536;

const rt::ControlRow kControls[] = {
    {Picture, "p_login", ".\\Image\\top_bg.gif", 0, 0, 1733, 300, 0, 0, 0, nullptr, 400, -1, kBand},
    {Picture, "p_2", "", 37, 40, 343, 220},
    {Text, "st_1", "", 389, 80, 1300, 116, 0, 0, 16, "Arial", 700, kWhite},
    {Text, "st_3", "brixsoft", 1207, 196, 466, 92, 0, 0, 18, "华文彩云", 400, kWhite},
    {Group, "gb_1", "", 37, 320, 1650, 560, 0, NoFocus | KeepFont},
    {Text, "st_user", "原密码：", 300, 400, 400, 80, 0, 0, 0, nullptr, 400, kNavy},
    {Edit, "sle_oldpwd", "", 720, 392, 700, 92, 10, Password},
    {Text, "st_2", "新密码：", 300, 560, 400, 80, 0, 0, 0, nullptr, 400, kNavy},
    {Edit, "sle_pwd", "", 720, 552, 700, 92, 20, Password},
    {Text, "st_6", "密码确认：", 300, 720, 400, 80, 0, 0, 0, nullptr, 400, kNavy},
    {Edit, "sle_pwd2", "", 720, 712, 700, 92, 30, Password},
    {Button, "cb_ok", "确定(&O)", 759, 924, 457, 116, 40},
    {Button, "cb_cancel", "取消(&C)", 1225, 924, 457, 116, 50},
};

// The old and the new entries are trimmed alike, so blanks typed around a password are no part of
// it.
QString entry(const rt::SingleLineEdit* e) { return rt::trim(rt::Value(e->text())).toString(); }

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

} // namespace

w_chgpwd::w_chgpwd()
{
    setTitle(QStringLiteral("密码修改"));
    setFixedSizeUnits(1733, 1100);
    setCentered(true);
    setBackColor(Qt::white);
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("p_login", p_login)
        .bind("p_2", p_2)
        .bind("st_1", st_1)
        .bind("st_3", st_3)
        .bind("gb_1", gb_1)
        .bind("st_user", st_user)
        .bind("sle_oldpwd", sle_oldpwd)
        .bind("st_2", st_2)
        .bind("sle_pwd", sle_pwd)
        .bind("st_6", st_6)
        .bind("sle_pwd2", sle_pwd2)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    const QString logo = rt::resolvePath(QStringLiteral("Image\\brix.png"));
    // Without the logo file p_2 takes no pixmap and stays empty.
    if (QFileInfo::exists(logo))
        p_2->setPixmap(QPixmap(logo).scaledToHeight(rt::unitsToPixels(220, rt::Axis::Y), Qt::SmoothTransformation));
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_chgpwd::open()
{
    // CustomizeWindowHint turns the default title bar hints off, so each one wanted has to be
    // listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setTitle(f_lang(title()));
    for (QLabel* l : {st_user, st_2, st_6})
        l->setText(f_lang(l->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    st_1->setText(f_lang(gs_msgtitle));
    sle_oldpwd->setFocus(Qt::OtherFocusReason);
}

void w_chgpwd::cb_ok_clicked()
{
    const QString oldPassword = entry(sle_oldpwd);
    const QString newPassword = entry(sle_pwd);
    const QString confirmation = entry(sle_pwd2);

    rt::Transaction& t = rt::sqlca();
    QList<rt::Value> row;
    // A missing row reads as the empty password; the update then finds no
    // row and says so.
    t.selectInto(QStringLiteral("SELECT Pwd FROM T_User WHERE LoginID = ?"), {rt::Value(gs_userid)}, row);
    // No row and a NULL Pwd both reach the check as the empty string.
    const QString stored = row.isEmpty() || row.first().isNull() ? QString() : row.first().toString();
    if (!rt::checkPassword(stored, oldPassword)) {
        inform(QStringLiteral("您输入的原密码有误，请重新输入！"));
        // The rejected entry is marked from its first character, so that typing replaces it.
        sle_oldpwd->selectText(1, 100);
        sle_oldpwd->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (newPassword != confirmation) {
        inform(QStringLiteral("两次输入的密码不一至，请重新输入！"));
        return;
    }
    const QString hash = rt::hashPassword(newPassword);
    QString error;
    {
        rt::UnitOfWork unit(t);
        // The chain stops at the first failure: an empty hash never reaches the UPDATE, and the
        // commit is tried once a row was really changed.
        if (!hash.isEmpty() && !unit.failed()
            && t.execute(QStringLiteral("UPDATE T_User SET Pwd = ? WHERE LoginID = ?"),
                         {rt::Value(hash), rt::Value(gs_userid)})
                == 0
            && t.sqlNRows() > 0 && unit.commit()) {
            inform(QStringLiteral("密码修改成功！"));
            rt::close(this);
            return;
        }
        // Taken inside the block, before the unit's destructor runs. Code 100 adds no text, so the
        // user then sees the plain failure message.
        error = t.sqlCode() == 100 ? QString() : t.sqlErrText();
    }
    inform(QStringLiteral("密码修改失败！") + error);
}
