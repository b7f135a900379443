#pragma once

#include "business/documents/lost_answer.h"
#include "business/stock/stock_moves.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace rt {
class DataStore;
class ReadAhead;
class RowWriter;
} // namespace rt
namespace brix {
class ShopUnit;
}
namespace brix {
struct ShopScope;
}

// The shop's data as the networked till and the repair desk reach it: typed
// calls on rt::sqlca(), every value bound, every row within the session's
// shop (brix::shopScope()). On the server the shop's login is held to its
// rows by row-level security as well; the calls never lean on that alone.
//
// A read answers rows (a record is a read of at most one row); a failure
// carries the database's text and is never an empty answer. A connection
// lost mid-call fails that call; the next one connects again.
namespace bizcore {
struct DocumentStoreSpec;
}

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

// One stock row's address and its change (the stock rule's own).
using StockChange = bizcore::StockMove;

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
    // The receipt template the till keeps (T_Bill_Style.IID, 0 for none):
    // the save reads its change stamp with its first read.
    qint64 receiptTemplate = 0;
};

struct SaleOutcome {
    bool ok = false;
    bool repeated = false; // the checkout's key named a sale stored before: that one is answered
    // A commit whose answer was lost, settled by the save itself once
    // connected again (bizcore::settle): the sale was stored by it, or was
    // not and is now; or not known yet (!ok, message says so).
    bizcore::LostAnswer lostAnswer = bizcore::LostAnswer::None;
    QString lostWhy;         // how the answer was lost (the database's text), for a log
    bool answerLost = false; // this attempt's commit answer was lost (not yet settled)
    QString message;         // to show when !ok
    QString step;            // the step that failed
    qint64 iid = 0;
    QString billNo, showNo, custId;
    // What the receipt prints that the till does not know: the card's
    // balance and the points the customer's code holds after the sale
    // (HykYe, JfHj), and the moment stored (BillDate).
    rt::Decimal hykYe, jfHj;
    QDateTime billDate;
    // The change stamp of Sale::receiptTemplate as the save read it; null
    // when not asked or the template is gone.
    rt::Value receiptStamp;
    // Option 42 (whether receipts are previewed) as the save read it with
    // the save key; unset when not asked.
    std::optional<QString> receiptPreview;
};

// A row's columns and values as a save writes them.
using ColumnValues = QList<std::pair<QString, rt::Value>>;

// The cashier's open takings (rows no handover has closed yet: IsEndDay 0
// or missing, on payments and top-ups alike), as the drawer holds them. The
// sale cash Xj is already net of the change.
struct Drawer {
    bool ok = false;
    QString error;                     // the database's text when !ok
    rt::Decimal deposits, withdrawals; // withdrawals as a positive amount
    rt::Decimal cash, topUps;

    // What the open rows add: the drawer holds this and the balance the
    // last handover left (ShiftFigures::total).
    rt::Decimal sinceHandover() const { return deposits - withdrawals + cash + topUps; }
};

// A refusal of more cash than the drawer holds, saying what it holds
// ("出款金额不能大于钱柜总现金！钱柜总现金：85.00").
QString overDrawer(const QString& refusal, const rt::Decimal& total);

// What a shift handover starts from: the user's last handover (none: a null
// date and 0) and the cashier's drawer. Its total is what the drawer holds,
// in every window and check (ShopDataService::shiftFigures).
struct ShiftFigures {
    QDateTime preDate;
    rt::Decimal preMoney;
    Drawer drawer;

    rt::Decimal total() const { return preMoney + drawer.sinceHandover(); }
    bool sameAs(const ShiftFigures& o) const;
};

// A mid-shift deposit (flag 1) or withdrawal (2) of the logged-in cashier;
// amount positive.
struct CashMovement {
    int flag = 1;
    rt::Decimal amount;
    QString rem;
    QDateTime now;
    // The cashier's password as typed, checked in the unit's first trip.
    std::optional<QString> password;
};

