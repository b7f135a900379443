#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace rt {
class DataStore;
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

    // "RegID = ?" ("a.RegID = ?"); "1 = 1" when inactive.
    QString cond(const QString& alias = {}) const;
    // " AND RegID = ?" ("… a.RegID = ?"); "" when inactive.
    QString andCond(const QString& alias = {}) const;
    // What an INSERT's column list and value list add: ", RegID" and ", ?"
    // ("" when inactive), the value bound last.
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
};

// A report read of the chain's office: while it lives, the statements on t
// see the rows of one shop (its key) or of every shop (kEveryShop) besides
// the chain's (0: the chain's alone, as without it), in a read-only transaction of their own that sets the
// server's report setting (SET LOCAL), and so nothing else on t does. For
// any other session (a shop's login, a file, the first edition), or where a
// transaction is open already, it does nothing: they read what they read.
constexpr qint32 kEveryShop = -1;
class ReportRead {
public:
    explicit ReportRead(qint32 shop, rt::Transaction& t = rt::sqlca());
    ~ReportRead();
    ReportRead(const ReportRead&) = delete;
    ReportRead& operator=(const ReportRead&) = delete;
    // Whether the office's reads see the shop's rows.
    bool active() const { return m_active; }

private:
    rt::Transaction& m_t;
    bool m_active = false;
};

// The session's shop on t's database.
ShopScope shopScope(rt::Transaction& t = rt::sqlca());
// A given shop on t's database.
ShopScope shopScope(qint32 key, rt::Transaction& t = rt::sqlca());

} // namespace brix
