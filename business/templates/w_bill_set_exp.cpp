#include "business/templates/w_bill_set_exp.h"

#include "business/templates/expression_check.h"
#include "business/templates/w_bill_set.h"
#include "client/globals.h"
#include "common/syntax_error_text.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

w_bill_set_exp::w_bill_set_exp()
{
    setTitle(QStringLiteral("表达式"));
    resizeUnits(2600, 1500);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        // The expression at the upper left, the two buttons one above the
        // other at its right, the column list across the bottom.
        {MultiEdit, "mle_exp", "", 23, 20, 2100, 760, 0, 0, 10},
        {Button, "cb_check", "校验", 2160, 20, 402, 112, 0, KeepFont},
        {Button, "cb_ok", "确定", 2160, 160, 402, 112, 0, KeepFont},
        {Grid, "dw_list", "dw_col_exp", 23, 810, 2540, 580},
    };
    rt::ControlSet(this, client(), controls)
        .bind("mle_exp", mle_exp)
        .bind("dw_list", dw_list)
        .bind("cb_check", cb_check)
        .bind("cb_ok", cb_ok);
    cb_check->onClicked = [this] { cb_check_clicked(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // Only the text as it stood at its last passed check can be stored.
    cb_ok->setEnabled(false);
    connect(mle_exp, &QPlainTextEdit::textChanged, cb_ok, [this] { cb_ok->setEnabled(false); });
}

void w_bill_set_exp::open()
{
    const rt::Value parm = rt::message().stringParm;
    is_colname = parm.isNull() ? QString() : parm.toString().trimmed();
    is_flag.clear();
    if (auto* set = qobject_cast<w_bill_set*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_set")))) {
        if (set->is_type == QLatin1String("OUT"))
            is_flag = QStringLiteral("2");
        else if (set->is_type == QLatin1String("IN"))
            is_flag = QStringLiteral("4");
        else if (set->is_type == QLatin1String("DD"))
            is_flag = QStringLiteral("6");
    }
    QList<rt::Value> row;
    // RTRIM gives plain text on both engines: the column name compares exactly.
    if (rt::sqlca().selectInto(QStringLiteral("SELECT Exp FROM T_Bill_Col WHERE RTRIM(ColName) = ? AND TableFlag = ?"),
                               {rt::Value(is_colname), rt::Value(is_flag)}, row)
            == 0
        && !row.value(0).isNull())
        is_exp = row.value(0).toString();
    mle_exp->setText(is_exp);
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve(rt::Value(is_flag));
}

QString w_bill_set_exp::lineLayout() const
{
    // A purchase or order expression names its own kind's line columns: it
    // is checked on that kind's line, once its editor's layout is there.
    QString own;
    if (is_flag == QLatin1String("4"))
        own = QStringLiteral("dw_bill_in_det");
    else if (is_flag == QLatin1String("6"))
        own = QStringLiteral("dw_bill_dd_det");
    if (!own.isEmpty() && !rt::ClassRegistry::global().layout(own).isNull())
        return own;
    return QStringLiteral("dw_bill_det");
}

int w_bill_set_exp::fu_check(const QString& text) const
{
    // User expressions may call only the allowed functions.
    if (!bizcore::refusedFunctions(text).isEmpty())
        return 0;
    rt::DataStore line;
    if (line.setDataObject(lineLayout()) != 1 || line.insertRow(0) != 1)
        return 0;
    QString error;
    line.evaluateValue(text, 1, &error);
    return error.isEmpty() ? 1 : 0;
}

void w_bill_set_exp::cb_check_clicked()
{
    const QString text = mle_exp->text().trimmed();
    // An empty expression passes: it clears the column's expression.
    if (text.isEmpty() || fu_check(text) == 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("校验成功！"));
        cb_ok->setEnabled(true);
    } else {
        cb_ok->setEnabled(false);
        // A text that does not parse says where, and what was expected there.
        rt::SyntaxError where;
        const bool parses = rt::Expression::compile(mle_exp->text(), nullptr, &where).has_value();
        rt::messageBox(gs_msgtitle,
                       QStringLiteral("表达式没有通过校验！") + (parses ? QString() : brix::syntaxErrorText(where)));
    }
}

void w_bill_set_exp::cb_ok_clicked()
{
    const QString text = mle_exp->text().trimmed();
    rt::Transaction& t = rt::sqlca();
    rt::UnitOfWork unit(t);
    // The stored names may carry blanks: the condition trims them (a statement, not a row of values).
    const int rc = t.execute(QStringLiteral("UPDATE T_Bill_Col SET Exp = ? WHERE RTRIM(ColName) = ? AND TableFlag = ?"),
                             {rt::Value(text), rt::Value(is_colname), rt::Value(is_flag)});
    // A column of no part (the customer kind) matches no row: nothing to
    // store, and the dialog still hands the text back.
    if ((rc != 0 && rc != 100) || !unit.commit()) {
        t.rollback();
        return;
    }
    is_exp = text;
    ib_ok = true;
    rt::close(this);
}

void w_bill_set_exp::close()
{
    rt::message().setParm(rt::Value(is_exp));
    rt::message().setObject(ExpDialogOutcome{!ib_ok});
}
