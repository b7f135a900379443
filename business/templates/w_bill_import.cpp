#include "business/templates/w_bill_import.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

#include <QClipboard>
#include <QGuiApplication>

w_bill_import::w_bill_import()
{
    setTitle(QStringLiteral("格式导入"));
    resizeUnits(3200, 1900);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {MultiEdit, "mle_syntax", "", 23, 20, 3150, 1600},
        {Button, "cb_copy", "复制(&C)", 2300, 1660, 402, 112, 0, KeepFont},
        {Button, "cb_ok", "确定(&O)", 2760, 1660, 402, 112, 0, KeepFont},
    };
    rt::ControlSet(this, client(), controls)
        .bind("mle_syntax", mle_syntax)
        .bind("cb_copy", cb_copy)
        .bind("cb_ok", cb_ok);
    cb_copy->onClicked = [this] { cb_copy_clicked(); };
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
