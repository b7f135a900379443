/*
 * Lists stock rows in a grid beside a category tree and starts printing, export, price changes,
 * deletion and maintenance runs on them. The search boxes feed takeQuery, which adapts the
 * layout's statement and returns its arguments; ue_refresh retrieves with them and then applies
 * the two numeric limits in memory. openingReads sends ahead reads that open consumes, so both
 * have to build the same queries. m_shops and the position in the shop drop-down together decide
 * whose stock is read, and ue_price, ue_del and ue_new set m_wrote so that the refresh after them
 * sees their result.
 */
#include "business/stock/w_store.h"

#include "business/documents/list_number.h"
#include "business/masterdata/category_tree.h"
#include "business/masterdata/w_product_find.h"
#include "business/menus/m_store.h"
#include "business/stock/reorganise.h"
#include "business/stock/stock_row_delete.h"
#include "business/stock/w_store_acc.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

#include <QProgressDialog>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// A number as the limits read it: optional sign, digits, optional decimals.
QString numberIn(const QString& text)
{
    // The text goes through a double and back with 15 significant digits, which gives a plain
    // number to put into a filter: " 007.50 " becomes 7.5, while "abc" becomes an empty string.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() ? QString::number(t.toDouble(), 'g', 15) : QString();
}

// Of several settings rows for one column, the lowest IID with a non-empty format wins. formatOf
// and openingReads share this text so that the read sent ahead and the later read are the same
// statement.
const QString kFormatOf = QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE ColName = ? AND "
                                         "COALESCE(ShowFormat, '') <> '' ORDER BY IID LIMIT 1");

// An empty result means that no format is set; open then lets the price columns fall back on the
// amount format.
QString formatOf(const char* column)
{
    QList<rt::Value> row;
    rt::sqlca().selectInto(kFormatOf, {rt::Value(QString::fromLatin1(column))}, row);
    return row.isEmpty() || row.first().isNull() ? QString() : row.first().toString();
}

// Shared by fillStoreChoice and storeChoiceAhead, so that both read with the same layout and
// connection.
void storeChoiceList(rt::DataStore& stores)
{
    stores.setDataObject(QStringLiteral("dw_dict_list"));
    stores.setTransObject(rt::sqlca());
}

const QString kStoreDict = QStringLiteral("0006");

} // namespace

// Rebuilds the list from nothing and selects 全部 again, so a store chosen before is dropped. Its
// query has to stay the same as the one storeChoiceAhead sends.
void bizcore::fillStoreChoice(rt::DropDownListBox& choice, qint32 shop)
{
    rt::DataStore stores;
    storeChoiceList(stores);
    // One shop's stores alone: the office's own are no shop's.
    if (shop > 0)
        brix::shopScope(shop).confine(stores);
    {
        // The report scope covers just the retrieve and ends before the control is filled.
        const brix::ReportRead read(shop);
        stores.retrieve(rt::Value(kStoreDict));
    }
    choice.reset();
    choice.addItem(QStringLiteral("全部"));
    for (int r = 1; r <= stores.rowCount(); ++r) {
        const QString name = stores.getItemString(r, QStringLiteral("name"));
        // findItem gives less than 1 for a name not yet listed. With every shop's stores read, the
        // same name can come more than once; it is listed once, and choosing it matches that name
        // in whichever shops the stock query reads.
        if (choice.findItem(name) < 1)
            choice.addItem(name);
    }
    choice.selectItem(1);
}

// Layout, confinement and argument repeat those of fillStoreChoice; a change to one has to be made
// in the other, or the later retrieve would ask something else than what was sent ahead.
void bizcore::storeChoiceAhead(rt::ReadAhead& ahead, qint32 shop)
{
    rt::DataStore stores;
    storeChoiceList(stores);
    if (shop > 0)
        brix::shopScope(shop).confine(stores);
    stores.readAhead(ahead, {rt::Value(kStoreDict)});
}

QString bizcore::shopStockRefused() { return f_lang(QStringLiteral("门店的库存只能由该门店修改！")); }

// 全部 comes back as an empty string, which takeQuery takes as no store condition.
QString bizcore::chosenStore(const rt::DropDownListBox& choice)
{
    return choice.text() == u"全部" ? QString() : choice.text();
}

