#pragma once

#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace rt {
class DataStore;
}
namespace brix {
struct ShopScope;
}

// Storing a till sale: the database side of the checkout's ue_save, without
// the window, so that tests and benchmarks run the same unit; and the rules
// of a sale both tills decide alike (its checkout's payment, its customer,
// its lines and returns), which the chain's till calls too.
namespace bizcore::till {

// The checkout's fields as the cashier left them (texts; "" or a text that
// is no number counts 0).
struct PaymentFields {
    QString zje;     // st_zje, the sale total
    QString tax;     // st_tax, the tax amount
    QString taxRate; // em_tax, percent
    QString zl;      // st_zl, the change as fu_zl showed it
    QString ml;      // em_ml, the rounding-off taken off the total ("" for none)
    QString xj, yhk, yhq, wx, zfb, hyk, qt;
    QString qtWay; // ddplb_qt: "分期付款", "欠款" or ""
};

// The payment check and the working values of the save.
struct Payment {
    bool ok = false;
    bool silent = false; // refused without a message (a sale without lines)
    QString message;
    QString zlText; // what st_zl shows afterwards
    int year = 0, month = 0, jd = 0;
    rt::Decimal zje, tax, taxRate, ml, yfje;
    rt::Decimal payxj, yhk, yhq, wx, zfb, hyk, qt;
    QString qtWay;
    rt::Decimal cashTendered, zl, xj, pay, kye;
    // The credit: the amount of the way "欠款", owed and not received.
    rt::Decimal credit() const;
};

// A rounding-off lies between 0 and the total (a refund's total included);
// the text the checkouts refuse any other with.
bool roundingOffAllowed(const rt::Decimal& ml, const rt::Decimal& total);
QString roundingOffWrong();

// The checks of both tills' checkouts: paid at least the payable (the total
// with its tax, less the rounding-off), a card within its balance, an other
// amount with its way, change only out of the cash.
Payment checkPayment(const PaymentFields& f, const rt::Decimal& kye, int lineCount, const QDate& today);

// What a pay way's field offers when it is entered: the payable less what
// the other ways pay, never past 0 on the far side of the payable (a sale
// is offered no negative amount, a refund no positive one). Cash over the
// payable so stays cash, and the excess is change.
rt::Decimal remainderOffered(const rt::Decimal& payable, const rt::Decimal& othersPaid);

// The change the checkouts show: what all ways pay above the payable, to
// the cent at least, as the amounts beside it ("2.50", "63.00"); "0.00" when
// they pay the payable or less.
QString changeShown(const rt::Decimal& paid, const rt::Decimal& payable);

// The ways of a checked payment holding an amount of the payable's other
// sign (below 0 on a sale, above 0 on a refund), each "caption：amount"
// (the other way under its chosen name), in the fields' order.
QStringList wrongSignWays(const Payment& p);

// Whom a till's sale is stored for, by both tills alike: a walk-in without
// card and name is "0" "零售"; a name without a card is known by the
// telephone or, without one, by a code made from the clock (clockCode: the
// caller makes it, each till its own way).
struct SaleCustomer {
    QString id, name;
    bool clockCode = false;
};
SaleCustomer saleCustomer(const QString& cardNo, const QString& name, const QString& tel);

// How a till words the refusals below: the first edition's through the
// caption translation (f_lang), the chain's as written.
enum class Words { Translated, AsWritten };

// A line of a till's sale holds goods: a sold line more than 0, a line
// taking a sold one back (isReturn: it names that line) less than 0; a line
// of nothing carries no goods, money or points, and a sold line below 0
// would take stock back without a sold line to take back.
bool holdsGoods(bool isReturn, const rt::Decimal& amount);
// What a line that holds none is refused with: "销售数量必须大于0！", on a
// return line "退货数量必须大于0！".
QString noGoodsText(bool isReturn);
// The save's refusal of a line, named by its product ("【name】…"); none
// where it holds goods.
std::optional<QString> lineRefusal(const QString& name, bool isReturn, const rt::Decimal& amount, Words words);

// What a sale takes back: its return lines summed by the sold line each
// names, so that two lines of one sale cannot together take back more than
// is left of it, in the order first named, each known by its first line's
// product. Both tills decide a return on the sold line as it is under the
// save's lock, and raise what it has returned guarded by the same rule.
class SaleReturns {
public:
    struct Return {
        rt::Value backIid;    // the sold line's key, as the till's grid holds it
        QString name;         // the product of the first line taking it back
        rt::Decimal quantity; // what goes back, above 0
    };
    void add(const rt::Value& backIid, const QString& name, const rt::Decimal& quantity);
    const QList<Return>& all() const { return m_returns; }
    bool isEmpty() const { return m_returns.isEmpty(); }
    // The sold line now: what is left of it (sold less returned), 1 where it
    // or its sale is voided, its salesman; no row where the shop has none.
    static rt::Transaction::Query soldLineRead(const Return& r, const brix::ShopScope& shop);
    // The refusal of a return by soldLineRead's row (empty: none): a sold
    // line gone or voided sold nothing ("【name】原销售记录已作废或不存在，不能
    // 退货！"), and one cannot give back more than is left of it
    // (overText); none where it may.
    static std::optional<QString> refusal(const Return& r, const QList<rt::Value>& soldLine, Words words);
    // "退货数量不能大于销售数量！"
    static QString overText();
    // What the sold line has returned raised by the return, changing its row
    // only while what is left holds it: a row not changed is overText.
    static rt::Transaction::Query returnedWrite(const Return& r, const brix::ShopScope& shop);

private:
    QList<Return> m_returns;
    QHash<QString, int> m_at; // a key's text, trimmed: its return
};

// The sale as the till handed it over (st_pos without its grids).
struct Sale {
    QString ck, yyy;
    QString cardno, custname, tel, address, rem;
    rt::Decimal zje;
};

struct SaveResult {
    bool ok = false;
    QString message; // to show when !ok
    qint64 iid = 0;
    QString billNo, showNo;
    QString custId;
};

// The till's kind of the document store: a delivery note's tables and
// rules, with journal rows and no log; saveSale adds the sale's steps.
const DocumentStoreSpec& tillSpec();

// Stores the sale in one unit of work: number, head, lines, payment record,
// journal rows, member card and points, returned quantities, stock and the
// customer's totals, or nothing at all. lines is the till's grid (dw_pos_det);
// its SortID and empty texts are written as the save normalises them.
SaveResult saveSale(const Sale& sale, rt::DataStore& lines, const Payment& pay, const QDateTime& now);

} // namespace bizcore::till
