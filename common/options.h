#pragma once

#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace rt {
class ReadAhead;
class RowSet;
} // namespace rt

// Options, the right test, the operation log and the clock, on the one
// connection sqlca(). Nothing is cached: every lookup and every right test is
// one query, so a change saved elsewhere counts from the next call.

// KeyData of the T_Sys_Option row whose IID is ls_iid, exactly as stored.
// A missing row, a null value and a failed query all give "".
QString f_getoption(const rt::Value& ls_iid);
// The options table read whole, once in a window's opening, that answers
// f_getoption, f_getoptions and f_getkey there (rt::OpeningReads::whole).
QString wholeOptionsRead();
// Its read sent ahead with others: f_getoption of that id takes the answer.
void optionAhead(rt::ReadAhead& ahead, const rt::Value& ls_iid);
// The same lookup under the second name callers use.
QString f_getcs(const rt::Value& ls_cs);
// f_getoption of each id, read in one query: id -> KeyData, "" as above;
// *ok false when the query failed.
QHash<QString, QString> f_getoptions(const QStringList& ids, bool* ok = nullptr);
// The query f_getoptions runs, for a caller reading it with others in one
// round trip, and what its answer gives.
QString optionsQuery(const QStringList& ids, QList<rt::Value>& params);
QHash<QString, QString> optionsFrom(const QStringList& ids, const rt::RowSet& rows);
// KeyData of the T_Sys_Option row whose KeyName is ls_keyname; "" as above.
QString f_getkey(const rt::Value& ls_keyname);
// Its read sent ahead with others: f_getkey of that name takes the answer.
void keyAhead(rt::ReadAhead& ahead, const rt::Value& ls_keyname);

// The one writer of option values, on sqlca without committing (the caller's
// unit of work commits). Option 45 is kept as the Argon2id hash of the value
// ("" = no password asked; readers check it with rt::checkPassword); option
// 11, the SMS gateway password, goes protected into the per-user settings and
// never into the table. False when the database refused the write (its text
// in sqlca) or a secret could not be hashed or protected.
bool f_setoption(const rt::Value& ls_iid, const QString& ls_value);
// The same for the row found by KeyName (the company name "公司名称").
bool f_setkey(const rt::Value& ls_keyname, const QString& ls_value);
// The SMS gateway password as option 11 stored it; "" when none.
QString f_getsmspwd();

// 1 when the logged-in user (by login id, gs_userid) holds the right code
// ls_right, else 0. The login id "admin", exactly so, holds every right
// without a query; any other spelling of it is decided by the table. A
// failed query denies the right.
int f_getright(const rt::Value& ls_right);
// Its read sent ahead with others: f_getright of that right takes the answer.
void rightAhead(rt::ReadAhead& ahead, const rt::Value& ls_right);

// Appends ls_log to the operation log T_Sys_Log under gs_username and
// commits (inside a unit of work the commit joins the unit). The row's IID is
// the moment's second as "yyyyMMddhhmmss", which every row written in that
// second shares; its RowKey, given by the database, holds each row apart
// (the log viewer deletes by it). 1 on success; 0 when the database refused
// the row or the commit: its error text has been shown in a message box
// titled gs_msgtitle and sqlca() rolled back.
int f_log(const rt::Value& ls_log);
// f_log's row queued in the caller's unit of work on a server
// (Transaction::executeLater), to go with the unit's next statement or its
// commit. False, nothing queued, in a file or outside a unit: f_log then.
bool f_logLater(const rt::Value& ls_log);
// f_log's row as one insert of the shop's, for a unit that queues its writes
// with its commit (brix::ShopUnit::later): it reads nothing first.
rt::Transaction::Query logInsert(const rt::Value& ls_log);

// The current local moment, fraction of a second dropped.
QDateTime f_getdate();

// gs_username unchanged; null when it is null.
rt::Value f_getuser();
