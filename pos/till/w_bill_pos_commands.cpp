// The till's commands: checkout, held sales, line price, quantity,
// deletion and gifts.

#include "business/documents/authorisation.h"
#include "business/documents/number_service.h"
#include "business/stock/stock_check.h"
#include "business/till/dialog_parts.h"
#include "business/till/held_sales.h"
#include "business/till/till_records.h"
#include "business/till/till_sale.h"
#include "business/till/w_pos_qd.h"
#include "business/till/w_pos_zk.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/till_grid.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QScopedValueRollback>

#include <any>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

Decimal shownNumber(const QString& t) { return Decimal::parse(t.trimmed()).value_or(Decimal(0)); }
QString plain(const Value& v) { return v.isNull() ? QString() : v.toDecimal().normalized().toString(); }

const QString kGift = QStringLiteral("赠送");
const QString kGiftMark = QStringLiteral("(赠送)");

// What the dialog just closed answered: its fields, none when it was cancelled.
std::optional<QStringList> answered()
{
    if (const bizcore::DialogResult* r = bizcore::lastDialogResult())
        return r->cancelled ? std::nullopt : std::optional<QStringList>(r->fields);
    const QString t = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    return t.isEmpty() ? std::nullopt : std::optional<QStringList>(t.split(u','));
}

} // namespace

// ---------------------------------------------------------------- checkout

void w_bill_pos::ue_sk()
{
    dw_det->acceptText();
    rt::DataStore& d = dw_det->dataStore();
    // Waiting for a server: the checkout is kept for it, behind the scans
    // held meanwhile (their lines are not in the grid yet), and said once in
    // the notice, not in a box at each press.
    if (!serverNotice().isEmpty() && (d.rowCount() > 0 || !m_heldScans.isEmpty())) {
        m_checkoutKept = true;
        showServerNotice();
        return;
    }
    if (d.rowCount() == 0)
        return;
    if (ddlb_ck->text().isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再收款！"));
        return;
    }
    if (shownNumber(st_zje->text()).isZero()
        && rt::messageBox(gs_msgtitle, QStringLiteral("本单金额为0，您确定要收款吗？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 1)
            != 1)
        return;
    // The sale is tested as its save will test it, on the chosen store's
    // stock as it stands now, not the figure a line was entered with: that
    // may be another store's (the store changed since, a sale held or kept
    // from an earlier opening), and a refusal must name a shortage that is
    // there. The save tests it again under the lock. A server that does not
    // answer now will not store the sale either: the checkout waits for it,
    // or is told at once, and no payment window waits on it. Read with the
    // options of the number widths the payment window lays out as it opens:
    // one round trip for all.
    const QStringList ids = QStringList{QStringLiteral("47")} + bizcore::NumberService::longestNumbersOptionIds();
    const QString store = ddlb_ck->text();
    const bizcore::StockMoves moves = ShopDataService::saleMoves(d, store);
    Rows check, stock;
    {
        // Reads that hang show the notice after a second, the checkout kept
        // in it, as for a server lost.
        const QScopedValueRollback<bool> own(m_ownRead, true);
        const QScopedValueRollback<bool> kept(m_checkoutKept, true);
        ShopDataService().checkoutReads(ids, moves, &check, &stock);
    }
    if (!check.ok) {
        if (waitsForServer(check.error)) {
            m_checkoutKept = true;
            waitForServer();
            return;
        }
        showMessage(ShopDataService::readFailedText(check.error));
        return;
    }
    const QHash<QString, QString> options = optionsFrom(ids, check.rows);
    bizcore::NumberService::keepLongestNumbers(rt::now().date(), options);
    if (bizcore::stockTested(options.value(QStringLiteral("47")))) {
        const bizcore::StockTest test = bizcore::movedStockTest(d, store, moves, stock.rows);
        if (const std::optional<int> at = test.firstShort()) {
            showMessage(bizcore::StockTest::checkoutShortText(test.keys().at(*at).name));
            return;
        }
    }
    if (ddlb_ck->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再结账！"));
        return;
    }
    if (ddlb_ywy->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("请选择营业员后再结账！"));
        return;
    }
    st_pos sale;
    sale.ck = ddlb_ck->text();
    sale.yyy = ddlb_ywy->text();
    sale.dw_main = dw_bill_m;
    sale.dw_det = dw_det;
    sale.zje = shownNumber(st_zje->text());
    sale.cardno = st_card->text();
    sale.custname = sle_name->text().trimmed();
    sale.tel = sle_tel->text().trimmed();
    sale.address = sle_address->text().trimmed();
    sale.rem = sle_rem->text().trimmed();
    sale.kye = shownNumber(st_ye->text());
    sale.jf = shownNumber(st_jf->text());
    rt::message().clear();
    rt::openWithObject(QStringLiteral("pos::w_pos_pay"), std::any(sale), this);
    if (rt::message().stringParm.isNull() || rt::message().stringParm.toString() != QLatin1String("1"))
        return;
    d.reset();
    fu_js();
    sle_tm->clear();
    clearMember();
    sle_card->setFocus();
}

// ---------------------------------------------------------------- held sales

void w_bill_pos::ue_gd()
{
    dw_det->acceptText();
    if (dw_det->rowCount() == 0)
        return;
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore(heldFolder()).hold(dw_det->dataStore(), rt::now());
    if (!r.ok)
        showMessage(QStringLiteral("挂单没有成功！") + r.error);
    fu_js();
}

int w_bill_pos::ue_holdsale()
{
    dw_det->acceptText();
    if (dw_det->rowCount() == 0)
        return 1;
    const bizcore::HeldSaleStore::Head head{{QStringLiteral("card"), st_card->text()},
                                            {QStringLiteral("name"), sle_name->text()},
                                            {QStringLiteral("tel"), sle_tel->text()},
                                            {QStringLiteral("address"), sle_address->text()},
                                            {QStringLiteral("salesman"), ddlb_ywy->text()}};
    const bizcore::HeldSaleStore::Result r =
        bizcore::HeldSaleStore(heldFolder()).hold(dw_det->dataStore(), rt::now(), head);
    if (!r.ok) {
        showMessage(QStringLiteral("挂单没有成功！") + r.error);
        return 0;
    }
    fu_js();
    return 2;
}

void w_bill_pos::ue_qd()
{
    bizcore::HeldSaleView view;
    view.previewLayout = QStringLiteral("dw_bill_det_pos");
    view.folder = heldFolder();
    rt::message().clear();
    rt::openWithObject(QStringLiteral("w_pos_qd"), std::any(view), this);
    const QString path = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    if (path.isEmpty())
        return;
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore(heldFolder()).recall(path, dw_det->dataStore());
    if (!r.ok)
        showMessage(QStringLiteral("取单没有成功！") + r.error);
    if (r.ok && !r.head.isEmpty()) {
        auto held = [&r](const char* name) { return r.held(name); };
        if (const QString salesman = held("salesman"); !salesman.isEmpty() && ddlb_ywy->findItem(salesman) > 0)
            ddlb_ywy->selectItem(salesman);
        // The member as the shop holds them now; a name without a card as typed.
        clearMember();
        if (const QString card = held("card"); !card.isEmpty()) {
            showMember(card);
        } else {
            sle_name->setText(held("name"));
            sle_tel->setText(held("tel"));
            sle_address->setText(held("address"));
        }
    }
    fu_js();
}

// ---------------------------------------------------------------- lines

void w_bill_pos::ue_xgzk()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    if (!bizcore::askAuthorisationPassword()) {
        showMessage(QStringLiteral("您输入的打折授权密码不正确，请重试！"));
        return;
    }
    rt::DataStore& d = dw_det->dataStore();
    const QString parm = plain(d.getItem(row, QStringLiteral("inprice"))) + u','
        + plain(d.getItem(row, QStringLiteral("storeprice"))) + u',' + plain(d.getItem(row, QStringLiteral("zk")));
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_pos_zk"), Value(parm), this);
    const std::optional<QStringList> a = answered();
    if (!a || a->size() < 3)
        return;
    const std::optional<Decimal> cost = Decimal::parse(a->at(0).trimmed()), price = Decimal::parse(a->at(1).trimmed()),
                                 rate = Decimal::parse(a->at(2).trimmed());
    if (!cost || !price || !rate)
        return;
    d.setItem(row, QStringLiteral("zk"), w_pos_zk::boundRate(*rate));
    d.setItem(row, QStringLiteral("inprice"), *cost);
    d.setItem(row, QStringLiteral("price"), *price);
    fu_js_row(row);
    dw_det->acceptText();
}

