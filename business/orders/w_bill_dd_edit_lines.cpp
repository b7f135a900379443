// The head and the lines of the order editor: the Enter order of the head,
// the customer lookup, the typed number, Enter in the grid with the product
// search and picker, a line filled from a product, scanned codes and cell
// changes.

#include "business/masterdata/w_product_find.h"
#include "business/orders/w_bill_dd_edit.h"

#include "business/documents/document_loader.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace {

QString moneyText(const Value& v)
{
    return rt::format(Value(v.isNull() ? Decimal(0) : v.toDecimal()), QStringLiteral("########0.00"));
}

} // namespace

QWidget* w_bill_dd_edit::nextField(QWidget* from) const
{
    // A custom field that is switched off hands on to the remark, not to
    // the custom field after it.
    auto custom = [this](int k) -> QWidget* {
        QWidget* e = k == 0 ? static_cast<QWidget*>(sle_orderno) : sle_rems[k - 1];
        QWidget* d = k == 0 ? static_cast<QWidget*>(ddlb_orderno) : ddlb_rems[k - 1];
        return firstVisible({e, d}, sle_rem);
    };
    const std::pair<QWidget*, QWidget*> fixed[] = {
        {sle_custname, sle_address}, {sle_address, sle_linkman}, {sle_linkman, sle_tel},  {sle_tel, dp_date},
        {dp_date, ddlb_ck},          {ddlb_ck, ddlb_ywy},        {ddlb_ywy, ddlb_paytype}};
    for (const auto& [f, to] : fixed)
        if (from == f)
            return to;
    if (from == ddlb_paytype)
        return custom(0);
    if (from == sle_orderno || from == ddlb_orderno)
        return custom(1);
    for (int n = 1; n <= 15; ++n)
        if (from == sle_rems[n - 1] || from == ddlb_rems[n - 1])
            return n == 15 ? sle_rem : custom(n + 1);
    if (from == sle_rem)
        return dw_det;
    return nullptr;
}

void w_bill_dd_edit::wireHeader()
{
    sle_cust->onKey = [this](int key, int) {
        if (key == 13)
            sle_cust_enter();
    };
    pb_search->onClicked = [this] { pb_search_clicked(); };
    sle_showno->onModified = [this] { sle_showno_modified(); };
    QList<QWidget*> fields{sle_custname, sle_address, sle_linkman,  sle_tel,     dp_date,
                           ddlb_ck,      ddlb_ywy,    ddlb_paytype, sle_orderno, ddlb_orderno};
    for (int n = 0; n < 15; ++n)
        fields << sle_rems[n] << ddlb_rems[n];
    for (QWidget* f : std::as_const(fields))
        chain(f, [this, f] { return nextField(f); });
    // The remark leads into the grid, with a first line when it has none.
    chain(
        sle_rem, [this] { return nextField(sle_rem); },
        [this] {
            sle_cust->setFocus(Qt::OtherFocusReason);
            if (dw_det->rowCount() == 0)
                dw_det->insertRow(0);
        });
}

void w_bill_dd_edit::sle_showno_modified()
{
    ii_iseditno = 1;
    // The typed number loses the prefix and suffix only where it starts and
    // ends with all of them.
    sle_billno->setText(bizcore::NumberService::fromShown(sle_showno->text(),
                                                          bizcore::NumberSettings::read(bizcore::NumberRule::order())));
}

void w_bill_dd_edit::sle_cust_enter()
{
    const QString text = sle_cust->text().trimmed();
    dw_cust->setFilter(customerSearchFilter(text, CustomerSearch::Order));
    dw_cust->filter();
    const int n = dw_cust->rowCount();
    QString code;
    if (n == 1)
        code = dw_cust->getItemString(1, QStringLiteral("custid"));
    if (n > 1 && brix::windowClassOrSay(QStringLiteral("w_cust_select"))) {
        rt::message().clear();
        rt::openWithParm(QStringLiteral("w_cust_select"), Value(text), this);
        const Value answer = rt::message().stringParm;
        code = answer.isNull() ? QString() : answer.toString();
    }
    if (code.isEmpty() || !showCustomer(code, true))
        sle_custname->setFocus(Qt::OtherFocusReason);
}

