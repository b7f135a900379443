#include "frame/w_chgpwd.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/builtins.h"
#include "runtime/core/paths.h"
#include "runtime/core/units.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

namespace {

const QColor kBand(60, 141, 197);

QLabel* label(QWidget* parent, const char* name, const QString& text, const QString& face, int height, int weight,
              const QColor& colour)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(rt::runtimeFont(face, height, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

rt::SingleLineEdit* passwordEntry(QWidget* parent, const char* name)
{
    auto* e = new rt::SingleLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setFont(rt::runtimeFont(QStringLiteral("宋体"), -12));
    return e;
}

QString entry(const rt::SingleLineEdit* e) { return rt::trim(rt::Value(e->text())).toString(); }

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

} // namespace

w_chgpwd::w_chgpwd()
{
    setTitle(QStringLiteral("密码修改"));
    setFixedSizeUnits(1733, 1100);
    setCentered(true);
    QWidget* c = client();
    QPalette white = c->palette();
    white.setColor(QPalette::Window, Qt::white);
    c->setPalette(white);
    c->setAutoFillBackground(true);

    p_login = new QLabel(c);
    p_login->setObjectName(QStringLiteral("p_login"));
    p_login->setAutoFillBackground(true);
    QPalette band = p_login->palette();
    band.setColor(QPalette::Window, kBand);
    p_login->setPalette(band);
    const QString banner = rt::resolvePath(QStringLiteral(".\\Image\\top_bg.gif"));
    if (QFileInfo::exists(banner)) {
        p_login->setPixmap(QPixmap(banner));
        p_login->setScaledContents(true);
    }
    rt::setGeometryUnits(p_login, 0, 0, 1733, 300);
    p_2 = new QLabel(c);
    p_2->setObjectName(QStringLiteral("p_2"));
    const QString logo = rt::resolvePath(QStringLiteral("Image\\brix.png"));
    if (QFileInfo::exists(logo)) {
        const QPixmap pm(logo);
        p_2->setPixmap(pm.scaledToHeight(rt::unitsToPixels(220, rt::Axis::Y), Qt::SmoothTransformation));
    }
    rt::setGeometryUnits(p_2, 37, 40, 343, 220);
    st_1 = label(c, "st_1", QString(), QStringLiteral("Arial"), -16, 700, Qt::white);
    rt::setGeometryUnits(st_1, 389, 80, 1300, 116);
    st_3 = label(c, "st_3", QStringLiteral("brixsoft"), QStringLiteral("华文彩云"), -18, 400, Qt::white);
    rt::setGeometryUnits(st_3, 1207, 196, 466, 92);

    gb_1 = new QGroupBox(c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    gb_1->setFocusPolicy(Qt::NoFocus);
    rt::setGeometryUnits(gb_1, 37, 320, 1650, 560);

    const QColor navy(0, 0, 128);
    st_user = label(c, "st_user", QStringLiteral("原密码："), QStringLiteral("宋体"), -12, 400, navy);
    rt::setGeometryUnits(st_user, 300, 400, 400, 80);
    sle_oldpwd = passwordEntry(c, "sle_oldpwd");
    rt::setGeometryUnits(sle_oldpwd, 720, 392, 700, 92);
    st_2 = label(c, "st_2", QStringLiteral("新密码："), QStringLiteral("宋体"), -12, 400, navy);
    rt::setGeometryUnits(st_2, 300, 560, 400, 80);
    sle_pwd = passwordEntry(c, "sle_pwd");
    rt::setGeometryUnits(sle_pwd, 720, 552, 700, 92);
    st_6 = label(c, "st_6", QStringLiteral("密码确认："), QStringLiteral("宋体"), -12, 400, navy);
    rt::setGeometryUnits(st_6, 300, 720, 400, 80);
    sle_pwd2 = passwordEntry(c, "sle_pwd2");
    rt::setGeometryUnits(sle_pwd2, 720, 712, 700, 92);

    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setAutoDefault(false);
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_ok, 759, 924, 457, 116);
    cb_cancel = new rt::CommandButton(QStringLiteral("取消(&C)"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setAutoDefault(false);
    rt::setControlFont(cb_cancel, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_cancel, 1225, 924, 457, 116);

    setTabOrder(sle_oldpwd, sle_pwd);
    setTabOrder(sle_pwd, sle_pwd2);
    setTabOrder(sle_pwd2, cb_ok);
    setTabOrder(cb_ok, cb_cancel);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_chgpwd::open()
{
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
    const QString stored = row.isEmpty() || row.first().isNull() ? QString() : row.first().toString();
    if (!rt::checkPassword(stored, oldPassword)) {
        inform(QStringLiteral("您输入的原密码有误，请重新输入！"));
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
        if (!hash.isEmpty() && !unit.failed()
            && t.execute(QStringLiteral("UPDATE T_User SET Pwd = ? WHERE LoginID = ?"),
                         {rt::Value(hash), rt::Value(gs_userid)})
                == 0
            && t.sqlNRows() > 0 && unit.commit()) {
            inform(QStringLiteral("密码修改成功！"));
            rt::close(this);
            return;
        }
        error = t.sqlCode() == 100 ? QString() : t.sqlErrText();
    }
    inform(QStringLiteral("密码修改失败！") + error);
}
