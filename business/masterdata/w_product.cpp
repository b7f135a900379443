/*
 * Runs the product list window: a category tree, a search box and the product grid. The
 * constructor builds the controls and the CategoryTree, open prepares headings, formats and the
 * first list, and ue_refresh is the common way back to a current list after a search, an add, an
 * edit or a successful import. It joins the tree's current code and the search text into one
 * filter through listFilter. Deletes check for references first and then run in a UnitOfWork on
 * the shared rt::sqlca(); category changes reach the tree through added, renamed and removed.
 */
#include "business/masterdata/w_product.h"

#include "business/masterdata/product_import.h"
#include "business/masterdata/references.h"
#include "business/masterdata/trim.h"
#include "business/menus/m_product.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/f_print.h"
#include "common/paged_picker.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "frame/f_width.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

#include <QAction>
#include <QFrame>

const rt::EventTable<w_product>& w_product::userEvents()
{
    static const rt::EventTable<w_product> table{
        {"ue_refresh", &w_product::ue_refresh}, {"ue_add", &w_product::ue_add},
        {"ue_edit", &w_product::ue_edit},       {"ue_del", &w_product::ue_del},
        {"ue_delall", &w_product::ue_delall},   {"ue_export", &w_product::ue_export},
        {"ue_print", &w_product::ue_print},     {"ue_barcodeprint", &w_product::ue_barcodeprint},
        {"ue_import", &w_product::ue_import},   {"ue_barcodeprintall", &w_product::ue_barcodeprintall},
    };
    return table;
}

namespace {

const QString kBusy = QStringLiteral("数据删除没有成功，可能是数据库正忙！");

void info(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// True for Yes only: messageBox answers with the number of the button, and 1 is the first of the
// two. On any other answer the delete methods return before they touch the data.
bool ask(const QString& text)
{
    return rt::messageBox(gs_msgtitle, text, rt::Icon::Question, rt::Buttons::YesNo, 1) == 1;
}

} // namespace

w_product::w_product()
{
    setTitle(QStringLiteral("商品管理"));
    resizeUnits(kWidth, kHeight);
    setCentered(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_product;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {PictureButton, "pb_edit", "icons\\edit.gif", 686, 228, 110, 96, 40},
        {PictureButton, "pb_del", "icons\\delete.gif", 800, 228, 110, 96, 40},
        {PictureButton, "pb_add", "icons\\add.gif", 571, 228, 110, 96, 10},
        {Tab, "tab_1", "", 27, 212, 901, 120, 30, 0, 12, "Tahoma"},
        {Page, "tabpage_1", "商品类别"},
        {Grid, "dw_type2", "bizcore::dw_dict", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Grid, "dw_type", "bizcore::dw_dict", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Tree, "tv_1", "", 23, 344, 891, 1392, 20},
        {Grid, "dw_dict", "bizcore::dw_dict", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Text, "st_1", "查询：", 1088, 240, 517, 76},
        {Edit, "sle_name", "", 1289, 220, 974, 92, 10},
        {PictureButton, "pb_find", "Preview!", 2277, 216, 110, 96, 10},
        {Grid, "dw_list", "dw_product_brow", 933, 344, 2377, 1392, 10},
        {Grid, "dw_tm_a4", "dw_barcode_a4", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Grid, "dw_tm", "dw_barcode", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Line, "ln_1", "", 0, 192, 3749, 8, 0, FlatLine},
    };
    rt::ControlSet(this, c, controls, {"宋体", 12})
        .bind("pb_edit", pb_edit)
        .bind("pb_del", pb_del)
        .bind("pb_add", pb_add)
        .bind("tab_1", tab_1)
        .bind("dw_type2", dw_type2)
        .bind("dw_type", dw_type)
        .bind("tv_1", tv_1)
        .bind("dw_dict", dw_dict)
        .bind("st_1", st_1)
        .bind("sle_name", sle_name)
        .bind("pb_find", pb_find)
        .bind("dw_list", dw_list)
        .bind("dw_tm_a4", dw_tm_a4)
        .bind("dw_tm", dw_tm)
        .bind("ln_1", ln_1);
    // The tab is only the tree's heading, under the buttons.
    tab_1->lower();
    for (QWidget* b : {static_cast<QWidget*>(pb_edit), static_cast<QWidget*>(pb_del), static_cast<QWidget*>(pb_add)})
        rt::setControlFont(b, QStringLiteral("Tahoma"), -12);
    pb_edit->setToolTip(QStringLiteral("修改类别"));
    pb_del->setToolTip(QStringLiteral("减少类别"));
    pb_add->setToolTip(QStringLiteral("增加类别"));
    pb_add->onClicked = [this] { pb_add_clicked(); };
    pb_edit->onClicked = [this] { pb_edit_clicked(); };
    pb_del->onClicked = [this] { pb_del_clicked(); };
    sle_name->onKey = [this](int key, int) {
        if (key == 13)
            ue_refresh();
    };
    pb_find->onClicked = [this] { ue_refresh(); };
    frame::useListGridRules(*dw_list);
    // Row numbers start at 1; a click that hits no row comes with a smaller number and must not
    // move the current row, which ue_edit and ue_del work on.
    dw_list->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row >= 1)
            dw_list->setRow(row);
    });

    // Nothing of the menu prints the label sheets: the list's own context
    // menu does.
    auto* sheets = new QAction(QStringLiteral("条码整页打印"), dw_list);
    sheets->setObjectName(QStringLiteral("barcodeprintall"));
    dw_list->addAction(sheets);
    dw_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(sheets, &QAction::triggered, this, [this] { ue_barcodeprintall(); });

    tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
    tv_1->onClicked = [this](long h) { tree->clicked(h, *dw_list); };
    frame::hideToolbarStrip(*this);
}

