// The till's entry: barcodes, serial numbers, the product query, and the
// member card with the member label.

#include "business/documents/zk.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/till_grid.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QScopedValueRollback>

using bizcore::ScanItem;
using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// Lines a scan never raises: gifts and lines taken for points.
bool keepsApart(const rt::DataStore& d, int row)
{
    const QString rem = d.getItemString(row, QStringLiteral("rem"));
    return rem == QStringLiteral("赠送") || rem == QStringLiteral("积分兑换") || isRedemption(d, row)
        || d.getItemString(row, QStringLiteral("productname")).contains(QStringLiteral("(赠送)"));
}

// The first stock row of an answer as an item; nullopt without a product code.
std::optional<ScanItem> stockItem(const Rows& a)
{
    const QString pid = textOf(a.first(QStringLiteral("PID")));
    if (pid.isEmpty())
        return std::nullopt;
    return ScanItem{pid, textOf(a.first(QStringLiteral("Ph"))), textOf(a.first(QStringLiteral("Ys"))),
                    textOf(a.first(QStringLiteral("Size")))};
}

} // namespace

void w_bill_pos::sle_tm_enter()
{
    const QString store = ddlb_ck->text();
    const QString code = sle_tm->text().trimmed();
    // Waiting for a server: the scan is kept for it, no box.
    if (!serverNotice().isEmpty()) {
        if (!code.isEmpty())
            m_heldScans << code;
        sle_tm->clear();
        return;
    }
    // A read that hangs shows the notice after a second, as a lost one does.
    const QScopedValueRollback<bool> own(m_ownRead, true);
    rt::DataStore& p = dw_product->dataStore();
    p.setFilter(QString());
    p.filter();

    const ShopDataService service;
    QList<ScanItem> items;
    bool found = false;
    // The product is known, the store holds no row of it: it adds no line.
    bool unstocked = false;
    // A product's barcode: its first stock row is the line's, read once.
    Rows scanned;
    if (const int s = m_index.sizeByBarcode(code); s > 0) {
        const rt::DataStore& sizes = dw_size->dataStore();
        const QString pid = sizes.getItemString(s, QStringLiteral("productid")).trimmed();
        items << ScanItem{pid, QString(), sizes.getItemString(s, QStringLiteral("ys")).trimmed(),
                          sizes.getItemString(s, QStringLiteral("size")).trimmed()};
        found = m_index.productRow(pid) > 0;
    } else {
        // A serial first, where the batch holds serials, then the product's
        // barcode: the two reads go together.
        const int r = m_index.productByBarcode(code);
        const QString pid = r > 0 ? p.getItemString(r, QStringLiteral("productid")).trimmed() : QString();
        if (gv_phname == QStringLiteral("串号")) {
            Rows serial;
            service.scanStock(store, code, pid, &serial, &scanned);
            if (!serial.ok) {
                sayReadFailed(serial.error);
                return;
            }
            if (const std::optional<ScanItem> item = stockItem(serial)) {
                items << *item;
                found = true;
                scanned = Rows{};
            }
        } else if (r > 0) {
            scanned = service.productStock(store, pid);
        }
        if (!found && r > 0) {
            found = true;
            if (!scanned.ok) {
                sayReadFailed(scanned.error);
                return;
            }
            if (const std::optional<ScanItem> item = stockItem(scanned))
                items << *item;
            else
                unstocked = true;
        }
    }
    if (!found) {
        rt::message().clear();
        brix::openByNameOrSay(QStringLiteral("w_product_find_kc"), Value(store + u',' + code), this);
        const QString picked = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
        items = ScanItem::parseList(picked);
        if (items.isEmpty())
            return;
    }
    for (const ScanItem& item : items)
        if (!addItem(item, store, false, scanned.found() ? &scanned : nullptr, &unstocked))
            return;
    sle_tm->clear();
    if (unstocked)
        sayNotStocked(store);
    sle_tm->setFocus();
}

