#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

struct sqlite3;

// Pieces of the SQLite engine shared by its files; private to runtime/sql/.
namespace rt::sqlengine {

// The functions the system's SQL uses that SQLite lacks (left, right, mid,
// len, year, month, day, int, isnull, nz, now, getdate).
bool registerSqliteFunctions(sqlite3* db);

// SQLite reads "left(" and "right(" as the start of a join and "isnull" as an
// operator; quoting the names makes them plain function calls. Literals, quoted names and comments
// are left alone. Returns the text unchanged when there is nothing to do.
QByteArray adaptToSqlite(const QByteArray& utf8);

// ISO texts as stored: "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fff]]" (blank or
// "T" between), "hh:mm[:ss]". Invalid or other forms give an invalid result.
QDate parseIsoDate(const char* s, int n);
QDateTime parseIsoDateTime(const char* s, int n);
QTime parseIsoTime(const char* s, int n);
// parseIsoDateTime in parts: false where it gives an invalid result.
bool parseIsoMoment(const char* s, int n, QDate* date, QTime* time);

} // namespace rt::sqlengine
