#pragma once

#include "business/till/scan_index.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

#include <QHash>
#include <QRect>

namespace rt {
class DataWindow;
class DropDownListBox;
class GroupBox;
class Menu;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The first-edition till: the sale in progress lives in the sale grid, the
// member strip, the total and the two lists. One key map serves the window,
// the sale grid and the entry box (where Del deletes a line only while the
// box is empty). The commands open the till's dialogs by class name.
class w_pos : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_pos, rt::MainWindow)
public:
    w_pos();
    ~w_pos() override;

    void open() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;
    void key(int key, int keyFlags) override;

    // The sale total from the grid's summary, shown in st_zje.
    rt::Decimal fu_js();
    int fu_js_row(int ll_row);
    int fu_calc() { return 1; }
    // The refit of the controls to an outer size in layout units, clamped so
    // that nothing gets a negative size.
    void fitTo(int width, int height);

    // The key map: true when the key ran a command.
    bool runKey(int key);

    // Item entry: Enter in sle_tm.
    void sle_tm_enter();
    void ue_js();
    void ue_gd();
    // Before the launcher closes the till for another module: the sale on
    // screen is held with its member and salesman, which 取单 brings back.
    // 0 when it could not be held (the till then stays open). 2: it held
    // lines; 1: there were none.
    int ue_holdsale();
    void ue_qd();
    void ue_del();
    void ue_delall();
    void ue_gsl();
    void ue_dpzk();
    void ue_zdzk();
    void ue_zp();
    void ue_th();
    void ue_hysk();
    void ue_xjhy();
    void ue_hyjf();
    void ue_hycz();
    void ue_hyczcx();
    void ue_hyhk();
    void ue_cdxp();
    void ue_exit();
    void ue_printset();
    void ue_tmdy();
    void ue_ghsyy();
    void ue_xgmm();
    void ue_spxx();
    void ue_kccx();
    void ue_djcx();
    void ue_yybb();
    // Another user signed in while the till stays open: the sale stays on
    // screen, the title names the new cashier.
    void ue_userchanged();

    // The scan's search over the loaded products: code equal, name
    // containing the text as typed, pinyin containing it and barcode
    // beginning with it without regard to case. Rows of dw_product.
    QList<int> searchProducts(const QString& text) const;

    // Controls, in creation order.
    rt::DataWindow* dw_th = nullptr;
    rt::StaticText* st_zp = nullptr;
    rt::DataWindow* dw_bill_m = nullptr;
    rt::DataWindow* dw_product = nullptr;
    rt::DataWindow* dw_kc = nullptr;
    rt::StaticText* st_th = nullptr;
    rt::DataWindow* dw_ywy = nullptr;
    rt::DataWindow* dw_dict = nullptr;
    rt::StaticText *st_hyzk = nullptr, *st_ljjf = nullptr, *st_hylx = nullptr, *st_zhye = nullptr, *st_hyxm = nullptr,
                   *st_hykh = nullptr, *st_zje = nullptr, *st_zje_t = nullptr;
    rt::SingleLineEdit* sle_tm = nullptr;
    rt::StaticText* st_tm = nullptr;
    rt::DropDownListBox *ddlb_yyy = nullptr, *ddlb_ck = nullptr;
    rt::StaticText *st_yyy_t = nullptr, *st_ck_t = nullptr, *st_ljjf_t = nullptr, *st_zhye_t = nullptr,
                   *st_hyxm_t = nullptr, *st_hyzk_t = nullptr, *st_hylx_t = nullptr, *st_hykh_t = nullptr;
    rt::StaticText *st_exit = nullptr, *st_cdxp = nullptr, *st_xjhy = nullptr, *st_hysk = nullptr, *st_zdzk = nullptr,
                   *st_gdj = nullptr, *st_gsl = nullptr, *st_qs = nullptr, *st_del = nullptr, *st_qd = nullptr,
                   *st_gd = nullptr, *st_js = nullptr;
    rt::DataWindow* dw_pos = nullptr;
    rt::GroupBox *gb_2 = nullptr, *gb_1 = nullptr, *gb_3 = nullptr;
    rt::Menu* menu = nullptr;

    // The 44 controls in creation order, for the layout checks.
    QList<QWidget*> controls() const { return m_controls; }
    // A control's place in layout units, as the layout and the refit keep it.
    QRect unitsOf(QWidget* control) const { return m_units.value(control); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addItem(const QString& productId, const QString& batch, const QString& store);
    void selectLine(int row);
    void resetMember();
    // The member strip from card, name, level, factor, points and balance,
    // read again from the member's record where the card has one.
    void showMember(QStringList values);
    bool discountAllowed();
    void showMessage(const QString& text);
    // Opens a dialog of another area by name and hands back its text
    // result; cancelled when the class is missing or the dialog was closed
    // without a result.
    QString ask(const QString& className, const rt::Value& parm, bool* cancelled = nullptr);

    struct StockRow {
        rt::Value ph, inPrice, price, cd, scrq, bzq, dqsj, amount;
    };
    // The stock rows of one product in the sale's store (exact keys).
    static QList<StockRow> stockRows(const QString& store, const QString& productId);
    void indexProducts();

    QList<QWidget*> m_controls;
    QHash<QWidget*, QRect> m_units;
    // The product list as the scan searches it, held once per opening.
    bizcore::ScanIndex m_index;
};
