// The till's commands: item entry, checkout, held sales, lines, discounts,
// gifts, returns, the member strip and the windows the till opens.

#include "business/documents/authorisation.h"
#include "business/documents/document_editor.h"
#include "business/documents/zk.h"
#include "business/masterdata/w_product_find.h"
#include "business/stock/stock_check.h"
#include "business/till/dialog_parts.h"
#include "business/till/held_sales.h"
#include "business/till/till_records.h"
#include "business/till/w_pos.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "client/relogin.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace {

// Carries out the cashier's commands on the sale grid dw_pos. A scan runs from sle_tm_enter()
// through the product search to addItem(), which raises an existing line or adds one. The line
// commands write fields of the current row and then call fu_js_row() to work that line and the
// total out again. Commands that need an answer from a dialog clear the shared rt::message(), open
// the window and read the answer before anything else can replace it. The member's data live only
// in the labels of the member strip, from which the checkout and the held sale read them back.
const QString kWalkIn = QStringLiteral("普通顾客");
// Appended to the product name by ue_zp(). It contains the word that isGift() and ue_zdzk() look
// for, so these texts must change together.
const QString kGiftMark = QStringLiteral("(赠品)");

// Keeps "no number" apart from zero, so a caller can refuse bad input; numberOr0() is for places
// where a missing figure may count as 0.
std::optional<Decimal> number(const QString& t) { return Decimal::parse(t.trimmed()); }
Decimal numberOr0(const QString& t) { return number(t).value_or(Decimal(0)); }
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }
// A null becomes an empty piece and not "0", so the dialog that gets the text can tell a missing
// price from a price of zero.
QString plain(const Value& v) { return v.isNull() ? QString() : v.toDecimal().normalized().toString(); }

// The pieces of a dialog's "a,b,c" answer; nullopt unless there are n
// numbers.
std::optional<QList<Decimal>> numbers(const QString& answer, int n)
{
    // Pieces beyond the first n are ignored: with n = 3, "1,2,3,4" gives 1, 2, 3, while "1,2"
    // gives no result.
    const QStringList parts = answer.split(u',');
    if (parts.size() < n)
        return std::nullopt;
    QList<Decimal> out;
    for (int i = 0; i < n; ++i) {
        // One piece that is no number refuses the whole answer, so a caller never applies half of
        // it.
        const std::optional<Decimal> d = number(parts[i]);
        if (!d)
            return std::nullopt;
        out << *d;
    }
    return out;
}

// Either sign is enough: the word anywhere in the name, or a remark that is exactly that word.
// ue_zp() sets both.
bool isGift(const rt::DataWindow* dw, int row)
{
    return dw->getItemString(row, QStringLiteral("productname")).contains(QStringLiteral("赠品"))
        || dw->getItemString(row, QStringLiteral("rem")) == QStringLiteral("赠品");
}

} // namespace

void w_pos::showMessage(const QString& t) { rt::messageBox(gs_msgtitle, t, rt::Icon::Information, rt::Buttons::Ok); }

namespace {

// What a dialog just closed handed back: its text, "" when it was cancelled.
QString dialogAnswer(bool* cancelled)
{
    // A null answer is read as empty text, and empty text counts as cancelled below.
    const QString answer = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    bool c = answer.isEmpty();
    // A dialog may also hand back an st_parm with its own cancelled flag; the flag wins even when
    // some text came along.
    if (const st_parm* p = rt::message().object<st_parm>())
        c = c || p->cancelled;
    // The flag is optional; a caller that only needs the text passes nothing and tests for an
    // empty string.
    if (cancelled)
        *cancelled = c;
    return c ? QString() : answer;
}

} // namespace

QString w_pos::ask(const QString& className, const Value& parm, bool* cancelled)
{
    // Without this, an answer left by an earlier dialog would be taken as the new one when the
    // class cannot be opened or the dialog sets nothing.
    rt::message().clear();
    brix::openByNameOrSay(className, parm, this);
    return dialogAnswer(cancelled);
}

