#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QList>
#include <QString>

// Figures derived from the documents, rebuilt from every line rather than
// stepped, and the read-only lookups that print layouts call by name.
//
// The four writers (f_store, f_custacc, f_suppacc, f_upload) run on sqlca.
// Inside a unit of work they neither commit nor roll back: a failed write
// fails the unit and the writer answers false (f_upload 0). Called alone
// they settle the connection themselves, caller's pending work included.

// Rebuilds the T_Store row of one store, product and batch; a null or empty
// batch is the store-level row. Journals the insert, update or delete.
bool f_store(const rt::Value& ls_ck, const rt::Value& ls_pid, const rt::Value& ls_ph);

// Rebuild the totals of one customer / supplier. A code without a master row
// has nothing to update and answers true.
bool f_custacc(const rt::Value& ls_custid);
bool f_suppacc(const rt::Value& ls_suppid);

namespace bizcore {
// f_custacc for every customer of codes: in one unit, its figures for each;
// where that unit fails, each customer in a unit of its own, so that one
// that fails leaves the others' rebuilt. True when every one was.
bool recountCustomers(const QList<rt::Value>& codes);
} // namespace bizcore

// Appends one row to the change journal: 1, or 0 after a message box.
int f_upload(const rt::Value& ls_tablename, const rt::Value& ls_uploadtype, const rt::Value& ll_dataid);
// Journal rows of one table, one per key in the order given, as f_upload
// would write them one after another, in a statement per 64 keys: 1, or 0
// after a message box (none for no keys).
int f_upload_rows(const QString& ls_tablename, const QList<std::pair<QLatin1String, qint64>>& entries);

// Arrears: unpaid, not cancelled delivery notes. An empty customer means all
// customers (not for the first form of f_bqqk); a null one matches none.
rt::Decimal f_qqqk(const rt::Value& ls_cust, const rt::Value& ldt_start);
rt::Decimal f_bqqk(const rt::Value& ls_cust, const rt::Value& ldt_start);
rt::Decimal f_bqqk(const rt::Value& ls_cust, const rt::Value& ldt_start, const rt::Value& ldt_end);

// One column of dw_getcustinfo for a customer, as text; null for a null value.
rt::Value f_getcust(const rt::Value& ls_custid, const rt::Value& ls_flag);
// Flag "1": the product's picture file; "" otherwise.
QString f_product(const rt::Value& ls_pid, const rt::Value& ls_flag);
