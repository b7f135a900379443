#include "business/stock/w_store.h"

#include "business/masterdata/category_tree.h"
#include "business/masterdata/w_product_find.h"
#include "business/menus/m_store.h"
#include "business/stock/reorganise.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/options.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

#include <QFrame>
#include <QProgressDialog>
#include <QRegularExpression>

namespace {

rt::StaticText* label(QWidget* parent, const char* name, const char* text, int x, int w)
{
    auto* t = new rt::StaticText(QString::fromUtf8(text), parent);
    t->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(t, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(t, x, 236, w, 72);
    return t;
}

rt::SingleLineEdit* edit(QWidget* parent, const char* name, int x, int w)
{
    auto* e = new rt::SingleLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(e, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(e, x, 220, w, 92);
    return e;
}

rt::DataWindow* hidden(QWidget* parent, const char* name, const QString& layout)
{
    auto* dw = new rt::DataWindow(parent);
    dw->setObjectName(QString::fromLatin1(name));
    dw->setDataObject(layout);
    dw->setFocusPolicy(Qt::NoFocus);
    dw->hide();
    return dw;
}

// A number as the limits read it: optional sign, digits, optional decimals.
QString numberIn(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() ? QString::number(t.toDouble(), 'g', 15) : QString();
}

QString formatOf(const char* column)
{
    QList<rt::Value> row;
    rt::sqlca().selectInto(QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE ColName = ? AND "
                                          "COALESCE(ShowFormat, '') <> '' ORDER BY IID LIMIT 1"),
                           {rt::Value(QString::fromLatin1(column))}, row);
    return row.isEmpty() || row.first().isNull() ? QString() : row.first().toString();
}

} // namespace

void bizcore::fillStoreChoice(rt::DropDownListBox& choice)
{
    rt::DataStore stores;
    stores.setDataObject(QStringLiteral("dw_dict_list"));
    stores.setTransObject(rt::sqlca());
    stores.retrieve(rt::Value(QStringLiteral("0006")));
    choice.addItem(QStringLiteral("全部"));
    for (int r = 1; r <= stores.rowCount(); ++r)
        choice.addItem(stores.getItemString(r, QStringLiteral("name")));
    choice.selectItem(1);
}

QString bizcore::chosenStore(const rt::DropDownListBox& choice)
{
    return choice.text() == u"全部" ? QString() : choice.text();
}

bool bizcore::findProduct(rt::DataWindow& products, rt::SingleLineEdit& name, rt::SingleLineEdit& pid)
{
    const QString text = name.text().trimmed();
    products.setFilter(text.isEmpty() ? QString() : w_product_find::searchExpression(text));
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
    rt::message().clear();
    // No store part: the comma keeps a comma in the text part of the search.
    rt::openWithParm(QStringLiteral("w_product_find"), rt::Value(u',' + text));
    const ProductPickResult* pick = rt::message().object<ProductPickResult>();
    if (!pick || pick->cancelled || pick->picks.isEmpty())
        return false; // a cancelled picker changes nothing
    const QString chosen = pick->picks.first().productId;
    products.setFilter(QStringLiteral("productid = ") + rt::quoteLiteral(chosen));
    products.filter();
    if (products.rowCount() < 1)
        return false;
    name.setText(products.getItemString(1, QStringLiteral("productname")));
    pid.setText(chosen);
    return true;
}

QString bizcore::chosenOnly(QString select, const QString& argument, const QStringList& columns)
{
    for (const QString& column : columns)
        select.replace(QStringLiteral("(:%1 = '' OR %2 = :%1)").arg(argument, column),
                       QStringLiteral("%1 = :%2").arg(column, argument));
    return select;
}

const rt::EventTable<w_store>& w_store::userEvents()
{
    static const rt::EventTable<w_store> table{{"ue_refresh", &w_store::ue_refresh},
                                               {"ue_print", &w_store::ue_print},
                                               {"ue_export", &w_store::ue_export},
                                               {"ue_price", &w_store::ue_price},
                                               {"ue_del", &w_store::ue_del}};
    return table;
}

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

    auto* ln_1 = new QFrame(c);
    ln_1->setObjectName(QStringLiteral("ln_1"));
    ln_1->setFrameShape(QFrame::HLine);
    rt::setGeometryUnits(ln_1, 0, 192, 5001, 8);