QString bizcore::productSearchExpression(const QString& text, bool matchSize)
{
    const QString anyLower = rt::quoteLiteral(u'%' + text.toLower() + u'%');
    // The arg call with three texts fills all places in one pass, so a "%2" typed by the user is
    // not taken for a place marker. For the text AB the patterns are AB% on the code, %AB% on the
    // name and %ab% on the lowered spelling. Wildcards typed by the user keep their effect.
    QString e = QStringLiteral("(ProductID Like %1) OR (ProductName Like %2) OR (Lower(Spell) Like %3)")
                    .arg(rt::quoteLiteral(text + u'%'), rt::quoteLiteral(u'%' + text + u'%'), anyLower);
    if (matchSize)
        e += QStringLiteral(" OR (Lower(gg) Like %1)").arg(anyLower);
    return e;
}

// Works in memory on the rows that products already holds. An empty name clears the filter instead
// of searching, so a list of several products leads to the picker.
bool bizcore::findProduct(rt::DataWindow& products, rt::SingleLineEdit& name, rt::SingleLineEdit& pid, bool matchSize)
{
    const QString text = name.text().trimmed();
    products.setFilter(text.isEmpty() ? QString() : productSearchExpression(text, matchSize));
    products.filter();
    if (products.rowCount() == 0) {
        name.clear();
        pid.clear();
        name.setFocus();
        return false;
    }
    if (products.rowCount() == 1) {
        // The one match is the row shown: no second pass to find it again.
        pid.setText(products.getItemString(1, QStringLiteral("productid")));
        name.setText(products.getItemString(1, QStringLiteral("productname")));
        return true;
    }
    // Cleared so that an object left in the message by an earlier dialog cannot pass for this
    // picker's answer.
    rt::message().clear();
    // No store part: the comma keeps a comma in the text part of the search.
    rt::openWithParm(QStringLiteral("w_product_find"), rt::Value(u',' + text));
    const ProductPickResult* pick = rt::message().object<ProductPickResult>();
    if (!pick || pick->cancelled || pick->picks.isEmpty()) {
        // Nothing chosen is as nothing found.
        name.clear();
        pid.clear();
        name.setFocus();
        return false;
    }
    // The result can hold several picks; the first alone counts here.
    const QString chosen = pick->picks.first().productId;
    // Narrowing the list to the chosen code brings that product to row 1, where its name is read.
    products.setFilter(QStringLiteral("productid = ") + rt::quoteLiteral(chosen));
    products.filter();
    if (products.rowCount() < 1)
        return false;
    name.setText(products.getItemString(1, QStringLiteral("productname")));
    pid.setText(chosen);
    return true;
}

// For ls_ck and s.Ck, "(:ls_ck = '' OR s.Ck = :ls_ck)" becomes "s.Ck = :ls_ck". The match is
// literal, so the layout has to write the condition with this exact spacing and case; any other
// form is left unchanged. Callers must check that the value is not empty first, because the short
// form would then match empty columns only. The statement is taken by value, so the caller's own
// copy keeps its OR form.
QString bizcore::chosenOnly(QString select, const QString& argument, const QStringList& columns)
{
    for (const QString& column : columns)
        select.replace(QStringLiteral("(:%1 = '' OR %2 = :%1)").arg(argument, column),
                       QStringLiteral("%1 = :%2").arg(column, argument));
    return select;
}

// The table is built on the first call and shared by all windows of this class; each event name
// maps to the method that handles it.
const rt::EventTable<w_store>& w_store::userEvents()
{
    static const rt::EventTable<w_store> table{{"ue_refresh", &w_store::ue_refresh}, {"ue_print", &w_store::ue_print},
                                               {"ue_export", &w_store::ue_export},   {"ue_price", &w_store::ue_price},
                                               {"ue_del", &w_store::ue_del},         {"ue_new", &w_store::ue_new},
                                               {"ue_view", &w_store::ue_view}};
    return table;
}

