#pragma once

#include "frame/list_nav.h"
#include "runtime/ui/window.h"

class m_store;

namespace rt {
class DataWindow;
class DropDownListBox;
class PictureButton;
class ReadAhead;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The stock movement query: every document line that moves stock, for the
// chosen store and product (both exact), signed as it enters or leaves the
// store; voided sales do not count. Delete keeps its right and question but
// deletes nothing: the list offers no document to delete.
class w_store_acc : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_store_acc, frame::ListNav<rt::MainWindow>)
public:
    w_store_acc();

    void open() override;
    void activate() override;

    void ue_refresh();
    void ue_print();
    void ue_del();
    void ue_export();
    int fu_seek(int li_flag) override;
    void sle_name_enter();
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);
    QString fu_gbtobig(const QString& ls_src);
    // The movements of one store and product (a store the choice does not
    // offer leaves it on all stores), read at once. shop: a shop the chain's
    // office reads (brix::ReportRead), its rows alone, its stores offered
    // and its label in the title; 0 the session's own.
    void showMovements(const QString& store, const QString& pid, const QString& name, qint32 shop = 0,
                       const QString& shopLabel = {});
    // The shop whose movements the list reads; 0 the session's own.
    qint32 shop() const { return m_shop; }

    // The movement statement for the chosen store and product: a chosen one
    // is compared by "=" alone, so that each line table's product index
    // finds its lines; an empty one matches every line.
    static QString selectFor(const QString& select, bool storeChosen, bool productChosen);

    m_store* menu = nullptr;
    rt::StaticText *st_1 = nullptr, *st_2 = nullptr;
    rt::DropDownListBox* ddplb_ck = nullptr;
    rt::SingleLineEdit *sle_name = nullptr, *sle_pid = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow *dw_bill = nullptr, *dw_product = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    QString m_select;  // the layout's statement
    QString m_current; // the statement the grid holds
    QString m_format;  // the quantity format the grid shows
    qint32 m_shop = 0;
    QString m_title; // without the shop
};
