#pragma once

#include "business/masterdata/product_save.h"
#include "runtime/ui/window.h"

#include <QDateTime>
#include <functional>

namespace rt {
class CommandButton;
class DataWindow;
class DropDownPictureListBox;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// One product: a new one (parameter "" or not a number) with its colour,
// size and barcode variants and their opening stock, or a stored one (its
// IID) with its own stock line in store "产品库".
class w_product_edit : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_product_edit();

    void open() override;

protected:
    // The stored product and its other columns, the code a new one is
    // proposed, the dictionaries of its lists; its stock line reads by the
    // product's code.
    void openingReads(rt::ReadAhead& ahead) override;

public:
    void cb_ok_clicked();
    void st_add_clicked();
    void st_edit_clicked();
    void st_del_clicked();
    void st_tm_clicked();
    void st_upload_clicked();
    void dw_kc_clicked(int row);
    void dw_kc_rowfocuschanged(int row);
    void dw_edit_clicked(const QString& object);
    void dw_edit_itemfocuschanged(int row, const QString& column);

    // What the save is given: the form and the lines as they stand.
    bizcore::ProductDraft draft();

    // The clock of the article number and the stocktaking stamp; tests set it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    long long ii_iid = 0;
    QString is_changeimg = QStringLiteral("0");
    QString pictureName; // the file p_img shows

    rt::DataWindow* dw_qt = nullptr;
    rt::StaticText* st_edit = nullptr;
    rt::SingleLineEdit* sle_amount = nullptr;
    rt::SingleLineEdit* sle_tm = nullptr;
    rt::DropDownPictureListBox* ddplb_size = nullptr;
    rt::DropDownPictureListBox* ddplb_ys = nullptr;
    rt::StaticText *st_del = nullptr, *st_add = nullptr, *st_kc = nullptr, *st_tm = nullptr, *st_size = nullptr,
                   *st_ys = nullptr;
    rt::DataWindow* dw_kc = nullptr;
    rt::DataWindow* dw_dict = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::StaticText* p_img = nullptr;
    rt::DataWindow* dw_edit = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::GroupBox* gb_2 = nullptr;
    rt::StaticText* st_upload = nullptr;

private:
    void fillList(rt::DropDownPictureListBox* list, const QString& dictName, const QString& current);
    void showPicture(const QString& file);
    bool readEntry(QString& code, QString& ys, QString& size, QString& tm, rt::Decimal& amount);
};