// Creates the controls and connects their handlers; the retrieves belong to openingReads and open.
w_store::w_store()
{
    setTitle(QStringLiteral("库存查询"));
    resizeUnits(5001, 2416);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_store;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    // The hidden controls carry data only: sle_pid the code of the product picked, dw_type and
    // dw_type2 the stores behind the category tree, dw_product the list that findProduct searches.
    static const rt::ControlRow controls[] = {
        {Line, "ln_1", "", 0, 192, 5001, 8, 0, FlatLine},
        {Text, "st_1", "仓库：", 27, 236, 200, 72},
        {DropDown, "ddplb_ck", "", 230, 220, 500, 92, 30},
        {Text, "st_pp", "品牌：", 770, 236, 200, 72, 0, LinkLook},
        {Edit, "sle_pp", "", 970, 220, 420, 92, 70},
        {Text, "st_2", "商品名称：", 1430, 236, 330, 72},
        {Edit, "sle_name", "", 1760, 220, 700, 92, 40, SelectOnFocus},
        {Text, "st_3", "库存小于：", 2500, 236, 330, 72},
        {Edit, "sle_num", "", 2830, 220, 300, 92, 60},
        {Text, "st_4", "保质期小于：", 3170, 236, 400, 72},
        {Edit, "sle_bzq", "", 3570, 220, 300, 92, 50},
        {PictureButton, "pb_find", "Preview!", 3910, 216, 110, 96, 20},
        {Text, "st_shop", "门店：", 4060, 236, 200, 72},
        {DropDown, "ddlb_shop", "", 4260, 220, 560, 92, 90},
        {Edit, "sle_pid", "", 0, 220, 10, 92, 0, Hidden},
        {Grid, "dw_type2", "bizcore::dw_dict", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Grid, "dw_type", "bizcore::dw_dict", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Grid, "dw_product", "dw_product_find", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Tree, "tv_1", "", 23, 340, 800, 1900, 80},
        // Enter in the grid moves on like Tab, by a focus call.
        {Grid, "dw_bill", "dw_store_query", 840, 340, 4120, 1900, 10, EnterNextColumn},
    };
    rt::ControlSet(this, c, controls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("ddplb_ck", ddplb_ck)
        .bind("st_pp", st_pp)
        .bind("sle_pp", sle_pp)
        .bind("st_2", st_2)
        .bind("sle_name", sle_name)
        .bind("st_3", st_3)
        .bind("sle_num", sle_num)
        .bind("st_4", st_4)
        .bind("sle_bzq", sle_bzq)
        .bind("pb_find", pb_find)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop)
        .bind("sle_pid", sle_pid)
        .bind("dw_type2", dw_type2)
        .bind("dw_type", dw_type)
        .bind("dw_product", dw_product)
        .bind("tv_1", tv_1)
        .bind("dw_bill", dw_bill);
    pb_find->onClicked = [this] { ue_refresh(); };
    // The brand picked, or none when the picker closes without a choice;
    // the next query takes it.
    st_pp->onClicked = [this] {
        // Without this, an answer left by an earlier dialog would be taken as the brand when the
        // picker gives none.
        rt::message().clear();
        brix::openByNameOrSay(QStringLiteral("w_dict_select"), rt::Value(QStringLiteral("品牌")));
        const rt::Value answer = rt::message().stringParm;
        sle_pp->setText(answer.isNull() ? QString() : answer.toString());
    };
    frame::useListGridRules(*dw_bill);

    // The tree works on tv_1 and the two hidden stores, so it can be made only after the bind
    // calls have filled those pointers.
    m_tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
    tv_1->onClicked = [this](long h) { m_tree->clicked(h, *dw_bill); };
    sle_name->onKey = [this](int key, int) {
        if (key == 13)
            sle_name_enter();
    };
    st_3->onDoubleClicked = [this] { st_recount_doubleclicked(); };
    st_4->onDoubleClicked = [this] { st_recount_doubleclicked(); };
    st_2->onDoubleClicked = [this] { st_2_doubleclicked(); };
    // Both stay hidden unless open finds shops to offer.
    st_shop->setVisible(false);
    ddlb_shop->setVisible(false);
    frame::hideToolbarStrip(*this);
}

// Defined here because unique_ptr needs the complete CategoryTree to delete it, and the header
// only declares that class.
w_store::~w_store() = default;

