#include "business/templates/w_bill_import.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/syntax_error_text.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>

w_bill_import::w_bill_import()
{
    setTitle(QStringLiteral("格式导入"));
    setFixedSizeUnits(3351, 1688);
    setCentered(true);
    setBackColor(QColor(166, 202, 240));
    using namespace rt::ctl;
    // The edit above; Copy alone at the lower left, OK and Cancel side by
    // side at the right. Long lines scroll rather than wrap.
    static const rt::ControlRow controls[] = {
        {Button, "cb_copy", "复制(&C)", 41, 1468, 457, 132, 30},
        {Button, "cb_cancel", "取消(&C)", 2674, 1460, 457, 132, 20},
        {Button, "cb_ok", "确定(&O)", 2194, 1460, 457, 132, 20},
        {MultiEdit, "mle_syntax", "", 37, 20, 3273, 1412, 10},
    };
    rt::ControlSet(this, client(), controls, {"Tahoma", 12})
        .bind("mle_syntax", mle_syntax)
        .bind("cb_copy", cb_copy)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok);
    mle_syntax->setLineWrapMode(QPlainTextEdit::NoWrap);
    cb_copy->onClicked = [this] { cb_copy_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
}

void w_bill_import::open()
{
    // A text that does not parse is shown all the same, so that it can be
    // mended here.
    bizcore::TemplateStore store;
    if (const ByKey* key = rt::message().object<ByKey>()) {
        ii_iid = key->iid;
        mle_syntax->setText(store.layoutById(ii_iid).text);
        return;
    }
    const rt::Value parm = rt::message().stringParm;
    is_stylename = parm.isNull() ? QString() : parm.toString();
    mle_syntax->setText(store.layoutByStyle(is_stylename).text);
}

void w_bill_import::cb_copy_clicked() { QGuiApplication::clipboard()->setText(mle_syntax->text()); }

void w_bill_import::cb_ok_clicked()
{
    const QString text = mle_syntax->text();
    if (text.isEmpty())
        return;
    // A file the designer exported comes back pasted whole, its first line
    // naming the file.
    const QString layout = bizcore::layoutOfFileText(text);
    bizcore::TemplateStore store;
    const bool stored =
        ii_iid > 0 ? store.replaceLayoutById(ii_iid, layout) : store.replaceLayoutByStyle(is_stylename, layout);
    if (!stored) {
        // Where the text does not parse, counted in the text as pasted.
        const rt::SyntaxError& where = store.lastSyntaxError();
        const QString why =
            where.line > 0 ? brix::syntaxErrorText(where, layout.size() < text.size() ? 1 : 0) : store.lastError();
        rt::messageBox(gs_msgtitle, QStringLiteral("模板导入没有成功！") + why, rt::Icon::Exclamation);
        return;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("模板导入成功！"));
}
