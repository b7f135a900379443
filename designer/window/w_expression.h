#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

namespace designer {
class Document;
}

// What the expression builder edits: a property of an object of the
// property window's working document, or, with is_action "F", the filter
// of the designer's document (filter mode), which a check that passes sets.
struct ExpressionRequest {
    const designer::Document* working = nullptr;
    QString is_mouse;
    QString is_property;
    QString is_value;
    QString is_action = {};
    designer::Document* filterTarget = nullptr;
};
// Its answer beside the text result: cancelled by 取消 or the close box.
struct ExpressionOutcome {
    bool cancelled = true;
    QString text;
};

// The expression builder: the text typed, or put together from the
// functions, the layout's columns and the operator buttons; checked on the
// working document (the layout's own check and the allowed functions).
class w_expression : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_expression();

    void open() override;
    void close() override;

    // 1 when the layout takes the text as the property, else -1 ("表达式非法!");
    // in filter mode 1 when it takes it as its filter, which it then keeps,
    // else -1 ("过滤表达式非法!").
    int wf_verify(bool ab_messagebox);
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();
    void cb_4_clicked();
    // A click on a row of the function list or the column list.
    void dw_2_clicked(int row);
    void dw_1_clicked(int row);
    void insertOperator(const QString& text);

    ExpressionRequest adw;
    rt::MultiLineEdit* mle_1 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_2 = nullptr;
    rt::CommandButton* cb_3 = nullptr;
    rt::CommandButton* cb_4 = nullptr;
    rt::CommandButton* cb_5 = nullptr;
    QList<rt::CommandButton*> operators; // cb_6 … cb_11
    QLabel* st_1 = nullptr;
    QLabel* st_2 = nullptr;
    rt::DataWindow* dw_2 = nullptr;
    rt::DataWindow* dw_1 = nullptr;

private:
    bool m_returned = false;
    ExpressionOutcome m_outcome;
};