// The order counts: the shops come first, since chosenShop depends on them, then formats and tree,
// and last the stores and the stock. Where a shop choice is offered, the last two are read inside
// a report read of the chosen shops; otherwise they are the session's own.
void w_store::open()
{
    setTitle(f_lang(title()));
    menu->applyWindowChanges();
    for (rt::StaticText* st : {st_1, st_2, st_3})
        st->setText(f_lang(st->text()));
    rt::Transaction& t = rt::sqlca();
    dw_product->setTransObject(t);
    // Kept translated but without a shop, because ue_refresh builds the full title from it on each
    // run and would otherwise append one shop name after another.
    m_title = title();
    // Each read here takes its answer from the opening's declared reads.
    m_shops = bizcore::report::officeShops(t);
    const bool offered = bizcore::report::fillShopChoice(*ddlb_shop, m_shops);
    dw_product->retrieve();
    if (offered) {
        st_shop->setText(f_lang(st_shop->text()));
        st_shop->setVisible(true);
        ddlb_shop->setVisible(true);
        // Every shop's stock stays apart: each row names its shop.
        dw_bill->modify(QStringLiteral("regid.visible=1 regid_t.visible=1"));
        bizcore::report::nameShopColumn(dw_bill->dataStore(), m_shops);
        // Connected only after the shop list has been filled, so filling it starts no query. On a
        // change the stores are listed again before the refresh: a store of the former shop may
        // not exist in the new one, and the fill puts the choice back to 全部.
        ddlb_shop->onSelectionChanged = [this](int) {
            bizcore::fillStoreChoice(*ddplb_ck, chosenShop());
            ue_refresh();
        };
    }
    // Formats from the column settings, without a document kind.
    const QString amount = formatOf("Amount");
    const QString price = formatOf("Price");
    dw_bill->modify(QStringLiteral("amount.format=") + rt::quoteLiteral(amount));
    // The batch column as the column settings name it ("串号" where it holds serials).
    if (!gv_phname.trimmed().isEmpty())
        dw_bill->modify(QStringLiteral("ph_t.text=") + rt::quoteLiteral(gv_phname));
    // Cost and retail price share one format, and without a price format they take that of the
    // amount.
    const QString priceFormat = price.isEmpty() ? amount : price;
    dw_bill->modify(QStringLiteral("price.format=") + rt::quoteLiteral(priceFormat) + QStringLiteral(" inprice.format=")
                    + rt::quoteLiteral(priceFormat));
    dw_type->setTransObject(t);
    dw_type2->setTransObject(t);
    m_tree->build();
    const qint32 shop = chosenShop();
    if (shop == 0) {
        bizcore::fillStoreChoice(*ddplb_ck);
        ue_refresh();
        return;
    }
    // The chosen shops' stores and their first stock in one report read:
    // the reads below take their answers from it (on a standby the stock
    // is read there, as any refresh of it).
    const brix::ReportRead read(shop);
    // Declared after the report read and so destroyed before it: the reads sent ahead never
    // outlive the scope in which they answer.
    rt::ReadAhead ahead(t);
    bizcore::storeChoiceAhead(ahead, shop);
    // The store box has no entries yet, so its text is empty, which takeQuery treats just like the
    // 全部 selected by the fill below. The statement and arguments sent here are therefore the ones
    // ue_refresh asks for.
    dw_bill->dataStore().readAhead(ahead, takeQuery());
    ahead.send();
    bizcore::fillStoreChoice(*ddplb_ck, shop);
    ue_refresh();
}

// Sends the reads together so that open need not wait for each in turn. Any change to a query in
// open has to be made here as well, or its read finds no answer waiting.
void w_store::openingReads(rt::ReadAhead& ahead)
{
    // The lists and formats, and the first query where no shops are
    // offered: they open on 全部门店, read in a transaction of its own
    // (its stores too).
    rt::Transaction& t = rt::sqlca();
    const bool shops = bizcore::report::officeShopsAhead(ahead, t);
    dw_product->setTransObject(t);
    dw_product->dataStore().readAhead(ahead);
    for (const char* column : {"Amount", "Price"})
        ahead.add(kFormatOf, {rt::Value(QString::fromLatin1(column))});
    m_tree->readAhead(ahead);
    if (shops)
        return;
    bizcore::storeChoiceAhead(ahead);
    // takeQuery also leaves its statement in the grid and in m_current, so the first refresh with
    // the same boxes does not set it again.
    dw_bill->dataStore().readAhead(ahead, takeQuery());
}