void w_bill_dd_edit::pb_search_clicked()
{
    if (!brix::windowClassOrSay(QStringLiteral("w_cust_select")))
        return;
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_cust_select"), Value(QString()), this);
    const Value answer = rt::message().stringParm;
    const QString code = answer.isNull() ? QString() : answer.toString();
    if (code.isEmpty() || !showCustomer(code, false))
        sle_custname->setFocus(Qt::OtherFocusReason);
}

bool w_bill_dd_edit::showCustomer(const QString& code, bool translateLabels)
{
    static const QStringList kColumns{"CustID",  "CustName",  "Address",  "Tel",
                                      "LinkMan", "SellMoney", "PayMoney", "AccMoney"};
    QList<Value> c;
    dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), code));
    dw_cust->filter();
    if (dw_cust->rowCount() > 0) {
        for (const QString& col : kColumns)
            c << dw_cust->getItem(1, col);
    } else if (rt::sqlca().selectInto(QStringLiteral("SELECT ") + kColumns.join(QStringLiteral(", "))
                                          + QStringLiteral(" FROM T_Customer WHERE CustID = ?"),
                                      {code}, c)
                   != 0
               || c.size() != kColumns.size()) {
        // A customer recorded after the editor opened is read from its table.
        return false;
    }
    auto text = [&](int k) { return c.at(k).isNull() ? QString() : c.at(k).toString(); };
    sle_cust->setText(text(0));
    sle_custname->setText(text(1));
    sle_address->setText(text(2));
    sle_tel->setText(text(3));
    sle_linkman->setText(text(4));
    fu_js();
    auto label = [&](const char* t) {
        const QString s = QString::fromUtf8(t);
        return translateLabels ? f_lang(s) : s;
    };
    st_msg->setText(label("客户信息：") + text(1) + u' ' + label("累计应收金额：") + moneyText(c.at(5))
                    + QStringLiteral("  ") + label("累计实收金额：") + moneyText(c.at(6)) + QStringLiteral("  ")
                    + label("累计欠款金额：") + moneyText(c.at(7)));
    sle_custname->setFocus(Qt::OtherFocusReason);
    return true;
}

void w_bill_dd_edit::wireLines()
{
    dw_det->on(QStringLiteral("ue_keyenter"), [this]() { return dw_det_keyenter(); });
    dw_det->on(QStringLiteral("itemchanged"),
               [this](int row, const QString& dwo, const QString&) { return dw_det_itemchanged(row, dwo); });
    dw_det->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString& dwo) {
        if (row > 0 && dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0)
            dw_det_keyenter();
        return 0;
    });
    // Entering a cell selects its value, so that typing replaces it. A value
    // the cell refuses is reported by the grid's own message.
    dw_det->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) {
        rt::postCall(dw_det, className(), QStringLiteral("itemfocuschanged"), [this] { dw_det->selectText(1, 100); });
        return 0;
    });
}

int w_bill_dd_edit::stockRows(const QString& store, const QString& productId)
{
    // The store was chosen from a list and the product found: both match
    // exactly, so another store or product whose name contains them is no
    // stock of this line.
    dw_kc->setTransObject(rt::sqlca());
    dw_kc->retrieve(store, QString(), productId);
    QString filter = equalsFilter(QStringLiteral("PID"), productId);
    if (!store.isEmpty())
        filter += QStringLiteral(" AND ") + equalsFilter(QStringLiteral("Ck"), store);
    dw_kc->setFilter(filter);
    dw_kc->filter();
    return dw_kc->rowCount();
}