    st_1 = label(c, "st_1", "仓库：", 27, 200);
    ddplb_ck = new rt::DropDownListBox(c);
    ddplb_ck->setObjectName(QStringLiteral("ddplb_ck"));
    rt::setControlFont(ddplb_ck, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(ddplb_ck, 230, 220, 500, 92);
    st_pp = label(c, "st_pp", "品牌：", 770, 200);
    sle_pp = edit(c, "sle_pp", 970, 420);
    st_2 = label(c, "st_2", "商品名称：", 1430, 330);
    sle_name = edit(c, "sle_name", 1760, 700);
    sle_name->raise();
    st_3 = label(c, "st_3", "库存小于：", 2500, 330);
    sle_num = edit(c, "sle_num", 2830, 300);
    st_4 = label(c, "st_4", "保质期小于：", 3170, 400);
    sle_bzq = edit(c, "sle_bzq", 3570, 300);
    pb_find = new rt::PictureButton(QStringLiteral("Preview!"), c);
    pb_find->setObjectName(QStringLiteral("pb_find"));
    rt::setGeometryUnits(pb_find, 3910, 216, 110, 96);
    pb_find->onClicked = [this] { ue_refresh(); };
    sle_pid = edit(c, "sle_pid", 0, 10);
    sle_pid->hide();

    dw_type2 = hidden(c, "dw_type2", QStringLiteral("bizcore::dw_dict"));
    dw_type = hidden(c, "dw_type", QStringLiteral("bizcore::dw_dict"));
    dw_product = hidden(c, "dw_product", QStringLiteral("dw_product_find"));

    tv_1 = new rt::TreeView(c);
    tv_1->setObjectName(QStringLiteral("tv_1"));
    rt::setControlFont(tv_1, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(tv_1, 23, 340, 800, 1900);

    dw_bill = new rt::DataWindow(c);
    dw_bill->setObjectName(QStringLiteral("dw_bill"));
    dw_bill->setDataObject(QStringLiteral("dw_store_query"));
    dw_bill->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_bill->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_bill, 840, 340, 4120, 1900);
    frame::useListGridRules(*dw_bill);
    // Enter in the grid moves on like Tab, by a focus call.
    dw_bill->setEnterAction(rt::DataWindow::EnterAction::NextColumn);

    m_tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
    tv_1->onClicked = [this](long h) { m_tree->clicked(h, *dw_bill); };
    sle_name->onKey = [this](int key, int) {
        if (key == 13)
            sle_name_enter();
    };
    st_3->onDoubleClicked = [this] { st_recount_doubleclicked(); };
    st_4->onDoubleClicked = [this] { st_recount_doubleclicked(); };
    st_2->onDoubleClicked = [this] { st_2_doubleclicked(); };

    setTabOrder(dw_bill, pb_find);
    setTabOrder(pb_find, ddplb_ck);
    setTabOrder(ddplb_ck, sle_name);
    setTabOrder(sle_name, sle_bzq);
    setTabOrder(sle_bzq, sle_num);
    setTabOrder(sle_num, sle_pp);
    setTabOrder(sle_pp, tv_1);
}

w_store::~w_store() = default;

void w_store::open()
{
    setTitle(f_lang(title()));
    menu->applyWindowChanges();
    for (rt::StaticText* st : {st_1, st_2, st_3})
        st->setText(f_lang(st->text()));
    rt::Transaction& t = rt::sqlca();
    dw_product->setTransObject(t);
    dw_product->retrieve();
    bizcore::fillStoreChoice(*ddplb_ck);
    // Formats from the column settings, without a document kind.
    const QString amount = formatOf("Amount");
    const QString price = formatOf("Price");
    dw_bill->modify(QStringLiteral("amount.format=") + rt::quoteLiteral(amount));
    const QString priceFormat = price.isEmpty() ? amount : price;
    dw_bill->modify(QStringLiteral("price.format=") + rt::quoteLiteral(priceFormat) + QStringLiteral(" inprice.format=")
                    + rt::quoteLiteral(priceFormat));
    dw_type->setTransObject(t);
    dw_type2->setTransObject(t);
    m_tree->build();
    ue_refresh();
}

void w_store::activate() { gv_window = this; }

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

QString w_store::brandPrefix(const QString& typed)
{
    QString out;
    for (QChar ch : typed) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            out += u'!';
        out += ch;
    }
    return out + u'%';
}

