/*
 * Adapts the inherited label window to the shop's own data. The constructor passes the control
 * table to the base class, then fetches the extra controls and sets the inherited template and
 * sheet members. ue_refresh loads the products into dw_product, copiesFromStock fills the amount
 * column of those rows, and fillSheet lays the labels of a run on the sheet. fu_setdw records the
 * chosen template in gv_styleid, and cb_1_clicked goes through it before opening the designer.
 */
#include "pos/labels/w_barcode_print.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/shop_scope.h"
#include "frame/f_width.h"
#include "pos/labels/label_sheet.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

namespace pos {

// Ties the event's text name to the method. The table is built on the first call and shared by
// every window of the class.
const rt::EventTable<w_barcode_print>& w_barcode_print::userEvents()
{
    static const rt::EventTable<w_barcode_print> table{{"ue_refresh", &w_barcode_print::ue_refresh}};
    return table;
}

namespace {

using namespace rt::ctl;

// In the order the window makes them; the toolbar row left to right is
// st_1, sle_find, pb_find, cb_pm, cb_kc, cb_3, cb_4, cb_1, st_2, ddlb_type,
// st_3, em_width, st_4, em_height.
const rt::ControlRow kControls[] = {
    {Masked, "em_width", "########", 5074, 48, 197, 92, 9, 0, 12},
    {Masked, "em_height", "########", 5426, 48, 197, 92, 10, 0, 12},
    {Text, "st_4", "高：", 5307, 56, 165, 76, 0, 0, 12},
    {Text, "st_3", "宽：", 4965, 56, 142, 76, 0, 0, 12},
    {Text, "st_2", "条码标准：", 3941, 72, 384, 76, 0, 0, 12},
    {DropDown, "ddlb_type", "", 4297, 52, 631, 92, 8, 0, 12},
    {Grid, "dw_kc", "", 1189, 1012, 686, 400, 0, Hidden | NoFocus},
    {Plain, "ole_tm", "", 2016, 1012, 457, 400, 0, Hidden | NoFocus},
    {Grid, "dw_print2", "pos::dw_pos_lable2", 3643, 1112, 686, 400, 0, Hidden | NoFocus},
    {Grid, "dw_print", "bizcore::dw_pos_lable", 3643, 676, 686, 400, 0, Hidden | NoFocus},
    {Button, "cb_1", "标签设计", 3342, 44, 489, 104, 7, 0, 10},
    {Grid, "dw_size", "", 1189, 588, 686, 400, 0, Hidden | NoFocus},
    {Grid, "dw_prod", "", 1189, 1436, 686, 400, 0, Hidden | NoFocus},
    {Button, "cb_4", "打印条码", 2825, 44, 489, 104, 6, 0, 10},
    {Button, "cb_3", "取消所有份数", 2313, 44, 489, 104, 5, 0, 10},
    {Button, "cb_pm", "按品名打印", 1289, 44, 489, 104, 3, 0, 10},
    {Button, "cb_kc", "按库存数打印", 1801, 44, 489, 104, 4, 0, 10},
    {Tree, "tv_1", "", 23, 196, 827, 2060, 11, 0, 8},
    {Grid, "dw_type2", "bizcore::dw_dict", 2537, 1044, 686, 424, 0, Hidden | NoFocus},
    {Grid, "dw_type", "bizcore::dw_dict", 2537, 588, 686, 424, 0, Hidden | NoFocus},
    {PictureButton, "pb_find", "Preview!", 882, 48, 110, 96, 2},
    {Grid, "dw_product", "pos::dw_barcode_list", 859, 200, 5134, 2056, 12},
    {Text, "st_1", "查找：", 73, 60, 229, 72, 0, 0, 12},
    {Group, "gb_1", "", 18, 0, 5934, 172, 0, KeepFont},
    {Edit, "sle_find", "", 265, 48, 599, 92, 1, 0, 12},
};

// Looks among direct children only, so a control of the same name nested deeper is not picked up.
// The result is null when no child has both the name and the type T.
template <class T> T* made(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace

// The base constructor receives the table first, so the controls can be found by name in the body.
w_barcode_print::w_barcode_print() : ::w_barcode_print(kControls, "cb_4")
{
    QWidget* c = client();
    dw_print2 = made<rt::DataWindow>(c, "dw_print2");
    dw_kc = made<rt::DataWindow>(c, "dw_kc");
    dw_size = made<rt::DataWindow>(c, "dw_size");
    dw_prod = made<rt::DataWindow>(c, "dw_prod");
    ole_tm = made<QWidget>(c, "ole_tm");
    m_templateKind = QStringLiteral("13");
    m_builtInLabel = QStringLiteral("pos::dw_pos_lable2");
    // Copies the pointer fetched above, so it has to come after the lookup of dw_print2.
    m_sheet = dw_print2;
    m_brokenTemplateTakesBuiltIn = true;
    em_width->setText(QStringLiteral("80"));
    cb_kc->onClicked = [this] { copiesFromStock(); };
    cb_1->onClicked = [this] { cb_1_clicked(); };
    // The category tree reads the shop's categories only.
    const brix::ShopScope shop = brix::shopScope();
    for (rt::DataWindow* dw : {dw_type, dw_type2})
        shop.confine(dw->dataStore());
}

void w_barcode_print::close() { f_getwidth(*dw_product); }

void w_barcode_print::ue_refresh()
{
    QString why;
    // A failed read is reported but does not end the method; the sort still runs on whatever rows
    // the store then holds.
    if (!ShopDataService().labelProducts(dw_product->dataStore(), &why))
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + why, rt::Icon::Exclamation);
    // By the layout's keys: code, size, colour.
    dw_product->sort();
}

int w_barcode_print::fu_setdw()
{
    const int chosen = ::w_barcode_print::fu_setdw();
    // Only a result of 1 moves gv_styleid; with any other result the template current until now
    // stays, and the caller gets the base's answer unchanged.
    if (chosen == 1)
        gv_styleid = ii_styleid;
    return chosen;
}

void w_barcode_print::cb_1_clicked()
{
    // Called for its effect as much as its answer: it settles ii_styleid, which the name lookup
    // below needs.
    if (fu_setdw() != 1)
        return;
    const rt::Value name = bizcore::TemplateStore().nameOf(ii_styleid);
    // A template without a name is passed on as empty text, not as a null value.
    brix::openByNameOrSay(QStringLiteral("w_edit"), rt::Value(name.isNull() ? QString() : name.toString()), this);
}

// The sheet's column count decides the layout: below 25 columns a row takes one label, otherwise
// two. The result counts labels, not rows, so five labels on a two-a-row sheet fill three rows and
// return 5.
int w_barcode_print::fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const
{
    return fillLabelSheet(run, sheet);
}

void w_barcode_print::copiesFromStock()
{
    // Clearing the filter first brings back rows hidden by an earlier press, so the loop gives
    // them fresh copies too.
    dw_product->setFilter(QString());
    dw_product->filter();
    rt::DataStore& ds = dw_product->dataStore();
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const rt::Value copies = copiesOfStock(ds.getItem(r, QStringLiteral("kc")));
        // A null count is stored as 0, which the filter below can compare, so the row drops out of
        // view.
        ds.setItem(r, QStringLiteral("amount"), copies.isNull() ? rt::Value(0) : copies);
    }
    // Filtering only hides: rows with no copies stay in the store and return once the filter is
    // cleared.
    dw_product->setFilter(QStringLiteral("Amount > 0"));
    dw_product->filter();
    dw_product->acceptText();
}

} // namespace pos

// The class is registered under its plain name, without the namespace, so a lookup by name has to
// use this text.
POS_REGISTER(w_barcode_print) { r.window<pos::w_barcode_print>(QStringLiteral("w_barcode_print")); }
