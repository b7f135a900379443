/*
 * Edits the till's print settings: printers, titles, remarks, width, copies and template names.
 * The base class supplies most controls and loads their values in its open(); this class adds a
 * second printer and typed template names. cb_ok_clicked pairs settingNames() with the control
 * values by position, saves a copy to file and then refreshes the shared TillSettings store. The
 * remaining buttons and links lead to other windows.
 */
#include "pos/checkout/w_print_set.h"

#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"

namespace pos {

namespace {

using namespace rt::ctl;

// 255 * 65536: the blue part sits in the third byte of the colour number.
constexpr qint64 kBlue = 16711680;

// Rows marked Inherited move or relabel controls the base made; rows without it create new ones,
// which the constructor binds by name. sle_model takes exactly the place of the hidden ddlb_model.
const rt::ControlRow kControls[] = {
    // The first edition's controls where this window has them.
    {Group, "gb_1", "", 59, 4, 2313, 1576, 0, Inherited | KeepFont},
    {Text, "st_1", "", 151, 96, 489, 80, 0, Inherited | KeepFont},
    {Edit, "sle_title1", "", 658, 80, 1234, 112, 0, Inherited | KeepFont},
    {Text, "st_2", "", 151, 244, 489, 80, 0, Inherited | KeepFont},
    {Edit, "sle_title2", "", 654, 224, 1687, 112, 0, Inherited | KeepFont},
    {Text, "st_4", "", 151, 392, 489, 80, 0, Inherited | KeepFont},
    {MultiEdit, "mle_rem1", "", 649, 372, 1682, 212, 0, Inherited | KeepFont},
    {Text, "st_3", "", 151, 624, 489, 80, 0, Inherited | KeepFont},
    {MultiEdit, "mle_rem2", "", 649, 620, 1682, 212, 0, Inherited | KeepFont},
    {Text, "st_5", "", 151, 892, 489, 80, 0, Inherited | KeepFont},
    {Edit, "sle_width", "", 658, 872, 544, 112, 0, Inherited | KeepFont},
    {Text, "st_6", "", 1280, 892, 489, 80, 0, Inherited | KeepFont},
    {Edit, "sle_printnum", "", 1787, 872, 544, 112, 0, Inherited | KeepFont},
    {Text, "st_8", "模板一", 151, 1064, 489, 80, 0, Inherited | KeepFont},
    // Template names are typed: the first edition's list stays hidden.
    {DropDown, "ddlb_model", "", 658, 1044, 544, 100, 0, Inherited | KeepFont | Hidden},
    {Edit, "sle_model", "", 658, 1044, 544, 100, 60},
    {Text, "st_print", "打印机", 389, 1188, 256, 80, 0, Inherited | KeepFont},
    {DropDown, "ddplb_printer", "", 663, 1180, 1655, 100, 0, Inherited | KeepFont},
    {Button, "cb_ok", "", 1285, 1648, 517, 120, 0, Inherited | KeepFont},
    {Button, "cb_cancel", "", 1838, 1648, 517, 120, 0, Inherited | KeepFont},
    {Text, "ck_t", "门店设置", 1925, 96, 343, 80, 0, LinkLook, 0, nullptr, 400, kBlue},
    {Text, "st_9", "模板二", 151, 1324, 489, 80},
    {Edit, "sle_model2", "", 658, 1308, 544, 100, 60},
    {Text, "st_11", "打印机", 370, 1464, 256, 80},
    {DropDown, "ddplb_printer2", "", 663, 1444, 1655, 100, 70},
    {Button, "cb_logo", "Logo设置", 114, 1648, 517, 120, 50},
    {Text, "st_7", "高级设置", 745, 1664, 347, 64, 0, LinkLook, 0, nullptr, 400, kBlue},
};

} // namespace

const QStringList& w_print_set::settingNames()
{
    // The order is shared with the values list in cb_ok_clicked: Printer comes first in both,
    // ModelName2 last. A new setting has to go in at the same position in both, or values end up
    // under the wrong names.
    static const QStringList names{QStringLiteral("Printer"),   QStringLiteral("Printer2"), QStringLiteral("Title"),
                                   QStringLiteral("Title2"),    QStringLiteral("Rem1"),     QStringLiteral("Rem2"),
                                   QStringLiteral("BillWidth"), QStringLiteral("PrintNum"), QStringLiteral("ModelName"),
                                   QStringLiteral("ModelName2")};
    return names;
}

w_print_set::w_print_set() : ::w_print_set(WithTemplateList{})
{
    setFixedSizeUnits(2446, 1936);
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("ck_t", ck_t)
        .bind("st_9", st_9)
        .bind("sle_model", sle_model)
        .bind("sle_model2", sle_model2)
        .bind("st_11", st_11)
        .bind("ddplb_printer2", ddplb_printer2)
        .bind("cb_logo", cb_logo)
        .bind("st_7", st_7);
    // Both pointers now name the same control.
    st_10 = st_print;
    // The lambda changes its own copy of the font and is called on the spot, so size and face stay
    // and only the underline is added.
    ck_t->setFont([f = ck_t->font()]() mutable {
        f.setUnderline(true);
        return f;
    }());
    gb_1->lower();
    // Assigning replaces any handler the base constructor set, so the button runs this class's
    // save.
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_logo->onClicked = [this] { brix::openByNameOrSay(QStringLiteral("pos::w_pos_logo"), rt::Value(), this); };
    ck_t->onClicked = [this] { ck_t_clicked(); };
    st_7->onClicked = [this] { st_7_clicked(); };
}

// Loads no template list, since the names are typed into sle_model and sle_model2.
int w_print_set::fu_getmodels() { return 1; }

void w_print_set::open()
{
    ::w_print_set::open();
    // The second printer list is a copy of the first, so the base's open() has to run before this.
    for (int i = 1; i <= ddplb_printer->totalItems(); ++i)
        ddplb_printer2->addItem(ddplb_printer->text(i));
    const QString printer2 = bizcore::f_poskey(QStringLiteral("Printer2"));
    // A stored printer that is not in the list selects nothing, and saving then stores an empty
    // Printer2.
    for (int i = 1; i <= ddplb_printer2->totalItems(); ++i)
        if (ddplb_printer2->text(i) == printer2)
            ddplb_printer2->selectItem(i);
    // An unset name leaves the field as it is.
    for (auto [edit, key] : {std::pair{sle_model, "ModelName"}, std::pair{sle_model2, "ModelName2"}})
        if (const QString name = bizcore::f_poskey(QString::fromLatin1(key)); !name.isEmpty())
            edit->setText(name);
}

void w_print_set::cb_ok_clicked()
{
    // Items count from 1, so an index of 0 means no choice and is stored as empty text.
    auto chosen = [](rt::DropDownListBox* d) { return d->selectedIndex() > 0 ? d->text() : QString(); };
    const QStringList values{chosen(ddplb_printer), chosen(ddplb_printer2), sle_title1->text(), sle_title2->text(),
                             mle_rem1->text(),      mle_rem2->text(),       sle_width->text(),  sle_printnum->text(),
                             sle_model->text(),     sle_model2->text()};
    // Set on a copy; the store takes them once the file has them.
    rt::DataStore& store = bizcore::TillSettings::store();
    // The copy needs the store's data object first, so that both have the same columns. Existing
    // rows are carried over, which keeps settings that this window does not show.
    rt::DataStore next;
    next.setDataObject(store.dataObject());
    if (store.rowCount() > 0)
        store.rowsCopy(1, store.rowCount(), rt::Buffer::Primary, next, 1, rt::Buffer::Primary);
    for (int i = 0; i < settingNames().size(); ++i)
        bizcore::TillSettings::setValue(next, settingNames().at(i).toLower(), values.at(i));
    QString error;
    // On failure the shared store is still unchanged and the window stays open with the input in
    // place.
    if (!bizcore::TillSettings::save(next, &error)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("设置保存没有成功！") + error, rt::Icon::Exclamation);
        return;
    }
    // rowsCopy inserts rows and does not replace them; without the reset, 10 old rows and 10 new
    // ones would make 20.
    store.reset();
    if (next.rowCount() > 0)
        next.rowsCopy(1, next.rowCount(), rt::Buffer::Primary, store, 1, rt::Buffer::Primary);
    rt::close(this);
}

void w_print_set::ck_t_clicked()
{
    // Without the right nothing opens, and this window stays as it was.
    if (!ShopDataService().hasRight(QStringLiteral("990401"))) {
        rt::messageBox(gs_msgtitle, QStringLiteral("您没有运行本模块的权限，请联系管理员授权！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("w_dict"), rt::Value(QStringLiteral("仓库")), this);
}

void w_print_set::st_7_clicked()
{
    // The designer saves into the template store, where the next receipt
    // reads it; a name without template gets one over the receipt's layout.
    bizcore::openDesigner(sle_model->text().trimmed(), bizcore::kinds::Delivery, QStringLiteral("dw_pos_bill"), this);
}

} // namespace pos