// ---------------------------------------------------------------- item entry

void w_pos::sle_tm_enter()
{
    const QString typed = sle_tm->text().trimmed();
    if (typed.isEmpty())
        return;
    const QList<int> found = searchProducts(typed);
    // With no match the typed text stays in the box and the sale is unchanged.
    if (found.isEmpty())
        return;
    const QString store = ddlb_ck->text();

    // The stock rows of the store chosen from the list and the product
    // found: exact keys.
    QList<bizcore::PickedProduct> items;
    // The picker opens when the choice is not clear: several products match, or the one product
    // has several stock rows. One product with a single stock row goes straight into the sale.
    bool pick = found.size() > 1;
    if (!pick) {
        const QString pid = dw_product->getItemString(found.first(), QStringLiteral("productid"));
        const QList<StockRow> stock = stockRows(store, pid);
        // A product without stock rows can still be sold; it goes in with an empty batch, and
        // addItem() then finds no stock row to take values from.
        if (stock.isEmpty())
            items.append({pid, QString()});
        else if (stock.size() == 1)
            items.append({pid, stock.first().ph.toString().trimmed()});
        else
            pick = true;
    }
    if (pick) {
        rt::message().clear();
        brix::openByNameOrSay(QStringLiteral("w_product_find"), Value(store + u',' + typed), this);
        // The picker can answer in two forms. A ProductPickResult is taken first, since its fields
        // need no splitting; otherwise the text answer is parsed into product and batch pairs.
        if (const ProductPickResult* r = rt::message().object<ProductPickResult>()) {
            if (r->cancelled)
                return;
            for (const ProductPick& p : r->picks)
                items.append({p.productId, p.ph});
        } else {
            const QString answer = rt::message().stringParm.toString();
            if (answer.isEmpty())
                return;
            items = bizcore::DocumentEditor::parsePicked(answer);
        }
        // Nothing picked ends here like a cancel, with the typed text still in the box.
        if (items.isEmpty())
            return;
    }
    for (const bizcore::PickedProduct& item : items)
        addItem(item.productId, item.batch, store);
    // Reached only after the items were handed to the sale; the empty, focused box is then ready
    // for the next scan.
    sle_tm->clear();
    sle_tm->setFocus();
}

