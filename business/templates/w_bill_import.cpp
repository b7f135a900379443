#include "business/templates/w_bill_import.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"

#include <QClipboard>
#include <QGuiApplication>

w_bill_import::w_bill_import()
{
    setTitle(QStringLiteral("格式导入"));
    resizeUnits(3200, 1900);
    setCentered(true);
    QWidget* c = client();

    mle_syntax = new rt::MultiLineEdit(c);
    mle_syntax->setObjectName(QStringLiteral("mle_syntax"));
    rt::setControlFont(mle_syntax, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(mle_syntax, 23, 20, 3150, 1600);

    cb_copy = new rt::CommandButton(QStringLiteral("复制(&C)"), c);
    cb_copy->setObjectName(QStringLiteral("cb_copy"));
    rt::setGeometryUnits(cb_copy, 2300, 1660, 402, 112);
    cb_copy->onClicked = [this] { cb_copy_clicked(); };

    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setGeometryUnits(cb_ok, 2760, 1660, 402, 112);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
}

void w_bill_import::open()
{
    const rt::Value parm = rt::message().stringParm;
    is_stylename = parm.isNull() ? QString() : parm.toString();
    // A text that does not parse is shown all the same, so that it can be
    // mended here.
    const bizcore::StoredLayout layout = bizcore::TemplateStore().layoutByStyle(is_stylename);
    mle_syntax->setText(layout.text);
}

void w_bill_import::cb_copy_clicked() { QGuiApplication::clipboard()->setText(mle_syntax->text()); }

void w_bill_import::cb_ok_clicked()
{
    const QString text = mle_syntax->text();
    if (text.isEmpty())
        return;
    bizcore::TemplateStore store;
    if (!store.replaceLayoutByStyle(is_stylename, text)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("模板导入没有成功！") + store.lastError(), rt::Icon::Exclamation);
        return;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("模板导入成功！"));
}