int w_bill_dd_edit::dw_det_keyenter()
{
    const QString column = dw_det->getColumnName().toLower();
    const int baseRow = dw_det->getRow();
    const QString custId = sle_cust->text().trimmed();
    dw_det->acceptText();

    if (column == QStringLiteral("productid")) {
        // A scanner types the code and Enter: the cell change has filled or
        // merged the line, and the cursor stays in the code column for the
        // next code.
        if (is_isscan == QStringLiteral("是")) {
            dw_det->setColumn(QStringLiteral("productid"));
            dw_det->setFocus();
            return 1;
        }
        const QString text = dw_det->getItemString(baseRow, QStringLiteral("productid")).trimmed();
        dw_product->setFilter(text.isEmpty() ? QString() : productSearchFilter(text));
        dw_product->filter();
        const int hits = dw_product->rowCount();
        if (hits < 1) {
            clearLine(baseRow);
            dw_det->advance();
            return 0;
        }
        const QString store = ddlb_ck->text();
        QList<bizcore::PickedProduct> items;
        if (hits == 1) {
            const QString pid = dw_product->getItemString(1, QStringLiteral("productid"));
            const int k = stockRows(store, pid);
            if (k <= 1)
                items.append({pid, k == 1 ? dw_kc->getItemString(1, QStringLiteral("ph")).trimmed() : QString()});
        }
        if (items.isEmpty()) {
            if (!brix::windowClassOrSay(QStringLiteral("w_product_find")))
                return 1;
            rt::message().clear();
            rt::openWithParm(QStringLiteral("w_product_find"), Value(store + u',' + text), this);
            const ProductPickResult* pick = rt::message().object<ProductPickResult>();
            // A picker closed without a choice leaves the line as typed.
            if (!pick || pick->cancelled || pick->picks.isEmpty()) {
                dw_det->setFocus();
                return 0;
            }
            for (const ProductPick& p : pick->picks)
                items.append({p.productId, p.ph});
        }
        fillLines(items, baseRow, custId, store);
        dw_det->advance();
        dw_det->setFocus();
        return 1;
    }
    if (column == QStringLiteral("rem") && baseRow > 0 && baseRow == dw_det->rowCount())
        dw_det->insertRow(0);
    dw_det->advance();
    dw_det->setFocus();
    return 1;
}

void w_bill_dd_edit::clearLine(int row)
{
    if (row < 1)
        return;
    for (const char* c : {"productname", "gg", "unit", "ph"})
        dw_det->setItem(row, QString::fromLatin1(c), QString());
    for (const char* c : {"amount", "inprice", "price", "billmoney", "zl", "zzl"})
        dw_det->setItem(row, QString::fromLatin1(c), Decimal(0));
}

void w_bill_dd_edit::fillLines(const QList<bizcore::PickedProduct>& items, int baseRow, const QString& custId,
                               const QString& store)
{
    for (int i = 0; i < items.size(); ++i) {
        const bizcore::PickedProduct& item = items.at(i);
        dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), item.productId));
        dw_product->filter();
        if (dw_product->rowCount() < 1)
            continue;
        const int row = i == 0 ? (baseRow > 0 ? baseRow : dw_det->insertRow(0)) : dw_det->insertRow(0);
        auto p = [&](const char* c) { return dw_product->getItem(1, QString::fromLatin1(c)); };
        const QString pid = p("productid").toString();
        Value inPrice = p("inprice"), price = p("price");
        stockRows(store, pid);
        const int k = dw_kc->find(equalsFilter(QStringLiteral("Ph"), item.batch), 1, dw_kc->rowCount());
        if (k > 0) {
            inPrice = dw_kc->getItem(k, QStringLiteral("inprice"));
            price = dw_kc->getItem(k, QStringLiteral("price"));
        }
        const LinePrice lp = linePrice(custId, pid, item.batch, price, 1, true);
        dw_det->postSetItem(row, QStringLiteral("productid"), pid);
        dw_det->setItem(row, QStringLiteral("productname"), p("productname"));
        dw_det->setItem(row, QStringLiteral("producttype"), p("producttype"));
        dw_det->setItem(row, QStringLiteral("gg"), p("gg"));
        dw_det->setItem(row, QStringLiteral("unit"), p("unit"));
        dw_det->setItem(row, QStringLiteral("amount"), Decimal(0));
        dw_det->setItem(row, QStringLiteral("bzs"), p("bzs"));
        dw_det->setItem(row, QStringLiteral("zl"), p("zl"));
        dw_det->setItem(row, QStringLiteral("zzl"), Decimal(0));
        dw_det->setItem(row, QStringLiteral("inprice"), inPrice);
        dw_det->setItem(row, QStringLiteral("price"), lp.price);
        dw_det->setItem(row, QStringLiteral("zk"), lp.discount);
        dw_det->setItem(row, QStringLiteral("billmoney"), Decimal(0));
        // The delivery note made from the order takes the batch chosen here.
        dw_det->setItem(row, QStringLiteral("ph"), item.batch);
        copyAttributes(row, 1, true);
        dw_det->setRow(row);
        fu_calc();
    }
}

