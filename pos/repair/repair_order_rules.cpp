/*
 * Turns values a repair order already has into the prices, money columns and payment columns that
 * get stored, and fills an order from a serial number. The pricing and payment functions work on
 * their arguments alone: scannedLinePrice builds on memberLevelPrice, and repairPaymentRow decides
 * whether a row is due before repairReceiptRow splits the amount. The serial lookup is the
 * interactive part: it queries the shop first, then opens a picker and takes the answer back
 * through the shared rt::message(), so clearing, opening and reading must stay in that order.
 */
#include "pos/repair/repair_order_rules.h"

#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/paged_picker.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"

#include <QStringList>

using rt::Decimal;

namespace pos {

Decimal memberLevelPrice(const QString& level, const std::array<rt::Value, 4>& price2to5)
{
    // The order here must match price2to5, as the position found is used directly as its index:
    // "高级会员" is at 2 and so takes the third entry, Price4.
    static const QStringList levels{QStringLiteral("普通会员"), QStringLiteral("中级会员"), QStringLiteral("高级会员"),
                                    QStringLiteral("特级会员")};
    const qsizetype at = levels.indexOf(level.trimmed());
    if (at < 0)
        return Decimal();
    const rt::Value& v = price2to5[static_cast<size_t>(at)];
    return v.isNull() ? Decimal() : v.toDecimal();
}

LinePrice scannedLinePrice(const QString& level, const QString& option46, const Decimal& lastPrice,
                           const Decimal& baseCost, const Decimal& basePrice, const std::array<rt::Value, 4>& price2to5)
{
    // Zk starts at 0 and stays so when the last price wins, so such a line carries no member
    // price.
    LinePrice p{baseCost, basePrice, Decimal()};
    if (lastPrice > Decimal()) {
        p.price = lastPrice;
        return p;
    }
    const Decimal member = memberLevelPrice(level, price2to5);
    if (!level.trimmed().isEmpty() && option46.trimmed() == u"2")
        p.price = member;
    else
        p.zk = member;
    return p;
}

LineMoney repairLineMoney(const Decimal& amount, const Decimal& inPrice, const Decimal& price)
{
    // The profit is taken from the two rounded amounts, so cost plus profit equals the line's
    // amount exactly: 3 at cost 1.333 and price 2.5 gives 4.00, 7.50 and 3.50.
    LineMoney m;
    m.inMoney = (amount * inPrice).round(2);
    m.billMoney = (amount * price).round(2);
    m.lr = m.billMoney - m.inMoney;
    return m;
}

RepairPaymentRow repairPaymentRow(const QString& wayItem, const Decimal& total)
{
    const QString way = wayItem.left(20).trimmed();
    // The way is kept even without a row, because the order's head stores its name. Only a total
    // of exactly 0 is stopped here; a negative one goes on to the split.
    if (way == u"欠款" || way == u"月结" || total.isZero()) {
        RepairPaymentRow none;
        none.way = way;
        return none;
    }
    return repairReceiptRow(wayItem, total);
}

RepairPaymentRow repairReceiptRow(const QString& wayItem, const Decimal& total)
{
    RepairPaymentRow r;
    r.way = wayItem.left(20).trimmed();
    r.write = true;
    if (r.way == u"现金") {
        r.xj = total;
        r.payXj = total;
    } else if (r.way == u"刷卡") {
        r.yhk = total;
    } else {
        r.qtzffs = r.way;
        r.qtzfje = total;
    }
    r.received = total;
    r.isSk = QStringLiteral("已结账");
    return r;
}

bizcore::NumberRule editorNumberRule()
{
    bizcore::NumberRule r = bizcore::NumberRule::repair();
    r.patternOption = QStringLiteral("9");
    return r;
}

QString editorNumberFromShown(const QString& shown)
{
    bizcore::NumberSettings s;
    s.prefix = f_getcs(rt::Value(QStringLiteral("6")));
    return bizcore::NumberService::fromShown(shown, s);
}

SaleOfSerial lookUpSerial(const QString& typed, rt::Window* parent)
{
    SaleOfSerial sale;
    const QString ph = typed.trimmed();
    // Reads sale.custId, so it must run after the fields are filled, on both paths below.
    auto withCustomer = [&] {
        sale.found = true;
        sale.hasCustomer = !sale.custId.isEmpty();
        sale.walkIn = sale.custId == u"0";
        if (!sale.hasCustomer || sale.walkIn)
            return sale;
        const Rows customer = ShopDataService().repairCustomer(sale.custId);
        sale.tel = customer.found() ? customer.first(QStringLiteral("Tel")).toString().trimmed() : QString();
        return sale;
    };
    if (!ph.isEmpty()) {
        const Rows line = ShopDataService().saleOfSerial(ph);
        auto text = [&](const char* column) { return line.first(QString::fromLatin1(column)).toString(); };
        if (line.found() && !text("ProductName").isEmpty()) {
            sale.custId = text("CustID").trimmed();
            sale.custName = text("CustName");
            sale.productId = text("ProductID");
            sale.productName = text("ProductName");
            sale.ph = text("Ph");
            sale.ys = text("Ys");
            sale.size = text("Size");
            return withCustomer();
        }
    }
    // Empties the shared message so that a result left by an earlier window cannot be read as this
    // pick.
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_bill_wx_find"), rt::Value(ph), parent);
    const auto* pick = rt::message().object<brix::PickerResult>();
    if (!pick || pick->cancelled) {
        rt::messageBox(gs_msgtitle, QStringLiteral("系统中没有该串号的销售信息！"));
        return sale;
    }
    auto field = [&](const char* column) {
        const rt::Value v = pick->field(QString::fromLatin1(column));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    sale.custId = field("custid");
    sale.custName = field("custname");
    sale.productId = field("productid");
    sale.productName = field("productname");
    sale.ph = field("ph");
    sale.ys = field("ys");
    sale.size = field("size");
    return withCustomer();
}

} // namespace pos