// A handover as the cashier confirms it over the figures the window shows.
struct Handover {
    ShiftFigures shown;
    rt::Decimal submit; // cash handed in
    QString account, rem, store;
    QDateTime now;
    // The cashier's password as typed, checked with the unit's reads in its
    // first trip; unset where the window checked it already.
    std::optional<QString> password;
};

struct CashOutcome {
    enum Kind { Done, Refused, Changed, Failed };
    Kind kind = Failed;
    QString message; // to show unless Done
    int step = 0;    // the step that failed
    QString billNo;
    ShiftFigures now;           // Changed: the figures read under the lock
    bool wrongPassword = false; // Refused: the cashier's password typed was not the stored one
    // A handover whose commit answer was lost, settled by its row's key
    // (bizcore::settle): found stored, stored now, or not known yet (Failed).
    bizcore::LostAnswer lostAnswer = bizcore::LostAnswer::None;
};

// An entry of the shop's daily income (kind 1) or expenses (kind 2); iid 0
// for a new one.
struct DailyEntry {
    qint64 iid = 0;
    int kind = 1;
    QDateTime ndate;
    QString item, payType, store, handler, rem;
    rt::Decimal money;
    QDateTime now;
};

// A month's salary line of a salesman.
struct SalaryLine {
    QString code, name;
    rt::Decimal basePay, deduction, commission;
    QString rem;

    rt::Decimal netPay() const { return basePay - deduction + commission; }
};

enum class PasswordCheck { Right, Wrong, Failed };

struct ExchangeOutcome {
    bool ok = false;
    bool refused = false; // the check's text alone (no serial in stock, nothing left); else a failure
    QString message;      // to show when !ok
    QString billNo;       // the exchange record's number
};

// What the payment list narrows its sale payments by; an empty text adds
// no condition. closing: "未结账", "已结账" or a closing's moment as
// "yyyy-MM-dd hh:mm:ss"; store "全部" is every store.
struct PaymentFilter {
    QDateTime from, to;
    QString card, cashier, salesman, closing, store;
};

class ShopDataService {
public:
    ShopDataService() = default;
    // The lists the chain's office reads of its shops (the payments, their
    // lines, the handovers and their takings, the cashiers and salesmen):
    // those of the shop of that key, or of every shop (brix::kEveryShop),
    // each read inside the office's report read (brix::ReportRead). 0 is the
    // session's own shop, as the default; every other call stays with it.
    explicit ShopDataService(qint32 shop) : m_shop(shop) {}
    // The caption a shop's window shows for a column, "" for none; the
    // refusal of a text longer than its column names the field by it
    // (rt::RowWriter::setCaptionOf, set when the library loads).
    static QString fieldCaption(const QString& table, const QString& column);