// The order has to match the arguments of the grid's layout: store, brand, product, then 1 or 0
// for whether cost and retail price may be shown. An empty brand box is sent as "%" alone.
QList<rt::Value> w_store::queryArguments(const QString& store, const QString& pid) const
{
    // Prices the user may not see never reach the grid, its print or export.
    const rt::Value cost(f_getright(rt::Value(QStringLiteral("100103"))) == 1 ? 1 : 0);
    const rt::Value price(f_getright(rt::Value(QStringLiteral("100104"))) == 1 ? 1 : 0);
    return {rt::Value(store), rt::Value(brandPrefix(sle_pp->text().trimmed())), rt::Value(pid), cost, price};
}

void w_store::activate() { gv_window = this; }

// Key 0, the session's own stock, and a key that m_shops does not hold both give an empty label.
QString w_store::shopLabel(qint32 shop) const
{
    for (const bizcore::report::ShopChoice& s : m_shops)
        if (s.key == shop && shop != 0)
            return s.label;
    return QString();
}

// Position 1 in the drop-down stands for m_shops.at(0), so the list and the control must keep the
// same order. Without shops or without a selection the result is 0, the session's own stock.
qint32 w_store::chosenShop() const
{
    const int at = ddlb_shop->selectedIndex();
    return m_shops.isEmpty() || at < 1 ? 0 : m_shops.at(at - 1).key;
}

void w_store::resize(int, int, int)
{
    // The tree and the grid fill the client below the query row, their
    // foot clear of its edge, whatever size the window takes: the grid's
    // totals row and scroll bar stay in view, maximised too.
    QWidget* c = dw_bill->parentWidget();
    if (!c)
        return;
    // Both margins are given in layout units and turned into pixels for their own axis. The
    // controls keep their upper left corner and the tree its width; the floor of 80 pixels below
    // prevents a tiny or negative size when the client is smaller than the space above or beside
    // them.
    const int bottom = c->height() - rt::unitsToPixels(24, rt::Axis::Y);
    const int right = c->width() - rt::unitsToPixels(41, rt::Axis::X);
    dw_bill->setGeometry(dw_bill->x(), dw_bill->y(), std::max(80, right - dw_bill->x()),
                         std::max(80, bottom - dw_bill->y()));
    tv_1->setGeometry(tv_1->x(), tv_1->y(), tv_1->width(), std::max(80, bottom - tv_1->y()));
}

// For "5" and "30" the filter is "amount < 5 AND daysafter(today(), date(dqsj)) <= 30". A date
// already past gives a negative number of days, so expired stock passes a limit of 0 or more too.
// With both texts empty the result is empty, which removes the filter.
QString w_store::limitsFilter(const QString& num, const QString& days)
{
    QStringList parts;
    const QString n = numberIn(num);
    if (!n.isEmpty())
        parts << QStringLiteral("amount < ") + n;
    const QString d = numberIn(days);
    if (!d.isEmpty())
        parts << QStringLiteral("daysafter(today(), date(dqsj)) <= ") + d;
    return parts.join(QStringLiteral(" AND "));
}

// "a!b" becomes "a!!b%", and an empty text becomes "%".
QString w_store::brandPrefix(const QString& typed)
{
    QString out;
    for (QChar ch : typed) {
        // "%" and "_" typed stay wildcards; only the escape character itself
        // is made plain, so that no engine reads a typed character as one.
        if (ch == u'!')
            out += u'!';
        out += ch;
    }
    return out + u'%';
}

