#include "designer/window/w_expression.h"

#include "designer/model/document.h"
#include "designer/model/properties.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"

#include <QLabel>

namespace {

const QString kTitle = QStringLiteral("系统提示");

rt::CommandButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                          int points)
{
    auto* b = new rt::CommandButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(b, QStringLiteral("Arial"), -points);
    rt::setGeometryUnits(b, x, y, w, h);
    return b;
}

} // namespace

w_expression::w_expression()
{
    setTitle(QStringLiteral("表达式编辑窗"));
    resizeUnits(2441, 1200);
    moveUnits(581, 540);
    QWidget* c = client();
    mle_1 = new rt::MultiLineEdit(c);
    mle_1->setObjectName(QStringLiteral("mle_1"));
    rt::setControlFont(mle_1, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(mle_1, 18, 16, 2062, 520);
    cb_1 = button(c, "cb_1", QStringLiteral("确定"), 2117, 20, 270, 100, 9);
    cb_2 = button(c, "cb_2", QStringLiteral("取消"), 2117, 128, 270, 100, 9);
    cb_3 = button(c, "cb_3", QStringLiteral("校验"), 2117, 236, 270, 100, 9);
    cb_4 = button(c, "cb_4", QStringLiteral("消空"), 2117, 344, 270, 100, 9);
    cb_5 = button(c, "cb_5", QStringLiteral("帮助"), 2117, 452, 270, 100, 9);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_2->onClicked = [this] { cb_2_clicked(); };
    cb_3->onClicked = [this] { cb_3_clicked(); };
    cb_4->onClicked = [this] { cb_4_clicked(); };
    const struct {
        const char* name;
        const char* caption;
        const char* text;
        int x, y;
    } ops[] = {{"cb_6", "+", "+", 23, 664},  {"cb_7", "―", "-", 142, 664},  {"cb_8", "╳", "*", 23, 836},
               {"cb_9", "╱", "/", 142, 840}, {"cb_10", "（", "(", 23, 996}, {"cb_11", "）", ")", 142, 996}};
    for (const auto& o : ops) {
        rt::CommandButton* b = button(c, o.name, QString::fromUtf8(o.caption), o.x, o.y, 101, 84, 12);
        const QString text = QString::fromLatin1(o.text);
        b->onClicked = [this, text] { insertOperator(text); };
        operators << b;
    }
    st_1 = new QLabel(QStringLiteral("函数:"), c);
    rt::setGeometryUnits(st_1, 279, 576, 206, 60);
    st_2 = new QLabel(QStringLiteral("数据列:"), c);
    rt::setGeometryUnits(st_2, 1330, 576, 206, 60);
    dw_2 = new rt::DataWindow(c);
    dw_2->setObjectName(QStringLiteral("dw_2"));
    dw_2->setDataObject(QStringLiteral("d_function"));
    rt::setGeometryUnits(dw_2, 274, 656, 1019, 432);
    dw_2->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        dw_2_clicked(row);
        return 0;
    });
    dw_1 = new rt::DataWindow(c);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setDataObject(QStringLiteral("d_selectcolumns"));
    rt::setGeometryUnits(dw_1, 1326, 656, 1061, 432);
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
    if (const ExpressionRequest* r = rt::message().object<ExpressionRequest>())
        adw = *r;
    mle_1->setText(adw.is_value);
    mle_1->selectText(1, int(adw.is_value.size()));
    if (adw.working) {
        const rt::Layout& l = adw.working->layout();
        for (int i = 1; i <= l.columnCount(); ++i) {
            const int row = dw_1->insertRow(0);
            dw_1->setItem(row, QStringLiteral("id"), rt::Value(i));
            dw_1->setItem(row, QStringLiteral("column_name"), rt::Value(l.columnName(i)));
            if (!l.columnObject(i))
                dw_1->setItem(row, QStringLiteral("indw_flag"), rt::Value(0));
        }
    }
    mle_1->setFocus();
}

int w_expression::wf_verify(bool ab_messagebox)
{
    const QString why = adw.working
        ? designer::checkExpression(*adw.working, adw.is_mouse, adw.is_property, mle_1->text())
        : QStringLiteral("no layout");
    if (!why.isEmpty()) {
        rt::messageBox(kTitle, designer::BadExpressionText, rt::Icon::Information);
        return -1;
    }
    if (ab_messagebox)
        rt::messageBox(kTitle, designer::ExpressionOkText, rt::Icon::Information);
    return 1;
}

void w_expression::cb_1_clicked()
{
    if (wf_verify(false) >= 1) {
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
    m_outcome = {};
    rt::closeWithReturn(this, rt::Value(QString()));
}

void w_expression::cb_3_clicked()
{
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
    rt::message().setObject(m_outcome);
}
