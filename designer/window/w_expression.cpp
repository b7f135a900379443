/*
 * Builds the expression window, fills its lists and hands the edited text back to the caller.
 * open() takes the ExpressionRequest from the message object, shows its text and lists the working
 * layout's columns; clicks on lists and operator buttons then insert at the caret. Both 确定 and 校验
 * go through wf_verify, which either checks a property expression or, in filter mode, sets the
 * filter. Whichever way the window closes, close() puts m_outcome in the message, so the buttons
 * fill it in beforehand.
 */
#include "designer/window/w_expression.h"

#include "designer/model/document.h"
#include "designer/model/properties.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

#include <QLabel>

namespace {

const QString kTitle = QStringLiteral("系统提示");

} // namespace

w_expression::w_expression()
{
    setTitle(QStringLiteral("表达式编辑窗"));
    resizeUnits(2441, 1200);
    moveUnits(581, 540);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {MultiEdit, "mle_1", "", 18, 16, 2062, 520, 0, 0, 9, "宋体"},
        {Button, "cb_1", "确定", 2117, 20, 270, 100},
        {Button, "cb_2", "取消", 2117, 128, 270, 100},
        {Button, "cb_3", "校验", 2117, 236, 270, 100},
        {Button, "cb_4", "消空", 2117, 344, 270, 100},
        {Button, "cb_5", "帮助", 2117, 452, 270, 100},
        {Button, "cb_6", "+", 23, 664, 101, 84, 0, 0, 12},
        {Button, "cb_7", "―", 142, 664, 101, 84, 0, 0, 12},
        {Button, "cb_8", "╳", 23, 836, 101, 84, 0, 0, 12},
        {Button, "cb_9", "╱", 142, 840, 101, 84, 0, 0, 12},
        {Button, "cb_10", "（", 23, 996, 101, 84, 0, 0, 12},
        {Button, "cb_11", "）", 142, 996, 101, 84, 0, 0, 12},
        {Text, "st_1", "函数:", 279, 576, 206, 60, 0, KeepFont},
        {Text, "st_2", "数据列:", 1330, 576, 206, 60, 0, KeepFont},
        {Grid, "dw_2", "d_function", 274, 656, 1019, 432},
        {Grid, "dw_1", "d_selectcolumns", 1326, 656, 1061, 432},
    };
    const rt::ControlSet set(this, client(), controls, {"Arial", 9});
    set.bind("mle_1", mle_1)
        .bind("cb_1", cb_1)
        .bind("cb_2", cb_2)
        .bind("cb_3", cb_3)
        .bind("cb_4", cb_4)
        .bind("cb_5", cb_5)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("dw_2", dw_2)
        .bind("dw_1", dw_1);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_2->onClicked = [this] { cb_2_clicked(); };
    cb_3->onClicked = [this] { cb_3_clicked(); };
    cb_4->onClicked = [this] { cb_4_clicked(); };
    // The operators insert their text at the caret.
    const std::pair<const char*, const char*> ops[] = {{"cb_6", "+"}, {"cb_7", "-"},  {"cb_8", "*"},
                                                       {"cb_9", "/"}, {"cb_10", "("}, {"cb_11", ")"}};
    for (const auto& [name, op] : ops) {
        rt::CommandButton* b = nullptr;
        set.bind(name, b);
        // The text is copied into the handler, which runs long after this loop has ended. The
        // captions are wide signs, the inserted text plain ASCII: cb_8 shows ╳ and inserts *.
        const QString text = QString::fromLatin1(op);
        b->onClicked = [this, text] { insertOperator(text); };
        operators << b;
    }
    dw_2->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        dw_2_clicked(row);
        return 0;
    });
    dw_1->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        dw_1_clicked(row);
        return 0;
    });
    for (const designer::FunctionRow& f : designer::expressionFunctions()) {
        const int row = dw_2->insertRow(0);
        dw_2->setItem(row, QStringLiteral("f_cname"), rt::Value(f.label));
        dw_2->setItem(row, QStringLiteral("f_name"), rt::Value(f.text));
    }
}