void w_product::open()
{
    setTitle(f_lang(title()));
    menu->applyWindowChanges();
    st_1->setText(f_lang(st_1->text()));
    if (gv_systype == QStringLiteral("3"))
        setTitle(QStringLiteral("收费项目管理"));
    // Reads a column's heading from its _t text object. The described text may come in double
    // quotes; they are stripped, or setHeading would write them back as part of the heading.
    auto heading = [this](const QString& column) {
        const QString name = column + QStringLiteral("_t");
        QString text = dw_list->describe(name + QStringLiteral(".text"));
        if (text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.mid(1, text.size() - 2);
        return text;
    };
    auto setHeading = [this](const QString& column, const QString& text) {
        dw_list->modify(column + QStringLiteral("_t.text=") + rt::quoteLiteral(text));
    };
    for (const char* col : {"productid", "productname", "producttype", "gg", "spell", "unit", "zl", "inprice", "price",
                            "price2", "price3", "price4", "price5", "manufacturer", "bzs", "maxnum", "minnum"}) {
        const QString c = QString::fromLatin1(col);
        setHeading(c, f_lang(heading(c)));
    }
    // A chain's shop lists its own products and categories.
    const brix::ShopScope shop = brix::shopScope();
    // The four stores are confined before anything is queued or retrieved, so the reads sent ahead
    // and the later ones run under the same shop scope.
    for (rt::DataWindow* dw : {dw_list, dw_type, dw_type2, dw_dict})
        shop.confine(dw->dataStore());
    // The opening's lists, the format and the first list in one round trip.
    rt::ReadAhead ahead(rt::sqlca());
    tree->readAhead(ahead);
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->dataStore().readAhead(ahead, {rt::Value(QStringLiteral("产品属性"))});
    bizcore::colFormatAhead(ahead, QStringLiteral("2"), QStringLiteral("Price"));
    dw_list->setTransObject(rt::sqlca());
    dw_list->dataStore().readAhead(ahead);
    ahead.send();
    tree->build();
    dw_dict->retrieve(rt::Value(QStringLiteral("产品属性")));
    // The rows of this dictionary name the rem columns in order: with four rows, rem1 to rem4 get
    // new headings while rem5 and rem6 keep those of the layout. A seventh row has no column to
    // name. The translation loop must follow, as it reads the headings set here.
    for (int r = 1; r <= dw_dict->rowCount() && r <= 6; ++r)
        setHeading(QStringLiteral("rem%1").arg(r),
                   bizcore::blankTrim(dw_dict->getItemString(r, QStringLiteral("name"))));
    for (const char* col : {"rem", "rem1", "rem2", "rem3", "rem4", "rem5", "rem6"}) {
        const QString c = QString::fromLatin1(col);
        setHeading(c, f_lang(heading(c)));
    }
    // The delivery lines' price format: the prices shown here are sale prices.
    const QString format = bizcore::colFormat(QStringLiteral("2"), QStringLiteral("Price"));
    for (const char* col : {"inprice", "price", "price2", "price3", "price4", "price5"})
        dw_list->modify(QString::fromLatin1(col) + QStringLiteral(".format=") + rt::quoteLiteral(format));
    f_setwidth(*dw_list);
    ue_refresh();
}

void w_product::close() { f_getwidth(*dw_list); }

void w_product::activate() { gv_window = this; }

void w_product::resize(int sizeType, int, int)
{
    // The border does not resize the window: restored, it keeps its laid-out
    // size (maximising and restoring stay the title bar's).
    const QSize laidOut(rt::unitsToPixels(kWidth, rt::Axis::X), rt::unitsToPixels(kHeight, rt::Axis::Y));
    // The sizes are compared in pixels, since size() is in pixels and the two constants are in
    // units. The test also ends the chain: once the window has its laid-out size, the call goes on
    // to place the controls.
    if (sizeType == 0 && size() != laidOut) {
        resizeUnits(kWidth, kHeight);
        return;
    }
    const int w = widthUnits();
    const int h = heightUnits();
    // The line, the list and the tree follow the window's size.
    rt::setGeometryUnits(ln_1, 0, 192, std::max(0, w), 8);
    // 933 is the list's left edge and 41 the margin at its right; 500 covers the space above and
    // below. A window of 4000 by 2000 units gives a list of 3026 by 1500, and the floor of 200
    // takes over below a height of 700.
    rt::setGeometryUnits(dw_list, 933, 344, std::max(200, w - 933 - 41), std::max(200, h - 500));
    rt::setGeometryUnits(tv_1, 23, 344, 891, std::max(200, h - 500));
}

// Builds the filter text; an empty result means no filter. A category also takes in its
// subcategories, because a child's code begins with its parent's: for 01 the second test compares
// the first 2 characters, which 0103 passes too. The length must be that of the code without
// quotes.
QString w_product::listFilter(const QString& typeCode, const QString& key)
{
    QString filter;
    if (!typeCode.isEmpty())
        filter = QStringLiteral("(TypeCode = %1) OR (Left(TypeCode,%2) = %1)")
                     .arg(rt::quoteLiteral(typeCode))
                     .arg(typeCode.size());
    if (key.isEmpty())
        return filter;
    // The key may match the start of the product code or any part of the name, Spell or gg. The
    // three values go into one arg call, which replaces the markers in a single pass, so a typed
    // %1 is not taken for a marker.
    const QString search =
        QStringLiteral(
            "((ProductID Like %1) OR (ProductName LIKE %2) OR (Lower(Spell) LIKE %3) OR (Lower(gg) LIKE %3))")
            .arg(rt::quoteLiteral(key + u'%'), rt::quoteLiteral(u'%' + key + u'%'),
                 rt::quoteLiteral(u'%' + key.toLower() + u'%'));
    // The brackets are needed because AND binds tighter than OR; without them a product of exactly
    // this category would pass whatever the key.
    return filter.isEmpty() ? search : QStringLiteral("(") + filter + QStringLiteral(") AND ") + search;
}

// Reads the list again, then narrows it by the current tree item and the search text. The top item
// has an empty code, as has a tree without a current item, and so sets no category condition. The
// current row goes to the first one, so a row number kept from before the call no longer holds.
void w_product::ue_refresh()
{
    dw_list->setTransObject(rt::sqlca());
    dw_list->retrieve();
    QString code;
    rt::TreeViewItem item;
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    if (h > 0 && tv_1->getItem(h, item) == 1)
        code = item.data.toString();
    dw_list->setFilter(listFilter(code, bizcore::blankTrim(sle_name->text())));
    dw_list->filter();
    if (dw_list->rowCount() > 0) {
        dw_list->setRow(1);
        frame::highlightOnly(*dw_list, 1);
    }
}

void w_product::ue_add()
{
    // The editor's save carries the list's re-read with its commit.
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    brix::openByNameOrSay(QStringLiteral("w_product_edit"), rt::Value(QString()));
    ue_refresh();
}

void w_product::ue_edit()
{
    const int row = dw_list->getRow();
    if (row <= 0)
        return;
    const QString iid = dw_list->getItemDecimal(row, QStringLiteral("iid")).toShortString();
    const rt::RereadAfterCommit after({&dw_list->dataStore()});
    brix::openByNameOrSay(QStringLiteral("w_product_edit"), rt::Value(iid));
    ue_refresh();
}

void w_product::ue_del()
{
    const int row = dw_list->getRow();
    if (row <= 0)
        return;
    if (!ask(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    // The record is deleted by its IID, but stock and documents are looked up by the trimmed
    // product code, so both are taken from the row before the work begins.
    const rt::Value iid = dw_list->getItem(row, QStringLiteral("iid"));
    const QString pid = bizcore::blankTrim(dw_list->getItemString(row, QStringLiteral("productid")));
    rt::UnitOfWork unit;
    if (bizcore::productHasStock(pid)) {
        info(QStringLiteral("该商品还有库存，不允许删除！"));
        return;
    }
    if (bizcore::productInDocuments(pid)) {
        info(QStringLiteral("该商品已有单据记录，不允许删除！"));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    const bool stockGone = bizcore::deleteProductStockRows(pid);
    if (stockGone)
        t.execute(QStringLiteral("DELETE FROM T_Product WHERE IID = ?"), {iid});
    // The order of the tests matters: sqlCode is looked at only if the stock rows went, and commit
    // is tried only if both deletes succeeded. The row leaves the grid after the commit, so a
    // failed delete leaves the list as it was.
    if (!stockGone || t.sqlCode() != 0 || !unit.commit()) {
        t.rollback();
        info(kBusy);
        return;
    }
    dw_list->deleteRow(row);
}

void w_product::ue_delall()
{
    if (dw_list->rowCount() <= 0)
        return;
    if (!ask(QStringLiteral("您当前的操作，将会删除系统中的所有产品信息，您确定删除吗？")))
        return;
    rt::UnitOfWork unit;
    if (bizcore::anyProductReferenced()) {
        info(QStringLiteral("有商品还有库存或单据记录，不允许全部删除！"));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    const bool stockGone = bizcore::deleteAllProductStockRows();
    if (stockGone)
        t.execute(QStringLiteral("DELETE FROM T_Product"));
    // Code 100 means that no row was found, which is fine when everything is to go; ue_del accepts
    // 0 only.
    if (!stockGone || (t.sqlCode() != 0 && t.sqlCode() != 100) || !unit.commit()) {
        t.rollback();
        info(kBusy);
        return;
    }
    dw_list->reset();
}

void w_product::ue_export()
{
    dw_list->setRedraw(false);
    f_dwtoexcel(dw_list->dataStore(), rt::Value(f_lang(QStringLiteral("商品信息"))), rt::Value(QString()));
    dw_list->setRedraw(true);
}

void w_product::ue_print()
{
    rt::printSetup();
    f_printview(rt::Value(QString()), dw_list->dataStore());
}

void w_product::ue_barcodeprint()
{
    // A chain's products come in colours and sizes, each with its own
    // barcode: the till library's label window lists them one a row.
    brix::openByNameOrSay(rt::sqlca().isChainDatabase() ? QStringLiteral("pos::w_barcode_print")
                                                        : QStringLiteral("w_barcode_print"));
}

void w_product::ue_import()
{
    QString path;
    if (bizcore::SheetImport::chooseFile(path))
        importFile(path);
}

// Works without the file dialog, which ue_import shows first. The list is read again only after an
// import that went through, while the message is shown for each outcome.
void w_product::importFile(const QString& path)
{
    const bizcore::SheetImport::Result result = bizcore::importProducts(path);
    if (result.outcome == bizcore::SheetImport::Result::Imported)
        ue_refresh();
    info(bizcore::SheetImport::message(result, path));
}

// Prints one sheet with 36 bars of the same code for each listed row whose tick is not 0; a null
// tick counts as ticked. acceptText first takes in a tick still being edited.
void w_product::ue_barcodeprintall()
{
    dw_list->acceptText();
    for (int i = 1; i <= dw_list->rowCount(); ++i) {
        const rt::Value tick = dw_list->getItem(i, QStringLiteral("checkit"));
        if (!tick.isNull() && tick.toDecimal().isZero())
            continue;
        // The bars carry the code as stored; the text line shows it trimmed.
        const QString code = dw_list->getItemString(i, QStringLiteral("productid"));
        for (int n = 1; n <= 36; ++n)
            dw_tm_a4->modify(QStringLiteral("ole_%1.value=%2").arg(n).arg(rt::quoteLiteral(code)));
        dw_tm_a4->reset();
        dw_tm_a4->insertRow(0);
        dw_tm_a4->setItem(1, QStringLiteral("productid"), bizcore::blankTrim(code));
        dw_tm_a4->setItem(1, QStringLiteral("productname"),
                          bizcore::blankTrim(dw_list->getItemString(i, QStringLiteral("productname"))));
        dw_tm_a4->setItem(1, QStringLiteral("gg"), bizcore::blankTrim(dw_list->getItemString(i, QStringLiteral("gg"))));
        // Stops at the first sheet that fails and names its code. The sheets before it have
        // already gone to f_print, so a second run repeats them while their ticks stand.
        if (f_print(rt::Value(QStringLiteral("P")), dw_tm_a4->dataStore()) != 1) {
            info(QStringLiteral("条码打印没有成功：") + bizcore::blankTrim(code));
            return;
        }
    }
}

void w_product::pb_add_clicked()
{
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    rt::TreeViewItem item;
    if (h <= 0 || tv_1->getItem(h, item) != 1) {
        info(QStringLiteral("请选择上级分类后再增加！"));
        return;
    }
    const QString parent = item.data.toString();
    // Each level adds two characters to the code, so a code of 2 * kMaxLevel characters is already
    // at the lowest level.
    if (parent.size() >= 2 * bizcore::CategoryTree::kMaxLevel) {
        info(QStringLiteral("已经是末级分类，不能再增加！"));
        return;
    }
    // An empty code stands for a full parent: with two digits for each level, 01 has room for 0101
    // to 0199.
    const QString code = tree->nextChildCode(parent);
    if (code.isEmpty()) {
        info(QStringLiteral("该分类下已有99个下级分类，不能再增加！"));
        return;
    }
    // Code 0103 goes over as "0103,", with nothing after the comma because there is no name yet.
    // The name comes back in the shared message object, so it has to be read before another window
    // can overwrite it.
    const rt::WindowRef dlg = brix::openByNameOrSay(QStringLiteral("w_prodtype_edit"), rt::Value(code + u','));
    Q_UNUSED(dlg);
    const QString name = rt::message().stringParm.toString();
    if (name.isEmpty())
        return;
    tree->added(h, code, name);
}

void w_product::pb_edit_clicked()
{
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    rt::TreeViewItem item;
    if (h <= 0 || tv_1->getItem(h, item) != 1 || item.data.toString().isEmpty()) {
        info(QStringLiteral("请选择分类后再修改！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("w_prodtype_edit"), rt::Value(item.data.toString() + u',' + item.label));
    const QString name = rt::message().stringParm.toString();
    if (name.isEmpty())
        return;
    tree->renamed(h, name);
}

void w_product::pb_del_clicked()
{
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    rt::TreeViewItem item;
    if (h <= 0 || tv_1->getItem(h, item) != 1)
        return;
    const QString code = item.data.toString();
    const QString name = item.label;
    if (code.isEmpty()) {
        info(QStringLiteral("不能删除全部类别！"));
        return;
    }
    // The item's own flag is tested first, and hasChildren is asked only when it is false. Without
    // this guard the subcategories would stay behind with no parent.
    if (item.children || tree->hasChildren(code)) {
        info(QStringLiteral("请先删除【") + name + QStringLiteral("】的下级分类后，再删除该分类！"));
        return;
    }
    if (!ask(QStringLiteral("您确定要删除【") + name + QStringLiteral("】吗？")))
        return;
    rt::UnitOfWork unit;
    if (bizcore::categoryHoldsProducts(code)) {
        info(QStringLiteral("【") + name + QStringLiteral("】下还有产品，不能删除该分类！"));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    // The DictName condition confines the delete to product categories, as other dictionaries in
    // this table may use the same code.
    t.execute(QStringLiteral("DELETE FROM T_Sys_Dict WHERE DictName = '商品类别' AND Code = ?"), {rt::Value(code)});
    if (t.sqlCode() != 0 || !unit.commit()) {
        t.rollback();
        info(kBusy);
        return;
    }
    // Comes after the commit: a failed delete has returned above, and the tree then keeps its
    // item.
    tree->removed(h);
}