    // The stock rows of a store (a store not allowed is refused first), of
    // the products given, all of the store's without.
    Rows stock(const QString& store, const QStringList& productIds = {}) const;
    // The member of a card number.
    Rows memberByCard(const QString& card) const;
    // The members a typed text names: a card number that begins with it, a
    // name or pinyin code (any case) that holds it, a telephone number that
    // begins with it. Typed % and _ match as wildcards. The member columns
    // of the till, birthday among them, in the order the database gives.
    Rows memberSearch(const QString& text) const;
    // The statement of memberSearch (for the benches): its parameters are
    // text + "%", "%" + text + "%" twice, text + "%", then the shop's
    // condition ("%1") and key.
    static QString memberSearchSql();
    // A member's points history, newest first.
    Rows memberPoints(const QString& card) const;
    // A member's top-ups, newest first.
    Rows memberTopUps(const QString& card) const;
    // A stored sale: head, lines in their order, its payment row.
    Rows sale(const QString& billNo) const;
    Rows saleLines(const QString& billNo) const;
    Rows salePayment(const QString& billNo) const;
    // The three sent ahead with others (a re-print's reads): sale, saleLines
    // and salePayment made while they live take their answers.
    static void saleAhead(rt::ReadAhead& ahead, const QString& billNo);
    // A store's latest sales, newest first (re-print).
    Rows recentSales(const QString& store, int count = 100) const;
    // Templates of a kind; one template's layout and page.
    Rows templates(const QString& billType) const;
    Rows templateLayout(qint64 iid) const;
    // The cashier's open takings: one row Deposits, Withdrawals, Cash, TopUps.
    Rows drawerTotals(const QString& cashier) const;
    static rt::Transaction::Query drawerTotalsQuery(const QString& cashier);
    // The cashier's open sale payments (PayFlag 0: the till's sales and the
    // repair desk's payments), in their order.
    Rows openTakings(const QString& cashier) const;
    static rt::Transaction::Query openTakingsQuery(const QString& cashier);
    // Deposits (1), withdrawals (2) or both (0) between two moments.
    Rows cashMovements(const QDateTime& from, const QDateTime& to, int flag) const;
    // The user's newest handover.
    Rows lastHandover(const QString& userId) const;
    static rt::Transaction::Query lastHandoverQuery(const QString& userId);
    // Handovers between two moments, of one cashier unless it is "".
    Rows handovers(const QDateTime& from, const QDateTime& to, const QString& cashier) const;
    // The takings a handover closed.
    Rows handoverTakings(const QDateTime& closedAt) const;
    // Salesmen and dictionary entries, by code; a user's stores; the
    // products' sizes and colours.
    Rows salesmen() const;
    // salesmen()'s read of the shops chosen, with an ahead made inside their
    // report read, where it answers.
    void salesmenAhead(rt::ReadAhead& ahead) const;
    Rows dictionary() const;
    Rows userStores(const QString& loginId) const;
    Rows productSizes() const;
    // The same as queries within the shop, to be read with others.
    static rt::Transaction::Query salesmenQuery();
    static rt::Transaction::Query dictionaryQuery();
    static rt::Transaction::Query userStoresQuery(const QString& loginId);
    static rt::Transaction::Query productSizesQuery();
    // Queries that do not depend on each other, in one round trip, each
    // answer into its Rows; a failure fails them all with the database's
    // text.
    static void readTogether(const QList<rt::Transaction::Query>& queries, const QList<Rows*>& into);
    // The same with each answer read straight into its reader's own form;
    // false, with the database's text in *error, when any read failed.
    static bool readTogether(const QList<rt::Transaction::Query>& queries,
                             const QList<rt::Transaction::RowsReader>& readers, QString* error);

    // Whether the logged-in user may work in store: T_UserStore rows of the
    // user, "全部" for every store, no rows for every store of the shop. A
    // failed read is no right (*failed set); error then says why.
    bool storeAllowed(const QString& store, QString* error = nullptr, bool* failed = nullptr) const;
    // Its read, for a caller that reads it with others, and its answer (the
    // one row read): error says why not.
    static rt::Transaction::Query storeAllowedRead(const QString& store);
    static bool storeAllowedBy(const QString& store, const QList<rt::Value>& row, QString* error = nullptr);
    // A numbered option's value (KeyData), as f_getcs reads it, "" for none;
    // unlike f_getcs a failed read says so.
    Rows option(const QString& iid) const;
    // Options by id in one read (f_getoptions' statement): rows IID, KeyData.
    Rows options(const QStringList& ids) const;

    // Writes one account book row; false with the database's text.
    bool postAccount(const AccountPosting& p, QString* error = nullptr) const;
    // The same with a unit's commit, under a key of T_AccountBook it took.
    static bool postAccountLater(brix::ShopUnit& u, const AccountPosting& p);
    // The posting's columns, its key and shop apart.
    static void accountRow(rt::RowWriter& w, const AccountPosting& p);

