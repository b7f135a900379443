#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace rt {
class DataStore;
class DataWindow;
class RowWriter;
class Transaction;
Transaction& sqlca();
} // namespace rt

// The shop a session works for. On a chain's database every table row
// carries its shop's RegID: a shop's client works on its own rows, the
// client with no shop key on the chain's (''), and neither meets the
// other's. A database of the first edition has no shops: nothing here adds
// a condition or a column to it.
namespace brix {

// The session's shop key (gv_regid): 0 = none, the chain's office.
qint32 shopKey();
// The RegID text of a shop key: "" for 0, else its decimal digits.
QString regIdText(qint32 key);

// Whether the connected database is a chain's (its marker row says so).
// Read once per connection; a reconnect reads it again.
bool chainDatabase(rt::Transaction& t);
// Whether t is connected to a server (not to a file).
bool serverDatabase(rt::Transaction& t);

// What a reader adds to its statements to stay within one shop.
//
//   const brix::ShopScope shop = brix::shopScope();
//   QList<rt::Value> p{code};
//   shop.bind(p);
//   t.select("SELECT ... FROM T_Customer WHERE CustID = ?" + shop.andCond(), p, rows);
struct ShopScope {
    bool active = false; // a chain's database: every condition and row carries regId
    QString regId;

    // "RegID = CAST(? AS CITEXT)" ("a.RegID = …"); "1 = 1" when inactive.
    // The mark says its type: the office's RegID is blank, and a blank of
    // no type costs a server a round trip of its own to learn it.
    QString cond(const QString& alias = {}) const;
    // " AND " + cond(alias); "" when inactive.
    QString andCond(const QString& alias = {}) const;
    // What an INSERT's column list and value list add: ", RegID" and its
    // typed mark ("" when inactive), the value bound last.
    QString insertColumn() const;
    QString insertMark() const;
    // Appends the RegID parameter when active.
    void bind(QList<rt::Value>& params) const;
    QList<rt::Value> bound(QList<rt::Value> params) const
    {
        bind(params);
        return params;
    }
    // Sets RegID of a row to write (or the row to find) when active.
    void write(rt::RowWriter& row) const;
    // Every row the store inserts carries RegID, when active (a layout of
    // the first edition's shows no RegID).
    void write(rt::DataStore& ds) const;
    void where(rt::RowWriter& row) const;
    // Confines a data store's SELECT to the shop's rows of its first table
    // (a bound condition; retrieval arguments keep working). True when
    // inactive, or when done; false for a SELECT it cannot read (a union).
    bool confine(rt::DataStore& ds) const;
    // A statement of several SELECTs (a union, a subquery) with each that
    // reads a table straight ("FROM table [alias] WHERE") held to the shop's
    // rows of it: "alias.RegID = ?" first in its WHERE, *marks the number of
    // "?" added (each bound to regId, left to right). As written when
    // inactive (*marks 0).
    QString confineEach(const QString& select, int* marks) const;
};

// A report read of the chain's office: while it lives, the statements on t
// see the rows of one shop (its key) or of every shop (kEveryShop) besides
// the chain's (0: the chain's alone, as without it), read-only, through the
// server's report setting in a scope of t's (Transaction::enterScope: sent
// with the read's first statement, reset with the next one after it), and
// so nothing else on t does. For any other session (a shop's login, a
// file, the first edition), or where a transaction or another such read is
// open already, it does nothing: they read what they read.
constexpr qint32 kEveryShop = -1;
class ReportRead {
public:
    explicit ReportRead(qint32 shop, rt::Transaction& t = rt::sqlca());
    ~ReportRead();
    ReportRead(const ReportRead&) = delete;
    ReportRead& operator=(const ReportRead&) = delete;
    // Whether the office's reads see the shop's rows.
    bool active() const { return m_active; }
    // Once a statement was read in it: whether the setting went (answered),
    // whether it still holds (its connection unbroken), and whether the
    // server is a standby (in recovery).
    // failed: the server refused the setting, so the reads went without it.
    bool answered() const { return m_answer->answered; }
    bool failed() const { return m_answer->answered && !m_answer->set; }
    bool intact() const;
    // The setting sent now, by itself: whether it holds (a read on a
    // standby knows first that it is one, and that its connection is up).
    bool sendNow();
    bool onStandby() const { return m_answer->standby; }

private:
    struct Answer {
        bool answered = false;
        bool set = false;
        bool standby = false;
    };
    rt::Transaction& m_t;
    bool m_active = false;
    std::shared_ptr<Answer> m_answer = std::make_shared<Answer>();
};

// The connection the office's report reads go through (readReport). Where
// the folder asks for it ("DbReportsOnStandby") and the office works on a
// chain's pair, one of its own on the standby (prefer-standby), so that a
// year's report over every shop leaves the primary to the tills; sqlca
// otherwise, and while no standby answers (asked again a minute later at
// the earliest: a report does not wait each time for one that is gone).
rt::Transaction& reportTransaction();

// A report read of shop (ReportRead) on the report connection: read runs
// the report's statements on the transaction it is given and answers
// false when they failed (its status says why). Cancelled by the standby
// (a recovery conflict: a change of the primary's that could not wait for
// the read) or cut off with it, the read runs once more on the primary;
// so it runs there too where the standby cannot begin it. fresh: the read
// follows this session's own write, which a standby may not show yet: on
// the primary. read's answer.
bool readReport(qint32 shop, const std::function<bool(rt::Transaction&)>& read, bool fresh = false);
// A data window's retrieve (args) as such a read: the failure that runs
// it again on the primary shows nothing. Its rows, or -1 where the data
// window has said why; its transaction afterwards the one it had. Read
// as a long read from its first refresh on (DataStore::setLongRetrieve).
int retrieveReport(rt::DataWindow& dw, qint32 shop, const QList<rt::Value>& args, bool fresh = false);

// The session's shop on t's database.
ShopScope shopScope(rt::Transaction& t = rt::sqlca());
// A given shop on t's database.
ShopScope shopScope(qint32 key, rt::Transaction& t = rt::sqlca());

} // namespace brix
