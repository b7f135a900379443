#pragma once

#include "designer/model/properties.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <memory>

class QTabWidget;
class uo_dw;

// What the property window is opened on: a copy of the document to work
// on, the name of what it shows, and the document Apply changes (none: a
// new object not made yet, whose window only OK completes).
struct PropertyRequest {
    designer::Document* opener = nullptr;
    designer::Document working;
    QString is_mouse;
    std::function<void()> applied; // after Apply changed the opener
};
// Its answer: the change for the opener to apply, or the columns chosen.
struct PropertyOutcome {
    bool cancelled = true;
    designer::PropertySetup setup;
    designer::PropertyChange change;
    QList<designer::ColumnRow> columns;
};

// The property window: an object's, a band's or the layout's properties on
// its pages, a group's columns and sort, or the columns to create.
class w_dwdyn_properties : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_dwdyn_properties();

    void open() override;
    void close() override;

    void ue_postopen();
    // 1 when the layout takes the expression, else -1 (shown whatever the flag).
    int wf_expressionverify(const QString& as_expression, bool ab_messagebox);
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();
    // The form's buttons (浏览, 编辑, 校验) by name.
    void dw_1_clicked(const QString& dwo);
    int dw_1_itemchanged(const QString& column, const QString& data);
    void dw_6_doubleclicked(int row);
    int dw_6_rowfocuschanging(int oldRow);

    designer::Document adw;
    designer::Document* adw_apply = nullptr;
    designer::PropertySetup setup;
    QString is_mouse;
    bool ib_allowclose = true;

    QTabWidget* tab_1 = nullptr;
    QList<QWidget*> tabpages; // tabpage_1 … tabpage_6
    rt::DataWindow* dw_1 = nullptr;
    rt::DataWindow* dw_6 = nullptr;
    uo_dw* dw_10 = nullptr;
    uo_dw* dw_4 = nullptr;
    uo_dw* dw_11 = nullptr;
    uo_dw* dw_5 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_2 = nullptr;
    rt::CommandButton* cb_3 = nullptr;
    rt::CommandButton* cb_4 = nullptr;

private:
    // OK's and Apply's checks and the change they build; false: a check failed.
    bool collect(designer::PropertyChange* change, bool ok);
    QList<designer::ColumnRow> listRows(rt::DataWindow* dw) const;
    void markUnchanged();
    void showPage(int index, bool visible);

    std::shared_ptr<PropertyRequest> m_request;
    QMap<QString, QString> m_basicInitial;
    QStringList m_rowInitial;
    bool m_returned = false;
    PropertyOutcome m_outcome;
};