    // The logged-in cashier's password (gs_userid) against typed; a legacy
    // clear password that matches is stored again as a hash. Nothing of the
    // stored value leaves the call.
    PasswordCheck checkCashierPassword(const QString& typed, QString* error = nullptr) const;
    // The same inside a unit: its read asked of u (the index), then judged
    // on the answer, the hash queued with the commit.
    static int askCashierPassword(brix::ShopUnit& u);
    static PasswordCheck cashierPasswordIn(brix::ShopUnit& u, int at, const QString& typed);

    // Stores a checked sale in one unit of work: number, head, lines, the
    // payment row, account postings, card and points, returned quantities,
    // stock and the customer's totals, or nothing.
    SaleOutcome saveSale(const Sale& sale) const;
    // The spec that save runs for sale (its lines checked first), handed to
    // look while the unit its steps are bound to lives: a look at the kind.
    void lookAtSaleSpec(const Sale& sale, const std::function<void(const bizcore::DocumentStoreSpec&)>& look) const;
    // The head and the payment row of a sale as saveSale stores them, from
    // the sale and its save's answer (number, customer, figures), the keys
    // and the shop left out: what its receipt prints, nothing read.
    static ColumnValues saleHead(const Sale& sale, const SaleOutcome& saved);
    static ColumnValues salePaymentRow(const Sale& sale, const SaleOutcome& saved);
    // The stock a sale's lines move, by address in the sale's store (a
    // line's first gives a row made for it its cost and price): what the
    // checkout reads the stock of before the payment window, and the save
    // under the shop's lock.
    static bizcore::StockMoves saleMoves(const rt::DataStore& lines, const QString& store);

    // "由于您的网络出现断闪，数据保存失败，请重试！" with the reason, or
    // heldText() when that is why the save failed.
    static QString saveFailedText(const QString& reason);
    // bizcore::DocumentStore::heldText() (the lock held past the wait), the
    // refusal of a text too long for its column, or a standby's refusal of
    // a write; empty else.
    static QString heldText();
    // A failed save's own text with sqlca's reason, or heldText().
    static QString failedWithReason(const QString& text);
    // "数据读取没有成功！" with the reason: a read that failed, nothing
    // having been saved or refused.
    static QString readFailedText(const QString& reason);

    // ---- the drawer, cash movements and the shift handover (cash_drawer.cpp)