void w_expression::open()
{
    // Without a request adw keeps its defaults: the text is empty, no columns are listed and
    // wf_verify returns -1.
    if (const ExpressionRequest* r = rt::message().object<ExpressionRequest>())
        adw = *r;
    mle_1->setText(adw.is_value);
    // Positions in the edit count from 1. With the whole value selected, typing or a click on a
    // list replaces it.
    mle_1->selectText(1, int(adw.is_value.size()));
    if (adw.working) {
        const rt::Layout& l = adw.working->layout();
        for (int i = 1; i <= l.columnCount(); ++i) {
            const int row = dw_1->insertRow(0);
            dw_1->setItem(row, QStringLiteral("id"), rt::Value(i));
            dw_1->setItem(row, QStringLiteral("column_name"), rt::Value(l.columnName(i)));
            // Only a column without a display object is marked, with 0; the others keep the value
            // the new row came with.
            if (!l.columnObject(i))
                dw_1->setItem(row, QStringLiteral("indw_flag"), rt::Value(0));
        }
    }
    mle_1->setFocus();
}

int w_expression::wf_verify(bool ab_messagebox)
{
    // Here the check is also the change: setLayoutFilter puts the text into filterTarget, so 校验
    // sets the filter while the window stays open, and 取消 does not take it back.
    if (adw.is_action == u"F") {
        if (!adw.filterTarget || !designer::setLayoutFilter(*adw.filterTarget, mle_1->text())) {
            rt::messageBox(kTitle, designer::badExpressionText(mle_1->text(), designer::BadFilterText),
                           rt::Icon::Information);
            return -1;
        }
        if (ab_messagebox)
            rt::messageBox(kTitle, designer::ExpressionOkText, rt::Icon::Information);
        return 1;
    }
    // An empty answer means accepted. Without a working document the answer is any non-empty text,
    // which makes the check fail; the user sees badExpressionText, not this reason.
    const QString why = adw.working
        ? designer::checkExpression(*adw.working, adw.is_mouse, adw.is_property, mle_1->text())
        : QStringLiteral("no layout");
    if (!why.isEmpty()) {
        rt::messageBox(kTitle, designer::badExpressionText(mle_1->text()), rt::Icon::Information);
        return -1;
    }
    if (ab_messagebox)
        rt::messageBox(kTitle, designer::ExpressionOkText, rt::Icon::Information);
    return 1;
}

void w_expression::cb_1_clicked()
{
    // False silences only the success box; a refused text is still reported, and the window then
    // stays open with the text selected.
    if (wf_verify(false) >= 1) {
        // Both members are set before closing because close() reads them; with m_returned still
        // false it would treat this as a cancel.
        m_returned = true;
        m_outcome = {false, mle_1->text()};
        rt::closeWithReturn(this, rt::Value(mle_1->text()));
        return;
    }
    mle_1->setFocus();
    mle_1->selectText(1, int(mle_1->text().size()));
}

void w_expression::cb_2_clicked()
{
    mle_1->setText(QString());
    m_returned = true;
    // A default outcome has cancelled set to true.
    m_outcome = {};
    rt::closeWithReturn(this, rt::Value(QString()));
}

void w_expression::cb_3_clicked()
{
    // An empty text is not checked here, though 确定 does check it.
    if (mle_1->text().isEmpty())
        return;
    if (wf_verify(true) < 0) {
        mle_1->setFocus();
        mle_1->selectText(1, int(mle_1->text().size()));
    }
}

void w_expression::cb_4_clicked()
{
    mle_1->selectText(1, int(mle_1->text().size()));
    mle_1->replaceText(QString());
}

void w_expression::dw_2_clicked(int row)
{
    if (row < 1 || row > dw_2->rowCount())
        return;
    mle_1->setFocus();
    // Taken before the insertion, which moves the caret. selectedStart counts from 1 and
    // caretAfterInsert from 0: a caret at 5 gives p = 4, and a returned start of 6 is selected
    // from 7.
    const int p = mle_1->selectedStart() - 1;
    const QString t = dw_2->getItemString(row, QStringLiteral("f_name"));
    mle_1->replaceText(t);
    const auto [start, length] = designer::caretAfterInsert(mle_1->text(), p, t);
    mle_1->selectText(start + 1, length);
}

void w_expression::dw_1_clicked(int row)
{
    if (row < 1 || row > dw_1->rowCount())
        return;
    mle_1->replaceText(dw_1->getItemString(row, QStringLiteral("column_name")));
}

void w_expression::insertOperator(const QString& text) { mle_1->replaceText(text); }

void w_expression::close()
{
    // The close box cancels: nothing is handed back.
    if (!m_returned) {
        rt::message().clear();
        rt::message().setParm(rt::Value(QString()));
        m_outcome = {};
    }
    // Set after the clear() above, on both paths. An accepted empty text and a cancel both return
    // an empty string; the cancelled flag tells them apart.
    rt::message().setObject(m_outcome);
}