void w_bill_pos::sayNotStocked(const QString& store)
{
    showMessage(QStringLiteral("仓库【%1】中没有该商品的库存！").arg(store.trimmed()));
}

bool w_bill_pos::addItem(const ScanItem& item, const QString& store, bool exactBatch, const Rows* stockRow,
                         bool* notStocked)
{
    const int prow = productRow(item.productId);
    if (prow < 1)
        return false;
    rt::DataStore& p = dw_product->dataStore();
    rt::DataStore& d = dw_det->dataStore();

    // A scan adds one: it raises a sold line of the same goods only.
    for (int r = 1; r <= d.rowCount(); ++r) {
        if (d.getItemString(r, QStringLiteral("productid")) == item.productId
            && d.getItemString(r, QStringLiteral("ph")) == item.batch
            && d.getItemString(r, QStringLiteral("ys")) == item.colour
            && d.getItemString(r, QStringLiteral("size")) == item.size
            && decimalOf(d.getItem(r, QStringLiteral("amount"))).sign() > 0 && !keepsApart(d, r)) {
            d.setItem(r, QStringLiteral("amount"), decimalOf(d.getItem(r, QStringLiteral("amount"))) + Decimal(1));
            fu_js_row(r);
            highlightLine(r, true);
            return true;
        }
    }

    // The member's discount in either stored scale; none, 0 or no number is full price.
    const std::optional<Decimal> shown = Decimal::parse(st_zk->text().trimmed());
    const Decimal factor = shown && !shown->isZero() ? bizcore::zk::asFactor(Value(*shown)) : Decimal(1);
    // Other tills sell from the same stock: read now, not from the opening's
    // copy. Unread, the line would sell at no price.
    // The first row of the product is the first of its colour, size and
    // batch as well: a scan that read it reads nothing more.
    const Rows stock = stockRow
        ? *stockRow
        : ShopDataService().lineStock(store, item.productId, item.colour, item.size, item.batch, !exactBatch);
    if (!stock.ok) {
        sayReadFailed(stock.error);
        return false;
    }
    // A store without the goods' row has neither their stock nor their
    // price: the goods are refused, and no line stands at 0 to be charged
    // or refused later for another cause.
    if (stock.count() == 0) {
        if (notStocked)
            *notStocked = true;
        return true;
    }
    const Decimal amount = decimalOf(stock.first(QStringLiteral("Amount")));
    const Decimal inPrice = decimalOf(stock.first(QStringLiteral("InPrice")));
    const Decimal price = decimalOf(stock.first(QStringLiteral("Price")));

    const int r = d.insertRow(0);
    auto set = [&](const char* c, const Value& v) { d.setItem(r, QString::fromLatin1(c), v); };
    auto prod = [&](const char* c) { return p.getItem(prow, QString::fromLatin1(c)); };
    set("productid", item.productId);
    for (const char* c : {"productname", "producttype", "typecode", "gg", "unit"})
        set(c, prod(c));
    set("ph", item.batch);
    set("ys", item.colour);
    set("size", item.size);
    set("kc", amount);
    set("inprice", inPrice);
    set("storeprice", price);
    set("price", (price * factor).round(2));
    set("amount", Decimal(1));
    set("zk", factor);
    set("zkmoney", Decimal(0));
    set("inmoney", inPrice);
    set("billmoney", price);
    set("jffs", Value(qint64(decimalOf(prod("jffs")).toInt64())));
    set("dwjf", prod("jf"));
    set("tcfs", Value(qint64(decimalOf(prod("tcfs")).toInt64())));
    set("tcbl", prod("tcbl"));
    fu_js_row(r);
    // The line commands act on what was just entered.
    highlightLine(r, true);
    return true;
}

void w_bill_pos::st_11_clicked()
{
    const QString store = ddlb_ck->text().trimmed();
    rt::DataStore& p = dw_product->dataStore();
    p.setFilter(QString());
    p.filter();
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_product_find_kc"), Value(store + u','), this);
    const QString picked = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    bool unstocked = false;
    for (const ScanItem& item : ScanItem::parseList(picked))
        if (!addItem(item, store, true, nullptr, &unstocked))
            break;
    if (unstocked)
        sayNotStocked(store);
}

