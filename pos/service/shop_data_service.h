#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rt {
class DataStore;
}

// The shop's data as the networked till and the repair desk reach it: typed
// calls on rt::sqlca(), every value bound, every row within the session's
// shop (brix::shopScope()). On the server the shop's login is held to its
// rows by row-level security as well; the calls never lean on that alone.
//
// A read answers rows (a record is a read of at most one row); a failure
// carries the database's text and is never an empty answer. A connection
// lost mid-call fails that call; the next one connects again.
namespace pos {

struct Rows {
    bool ok = false;
    QString error; // the database's text when !ok
    rt::RowSet rows;

    int count() const { return rows.rowCount(); }
    bool found() const { return ok && count() > 0; }
    // By column name without regard to case; null when there is no such row or column.
    rt::Value value(int row, const QString& column) const;
    rt::Value first(const QString& column) const { return value(1, column); }
};

// A posting into the shop's account book.
struct AccountPosting {
    QDateTime ndate;
    QString storeName, accNo, dataType, dataFrom, billNo, custId, custName, payType;
    rt::Decimal accMoney;
    QString rem, rcdMan;
};

// One stock row's address and its change: store, product, colour, size,
// batch, and a signed quantity. Cost and price go into a row made for it.
struct StockChange {
    QString store, productId, colour, size, batch;
    rt::Decimal quantity;
    rt::Decimal cost, price;
};

// The checkout's payment as its checks left it (the cash kept is the cash
// handed over less the change).
struct SalePayment {
    rt::Decimal zje;   // sale total
    rt::Decimal ml;    // taken off the total (抹零)
    rt::Decimal yfje;  // payable
    rt::Decimal payxj; // cash handed over
    rt::Decimal zl;    // change
    rt::Decimal yhk, yhq, wx, zfb, hyk, qt;
    QString qtWay; // the other way: "欠款" is owed, not received

    rt::Decimal xj() const { return payxj - zl; }
    rt::Decimal received() const { return xj() + yhk + yhq + wx + zfb + hyk + qt; }
    rt::Decimal credit() const;
};

// A sale as the till hands it to the checkout, with the checkout's key: one
// random key per checkout dialog, so that a save whose answer was lost is
// found again instead of stored twice.
struct Sale {
    QString saveKey;
    QString ck, yyy; // store, salesperson
    QString cardno, custname, tel, address, rem;
    rt::Decimal zje;
    SalePayment pay;
    // The till's lines (its sale grid): ProductID, ProductName, Amount,
    // Price, InPrice, Ys, Size, Ph, Jf, BackIID, ... by name.
    rt::DataStore* lines = nullptr;
    QDateTime now;
};

struct SaleOutcome {
    bool ok = false;
    bool repeated = false; // the checkout's key named a sale stored before: that one is answered
    QString message;       // to show when !ok
    QString step;          // the step that failed
    qint64 iid = 0;
    QString billNo, showNo, custId;
};

enum class PasswordCheck { Right, Wrong, Failed };

class ShopDataService {
public:
    ShopDataService() = default;

    // The stock rows of a store (a store not allowed is refused first), of
    // the products given, all of the store's without.
    Rows stock(const QString& store, const QStringList& productIds = {}) const;
    // The member of a card number.
    Rows memberByCard(const QString& card) const;
    // A member's points history, newest first.
    Rows memberPoints(const QString& card) const;
    // A member's top-ups, newest first.
    Rows memberTopUps(const QString& card) const;
    // A stored sale: head, lines in their order, its payment row.
    Rows sale(const QString& billNo) const;
    Rows saleLines(const QString& billNo) const;
    Rows salePayment(const QString& billNo) const;
    // A store's latest sales, newest first (re-print).
    Rows recentSales(const QString& store, int count = 100) const;
    // Templates of a kind; one template's layout and page.
    Rows templates(const QString& billType) const;
    Rows templateLayout(qint64 iid) const;
    // The cashier's open takings: one row Deposits, Withdrawals, Cash, TopUps.
    Rows drawerTotals(const QString& cashier) const;
    // The cashier's open sale payments, in their order.
    Rows openTakings(const QString& cashier) const;
    // Deposits (1), withdrawals (2) or both (0) between two moments.
    Rows cashMovements(const QDateTime& from, const QDateTime& to, int flag) const;
    // The user's newest handover.
    Rows lastHandover(const QString& userId) const;
    // Handovers between two moments, of one cashier unless it is "".
    Rows handovers(const QDateTime& from, const QDateTime& to, const QString& cashier) const;
    // The takings a handover closed.
    Rows handoverTakings(const QDateTime& closedAt) const;
    // Salesmen and dictionary entries, by code; a user's stores; the
    // products' sizes and colours.
    Rows salesmen() const;
    Rows dictionary() const;
    Rows userStores(const QString& loginId) const;
    Rows productSizes() const;

    // Whether the logged-in user may work in store: T_UserStore rows of the
    // user, "全部" for every store, no rows for every store of the shop. A
    // failed read is no right; error then says why.
    bool storeAllowed(const QString& store, QString* error = nullptr) const;

    // Writes one account book row; false with the database's text.
    bool postAccount(const AccountPosting& p, QString* error = nullptr) const;
    // Moves the stock of one address by its quantity: of several rows the
    // one with the smallest key, a new row when there is none. Joins the
    // caller's unit of work, else runs in one of its own.
    bool adjustStock(const StockChange& c, QString* error = nullptr) const;

    // The logged-in cashier's password (gs_userid) against typed; a legacy
    // clear password that matches is stored again as a hash. Nothing of the
    // stored value leaves the call.
    PasswordCheck checkCashierPassword(const QString& typed, QString* error = nullptr) const;

    // Stores a checked sale in one unit of work: number, head, lines, the
    // payment row, account postings, card and points, returned quantities,
    // stock and the customer's totals, or nothing.
    SaleOutcome saveSale(const Sale& sale) const;
    // Takes a stored sale back whole: stock, card, points, returned
    // quantities, postings, payment row, head and lines.
    SaleOutcome deleteSale(const QString& billNo) const;

    // "由于您的网络出现断闪，数据保存失败，请重试！" with the reason.
    static QString saveFailedText(const QString& reason);

    // --- the repair desk (repair_calls.cpp) ---
    // The shop's customer of exactly that code, the first stored: CustID,
    // CustName, Address, Tel, LinkMan.
    Rows repairCustomer(const QString& custId) const;

    // --- the repair editor's lookups (desk_calls.cpp) ---
    // The shop's newest sale line of exactly that serial: CustID, CustName,
    // ProductID, ProductName, Ys, Size, Ph.
    Rows saleOfSerial(const QString& ph) const;
};

} // namespace pos
