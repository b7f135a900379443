#pragma once

#include "business/reports/report_base.h"
#include "frame/list_nav.h"
#include "runtime/ui/window.h"

#include <memory>

class m_store;

namespace bizcore {
class CategoryTree;
}

namespace rt {
class DataWindow;
class DropDownListBox;
class PictureButton;
class ReadAhead;
class SingleLineEdit;
class StaticText;
class TreeView;
} // namespace rt

namespace bizcore {
// What both stock windows share: the store choice ("全部", then the names
// of the store dictionary "0006", as stored) and the product search of the name field
// over the hidden product list: a code that begins with the text, a name
// or pinyin code (in either case) that holds it, and with matchSize a
// 规格 (gg) that holds it. The search takes a single match, offers
// w_product_find (", " + text: the store part empty) for several; none
// found or none picked empties name and pid and gives name the focus. True
// when a product was chosen (name shows its name, pid holds its code).
// shop: the chain's office's choice of shops whose stores it lists
// (brix::ReportRead), each name once; 0 the session's own. One shop's are
// that shop's alone, 全部门店's the office's own besides every shop's.
void fillStoreChoice(rt::DropDownListBox& choice, qint32 shop = 0);
// fillStoreChoice's read, sent ahead with others: another shop's (or
// 全部门店's) with an ahead made inside its report read (brix::ReportRead),
// where it answers.
void storeChoiceAhead(rt::ReadAhead& ahead, qint32 shop = 0);
QString chosenStore(const rt::DropDownListBox& choice);
// The refusal of a write on a shop's stock row from the chain's office.
QString shopStockRefused();
QString productSearchExpression(const QString& text, bool matchSize);
bool findProduct(rt::DataWindow& products, rt::SingleLineEdit& name, rt::SingleLineEdit& pid, bool matchSize);
// A statement's "(:argument = '' OR column = :argument)" for each column
// as "column = :argument", for a value that is chosen: the planner then
// uses the column's index, which the OR hides from it.
QString chosenOnly(QString select, const QString& argument, const QStringList& columns);
} // namespace bizcore

// The stock query: the stock rows of T_Store narrowed by store, brand and a
// picked product in one query (which also joins each product's limits and
// open order quantity and blanks the prices the user may not see), then by
// the stock and shelf-life limits in memory; the category tree narrows the
// rows shown. Typing the maintenance code into the name field arms the
// hidden recount (double-click on 库存小于 or 保质期小于) and the
// reorganisation (double-click on 商品名称).
class w_store : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_store, frame::ListNav<rt::MainWindow>)
public:
    w_store();
    ~w_store() override;

    void open() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    void ue_refresh();
    void ue_print();
    void ue_export();
    void ue_price();
    void ue_del();
    // A new purchase in its editor; the list is read again at once.
    void ue_new();
    // The current stock row's movements: the movement query on its store
    // and product, of its shop. 调价 and 删除 on a shop's row the office
    // read are refused (shopStockRefused): the office writes its own rows.
    void ue_view();
    int fu_seek(int li_flag) override;
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);
    QString fu_gbtobig(const QString& ls_src);
    // Enter in the name field: find the product, pick among several.
    void sle_name_enter();
    void st_recount_doubleclicked();
    void st_2_doubleclicked();

    // The in-memory filter of the two limits; a text that is not a number
    // adds no condition.
    static QString limitsFilter(const QString& num, const QString& days);
    // A typed brand as a LIKE prefix: "%" and "_" typed stay wildcards, the
    // escape character "!" is made plain.
    static QString brandPrefix(const QString& typed);

    m_store* menu = nullptr;
    rt::StaticText *st_1 = nullptr, *st_pp = nullptr, *st_2 = nullptr, *st_3 = nullptr, *st_4 = nullptr;
    rt::DropDownListBox* ddplb_ck = nullptr;
    rt::SingleLineEdit *sle_pp = nullptr, *sle_name = nullptr, *sle_num = nullptr, *sle_bzq = nullptr,
                       *sle_pid = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::TreeView* tv_1 = nullptr;
    rt::DataWindow *dw_bill = nullptr, *dw_type = nullptr, *dw_type2 = nullptr, *dw_product = nullptr;
    // The chain's office's choice of shops (全部门店 first), shown for it only.
    rt::StaticText* st_shop = nullptr;
    rt::DropDownListBox* ddlb_shop = nullptr;
    // The shop key chosen (brix::kEveryShop for 全部门店); 0 where no choice
    // is shown.
    qint32 chosenShop() const;
    // The shop of a row (its regid): 0 for the session's own.
    qint32 rowShop(int row) const;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    // The query's arguments: the store, the brand typed, the product, and
    // whether the user sees costs and prices.
    QList<rt::Value> queryArguments(const QString& store, const QString& pid) const;
    // The query as the boxes set it (its statement taken by the grid): its
    // arguments.
    QList<rt::Value> takeQuery();
    // True for the session's own row; a shop's is refused with a message.
    bool ownRow(int row);
    QString shopLabel(qint32 shop) const;
    QList<bizcore::report::ShopChoice> m_shops;
    QString m_title; // the window's title without the shops
    std::unique_ptr<bizcore::CategoryTree> m_tree;
    QString m_select;  // the layout's statement
    QString m_current; // the statement the grid holds
    // What the window just wrote is read on the primary, which holds it
    // already (brix::retrieveReport).
    bool m_wrote = false;
};