// Starts from the product's own prices, lets the matching stock row replace them, applies the
// member's or the product's discount, and then either adds 1 to a matching line or appends a new
// one.
void w_pos::addItem(const QString& pid, const QString& batch, const QString& store)
{
    // The index gives the row in dw_product; below 1 the product is not in the loaded list and
    // nothing is added.
    const int row = m_index.productRow(pid);
    if (row < 1)
        return;
    auto prod = [&](const char* c) { return dw_product->getItem(row, QString::fromLatin1(c)); };
    auto prodText = [&](const char* c) { return dw_product->getItemString(row, QString::fromLatin1(c)); };
    Value inPrice = prod("inprice"), price = prod("price");
    Value cd, scrq, bzq, dqsj;
    Decimal stock(0);
    // Looks for the stock row of this batch. If none matches, the product's own prices stay,
    // origin and dates stay null and the stock counts as 0.
    for (const StockRow& k : stockRows(store, pid)) {
        if (k.ph.toString() != batch)
            continue;
        inPrice = k.inPrice;
        price = k.price;
        const QString origin = k.cd.toString().trimmed();
        // A blank origin is stored as null rather than as an empty string.
        cd = origin.isEmpty() ? Value() : Value(origin);
        scrq = k.scrq;
        bzq = k.bzq;
        dqsj = k.dqsj;
        stock = dec(k.amount);
        break;
    }
    const QString card = st_hykh->text();
    Decimal factor;
    // A card number of "0" counts as no card. With a card, price2 replaces the selling price, also
    // one taken from the batch, and the factor comes from the member strip; the purchase price
    // stays that of the batch.
    if (!card.isEmpty() && card != QLatin1String("0")) {
        price = prod("price2");
        factor = numberOr0(st_hyzk->text());
    } else {
        factor = dec(prod("zk"));
    }
    // Either scale of a stored discount means the same factor here.
    if (!factor.isZero())
        factor = bizcore::zk::asFactor(Value(factor));

    const QString ys = prodText("ys"), size = prodText("size");
    // A scan raises a line only of the same goods sold the same way.
    int found = 0;
    // Stops at the first line that fits. A negative amount marks a return from ue_th(), and gifts
    // carry a price of 0, so neither is raised by a scan; such goods get a line of their own.
    for (int r = 1; r <= dw_pos->rowCount() && !found; ++r) {
        if (dw_pos->getItemString(r, QStringLiteral("productid")) == pid
            && dw_pos->getItemString(r, QStringLiteral("ph")) == batch
            && dw_pos->getItemString(r, QStringLiteral("ys")) == ys
            && dw_pos->getItemString(r, QStringLiteral("size")) == size
            && dec(dw_pos->getItem(r, QStringLiteral("amount"))).sign() > 0 && !isGift(dw_pos, r))
            found = r;
    }
    if (found) {
        // A second scan of the same goods turns an amount of 1 into 2. The stock figure is renewed
        // as well, since it may have changed since the line was added.
        dw_pos->setItem(found, QStringLiteral("amount"), dec(dw_pos->getItem(found, QStringLiteral("amount"))) + 1);
        dw_pos->setItem(found, QStringLiteral("kc"), stock);
        fu_js_row(found);
        dw_pos->acceptText();
    } else {
        // A factor of 0 means that no discount is set, so the price is kept instead of becoming 0.
        // A price of 100 with the factor 0.9 gives 90; a null price stays null.
        Value unit = price;
        if (!factor.isZero() && !unit.isNull())
            unit = Value(unit.toDecimal() * factor);
        // Row 0 appends the line at the end, and the returned number is what set() writes to.
        const int r = dw_pos->insertRow(0);
        auto set = [&](const char* c, const Value& v) { dw_pos->setItem(r, QString::fromLatin1(c), v); };
        set("productid", pid);
        // These columns have the same name in the product list and in the sale grid. Others differ
        // and are set one by one: bz comes from bzs, and jfbl from jf.
        for (const char* c : {"productname", "producttype", "typecode", "gg", "hh", "tm", "ys", "size", "unit"})
            set(c, prod(c));
        set("ph", batch);
        set("amount", Decimal(1));
        set("bz", QString::number(prod("bzs").toLong()));
        set("zl", prod("zl"));
        set("zzl", Decimal(0));
        set("inprice", inPrice);
        set("storeprice", unit);
        set("price", unit);
        set("zk", factor);
        set("billmoney", unit);
        set("kc", stock);
        set("tcfs", prod("tcfs"));
        set("tcbl", prod("tcbl"));
        set("jffs", prod("jffs"));
        set("jfbl", prod("jf"));
        set("cd", cd);
        set("scrq", scrq);
        set("bzq", bzq);
        set("dqsj", dqsj);
        // Makes the new line the current one, so that a quantity or discount command right after
        // the scan acts on it.
        selectLine(r);
        fu_js_row(r);
    }
    // fu_js_row() skips the total when a line cannot be worked out, so the total is brought up to
    // date here in either case.
    fu_js();
}

// ---------------------------------------------------------------- checkout

