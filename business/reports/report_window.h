#pragma once

#include "business/accounts/partner_search.h"
#include "business/reports/report_base.h"
#include "frame/list_nav.h"
#include "runtime/ui/window.h"

#include <QHash>
#include <QStringList>
#include <memory>

class QFrame;

namespace rt {
class DataWindow;
class DropDownListBox;
class Menu;
class ReadAhead;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace bizcore {

// What a report window on ReportWindow gives: its title (the window's and
// the layout's t_title), its layout, the layout texts it translates once at
// opening, and how its filter row and period line look.
struct ReportSpec {
    QString title;          // Chinese; through f_lang at open
    QString layout;         // "dw_rpt_rb"
    QStringList translated; // layout text objects, in this order
    QString separator = QStringLiteral(" 至 ");
    QString paper; // of the preview; "" is A4
    // The filters the layout applies; the period line names only these.
    bool customerFilter = true, productFilter = true;
    // A caption's column sorted by other keys: the period labels by their
    // date parts ("c_month" -> "nyear A, jd A").
    QHash<QString, QString> sortKeys = {};
    // Filter row: the labels' width, how far the boxes stand to the right of
    // the frame's place, the date label's place.
    int labelWidth = 219;
    int boxShift = 0;
    int dateLabelX = 32, dateLabelWidth = 219;
    QString menu = QStringLiteral("m_rpt");
    // What the filter row shows: a report without a period has no pickers,
    // a box not shown no label either (nor a list loaded for it).
    bool periodShown = true, customerShown = true, productShown = true;
    // The customer box searches customers (dw_cust) or suppliers (dw_supp).
    enum class Partners { Customers, Suppliers };
    Partners partners = Partners::Customers;
    bool refreshOnTake = true; // a taken partner shows its report at once
    // The window title and the labels through f_lang at open.
    bool translateFrame = true;
    // A click on a column heading sorts by its column.
    bool captionSorts = true;
    // The refresh names the user in t_user where the layout holds it.
    bool namesUser = true;
    // Its statement matches the shop in every correlation of two shops'
    // tables: the chain's office chooses the shops it reads (门店, 全部门店
    // first), and the period line names them (a report without a period:
    // the line names the shops alone). A layout's shop column (regid) shows.
    bool shopsRead = false;
    // Its rows are of partners or salesmen, each shop's own: 全部门店 reads
    // the layout + "_shops", whose rows go by shop, named in its first
    // column, so that two shops' namesakes are two rows.
    bool rowsByShop = false;
};

// The report window (w_rpt_base): a period, a customer and a product box over
// a printable report grid, two hidden lists of every customer and product for
// the boxes' quick search, the report menu m_rpt. Its refresh binds the
// period (first day 00:00:00 to last day 23:59:59) and the chosen codes,
// which the layouts compare exactly ("" for all); it writes the period line
// into t_title2 and the user into t_user where the layout holds them. A
// failed retrieve shows the database's error and leaves no rows. A caption
// click sorts ascending by its column; the current row is the one
// highlighted row.
class ReportWindow : public ReportBase<frame::ListNav<rt::MainWindow>> {
    Q_OBJECT
    RT_USER_EVENTS(ReportWindow, ReportBase<frame::ListNav<rt::MainWindow>>)
public:
    explicit ReportWindow(ReportSpec spec);
    ~ReportWindow() override;

    const ReportSpec& spec() const { return m_spec; }

    void open() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    virtual void ue_refresh();
    void ue_print();
    void ue_export();
    int fu_seek(int li_flag) override;

    // The retrieval arguments of a refresh: start, end, product, customer.
    virtual QList<rt::Value> arguments() const;
    // The period line the refresh writes.
    QString periodLine() const;

    rt::Menu* menu = nullptr;
    rt::StaticText *st_rq = nullptr, *st_rq2 = nullptr, *st_kh = nullptr, *st_prod = nullptr;
    rt::SingleLineEdit *sle_cust = nullptr, *sle_prod = nullptr;
    rt::SingleLineEdit *sle_cust_id = nullptr, *sle_prod_id = nullptr;
    rt::DataWindow *dw_rpt = nullptr, *dw_cust = nullptr, *dw_product = nullptr;
    // The chain's office's choice of shops, shown for it only.
    rt::StaticText* st_shop = nullptr;
    rt::DropDownListBox* ddlb_shop = nullptr;
    // The shop key chosen (brix::kEveryShop for 全部门店); 0 where no choice
    // is shown.
    qint32 chosenShop() const;
    // The choice as the title line names it ("全部门店", "3 东门店"); ""
    // where no choice is shown.
    QString chosenShopName() const;
    // Shows the layout's shop column (regid, under regid_t) where the choice
    // is shown, so that the office's rows of every shop name theirs.
    void showShopColumn();
    QFrame* ln_1 = nullptr;
    std::unique_ptr<PartnerSearch> custSearch, prodSearch;

protected:
    // The translation of the listed layout texts, once a layout.
    virtual void translateTexts();
    // The opening's reads: the shops offered, the lists, and the first
    // report where the shop's own is read on the primary.
    void openingReads(rt::ReadAhead& ahead) override;
    // Those of them a report that waits for something else first reads:
    // the shops offered and the lists. True where the shops are offered,
    // so that the report is read in the chosen shops' transaction.
    bool listReads(rt::ReadAhead& ahead);
    // The first report's reads, where the shop's own is read on the
    // primary: the report layout's retrieve, else what ue_refresh reads.
    virtual void reportReads(rt::ReadAhead& ahead);

private:
    void clicked(int row, const QString& dwo);
    // The layout the chosen shops are read with.
    void takeLayoutFor(qint32 shop);
    // The period line on show for the office, whatever the layout hides.
    void showPeriodLine();

    ReportSpec m_spec;
    QList<report::ShopChoice> m_shops;
};

} // namespace bizcore
