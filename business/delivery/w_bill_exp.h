#pragma once

#include "business/documents/unsaved_changes.h"
#include "frame/list_nav.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/window.h"

#include <QSet>
#include <functional>
#include <optional>

namespace rt {
class DataWindow;
class Menu;
} // namespace rt

// The courier waybill "快递单管理": the waybill templates on the left, one
// waybill on the right in the form of the chosen template over the picture
// of the courier's blank form. The parameter is a waybill's IID (that
// waybill) or anything else (a new one); a list "12,15,13" is what printing
// prints. The menu saves, prints, takes the recipient from a customer and
// adds, designs, renames and deletes templates. Closed with the waybill
// changed and unsaved, it asks whether to save.
class w_bill_exp : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_exp, frame::ListNav<rt::MainWindow>)
public:
    w_bill_exp();

    void open() override;
    void activate() override;
    int closeQuery() override;
    // What the waybill shows now is what is stored (or newly filled).
    void markUnchanged();

protected:
    // The templates, the customers and a stored waybill's style: what its
    // template (read by the style) waits on.
    void openingReads(rt::ReadAhead& ahead) override;

public:
    // Filling (w_bill_exp.cpp)
    void ue_refresh();
    void ue_save();
    void ue_sjr();
    // Declared for the menu's sake; reached from nothing, it does nothing.
    void ue_sign() {}
    int fu_setdw();
    int fu_seek(int li_flag) override;
    // The waybill keys the parameter names: its pieces split at ",", each
    // a whole number; an empty list when it names none.
    static QList<qint64> parmKeys(const QString& parm);
    // A key parameter as a whole number above 0, else 0.
    static qint64 parmKey(const QString& parm);
    // A template's layout as the window's form shows it: a copy with its
    // shown fields tinted and bordered (one change); nothing, with the
    // reason in *error, when the change is refused.
    static std::optional<rt::Layout> formLayout(const rt::Layout& printed, QString* error = nullptr);

    // Templates and printing (w_bill_exp_templates.cpp)
    void ue_new();
    void ue_sj();
    void ue_rename();
    void ue_del();
    void ue_print();
    int fu_copy(qint64 ll_iid, const QString& ls_name);

    rt::Menu* menu = nullptr;
    rt::DataWindow *dw_style = nullptr, *dw_bill = nullptr, *dw_print = nullptr, *dw_cust = nullptr;

    QString is_parm;
    qint64 ii_iid = 0;
    QString is_billname;
    QString is_custid, is_custname, is_address, is_tel, is_linkman, is_province, is_city, is_town, is_phoneno,
        is_zipcode;
    // Which recipient values hold no value at all (a customer column that
    // is null), so that the waybill gets none either.
    QSet<QString> is_nulls;
    // Asks for the recipient: the chosen customer's code, "" for none. By
    // default the customer picker, opened modally on every customer.
    std::function<QString()> pickCustomer;

private:
    void chooseTemplate(int row);
    // Before a template command refills the form: true to go on.
    bool mayRefill();
    void setRecipient();
    QSet<QString> m_named; // templates already named as missing or broken
    std::optional<bizcore::UnsavedChanges> m_changes;
    // The template row whose form shows; the highlight moving under
    // chooseTemplate; the row the user just declined to replace the form
    // with; whether open has laid out the first form.
    void keepShownTemplate();
    int m_shownRow = 0;
    bool m_moving = false;
    int m_refusedRow = 0;
    bool m_opened = false;
    // The shown template's read, sent with the opening's first trip; its
    // first form takes it.
    rt::Transaction::Query m_pickedTemplate;
};