void w_pos::ue_js()
{
    // Commits an open edit first, so that the checks and the payment window see the amounts as
    // typed.
    dw_pos->acceptText();
    if (dw_pos->rowCount() == 0)
        return;
    if (ddlb_ck->text().isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再收款！"));
        return;
    }
    // A total of zero can be intended, for instance with gifts only, so it is asked about and not
    // refused. Any answer other than 1 leaves the sale open.
    if (numberOr0(st_zje->text()).isZero()
        && rt::messageBox(gs_msgtitle, QStringLiteral("本单金额为0，您确定要收款吗？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 1)
            != 1)
        return;
    // The stock test when option 47 asks for it: the lines of one product
    // and batch summed against the stock they were entered with.
    if (bizcore::stockTested(f_getcs(QStringLiteral("47")))) {
        // A returned text is the reason for refusing and is shown as it is; no value means that
        // the stock is enough.
        if (const std::optional<QString> refusal = bizcore::overStock(dw_pos->dataStore(), ddlb_ck->text())) {
            showMessage(*refusal);
            return;
        }
    }
    // The test further up stops an empty store; this one also stops a store name made only of
    // blanks.
    if (ddlb_ck->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再结账！"));
        return;
    }
    if (ddlb_yyy->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择营业员后再结账！"));
        return;
    }
    // The payment window gets pointers to the till's own grids, not copies of the lines, while the
    // total, the member and the balances are taken from the labels as they read now.
    st_pos sale;
    sale.ck = ddlb_ck->text();
    sale.yyy = ddlb_yyy->text();
    sale.dw_main = dw_bill_m;
    sale.dw_det = dw_pos;
    sale.zje = numberOr0(st_zje->text());
    sale.cardno = st_hykh->text();
    sale.custname = st_hyxm->text();
    sale.kye = numberOr0(st_zhye->text());
    sale.jf = numberOr0(st_ljjf->text());
    rt::message().clear();
    rt::openWithObject(QStringLiteral("w_pos_js"), std::any(sale), this);
    // Only the answer "1" means that the sale was paid. Anything else, a closed window included,
    // returns with the lines and the member untouched.
    if (rt::message().stringParm.toString() != QLatin1String("1"))
        return;
    // The lines are cleared before fu_js(), which then finds an empty grid and shows 0.00.
    dw_pos->reset();
    fu_js();
    sle_tm->clear();
    resetMember();
    sle_tm->setFocus();
}

void w_pos::resetMember()
{
    st_hykh->setText(QString());
    st_hyxm->setText(kWalkIn);
    st_hylx->setText(QString());
    st_zhye->setText(QStringLiteral("0.00"));
    st_ljjf->setText(QStringLiteral("0.00"));
}

// ---------------------------------------------------------------- held sales

void w_pos::ue_gd()
{
    dw_pos->acceptText();
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore().hold(dw_pos->dataStore(), rt::now());
    if (!r.ok)
        showMessage(f_lang(QStringLiteral("挂单没有成功！")) + r.error);
    // Runs after success and after failure, so that the total matches whatever lines are in the
    // grid now.
    fu_js();
}

// The three results let the caller tell "nothing to hold" (1) and "held" (2) from a failure (0).
int w_pos::ue_holdsale()
{
    dw_pos->acceptText();
    if (dw_pos->rowCount() == 0)
        return 1;
    // The keys are a contract with ue_qd(), which asks for the same seven names; a key renamed on
    // one side would come back empty on the other.
    const bizcore::HeldSaleStore::Head head{
        {QStringLiteral("card"), st_hykh->text()},     {QStringLiteral("name"), st_hyxm->text()},
        {QStringLiteral("level"), st_hylx->text()},    {QStringLiteral("zk"), st_hyzk->text()},
        {QStringLiteral("points"), st_ljjf->text()},   {QStringLiteral("balance"), st_zhye->text()},
        {QStringLiteral("salesman"), ddlb_yyy->text()}};
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore().hold(dw_pos->dataStore(), rt::now(), head);
    if (!r.ok) {
        showMessage(f_lang(QStringLiteral("挂单没有成功！")) + r.error);
        return 0;
    }
    fu_js();
    return 2;
}

void w_pos::ue_qd()
{
    // The dialog answers with the path of the chosen held sale; an empty answer is a cancel and
    // changes nothing.
    const QString path = ask(QStringLiteral("w_pos_qd"), Value());
    if (path.isEmpty())
        return;
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore().recall(path, dw_pos->dataStore());
    if (!r.ok)
        showMessage(f_lang(QStringLiteral("取单没有成功！")) + r.error);
    // A held sale without a head has no member to bring back, so the strip and the salesman stay
    // as they are.
    if (r.ok && !r.head.isEmpty()) {
        auto held = [&r](const char* name) { return r.held(name); };
        // The salesman is selected only if the list still has the name; otherwise the current
        // choice remains.
        if (const QString salesman = held("salesman"); !salesman.isEmpty() && ddlb_yyy->findItem(salesman) > 0)
            ddlb_yyy->selectItem(salesman);
        // The order is fixed by showMember(), which reads by position: card, name, level, factor,
        // points, balance.
        showMember({held("card"), held("name"), held("level"), held("zk"), held("points"), held("balance")});
    }
    fu_js();
}

// ---------------------------------------------------------------- lines

void w_pos::ue_del()
{
    // Below 1 there is no current line, as in an empty grid.
    const int row = dw_pos->getRow();
    if (row < 1)
        return;
    dw_pos->deleteRow(row);
    dw_pos->acceptText();
    // The line is gone, so only the total has to be worked out again, not a row.
    fu_js();
}

void w_pos::ue_delall()
{
    // Removes the lines only; the member strip and the two lists keep their values.
    dw_pos->reset();
    dw_pos->acceptText();
    fu_js();
}

void w_pos::ue_gsl()
{
    const int row = dw_pos->getRow();
    if (row < 1)
        return;
    const QString now = plain(dw_pos->getItem(row, QStringLiteral("amount")));
    // The dialog starts from the present amount, and its answer comes back as text.
    const QString answer = ask(QStringLiteral("w_pos_sl"), Value(now));
    if (answer.isEmpty())
        return;
    const std::optional<Decimal> q = number(answer);
    // An answer that is no number leaves the line as it was, instead of setting its amount to 0.
    if (!q)
        return;
    dw_pos->setItem(row, QStringLiteral("amount"), *q);
    fu_js_row(row);
}

// ---------------------------------------------------------------- discounts

bool w_pos::discountAllowed()
{
    // Both discount commands check for a current line before they call this, so the password is
    // not asked for when there is nothing to discount.
    if (bizcore::askAuthorisationPassword())
        return true;
    showMessage(QStringLiteral("您输入的打折授权密码不正确，请重试！"));
    return false;
}

void w_pos::ue_dpzk()
{
    const int row = dw_pos->getRow();
    if (row <= 0 || !discountAllowed())
        return;
    // The dialog expects purchase price, list price and factor in this order, for example
    // "60,100,0.9". A null field leaves its place empty, but the commas stay, so the positions
    // hold.
    const QString parm = plain(dw_pos->getItem(row, QStringLiteral("inprice"))) + u','
        + plain(dw_pos->getItem(row, QStringLiteral("storeprice"))) + u','
        + plain(dw_pos->getItem(row, QStringLiteral("zk")));
    const QString answer = ask(QStringLiteral("w_pos_zk"), Value(parm));
    if (answer.isEmpty())
        return;
    const std::optional<QList<Decimal>> p = numbers(answer, 3);
    if (!p)
        return;
    // The answer has its own order: purchase price, selling price, factor. "60,90,0.9" sets
    // inprice to 60, price to 90 and zk to 0.9, while storeprice stays, so the list price is still
    // there for a later discount.
    dw_pos->setItem(row, QStringLiteral("zk"), p->at(2));
    dw_pos->setItem(row, QStringLiteral("inprice"), p->at(0));
    dw_pos->setItem(row, QStringLiteral("price"), p->at(1));
    fu_js_row(row);
    dw_pos->acceptText();
}

void w_pos::ue_zp()
{
    const int row = dw_pos->getRow();
    if (row <= 0)
        return;
    QString name = dw_pos->getItemString(row, QStringLiteral("productname"));
    // The mark is added once; running the command again on the same line does not repeat it.
    if (!name.contains(kGiftMark))
        name += kGiftMark;
    dw_pos->setItem(row, QStringLiteral("productname"), name);
    // Prices, factor and points rate are all set to 0, and the call to fu_js_row() at the end
    // carries that into the line and the total.
    for (const char* c : {"storeprice", "price", "zk", "jfbl", "zkmoney"})
        dw_pos->setItem(row, QString::fromLatin1(c), Decimal(0));
    // isGift() compares this remark for equality, so the text must stay exactly as it is there.
    dw_pos->setItem(row, QStringLiteral("rem"), QStringLiteral("赠品"));
    dw_pos->acceptText();
    fu_js_row(row);
}

void w_pos::ue_zdzk()
{
    if (dw_pos->getRow() <= 0 || !discountAllowed())
        return;
    // The summary is read through row 1, which the test above has made sure of.
    const Decimal before = dec(dw_pos->dataStore().getItem(1, QStringLiteral("s_zqje")));
    // The lines go along, so that the dialog shows what the till will charge.
    st_parm parm;
    // The rate starts at 1, which means no discount: a sum of 199.5 is sent as "199.5,1".
    parm.value01 = before.normalized().toString() + QStringLiteral(",1");
    parm.dw_value = dw_pos;
    rt::message().clear();
    // Opened directly and not through ask(), because the parameter is an st_parm that carries the
    // grid as well as text. The clear and the reading of the answer follow the same order as in
    // ask().
    rt::openWithObject(QStringLiteral("w_pos_zdzk"), parm, this);
    const QString answer = dialogAnswer(nullptr);
    if (answer.isEmpty())
        return;
    const std::optional<QList<Decimal>> p = numbers(answer, 2);
    if (!p)
        return;
    // The second number of the answer is the factor that goes to every line that is not skipped.
    const Decimal rate = p->at(1);
    for (int r = 1; r <= dw_pos->rowCount(); ++r) {
        // Lines with the gift word in their name keep their price of 0 and their factor of 0.
        if (dw_pos->getItemString(r, QStringLiteral("productname")).contains(QStringLiteral("赠品")))
            continue;
        // Calculated from storeprice and not from the current price, so a new rate replaces the
        // old one and does not add to it: 100 at 0.9 gives 90, and a later 0.8 gives 80, not 72.
        // The result is rounded to two decimals: 19.99 at 0.85 is 16.9915 and becomes 16.99.
        const Decimal price = (dec(dw_pos->getItem(r, QStringLiteral("storeprice"))) * rate).round(2);
        dw_pos->setItem(r, QStringLiteral("zk"), rate);
        dw_pos->setItem(r, QStringLiteral("price"), price);
        fu_js_row(r);
    }
    dw_pos->acceptText();
}

// ---------------------------------------------------------------- returns

void w_pos::ue_th()
{
    // Takes back goods sold earlier: the dialog names the sold line by its key, dw_th loads that
    // line, and a copy with a negative amount joins the current sale.
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_pos_th"), Value(QStringLiteral("退货管理")), this);
    const st_parm* parm = rt::message().object<st_parm>();
    if (!parm || parm->cancelled)
        return;
    // Text that is no whole number converts to 0, so one test covers both an empty and an
    // unreadable key.
    const qint64 key = parm->value01.trimmed().toLongLong();
    if (key == 0)
        return;
    // The quantity is entered as a positive number and turned round here: "2" becomes -2, which
    // lowers the total.
    const Decimal quantity = -numberOr0(parm->value02);
    dw_th->setTransObject(rt::sqlca());
    dw_th->retrieve(Value(key));
    // No row for the key means that there is nothing to copy; the message comes before any line is
    // inserted.
    if (dw_th->rowCount() < 1) {
        showMessage(QStringLiteral("退货没有成功！"));
        return;
    }
    // Text columns are trimmed as they are copied, so that padding from the database does not end
    // up in the sale line.
    auto text = [&](const char* c) { return Value(dw_th->getItemString(1, QString::fromLatin1(c)).trimmed()); };
    auto get = [&](const char* c) { return dw_th->getItem(1, QString::fromLatin1(c)); };
    const Value inPrice = get("inprice"), price = get("price");
    // Prices, factor and points fields come from the sold line, not from today's product list, so
    // the goods go back on the terms they were sold at. With an amount of -2, a purchase price of
    // 60 and a price of 90, inmoney is -120 and billmoney -180.
    const int r = dw_pos->insertRow(0);
    auto set = [&](const char* c, const Value& v) { dw_pos->setItem(r, QString::fromLatin1(c), v); };
    for (const char* c :
         {"productid", "productname", "producttype", "typecode", "gg", "unit", "ph", "hh", "tm", "ys", "size"})
        set(c, text(c));
    set("kc", Decimal(0));
    set("inprice", inPrice);
    set("storeprice", get("storeprice"));
    set("price", price);
    set("amount", quantity);
    set("zk", get("zk"));
    set("zkmoney", price);
    set("inmoney", Value(quantity * dec(inPrice)));
    set("billmoney", Value(quantity * dec(price)));
    set("jffs", get("jffs"));
    set("jfbl", get("jfbl"));
    set("tcfs", get("tcfs"));
    set("tcbl", get("tcbl"));
    set("backiid", Value(key));
    // Works out the new line and the total; backiid already holds the key of the sold line at this
    // point.
    fu_js_row(r);
    sle_tm->setFocus();
}

// ---------------------------------------------------------------- members

void w_pos::ue_hysk()
{
    const QString answer = ask(QStringLiteral("w_pos_sk"), Value());
    if (answer.isEmpty())
        return;
    // The member's fields as the dialog handed them back: a comma in a card
    // number or a name is part of it.
    const bizcore::DialogResult* r = bizcore::lastDialogResult();
    // showMember() expects six fields in fixed places, so a shorter answer is dropped and the
    // present member stays.
    if (!r || r->cancelled || r->fields.size() < 6)
        return;
    showMember(r->fields);
    sle_tm->setFocus();
}

void w_pos::showMember(QStringList p)
{
    // Fills a short list up with empty strings, so that the reads by position up to p[5] are
    // always within the list.
    while (p.size() < 6)
        p << QString();
    // The member is read again by its card number where it has one, so that
    // a comma inside a name cannot shift the other values.
    QList<Value> row;
    // A result of 0 means that the record was found, and its values replace all six that were
    // passed in. Otherwise, as for a sale held without a card, the passed values are shown as they
    // are.
    if (rt::sqlca().selectInto(QStringLiteral("SELECT CustID, CustName, CustLevel, ZK, Jf, Ye FROM T_Customer WHERE "
                                              "CustID = ?"),
                               {p[0]}, row)
        == 0) {
        p[0] = row[0].toString();
        p[1] = row[1].isNull() ? QString() : row[1].toString();
        p[2] = row[2].isNull() ? QString() : row[2].toString();
        // ZK may be kept in tenths: the till works with a price factor.
        p[3] = rt::format(Value(bizcore::zk::asFactor(row[3])), QStringLiteral("#0.0#"));
        // Points are shown without decimals and the balance with two: a balance of 12.5 reads
        // "12.50", and a null reads as zero in both.
        p[4] = rt::format(Value(dec(row[4])), QStringLiteral("#######0"));
        p[5] = rt::format(Value(dec(row[5])), QStringLiteral("########0.00"));
    }
    st_hykh->setText(p[0]);
    st_hyxm->setText(p[1]);
    st_hylx->setText(p[2]);
    st_hyzk->setText(p[3]);
    st_ljjf->setText(p[4]);
    st_zhye->setText(p[5]);
}

void w_pos::ue_xjhy() { brix::openByNameOrSay(QStringLiteral("w_cust_edit"), Value(), this); }

// Points belong to a member, so a card has to be on the strip first. The dialog gets the card
// number and changes the record; its answer is not used.
void w_pos::ue_hyjf()
{
    const QString card = st_hykh->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行积分操作！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("w_pos_hyjf"), Value(card), this);
    QList<Value> row;
    const bool found =
        rt::sqlca().selectInto(QStringLiteral("SELECT Jf FROM T_Customer WHERE CustID = ?"), {card}, row) == 0;
    // The points are read again after the dialog, so the strip shows what the record holds now; a
    // member that cannot be read shows 0.
    st_ljjf->setText(rt::format(Value(found ? dec(row.value(0)) : rt::Decimal(0)), QStringLiteral("#######0")));
}

// Works like ue_hyjf(), but for the balance: a card is required, the dialog runs on the record,
// and the strip is then read afresh.
void w_pos::ue_hycz()
{
    const QString card = st_hykh->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行充值操作！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("w_pos_hycz"), Value(card), this);
    QList<Value> row;
    const bool found =
        rt::sqlca().selectInto(QStringLiteral("SELECT Ye FROM T_Customer WHERE CustID = ?"), {card}, row) == 0;
    // Two decimals, the same form in which showMember() writes the balance, since the checkout
    // reads this label back as a number.
    st_zhye->setText(rt::format(Value(found ? dec(row.value(0)) : rt::Decimal(0)), QStringLiteral("########0.00")));
}

