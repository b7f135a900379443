/*
 * Lets the user pick one product category from a tree and hands the choice back through the shared
 * message object. open clears the last choice and builds the tree, cb_ok_clicked records the
 * current item, and close publishes whatever is recorded, so it serves both OK and a plain close.
 */
#include "business/masterdata/w_prodtype_select.h"

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

w_prodtype_select::w_prodtype_select()
{
    setTitle(QStringLiteral("商品类别"));
    resizeUnits(1801, 1880);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(166, 202, 240));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Button, "cb_ok", "确定", 663, 1664, 443, 116, 20},
        {Grid, "dw_type2", "bizcore::dw_dict", 0, 0, 0, 0, 0, NoFocus | Hidden},
        {Grid, "dw_type", "bizcore::dw_dict", 0, 0, 0, 0, 0, NoFocus | Hidden},
        {Tree, "tv_1", "", 32, 32, 1714, 1608, 10},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("cb_ok", cb_ok)
        .bind("dw_type2", dw_type2)
        .bind("dw_type", dw_type)
        .bind("tv_1", tv_1);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // Has to follow the bind calls, which fill the pointers dereferenced here.
    tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
}

void w_prodtype_select::open()
{
    is_value.clear();
    m_result = brix::PickerResult();
    tree->build();
    tv_1->setFocus();
}

void w_prodtype_select::cb_ok_clicked()
{
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    rt::TreeViewItem item;
    if (h <= 0 || tv_1->getItem(h, item) != 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择分类后再修改！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    const QString code = item.data.toString();
    // Code 0102 with label Tea gives "0102,Tea"; the top item has no code and gives an empty
    // string, so only the cancelled flag tells it from a cancel.
    is_value = code.isEmpty() ? QString() : code + u',' + item.label;
    // OK on the top item is a choice too: the caller clears the category.
    m_result.cancelled = false;
    m_result.fields.insert(QStringLiteral("code"), rt::Value(code));
    m_result.fields.insert(QStringLiteral("name"), rt::Value(code.isEmpty() ? QString() : item.label));
    rt::close(this);
}

void w_prodtype_select::close()
{
    m_result.value = is_value;
    // The clearing comes first, or it would wipe the two values set after it.
    rt::message().clear();
    rt::message().setParm(rt::Value(is_value));
    rt::message().setObject(m_result);
}