// Turns the search boxes into the grid's statement and arguments without retrieving, so that it
// serves both the reads sent ahead and ue_refresh.
QList<rt::Value> w_store::takeQuery()
{
    const QString ck = bizcore::chosenStore(*ddplb_ck);
    // Emptying the name also drops the product picked earlier; its hidden code would otherwise go
    // on narrowing the query.
    if (sle_name->text().trimmed().isEmpty())
        sle_pid->setText(QString());
    const QString pid = sle_pid->text().trimmed();
    // The layout's statement is saved once, before the first change. Each query starts from this
    // copy, because the replacements made by chosenOnly cannot be undone in the grid's own text.
    if (m_select.isEmpty())
        m_select = dw_bill->dataStore().getSQLSelect();
    QString select = m_select;
    // An empty store keeps the OR form, whose first half then lets every store through; the same
    // holds for the product below.
    if (!ck.isEmpty())
        select = bizcore::chosenOnly(select, QStringLiteral("ls_ck"), {QStringLiteral("s.Ck")});
    if (!pid.isEmpty())
        select = bizcore::chosenOnly(select, QStringLiteral("ls_pid"), {QStringLiteral("s.PID")});
    // One shop's rows alone: the office's own stock is no shop's, though
    // its report read sees it beside the shop's.
    const qint32 shop = chosenShop();
    // Serves for comparison only. The shop condition is added by confine after the statement has
    // been set, so select alone would not show that another shop was chosen. Only a positive key
    // means one shop; 0 and 全部门店 leave the statement unconfined.
    const QString held = shop > 0 ? select + QStringLiteral("\n") + brix::regIdText(shop) : select;
    // Going from one named store to another changes an argument but not the text, so the statement
    // is set only when its form or the shop differs.
    if (held != m_current) {
        dw_bill->dataStore().setSQLSelect(select);
        if (shop > 0)
            brix::shopScope(shop).confine(dw_bill->dataStore());
        m_current = held;
    }
    dw_bill->setTransObject(rt::sqlca());
    return queryArguments(ck, pid);
}

void w_store::ue_refresh()
{
    // Taken before the retrieve, which replaces the rows.
    const int row = dw_bill->getRow();
    dw_bill->setRedraw(false);
    const QList<rt::Value> args = takeQuery();
    // exchange hands over the flag and resets it in one step, so only the first read after a write
    // is sent to the primary.
    brix::retrieveReport(*dw_bill, chosenShop(), args, std::exchange(m_wrote, false));
    if (!m_shops.isEmpty())
        setTitle(m_title + QStringLiteral(" - ") + ddlb_shop->text());
    // Read from the boxes on each refresh, so limits typed since the last query take effect
    // without being part of the statement.
    dw_bill->setFilter(limitsFilter(sle_num->text(), sle_bzq->text()));
    dw_bill->filter();
    // The highlight returns to the row number, not to the record: after a deletion it falls on the
    // row that moved up, and past the new end nothing is highlighted here.
    if (row >= 1 && row <= dw_bill->rowCount())
        frame::highlightOnly(*dw_bill, row);
    dw_bill->setRedraw(true);
}

void w_store::ue_print()
{
    if (dw_bill->rowCount() == 0)
        return;
    // Cancel in the set-up still previews.
    rt::printSetup();
    f_printview(rt::Value(QStringLiteral("A4")), dw_bill->dataStore());
}

void w_store::ue_export()
{
    const QDateTime now = rt::now();
    f_dwtoexcel(dw_bill->dataStore(), rt::Value(QStringLiteral("库存")),
                rt::Value(QStringLiteral("时间：") + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
}

qint32 w_store::rowShop(int row) const { return bizcore::report::rowShop(dw_bill->dataStore(), row, m_shops); }

// Shows the refusal itself, so callers just return on false. The row has to be in range already,
// because its shop is read from the grid.
bool w_store::ownRow(int row)
{
    if (rowShop(row) == 0)
        return true;
    // The office's writes stay its own: a shop's row is the shop's to change.
    rt::messageBox(gs_msgtitle, bizcore::shopStockRefused(), rt::Icon::Information, rt::Buttons::Ok);
    return false;
}

void w_store::ue_price()
{
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount() || !ownRow(row))
        return;
    // The key travels as text; w_chg_price turns it back into a number when it opens.
    rt::openWithParm(QStringLiteral("w_chg_price"), rt::Value(dw_bill->getItemString(row, QStringLiteral("iid"))));
    // Nothing is learnt here of how the dialog ended, so a cancelled change counts as a write too;
    // that costs no more than one read on the primary.
    m_wrote = true;
    ue_refresh();
}

void w_store::ue_del()
{
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount())
        return;
    if (!ownRow(row))
        return;
    // The amount is the one last read into the grid, and an empty one counts as zero. Stock booked
    // since then is met by the deletion's own refusal below.
    const rt::Value amount = dw_bill->getItem(row, QStringLiteral("amount"));
    if (!amount.isNull() && !amount.toDecimal().isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("只能删除库存为0的记录！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    const bizcore::CommandOutcome out =
        bizcore::deleteEmptyStockRow(dw_bill->getItemString(row, QStringLiteral("iid")));
    bizcore::tellLostAnswer(bizcore::LostUnit::Delete, out.lost);
    // An unknown outcome is handled like a success: the row may be gone, and reading the list
    // again shows whether it is.
    switch (out.kind) {
    case bizcore::CommandOutcome::Kind::Done:
    case bizcore::CommandOutcome::Kind::NotKnown:
        m_wrote = true;
        ue_refresh();
        return;
    case bizcore::CommandOutcome::Kind::Refused:
    case bizcore::CommandOutcome::Kind::Failed: break;
    }
    // A refusal (the row gone, or holding stock now) says nothing more.
    rt::messageBox(gs_msgtitle, QStringLiteral("库存清除没有成功！") + out.reason, rt::Icon::Information,
                   rt::Buttons::Ok);
}

int w_store::fu_seek(int li_flag) { return frame::seekRow(*dw_bill, li_flag); }

void w_store::ue_new()
{
    brix::openByNameOrSay(QStringLiteral("w_bill_in_edit"), rt::Value(QStringLiteral("0")));
    m_wrote = true;
    ue_refresh();
}

void w_store::ue_view()
{
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount())
        return;
    // The window is opened without a parameter and gets its row through showMovements, so a result
    // that is not a w_store_acc ends the action here.
    auto* acc = rt::open(QStringLiteral("w_store_acc")).as<w_store_acc>();
    if (!acc)
        return;
    // A shop's row: that shop's movements, read as the office reads it.
    const qint32 shop = rowShop(row);
    acc->showMovements(dw_bill->getItemString(row, QStringLiteral("ck")),
                       dw_bill->getItemString(row, QStringLiteral("pid")),
                       dw_bill->getItemString(row, QStringLiteral("pname")), shop, shopLabel(shop));
}

int w_store::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

QString w_store::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }

// Without a product chosen there is no refresh, and the grid keeps the rows of the last query.
void w_store::sle_name_enter()
{
    if (bizcore::findProduct(*dw_product, *sle_name, *sle_pid, true))
        ue_refresh();
}

// Runs only while the name box holds exactly the maintenance code, with no trimming. It takes the
// rows the grid shows, so the store, brand and limit choices also narrow what is recounted.
void w_store::st_recount_doubleclicked()
{
    if (sle_name->text() != bizcore::stockMaintenanceCode())
        return;
    QList<bizcore::RecountKey> keys;
    // The recount writes the session's own stock: a shop's rows are the
    // shop's to recount.
    for (int r = 1; r <= dw_bill->rowCount(); ++r)
        if (rowShop(r) == 0)
            keys.append({rt::Value(dw_bill->getItemString(r, QStringLiteral("ck")).trimmed()),
                         rt::Value(dw_bill->getItemString(r, QStringLiteral("pid")).trimmed()),
                         rt::Value(dw_bill->getItemString(r, QStringLiteral("ph")).trimmed())});
    // An empty label leaves out the cancel button. The window stays blocked during the run, and
    // the bar appears only if the work is expected to pass half a second.
    QProgressDialog progress(QStringLiteral("正在重新计算库存…"), QString(), 0, int(keys.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString failure;
    // Only a failure is reported; a successful recount ends without a message.
    if (!bizcore::recountStock(keys, failure, [&](int done, int) { progress.setValue(done); }))
        rt::messageBox(gs_msgtitle, QStringLiteral("库存计算没有成功！") + failure, rt::Icon::Information,
                       rt::Buttons::Ok);
}

// Takes the same maintenance code as the recount but no keys: the rows in the grid play no part in
// what is reorganised.
void w_store::st_2_doubleclicked()
{
    if (sle_name->text() != bizcore::stockMaintenanceCode())
        return;
    rt::messageBox(QString(), QStringLiteral("开始整理！"), rt::Icon::Information, rt::Buttons::Ok);
    // The total is not known yet, and a range of 0 to 0 shows a busy bar. The first callback sets
    // the real maximum, ahead of the value so that the progress is measured against the current
    // total.
    QProgressDialog progress(QStringLiteral("正在整理库存…"), QString(), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString failure;
    if (!bizcore::reorganiseStock(failure, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        })) {
        rt::messageBox(QString(), QStringLiteral("整理没有成功！") + failure, rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    rt::messageBox(QString(), QStringLiteral("整理完成！"), rt::Icon::Information, rt::Buttons::Ok);
}