// ---------------------------------------------------------------- member

void w_bill_pos::clearMember(bool keepBirthday)
{
    for (rt::SingleLineEdit* e : {sle_card, sle_name, sle_tel, sle_address})
        e->clear();
    for (rt::StaticText* t : {st_card, st_jb})
        t->setText(QString());
    if (!keepBirthday)
        st_birthday->setText(QString());
    // The till opens with "0" in all three; a cleared strip shows the
    // balance and the points with two places.
    st_zk->setText(QStringLiteral("0"));
    st_ye->setText(QStringLiteral("0.00"));
    st_jf->setText(QStringLiteral("0.00"));
    ii_jfye = 0;
}

QString w_bill_pos::pickMember(const QString& text)
{
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("pos::w_cust_select"), Value(text), this);
    return rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString().trimmed();
}

bool w_bill_pos::lookUpMember(const QString& typed)
{
    // Nothing of the last member stays while this one is looked up.
    clearMember();
    const Rows found = ShopDataService().memberSearch(typed);
    if (!found.ok) {
        showMessage(QStringLiteral("会员资料读取没有成功！") + found.error);
        return false;
    }
    if (found.count() == 0) {
        showMessage(QStringLiteral("系统中没有该客户的资料！"));
        return false;
    }
    if (found.count() == 1)
        return showMember(found, 1);
    const QString card = pickMember(typed);
    if (card.isEmpty())
        return false;
    for (int r = 1; r <= found.count(); ++r)
        if (textOf(found.value(r, QStringLiteral("CustID"))).compare(card, Qt::CaseInsensitive) == 0)
            return showMember(found, r);
    return showMember(card);
}

bool w_bill_pos::showMember(const QString& card)
{
    const Rows m = ShopDataService().memberByCard(card);
    if (!m.ok) {
        showMessage(QStringLiteral("会员资料读取没有成功！") + m.error);
        return false;
    }
    if (!m.found()) {
        showMessage(QStringLiteral("系统中没有该客户的资料！"));
        return false;
    }
    return showMember(m, 1);
}

bool w_bill_pos::showMember(const Rows& m, int row)
{
    auto v = [&](const char* c) { return m.value(row, QString::fromLatin1(c)); };
    sle_card->setText(textOf(v("CustID")));
    st_card->setText(textOf(v("CustID")));
    sle_name->setText(textOf(v("CustName")));
    sle_tel->setText(textOf(v("Tel")));
    sle_address->setText(textOf(v("Address")));
    st_birthday->setText(textOf(v("Birthday")));
    st_jb->setText(textOf(v("CustLevel")));
    st_zk->setText(v("Zk").isNull() ? QStringLiteral("0") : decimalOf(v("Zk")).normalized().toString());
    st_ye->setText(rt::format(Value(decimalOf(v("CardMoney"))), QStringLiteral("########0.00")));
    st_jf->setText(rt::format(Value(decimalOf(v("Jf"))), QStringLiteral("########0")));
    ii_jfye = decimalOf(v("Jf")).round(0).toInt64();
    for (int r = 1; r <= dw_det->rowCount(); ++r)
        fu_js_row(r);
    return true;
}

void w_bill_pos::sle_card_enter()
{
    if (lookUpMember(sle_card->text().trimmed()))
        sle_tm->setFocus();
    else
        sle_card->setFocus();
}

void w_bill_pos::st_3_clicked()
{
    // The picker starts from the card field's text; closed without a
    // choice, the strip is cleared but for the birthday.
    const QString card = pickMember(sle_card->text().trimmed());
    if (card.isEmpty()) {
        clearMember(true);
        sle_card->setFocus();
        return;
    }
    clearMember();
    if (showMember(card))
        sle_tm->setFocus();
    else
        sle_card->setFocus();
}

} // namespace pos
