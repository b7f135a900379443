#include "pos/labels/w_barcode_print.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/labels/label_sheet.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

namespace pos {

const rt::EventTable<w_barcode_print>& w_barcode_print::userEvents()
{
    static const rt::EventTable<w_barcode_print> table{{"ue_refresh", &w_barcode_print::ue_refresh}};
    return table;
}

w_barcode_print::w_barcode_print()
{
    m_templateKind = QStringLiteral("13");
    m_builtInLabel = QStringLiteral("pos::dw_pos_lable2");
    dw_print->setDataObject(m_builtInLabel);
    dw_product->setDataObject(QStringLiteral("pos::dw_barcode_list"));
    cb_kc->onClicked = [this] { copiesFromStock(); };
    // The category tree reads the shop's categories only.
    const brix::ShopScope shop = brix::shopScope();
    for (rt::DataWindow* dw : {dw_type, dw_type2})
        shop.confine(dw->dataStore());
}

void w_barcode_print::ue_refresh()
{
    QString why;
    if (!ShopDataService().labelProducts(dw_product->dataStore(), &why))
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + why, rt::Icon::Exclamation);
}

int w_barcode_print::fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const
{
    return fillLabelSheet(run, sheet);
}

void w_barcode_print::copiesFromStock()
{
    dw_product->setFilter(QString());
    dw_product->filter();
    rt::DataStore& ds = dw_product->dataStore();
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const rt::Value copies = copiesOfStock(ds.getItem(r, QStringLiteral("kc")));
        ds.setItem(r, QStringLiteral("amount"), copies.isNull() ? rt::Value(0) : copies);
    }
    dw_product->setFilter(QStringLiteral("Amount > 0"));
    dw_product->filter();
    dw_product->acceptText();
}

} // namespace pos

POS_REGISTER(w_barcode_print) { r.window<pos::w_barcode_print>(QStringLiteral("w_barcode_print")); }