void w_pos::ue_hyczcx() { brix::openByNameOrSay(QStringLiteral("w_pos_hycz_list"), Value(), this); }

void w_pos::ue_hyhk()
{
    const QString card = st_hykh->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行换卡操作！"));
        return;
    }
    // The dialog answers with the new card number. Only the number on the strip changes, because
    // the other values belong to the same member; a cancel keeps the old one.
    const QString fresh = ask(QStringLiteral("w_pos_hk"), Value(card));
    if (!fresh.isEmpty())
        st_hykh->setText(fresh);
}

// ---------------------------------------------------------------- other windows

void w_pos::ue_cdxp()
{
    // The chosen store goes along in a global and not in the parameter, so it has to be set before
    // the window opens.
    gv_ck = ddlb_ck->text();
    brix::openByNameOrSay(QStringLiteral("w_pos_re_print"), Value(), this);
}

// Closes the till only after the answer 1; with any other answer the sale stays on screen.
void w_pos::ue_exit()
{
    // The sale on screen is dropped, not held.
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要退出前台收银吗?"), rt::Icon::Question, rt::Buttons::YesNo,
                       1)
        != 1)
        return;
    rt::close(this);
}

void w_pos::ue_printset() { brix::openByNameOrSay(QStringLiteral("w_print_set"), Value(), this); }
void w_pos::ue_tmdy() { brix::openByNameOrSay(QStringLiteral("w_barcode_print"), Value(), this); }
void w_pos::ue_xgmm() { brix::openByNameOrSay(QStringLiteral("w_chgpwd"), Value(), this); }
// The product and stock windows are opened without the till as their parent, unlike the other
// windows here.
void w_pos::ue_spxx() { brix::openByNameOrSay(QStringLiteral("w_product"), Value()); }
void w_pos::ue_kccx() { brix::openByNameOrSay(QStringLiteral("w_store"), Value()); }
void w_pos::ue_djcx() { brix::openByNameOrSay(QStringLiteral("w_pos_paylist"), Value(), this); }
void w_pos::ue_yybb() { brix::openByNameOrSay(QStringLiteral("w_pos_rpt"), Value(), this); }

void w_pos::ue_ghsyy()
{
    relogin::signIn(this);
    // If the session ended during the sign-in, the window is not touched any more; otherwise the
    // title takes the name now in gs_username.
    if (rt::Session::instance().ended())
        return;
    setTitle(QStringLiteral("POS前台收银（收银员：") + gs_username + QStringLiteral("）"));
}