int w_bill_dd_edit::dw_det_itemchanged(int row, const QString& dwo)
{
    if (row < 1)
        return 0;
    dw_det->acceptText();
    if (dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0 && is_isscan == QStringLiteral("是")) {
        scanned(row);
        return 0;
    }
    fu_calc();
    dw_det->acceptText();
    return 0;
}

void w_bill_dd_edit::scanned(int row)
{
    const QString code = dw_det->getItemString(row, QStringLiteral("productid"));
    dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), code));
    dw_product->filter();
    if (dw_product->rowCount() < 1)
        return;
    auto p = [&](const char* c) { return dw_product->getItem(1, QString::fromLatin1(c)); };
    const QString pid = p("productid").toString();
    // A second scan of a product raises the quantity of its line.
    const int found = scanMergeRow(row, pid);
    if (found > 0) {
        const Value amount = dw_det->getItem(found, QStringLiteral("amount"));
        if (!amount.isNull())
            dw_det->setItem(found, QStringLiteral("amount"), amount.toDecimal() + Decimal(1));
        dw_det->postSetItem(row, QStringLiteral("productid"), QString());
        dw_det->setRow(found);
        fu_calc();
        dw_det->setRow(row);
        fu_calc();
        dw_det->acceptText();
        return;
    }
    const LinePrice lp = linePrice(sle_cust->text().trimmed(), pid, QString(), p("price"), 1, false);
    dw_det->postSetItem(row, QStringLiteral("productid"), pid);
    dw_det->setItem(row, QStringLiteral("productname"), p("productname"));
    dw_det->setItem(row, QStringLiteral("producttype"), p("producttype"));
    dw_det->setItem(row, QStringLiteral("gg"), p("gg"));
    dw_det->setItem(row, QStringLiteral("unit"), p("unit"));
    dw_det->setItem(row, QStringLiteral("amount"), Decimal(1));
    dw_det->setItem(row, QStringLiteral("bzs"), p("bzs"));
    dw_det->setItem(row, QStringLiteral("zl"), p("zl"));
    dw_det->setItem(row, QStringLiteral("zzl"), p("zl"));
    dw_det->setItem(row, QStringLiteral("inprice"), p("inprice"));
    dw_det->setItem(row, QStringLiteral("price"), lp.price);
    dw_det->setItem(row, QStringLiteral("zk"), lp.discount);
    dw_det->setItem(row, QStringLiteral("billmoney"), Decimal(0));
    copyAttributes(row, 1, true);
    dw_det->setRow(row);
    fu_calc();
    const int added = dw_det->insertRow(0);
    dw_det->setRow(added);
    dw_det->setColumn(QStringLiteral("productid"));
    fu_calc();
    dw_det->acceptText();
}
