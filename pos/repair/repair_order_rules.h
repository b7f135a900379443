#pragma once

#include "business/documents/number_service.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QString>
#include <array>

namespace rt {
class Window;
}

// The repair order editor's rules that need no window: a scanned line's
// prices, a line's money, and what the order's payment row holds.
namespace pos {

// The product's member price of a customer level: Price2 for "普通会员" ...
// Price5 for "特级会员"; an empty level, an unknown one, or an empty price
// gives 0.
rt::Decimal memberLevelPrice(const QString& level, const std::array<rt::Value, 4>& price2to5);

struct LinePrice {
    rt::Decimal inPrice, price, zk;
};

// A new scanned line's prices: the customer's last price above 0 wins; else
// with a level and option 46 "2" the member price becomes the price, also
// when it is 0; otherwise the base price, with the member price in Zk.
LinePrice scannedLinePrice(const QString& level, const QString& option46, const rt::Decimal& lastPrice,
                           const rt::Decimal& baseCost, const rt::Decimal& basePrice,
                           const std::array<rt::Value, 4>& price2to5);

struct LineMoney {
    rt::Decimal inMoney, billMoney, lr;
};

// A line's cost amount and amount, each rounded to cents, and their
// difference as the profit.
LineMoney repairLineMoney(const rt::Decimal& amount, const rt::Decimal& inPrice, const rt::Decimal& price);

// What a new order's payment row holds for the payment way chosen (the
// list's item: the name in its first 20 characters) and the order's total.
// Only what was received is written: a credit way ("欠款", "月结") and a
// total of 0 write no row, and the head's PayMoney and IsSk say the same.
struct RepairPaymentRow {
    bool write = false;
    QString way; // the name, cut and trimmed
    rt::Decimal xj, payXj, yhk, qtzfje;
    QString qtzffs;
    rt::Decimal received;                    // the head's PayMoney
    QString isSk = QStringLiteral("未结账"); // the head's IsSk
};
RepairPaymentRow repairPaymentRow(const QString& wayItem, const rt::Decimal& total);
// An amount received in a way, as the receipt window answered it: always a
// row, split over the till's columns as above; a credit way counts as any
// other way, under its name.
RepairPaymentRow repairReceiptRow(const QString& wayItem, const rt::Decimal& amount);

// The editor's numbers: the repair rule (T_Bill_Wx, within the shop, shown
// behind "WX" with option 7's suffix, option 8's length) by option 9's
// pattern for the order's date, counted only among numbers of its own form.
bizcore::NumberRule editorNumberRule();
// A typed shown number's internal number: option 6's prefix cut only when
// the text begins with all of it; nothing else is cut.
QString editorNumberFromShown(const QString& shown);

// The sale of a serial as the editor's lookup fills the order from it.
struct SaleOfSerial {
    bool found = false;
    // A sale with a customer code, the walk-in's "0" ("零售") too: its code
    // and name; for a customer other than the walk-in also the telephone
    // the shop holds for that code ("" when none), while a walk-in's order
    // keeps the telephone typed. Without a code the order keeps its
    // customer and telephone.
    bool hasCustomer = false;
    bool walkIn = false;
    QString custId, custName, tel;
    QString productId, productName, ph, ys, size;
};
// The shop's sale line of the serial (blanks around it removed); when there
// is none or it has no product name, the pick of "商品查找" opened with the
// text, its fields taken whole. Nothing found or picked:
// "系统中没有该串号的销售信息！" and found false.
SaleOfSerial lookUpSerial(const QString& typed, rt::Window* parent = nullptr);

} // namespace pos