    // The cashier's rows since the last handover: one read of drawerTotals.
    Drawer drawer(const QString& cashier) const;
    // The user's last handover and the cashier's drawer: its total is the
    // cash the drawer holds.
    ShiftFigures shiftFigures(const QString& userId, const QString& cashier) const;
    // Its reads, sent ahead with an opening's others.
    static void shiftFiguresAhead(rt::ReadAhead& ahead, const QString& userId, const QString& cashier);
    // Stores a deposit or withdrawal of gs_username in one unit; a
    // withdrawal above the drawer (shiftFigures of gs_userid and
    // gs_username) read inside the unit is refused.
    CashOutcome recordCashMovement(const CashMovement& m) const;
    // Closes gs_username's shift in one unit: the figures are read again
    // under the lock and, when they differ from the shown ones, nothing is
    // written (Changed, with the new ones). Else the hand-in row and its
    // posting (cash handed in only), the handover row of gs_userid and the
    // closing marks, all at one moment; a failed step leaves nothing. A
    // lost commit answer is settled before it returns (lostAnswer).
    CashOutcome closeShift(const Handover& h) const;
    // The time of the cashier's oldest deposit (1) or withdrawal (2) no
    // handover has closed yet: one row NDate, null when there is none.
    Rows oldestOpenMovement(const QString& cashier, int flag) const;
    // ---- a unit's drawer steps (brix::ShopUnit): what it reads, the
    // figures of this moment from that, the cash row it writes with its
    // commit. figures: the last handover of gs_userid and the drawer of
    // gs_username; at: a cash row's number (the hour of free seconds) and
    // key; entry: the daily entry whose movement is taken away.
    struct DrawerReads {
        int last = -1, drawer = -1, codes = -1, held = -1;
        qint64 entry = 0;
    };
    static DrawerReads drawerReads(brix::ShopUnit& u, bool figures, const QDateTime& at = {}, qint64 entry = 0);
    // The figures as read, the held movement (to be taken away) left out.
    static ShiftFigures shiftFiguresOf(const brix::ShopUnit& u, const DrawerReads& r);
    // A cash row of the drawer: a movement (flag 1, 2) or a hand-in (3), the
    // amount signed as the drawer sees it, numbered by the clock's next free
    // second of the shop.
    static bool cashRowLater(brix::ShopUnit& u, const DrawerReads& r, const QDateTime& at, int flag,
                             const QString& custName, const rt::Decimal& amount, const QString& rem,
                             const QString& account, QString* billNo);
    // The drawer's side of a daily income (flag 1) or expense (2) entry:
    // the movement it wrote before (r.held) is taken away, and a cash entry
    // writes the deposit or withdrawal row of gs_username that the
    // mid-shift window writes (its number in billNo). A movement a handover
    // has closed is not taken away, nor is more paid out than the drawer
    // holds: refused.
    static bool drawerForEntry(brix::ShopUnit& u, const DrawerReads& r, bool cash, int flag, const rt::Decimal& amount,
                               const QString& rem, const QDateTime& now, QString* billNo);
    // Whether a pay way's entries go through the drawer.
    static bool isCashWay(const QString& payType);
    // The display names of the shop's users, in their order.
    Rows cashiers() const;
    // Its read, sent ahead with an opening's others where it is the
    // session's own shop's (another's goes on the report connection).
    void cashiersAhead(rt::ReadAhead& ahead) const;
    // The top-ups a cashier recorded between two moments, newest first.
    Rows cashierTopUps(const QDateTime& from, const QDateTime& to, const QString& cashier) const;

    // --- daily income and expenses, staff salaries (daily_books.cpp) ---
    // The shop's entries of a kind between two moments, by date.
    Rows dailyEntries(int kind, const QDateTime& from, const QDateTime& to) const;
    Rows dailyEntry(qint64 iid) const;
    // Stores an entry (new or changed) with its drawer movement in one unit;
    // its key in *iid. Refused and failed saves say why in *message.
    bool saveDailyEntry(const DailyEntry& e, qint64* iid, QString* message) const;
    // Takes an entry and its drawer movement away; joins the caller's unit.
    bool deleteDailyEntry(qint64 iid, QString* message) const;
    // The shop's salesmen with their commission over the month's till sale
    // lines (the commission each line was sold with; a line without one is
    // worked out as the till works it out).
    bool monthCommissions(int year, int month, QList<SalaryLine>* lines, QString* error) const;
    // The month's saved sheet; none saved: no lines.
    bool savedSalaries(int year, int month, QList<SalaryLine>* lines, QString* error) const;
    // Both reads of a month's salaries, sent ahead with an opening's others.
    static void monthSalariesAhead(rt::ReadAhead& ahead, int year, int month);
    // Replaces the month's sheet in one unit.
    bool saveSalaries(int year, int month, const QList<SalaryLine>& lines, const QDateTime& now, QString* error) const;

    // --- the repair desk (repair_calls.cpp) ---
    // The shop's customer of exactly that code, the first stored: CustID,
    // CustName, Address, Tel, LinkMan.
    Rows repairCustomer(const QString& custId) const;
    // The price last charged to the customer for the product and batch:
    // Price of the shop's newest t_billscdetail line of exactly those
    // three (NDate, then IID, newest first). No row when there is none.
    Rows lastPrice(const QString& custId, const QString& productId, const QString& batch) const;

