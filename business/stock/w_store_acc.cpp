/*
 * Runs the stock movement list window: a store choice and a product lookup feed one query, whose
 * rows fill the grid dw_bill. Opening, the find button, a product lookup and showMovements all end
 * in ue_refresh, which builds the statement from the layout's own, confines it to a shop if one is
 * set, and reads again. The hidden sle_pid carries the product ID that the query uses, while
 * sle_name is only what the user sees. Members remember the last statement and format sent, so
 * that a repeated refresh does not set them again.
 */
#include "business/stock/w_store_acc.h"

#include "business/documents/list_number.h"
#include "business/menus/m_store.h"
#include "business/stock/w_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

const rt::EventTable<w_store_acc>& w_store_acc::userEvents()
{
    static const rt::EventTable<w_store_acc> table{{"ue_print", &w_store_acc::ue_print},
                                                   {"ue_del", &w_store_acc::ue_del},
                                                   {"ue_refresh", &w_store_acc::ue_refresh},
                                                   {"ue_export", &w_store_acc::ue_export}};
    return table;
}

w_store_acc::w_store_acc()
{
    frame::hideToolbarStrip(*this);
    setTitle(QStringLiteral("库存变动查询"));
    resizeUnits(4686, 2416);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    menu = new m_store;
    menu->setParent(this);
    menu->attachTo(this);

    using namespace rt::ctl;
    // The last two rows are hidden helpers: dw_product holds the product list that a lookup
    // searches, and sle_pid the ID it found.
    static const rt::ControlRow controls[] = {
        {Text, "st_1", "仓库：", 23, 240, 251, 76},
        {DropDown, "ddplb_ck", "", 261, 228, 603, 100, 30},
        {Text, "st_2", "商品名称：", 901, 240, 384, 76},
        {Edit, "sle_name", "", 1271, 228, 1056, 100, 40, SelectOnFocus},
        {PictureButton, "pb_find", "Preview!", 2331, 228, 110, 96, 20},
        {Line, "ln_1", "", 0, 196, 4622, 8, 0, FlatLine},
        {Grid, "dw_bill", "dw_store_acc", 0, 348, 4622, 1808, 10, EnterNextColumn},
        {Grid, "dw_product", "dw_product_find", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Edit, "sle_pid", "", 0, 0, 0, 0, 0, Hidden},
    };
    // The member pointers are null until bind fills them, so the handlers and grid rules below
    // must come after this.
    rt::ControlSet(this, c, controls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("ddplb_ck", ddplb_ck)
        .bind("st_2", st_2)
        .bind("sle_name", sle_name)
        .bind("pb_find", pb_find)
        .bind("dw_bill", dw_bill)
        .bind("dw_product", dw_product)
        .bind("sle_pid", sle_pid);
    sle_name->onKey = [this](int key, int) {
        if (key == 13)
            sle_name_enter();
    };
    // An emptied box lets the next query list every product.
    sle_name->onModified = [this] {
        // The query reads sle_pid and not the visible name, so a leftover ID would keep filtering
        // by a product the box no longer shows.
        if (sle_name->text().isEmpty())
            sle_pid->clear();
    };
    pb_find->onClicked = [this] { ue_refresh(); };
    frame::useListGridRules(*dw_bill);
}

namespace {
// One text serves both the read ahead and ue_refresh. Null and empty formats are passed over, and
// of the rest the one with the lowest IID is taken.
const QString kAmountFormat = QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE ColName = 'Amount' AND "
                                             "COALESCE(ShowFormat, '') <> '' ORDER BY IID LIMIT 1");
} // namespace

// Queues the same reads that open() then makes. A read added to or changed in open() needs its
// counterpart here.
void w_store_acc::openingReads(rt::ReadAhead& ahead)
{
    // The product list, the stores and the first query: every store and
    // product of the session's own shop.
    rt::Transaction& t = rt::sqlca();
    dw_product->setTransObject(t);
    dw_product->dataStore().readAhead(ahead);
    bizcore::storeChoiceAhead(ahead);
    dw_bill->setTransObject(t);
    // Two empty arguments, as ue_refresh passes them while neither a store nor a product is
    // chosen.
    dw_bill->dataStore().readAhead(ahead, {rt::Value(QString()), rt::Value(QString())});
    ahead.add(kAmountFormat);
}

void w_store_acc::open()
{
    setTitle(f_lang(title()));
    // Kept after translation and without a shop label, so that showMovements can add a label each
    // time without piling them up.
    m_title = title();
    menu->applyWindowChanges();
    st_1->setText(f_lang(st_1->text()));
    st_2->setText(f_lang(st_2->text()));
    dw_product->setTransObject(rt::sqlca());
    dw_product->retrieve();
    // The store choice must be filled before the first refresh, which reads the chosen store from
    // it.
    bizcore::fillStoreChoice(*ddplb_ck);
    ue_refresh();
}

void w_store_acc::activate() { gv_window = this; }