void w_store::ue_refresh()
{
    const QString ck = bizcore::chosenStore(*ddplb_ck);
    if (sle_name->text().trimmed().isEmpty())
        sle_pid->setText(QString());
    const QString pid = sle_pid->text().trimmed();
    const QString pp = sle_pp->text().trimmed();
    const int row = dw_bill->getRow();
    dw_bill->setRedraw(false);
    if (m_select.isEmpty())
        m_select = dw_bill->dataStore().getSQLSelect();
    QString select = m_select;
    if (!ck.isEmpty())
        select = bizcore::chosenOnly(select, QStringLiteral("ls_ck"), {QStringLiteral("s.Ck")});
    if (!pid.isEmpty())
        select = bizcore::chosenOnly(select, QStringLiteral("ls_pid"), {QStringLiteral("s.PID")});
    if (select != m_current) {
        dw_bill->dataStore().setSQLSelect(select);
        m_current = select;
    }
    dw_bill->setTransObject(rt::sqlca());
    // Prices the user may not see never reach the grid, its print or export.
    dw_bill->retrieve(rt::Value(ck), rt::Value(brandPrefix(pp)), rt::Value(pid),
                      rt::Value(f_getright(rt::Value(QStringLiteral("100103"))) == 1 ? 1 : 0),
                      rt::Value(f_getright(rt::Value(QStringLiteral("100104"))) == 1 ? 1 : 0));
    dw_bill->setFilter(limitsFilter(sle_num->text(), sle_bzq->text()));
    dw_bill->filter();
    if (row >= 1 && row <= dw_bill->rowCount())
        frame::highlightOnly(*dw_bill, row);
    dw_bill->setRedraw(true);
}

void w_store::ue_print() { f_printview(rt::Value(QString()), dw_bill->dataStore()); }

void w_store::ue_export()
{
    f_dwtoexcel(dw_bill->dataStore(), rt::Value(QStringLiteral("库存查询")), rt::Value(QString()));
}

void w_store::ue_price()
{
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount())
        return;
    rt::openWithParm(QStringLiteral("w_chg_price"), rt::Value(dw_bill->getItemString(row, QStringLiteral("iid"))));
    ue_refresh();
}

void w_store::ue_del()
{
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount())
        return;
    const rt::Value amount = dw_bill->getItem(row, QStringLiteral("amount"));
    if (!amount.isNull() && !amount.toDecimal().isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("只能删除库存为0的记录！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    rt::Transaction& t = rt::sqlca();
    QString error;
    {
        rt::UnitOfWork unit(t);
        // The stored amount decides, not the one the grid was given.
        t.execute(QStringLiteral("DELETE FROM T_Store WHERE IID = ? AND COALESCE(Amount, 0) = 0"),
                  {rt::Value(dw_bill->getItemString(row, QStringLiteral("iid")))});
        if (t.sqlCode() == 0 && unit.commit()) {
            ue_refresh();
            return;
        }
        error = t.sqlErrText();
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("库存清除没有成功！") + error, rt::Icon::Information, rt::Buttons::Ok);
}

int w_store::fu_seek(int li_flag) { return frame::seekRow(*dw_bill, li_flag); }

void w_store::sle_name_enter()
{
    if (bizcore::findProduct(*dw_product, *sle_name, *sle_pid))
        ue_refresh();
}

void w_store::st_recount_doubleclicked()
{
    if (sle_name->text() != bizcore::stockMaintenanceCode())
        return;
    QList<bizcore::StockKey> keys;
    for (int r = 1; r <= dw_bill->rowCount(); ++r)
        keys.append({rt::Value(dw_bill->getItemString(r, QStringLiteral("ck")).trimmed()),
                     rt::Value(dw_bill->getItemString(r, QStringLiteral("pid")).trimmed()),
                     rt::Value(dw_bill->getItemString(r, QStringLiteral("ph")).trimmed())});
    QProgressDialog progress(QStringLiteral("正在重新计算库存…"), QString(), 0, int(keys.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString failure;
    if (!bizcore::recountStock(keys, failure, [&](int done, int) { progress.setValue(done); }))
        rt::messageBox(gs_msgtitle, QStringLiteral("库存计算没有成功！") + failure, rt::Icon::Information,
                       rt::Buttons::Ok);
}

void w_store::st_2_doubleclicked()
{
    if (sle_name->text() != bizcore::stockMaintenanceCode())
        return;
    rt::messageBox(QString(), QStringLiteral("开始整理！"), rt::Icon::Information, rt::Buttons::Ok);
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