    // --- receipts (pos/service/receipt_calls.cpp)
    // Marks the shop's sale "已打印" and commits; false with the database's
    // text, also when the shop has no such sale.
    bool markSalePrinted(const QString& billNo, QString* error = nullptr) const;
    // The store's newest till sales (IsPos 1) of the shop, newest first:
    // IID, BillNO, ShowNO, BillMoney.
    Rows tillSales(const QString& store, int count = 100) const;
    // Whether the logged-in user (gs_userid) holds the right within the
    // shop; "admin" holds every right. A failed read is no right.
    bool hasRight(const QString& rightId, QString* error = nullptr) const;
    // --- returns, exchanges, lists and serial tracking (pos/service/returns.cpp) ---

    // The shop's sold lines, not voided, that a typed text finds: the code
    // in full, the name anywhere, the serial from its start (typed "%" and
    // "_" are wildcards); Amount is what is left to take back (sold less
    // returned, none returned counting 0).
    Rows soldLines(const QString& text) const;
    // The lines of one sale, as soldLines gives them.
    Rows soldLinesOfSale(const QString& billNo) const;
    // Hands out the serial newSerial of the sold line's store for the item
    // of the line, in one unit: the exchange record numbered "HH" + yyyymm +
    // serial within the shop, the line rewritten to the new item, the item
    // taken back and the one handed out in stock, the serial's stock read
    // inside the unit. Nothing is written when it fails.
    ExchangeOutcome exchangeSerial(qint64 lineIid, const QString& newSerial) const;
    // The shop's sale payments of a period (cash moved in or out left
    // out), each chosen name matched exactly.
    // Straight into a grid whose columns stand in the rows' order: BillNO,
    // BillDate, Zje, Ml, Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzffs,
    // Qtzfje, SalesmanName, RcdMan, Rem, CustID, CustName, RegID.
    bool payments(const PaymentFilter& f, rt::DataStore& grid, QString* error = nullptr) const;
    // A sale's lines as the payment list shows them.
    Rows paymentLines(const QString& billNo) const;
    // One row: a cashier's sale takings (Yfje, Xj, Hyk, Yhq, Qtzfje) and
    // top-ups (Hycz) handed over at closings between two moments; 0 for none.
    Rows dayReport(const QString& cashier, const QDateTime& from, const QDateTime& to) const;
    // Every line of the shop whose serial ends with the typed text (typed
    // "%" and "_" are wildcards): stock-in and purchase returns (SortID 1),
    // stocktaking (2), transfers (3), sales (4), repair orders (5), in that
    // order. Without purchasePrices the stock-in lines carry price 0.
    // Into a grid of NDate, Ck, WorkType, BillNO, ProductName, GG, Ys, Size,
    // Ph, Amount, CustName, SortID, Price, Rem.
    bool serialTrail(const QString& typed, bool purchasePrices, rt::DataStore& grid, QString* error = nullptr) const;

    // --- labels (pos/service/labels.cpp) ---

    // The label window's list: one row per product of the shop, or one per
    // colour and size of its T_Product_Size rows, in code order; the barcode
    // of the variant, else the product's, else its code; kc the shop's stock
    // of the row's product, dimensions, colour and size (an empty one
    // matching any), all stores and batches; ndate 1900-01-01 00:00 on every
    // row; no copies.
    bool labelProducts(rt::DataStore& list, QString* error = nullptr) const;

