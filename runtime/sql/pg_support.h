#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Pieces of the PostgreSQL engine shared by its files and its tests; private
// to runtime/sql/. The system's SQL is written once for both engines (the
// portable forms of db/README.md); these turn it into what the server takes.
namespace rt::sqlengine::pg {

// Where the statement starting at from ends: the index just past its ";",
// or the end of the text. Quotes, quoted names, comments and $tag$ bodies
// are skipped.
int statementEnd(const QString& sql, int from);

// Whether the text holds only blanks, ";" and comments.
bool isBlank(const QString& sql);

// The first word of a statement, upper case.
QString firstWord(const QString& sql);

// A statement as the server takes it: "?" placeholders become $1..$n; the
// functions whose names the server reads otherwise (left, right, isnull, int)
// go to their rt_ forms; LIKE compares without regard to case as SQLite's
// does; last_insert_rowid() reads the key the last insert was given; now()
// and getdate() become one more parameter, $nowParam, that the engine binds
// to the runtime's clock on every run (0: the statement reads no clock).
// *textParams: for each parameter, whether the statement casts it to a text
// type at once (CAST(? AS TEXT), VARCHAR, CHAR, CITEXT): a blank bound there
// is the empty text, with no need to ask the server its type.
QByteArray adaptStatement(const QString& sql, int* params, int* nowParam, QVector<bool>* textParams = nullptr);

// A statement as the server takes it with each $n (outside quotes, quoted
// names, comments and $tag$ bodies) replaced by literal(n), for a statement
// that takes no parameters (a COPY); empty when literal gives nothing.
QByteArray inlineParams(const QByteArray& text, const std::function<QByteArray(int)>& literal);

// A CREATE or ALTER TABLE of the schema in the server's words: DATETIME is
// TIMESTAMP, a text COLLATE NOCASE is CITEXT, BLOB is BYTEA, DOUBLE is
// DOUBLE PRECISION, a CURRENT_TIMESTAMP default is in UTC as SQLite gives it.
// An INTEGER PRIMARY KEY column is filled with the largest key + 1 when an
// insert leaves it out, as SQLite does: the trigger doing it is added to
// *after. Other statements come back unchanged.
QString translateDdl(const QString& sql, QStringList* after);

// The functions of the system's SQL that the server lacks, created with the
// schema (idempotent).
QByteArray functionsScript();

// The lock key of the unit of work: one writer at a time per database.
constexpr long long kUnitLockKey = 0x7461727655574B31LL; // "tarvUWK1"

} // namespace rt::sqlengine::pg