// Narrows the statement step by step, the second call working on the result of the first. With
// nothing chosen the text comes back unchanged. A store is compared with two columns, Ck and Drck,
// a product with ProductID alone.
QString w_store_acc::selectFor(const QString& select, bool storeChosen, bool productChosen)
{
    QString sql = select;
    if (productChosen)
        sql = bizcore::chosenOnly(sql, QStringLiteral("ls_pid"), {QStringLiteral("ProductID")});
    if (storeChosen)
        sql = bizcore::chosenOnly(sql, QStringLiteral("ls_ck"), {QStringLiteral("Ck"), QStringLiteral("Drck")});
    return sql;
}

void w_store_acc::ue_refresh()
{
    // Taken before the read replaces the rows, to put the highlight back afterwards.
    const int row = dw_bill->getRow();
    const QString ck = bizcore::chosenStore(*ddplb_ck);
    const QString pid = sle_pid->text().trimmed();
    // Read from the grid once only. Later the grid holds a narrowed statement, and starting from
    // that would stack one choice's conditions on the next.
    if (m_select.isEmpty())
        m_select = dw_bill->dataStore().getSQLSelect();
    dw_bill->setRedraw(false);
    QString select = selectFor(m_select, !ck.isEmpty(), !pid.isEmpty());
    // Under the office's report read the chain's own lines show beside the
    // shop's: each part of the union takes the shop's alone.
    int marks = 0;
    // confineEach also reports how many marks it put in the text; that count decides how many
    // values are bound below.
    if (m_shop != 0)
        select = brix::shopScope(m_shop).confineEach(select, &marks);
    // The shop's key is bound, not in the text: another shop sets it anew.
    const QString current = QString::number(m_shop) + u'\n' + select;
    // The shop number is part of the key because two shops can share the same text: "3", a line
    // break and the statement differs from "5" with the same statement, so the new shop's key
    // still gets bound. With 3 marks the list holds the key three times.
    if (current != m_current) {
        dw_bill->dataStore().setSQLSelect(select, QList<rt::Value>(marks, rt::Value(brix::regIdText(m_shop))));
        m_current = current;
    }
    dw_bill->setTransObject(rt::sqlca());
    brix::retrieveReport(*dw_bill, m_shop, {rt::Value(ck), rt::Value(pid)});
    // The row is found again by its number, not by its document. If row 8 was current and only 5
    // rows came back, nothing is highlighted here.
    if (row >= 1 && row <= dw_bill->rowCount())
        frame::highlightOnly(*dw_bill, row);
    QList<rt::Value> format;
    rt::sqlca().selectInto(kAmountFormat, {}, format);
    // No row or a null leaves the grid's present format alone.
    if (!format.isEmpty() && !format.first().isNull()) {
        const QString f = rt::quoteLiteral(format.first().toString());
        if (f != m_format) {
            // The lines and their total change in one command, so they cannot show different
            // formats.
            dw_bill->modify(QStringLiteral("amount.format=") + f + QStringLiteral(" s_amount.format=") + f);
            m_format = f;
        }
    }
    dw_bill->setRedraw(true);
}

void w_store_acc::ue_print()
{
    if (dw_bill->rowCount() == 0)
        return;
    rt::printSetup();
    f_printview(rt::Value(QStringLiteral("A4")), dw_bill->dataStore());
}

// A right of 0 ends with a message. Otherwise the question follows, and only the answer 1 goes on
// to the refresh.
void w_store_acc::ue_del()
{
    if (f_getright(rt::Value(QStringLiteral("100203"))) == 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("您没有删除权限，请联系管理员授权！"), rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前单据吗？"), rt::Icon::Question, rt::Buttons::YesNo,
                       2)
        != 1)
        return;
    // The movement list offers no document to delete: nothing is written.
    ue_refresh();
}

void w_store_acc::ue_export()
{
    dw_bill->setRedraw(false);
    f_dwtoexcel(dw_bill->dataStore(), rt::Value(QStringLiteral("库存变动情况表")), rt::Value(QString()));
    dw_bill->setRedraw(true);
}

int w_store_acc::fu_seek(int li_flag) { return frame::seekRow(*dw_bill, li_flag); }

void w_store_acc::showMovements(const QString& store, const QString& pid, const QString& name, qint32 shop,
                                const QString& shopLabel)
{
    // A new shop refills the store choice, so this must run before the store is searched for
    // below. With the same shop, both the choice and the title stay as they are.
    if (shop != m_shop) {
        m_shop = shop;
        bizcore::fillStoreChoice(*ddplb_ck, shop);
        setTitle(shopLabel.isEmpty() ? m_title : m_title + QStringLiteral(" - ") + shopLabel);
    }
    int chosen = 1; // 全部
    // Items count from 1 and the first stands for all stores, so the search starts at 2. With the
    // items all, A, B, the store B selects 3, and an unknown name leaves 1.
    for (int i = 2; i <= ddplb_ck->totalItems(); ++i) {
        if (ddplb_ck->text(i) == store) {
            chosen = i;
            break;
        }
    }
    ddplb_ck->selectItem(chosen);
    // The ID is set directly, so the refresh needs no product lookup first.
    sle_pid->setText(pid);
    sle_name->setText(name);
    ue_refresh();
}

int w_store_acc::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

QString w_store_acc::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }

void w_store_acc::sle_name_enter()
{
    // When the lookup returns false the list keeps its rows.
    if (bizcore::findProduct(*dw_product, *sle_name, *sle_pid, false))
        ue_refresh();
}