void w_bill_pos::ue_xgsl()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_sl"), Value(plain(dw_det->getItem(row, QStringLiteral("amount")))),
                          this);
    const std::optional<QStringList> a = answered();
    if (!a || a->isEmpty())
        return;
    std::optional<Decimal> q = Decimal::parse(a->first().trimmed());
    if (!q)
        return;
    // A return line stays a return whichever sign the quantity is typed
    // with; a line of nothing is refused as the save refuses it.
    const bool isReturn = !dw_det->getItemString(row, QStringLiteral("backiid")).trimmed().isEmpty();
    if (isReturn && q->sign() > 0)
        q = -*q;
    if (!bizcore::till::holdsGoods(isReturn, *q)) {
        showMessage(bizcore::till::noGoodsText(isReturn));
        return;
    }
    dw_det->setItem(row, QStringLiteral("amount"), *q);
    fu_js_row(row);
}

void w_bill_pos::ue_scdqsp()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    dw_det->deleteRow(row);
    dw_det->acceptText();
    // The balance less what the remaining redemption lines spend (those
    // points are negative); the balance alone once no line is left.
    rt::DataStore& d = dw_det->dataStore();
    const Decimal spent = d.rowCount() > 0 ? decimalOf(d.getItem(1, QStringLiteral("s_dhjf"))) : Decimal(0);
    st_jf->setText(QString::number(ii_jfye + spent.round(0).toInt64()));
    fu_js();
}

void w_bill_pos::ue_scqbsp()
{
    dw_det->reset();
    st_jf->setText(QString::number(ii_jfye));
    fu_js();
}

void w_bill_pos::ue_zs()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    rt::DataStore& d = dw_det->dataStore();
    QString name = d.getItemString(row, QStringLiteral("productname"));
    if (!name.contains(kGiftMark))
        name += kGiftMark;
    d.setItem(row, QStringLiteral("productname"), name);
    for (const char* c : {"price", "dwjf", "tcbl", "zkmoney"})
        d.setItem(row, QString::fromLatin1(c), Decimal(0));
    d.setItem(row, QStringLiteral("rem"), kGift);
    dw_det->acceptText();
    fu_js_row(row);
}

} // namespace pos
