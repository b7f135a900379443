#include "business/templates/w_bill_name.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"

w_bill_name::w_bill_name()
{
    setTitle(QStringLiteral("单据名称"));
    resizeUnits(1330, 520);
    setCentered(true);
    QWidget* c = client();

    gb_1 = new rt::GroupBox(QString(), c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setGeometryUnits(gb_1, 37, 16, 1243, 256);

    st_name = new rt::StaticText(QStringLiteral("单据名称:"), c);
    st_name->setObjectName(QStringLiteral("st_name"));
    rt::setControlFont(st_name, QStringLiteral("宋体"), -10);
    rt::setGeometryUnits(st_name, 91, 124, 315, 64);

    sle_billname = new rt::SingleLineEdit(c);
    sle_billname->setObjectName(QStringLiteral("sle_billname"));
    rt::setControlFont(sle_billname, QStringLiteral("宋体"), -10);
    rt::setGeometryUnits(sle_billname, 411, 108, 814, 92);
    sle_billname->setLimit(255);
    sle_billname->onKey = [this](int key, int flags) { sle_billname_ue_key(key, flags); };

    cb_ok = new rt::CommandButton(QStringLiteral("确认(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -10);
    rt::setGeometryUnits(cb_ok, 878, 312, 402, 112);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_ok->onKey = [this](int key, int flags) { cb_ok_ue_key(key, flags); };
}

void w_bill_name::open()
{
    is_oldname = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    is_billname.clear();
    sle_billname->setText(is_oldname);
    sle_billname->setFocus(Qt::OtherFocusReason);
}

void w_bill_name::sle_billname_ue_key(int key, int)
{
    if (key == 13)
        cb_ok->setFocus(Qt::TabFocusReason);
}

void w_bill_name::cb_ok_ue_key(int key, int)
{
    if (key == 13)
        cb_ok->triggerClicked();
}

void w_bill_name::cb_ok_clicked()
{
    const QString name = sle_billname->text().trimmed();
    if (name.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入单据名称后再确定！"));
        return;
    }
    // A count that fails blocks the name: it is not taken as "unused".
    const int n = bizcore::TemplateStore().countNamed(name, is_oldname);
    if (n < 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText(),
                       rt::Icon::Exclamation);
        return;
    }
    if (n > 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("当前名称已被使用，请选择其他名称！"));
        return;
    }
    is_billname = name;
    rt::close(this);
}

void w_bill_name::close() { rt::message().setParm(rt::Value(is_billname)); }
