#pragma once

#include "business/masterdata/category_tree.h"
#include "runtime/ui/window.h"

#include <QList>
#include <memory>

class QLabel;

namespace rt {
class CheckBox;
class DataStore;
class CommandButton;
class DataWindow;
class GroupBox;
class PictureButton;
class SingleLineEdit;
class StaticText;
class TreeView;
} // namespace rt

// One chosen line: the product, its batch and the store of its stock row
// ("" for a product line); over a store's stock also the row's colour and size.
struct ProductPick {
    QString productId;
    QString ph;
    QString ck;
    QString ys;
    QString size;
};

// What the picker hands back in the message's object slot beside its text
// result "code^batch,code^batch…".
struct ProductPickResult {
    QString text;
    bool cancelled = true;
    QList<ProductPick> picks;
};

// The product picker. The parameter is "store,search text" (no comma: all
// search text); the lines are every matching product, one per stock row of
// the store (or of every store), a product without stock rows once.
class w_product_find : public rt::ResponseWindow {
    Q_OBJECT
public:
    // storeStock: the lines are the stock rows of the store alone (no line
    // for a product without one), each with its colour and size, and a
    // choice answers "code^batch^colour^size,…".
    explicit w_product_find(bool storeStock = false);

    void open() override;
    void close() override;

    void cbx_all_clicked();
    void pb_find_clicked();
    void cb_1_clicked();
    void dw_product_clicked(int row, const QString& dwo);
    void dw_product_rowfocuschanged(int currentrow);
    void dw_product_doubleclicked(int row);
    int dw_product_ue_keyenter();

    // The filter of a search text over code, name, pinyin code and
    // dimensions (规格; typed % and _ stay wildcards).
    static QString searchExpression(const QString& text);
    // Store part and search text of the parameter.
    static void splitParm(const QString& parm, QString* store, QString* search);

    QString is_ok;
    QString is_productid;
    const ProductPickResult& result() const { return m_result; }

    rt::StaticText* st_gg = nullptr;
    rt::StaticText* st_name = nullptr;
    rt::CheckBox* cbx_all = nullptr;
    rt::DataWindow* dw_type2 = nullptr;
    rt::DataWindow* dw_type = nullptr;
    rt::TreeView* tv_1 = nullptr;
    // The working lists of the opening, never shown: every product and the
    // stock rows.
    std::unique_ptr<rt::DataStore> dw_cp;
    std::unique_ptr<rt::DataStore> dw_kc;
    rt::CommandButton* cb_1 = nullptr;
    rt::StaticText* st_5 = nullptr;
    rt::StaticText* st_2 = nullptr;
    QLabel* p_image = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow* dw_product = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::SingleLineEdit* sle_find = nullptr;
    std::unique_ptr<bizcore::CategoryTree> tree;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void confineToShop();
    void loadLines(const QString& store);
    void choose(const QList<int>& rows);
    bool m_confined = false;

    ProductPickResult m_result;
    std::unique_ptr<rt::DataStore> m_lines; // the rows dw_product shows
    bool m_storeStock = false;
};

// The product query of the networked till and the repair desk: the picker
// over the stock of the parameter's store.
class w_product_find_kc : public w_product_find {
    Q_OBJECT
public:
    w_product_find_kc();
};
