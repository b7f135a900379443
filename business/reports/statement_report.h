#pragma once

#include "business/reports/report_window.h"
#include "runtime/dw/datastore.h"

#include <QList>
#include <QPair>

namespace rt {
class DropDownListBox;
}

namespace bizcore {

// A statement of account: the delivery-note lines (customers) or purchase
// lines (suppliers) of a period in the layout the user designs, the shop's
// template of kind "5" named "对账单" or of kind "8" named "采购对账单"
// (while it holds no layout, the built-in dw_rpt_dzd / dw_rpt_in_dzd).
// Every refresh builds the grid from the template anew, parsed first: a
// missing or broken template is named and no rows show. The query takes the period, a chosen product (exactly) and the
// name box as the partner's name prefix; the grid's filter then takes the document number
// (exactly), the product class (a prefix) or one configured head column, the
// paid state and a taken partner's code. Every value enters the filter
// through the engine's quoting; a column the filter needs that the template
// lacks is named and no condition on it is made.
class StatementReport : public ReportWindow {
    Q_OBJECT
    RT_USER_EVENTS(StatementReport, ReportWindow)
public:
    enum class Side { Customers, Suppliers };
    explicit StatementReport(Side side);

    void open() override;
    void ue_refresh() override;
    QList<rt::Value> arguments() const override;

    // The customer statement: printer set-up (Cancel prints nothing), then by
    // option 42 the preview on "对账" or a print at once; the supplier
    // statement prints as every report does.
    void ue_statement_print();
    // The designer on the template, then a refresh.
    void ue_sj();
    // The payment reconciliation, modal; it chooses its customer itself.
    void ue_check();

    // The title line: the period, the partner (or "全部"), the product.
    QString titleLine() const;
    // The filter of the grid's layout ds for the boxes as they stand; the
    // conditions whose column ds lacks are left out and named in *missing.
    QString filterText(const rt::DataStore& ds, QStringList* missing = nullptr) const;

    Side side() const { return m_side; }
    // The template's kind and name, by which it is found.
    QString templateKind() const;
    QString templateName() const;

    rt::StaticText *st_dh = nullptr, *st_1 = nullptr, *st_sk = nullptr;
    rt::SingleLineEdit *sle_bill = nullptr, *sle_value = nullptr;
    rt::DropDownListBox *ddlb_tj = nullptr, *ddplb_sk = nullptr;
    // The configured head columns: caption, column name.
    QList<QPair<QString, QString>> dw_tj;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    // The head columns' settings' kind.
    QString headFlag() const;
    // The lines' kind, whose formats the report shows.
    QString linesFlag() const;
    static ReportSpec specOf(Side side);
    // Builds dw_rpt from the template; false (and told) when it cannot.
    bool buildGrid();
    // The product filtered by: the taken product's code while the product
    // box is not empty, whatever was typed over its name; "" for all.
    QString productKey() const;

    Side m_side;
    bool m_ready = false;
};

} // namespace bizcore
