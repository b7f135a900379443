#pragma once

#include "business/documents/print_pipeline.h"
#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace rt {
class DataStore;
}

namespace pos {

struct Rows;
struct Sale;
struct SaleOutcome;

// A sale as its receipt prints it: the head, the payment row and the lines,
// each by column name in small letters.
struct ReceiptSale {
    QString billNo;
    QHash<QString, rt::Value> head, payment;
    QList<QHash<QString, rt::Value>> lines;
    // The till's kept template and its change stamp as the save read it:
    // while it is the kept copy's, the receipt reads no template row.
    qint64 templateId = 0;
    rt::Value templateStamp;
    // Option 42 as the save read it; unset: read with the receipt.
    std::optional<QString> previewOption;

    // A stored sale as read (the re-print); no payment row is none.
    static ReceiptSale read(const Rows& head, const Rows& lines, const Rows& payment);
    // The sale the checkout has just stored: the till's lines and payment
    // with what the save answered, nothing read again.
    static ReceiptSale saved(const Sale& sale, const SaleOutcome& outcome);
};

// A sale's lines into a print grid, one row a line, each grid column from
// the column of its name: "t_billdetail_x" and "t_bill_x" from the line's
// or the head's x, a bare name from the line, else from the head.
void fillSaleRows(rt::DataStore& grid, const ReceiptSale& sale);

// What a receipt says of the payment and the member, from the sale's
// payment row and head; null where the column is.
struct ReceiptValues {
    rt::Value xj, zl, yhk, yhq, wx, zfb, hyk, qt; // cash handed over, change, the other ways
    QString qtWay;
    rt::Value custId, custName, jf, jfhj, hykye;
};

// The receipt's texts: the block under the lines (t_rem) with one entry
// per way used, the member's lines, the closing line, address and phone;
// and the payment on one line (t_skfs). simplified picks the labels of
// the block; the one-line text is always in simplified characters.
struct ReceiptTexts {
    QString rem, ways;
};
ReceiptTexts receiptTexts(const ReceiptValues& v, const QString& closing, const QString& address, const QString& phone,
                          bool simplified);

// A receipt ready to run: the sale read (its payment row into pay, its
// member columns into member), the template chosen, the request's steps
// holding what they need. !ok: refused says why (nothing to print, a
// failed read, a picker cancelled), already told when interactive.
struct ShopReceipt {
    bool ok = false;
    bizcore::PrintOutcome refused;
    bizcore::PrintRequest request;
};
ShopReceipt shopReceipt(const QString& billNo, rt::DataStore& pay, rt::DataStore& member, bool interactive = true);
ShopReceipt shopReceipt(const ReceiptSale& sale, rt::DataStore& pay, rt::DataStore& member, bool interactive = true);

// The receipt of a stored till sale of the shop, as checkout prints it
// after the save and the re-print prints it again: the till setting
// "ModelName" names the template, unless it is empty or "ModelName2" is set
// too, when the picker asks each time; "Printer2" for the template
// "ModelName2", "Printer" for any other; the preview when option 42 says
// "是". The lines fill print, the payment row pay (layout dw_pos_pay) and
// the head's member columns member (dw_pos_hy). A sale without a payment
// row prints nothing. Only a receipt that printed marks the sale "已打印".
bizcore::PrintOutcome printShopReceipt(const QString& billNo, rt::DataStore& print, rt::DataStore& pay,
                                       rt::DataStore& member, bool interactive = true);
// The receipt of the sale the checkout has just stored, as the till holds it.
bizcore::PrintOutcome printShopReceipt(const ReceiptSale& sale, rt::DataStore& print, rt::DataStore& pay,
                                       rt::DataStore& member, bool interactive = true);

} // namespace pos