    // --- the networked till (till_calls.cpp) ---
    // Every stock row of the shop, in the columns of dw_store.
    Rows shopStock() const;
    static void shopStockAhead(rt::ReadAhead& ahead);
    // What the till opens with, in one round trip: shopStock() and, when
    // reportDw is not empty, templateByName(reportDw).
    void tillOpening(const QString& reportDw, Rows* stock, Rows* chosen) const;
    // The template rows of a layout name (ReportDw), every column: geometry,
    // layout text and, where the table has it, the change stamp.
    Rows templateByName(const QString& reportDw) const;
    static void templateByNameAhead(rt::ReadAhead& ahead, const QString& reportDw);
    // Stock rows of a store (compared trimmed) whose batch ends with the
    // code as typed: Pid, Ph, Ys, Size.
    Rows serialStock(const QString& store, const QString& code) const;
    // A new line's stock row: Amount, InPrice, Price of the store (trimmed),
    // product, colour and size, and of the batch unless it is empty (an
    // empty batch too with anyBatch false: the product query's picks).
    Rows lineStock(const QString& store, const QString& productId, const QString& colour, const QString& size,
                   const QString& batch, bool anyBatch = true) const;
    // A product's stock rows in a store (compared trimmed), the first its
    // scan's line: PID, Ph, Ys, Size, Amount, InPrice, Price. The till's
    // stores are the user's; no other right is read.
    Rows productStock(const QString& store, const QString& productId) const;
    // A scanned code's serialStock and, given the product its barcode names,
    // its productStock, in one round trip.
    void scanStock(const QString& store, const QString& code, const QString& productId, Rows* serial,
                   Rows* product) const;
    // What the till's checkout decides on before the payment window, in one
    // round trip: the options by id (as options()) and the stock of the
    // addresses the sale moves, as the save reads it (StockMoves::read; no
    // rows where nothing moves).
    void checkoutReads(const QStringList& optionIds, const bizcore::StockMoves& moves, Rows* options,
                       Rows* stock) const;
    // A sold line by its key (T_BillDetail.IID), for a return.
    Rows soldLine(qint64 iid) const;
    // A member's card balance.
    Rows cardBalance(const QString& card) const;

    // --- the repair editor's lookups (desk_calls.cpp) ---
    // The shop's newest sale line of exactly that serial: CustID, CustName,
    // ProductID, ProductName, Ys, Size, Ph.
    Rows saleOfSerial(const QString& ph) const;
    // The shop's customers the repair editor's customer code finds: code or
    // telephone beginning with the text, name or address containing it, or
    // pinyin containing it in small letters (typed % and _ stay wildcards),
    // with the columns of layout dw_cust.
    Rows deskCustomers(const QString& text) const;
    // Every stock row of the shop, of every store, empty ones too, with the
    // columns of layout dw_store the repair editor's line entry reads.
    Rows deskStock() const;

    // --- the repair processing window (process_calls.cpp) ---
    // The shop's order of that key, head columns as T_Bill_Wx names them.
    Rows repairOrder(const QString& iid) const;
    // Its lines by the order's number, in SortID order, every column.
    Rows repairOrderLines(const QString& billNo) const;
    // The same reads by the order's key, to send ahead with a window's
    // other opening reads: the head, and its lines (found by the head's
    // number on the server, so that they need not wait for the head).
    static rt::Transaction::Query repairOrderRead(const QString& iid);
    static rt::Transaction::Query repairOrderLinesRead(const QString& iid);
    Rows repairOrderLinesOf(const QString& iid) const;

private:
    // What a read of the shops chosen adds: the shop's condition, none for
    // every shop (the office's report read holds its rows to the chain's).
    brix::ShopScope chosenScope() const;
    // A read of the shops chosen: sql's %1 takes their condition (none for
    // every shop), bound after params.
    Rows chosenRead(const QString& sql, QList<rt::Value> params) const;
    // One attempt of closeShift: written, the handover row's key it took;
    // committing, whether its writes went with the commit.
    CashOutcome closeShiftOnce(const Handover& h, qint64& written, bool& answerLost) const;
    qint32 m_shop = 0;
};

// A read within the shop: sql carries the shop's condition where %1 stands
// (" AND RegID = ?", or nothing on a database without shops); the shop's
// value is bound after params. A failure carries the database's text.
Rows readInShop(const QString& sql, QList<rt::Value> params, const QString& alias = {});

// Replaces grid's rows with the answer's, each column into the grid's
// column of its name (without regard to case); the rest stay empty.
void copyRows(const Rows& answer, rt::DataStore& grid);
// Appends them instead; the rows count as retrieved, not as changes.
void appendRows(const Rows& answer, rt::DataStore& grid);

} // namespace pos
