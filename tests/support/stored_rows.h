#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace rt {
class Transaction;
}

namespace tarvo::test {

// Every table's rows in t's database, each row its columns' texts joined by
// "|" and the rows sorted: what a unit stored, to hold against another
// database's. Columns named in leftOut (without case: the keys a server's
// sequences give, which an attempt rolled back does not return) are dropped.
// Tables without rows are left out.
QMap<QString, QStringList> storedRows(rt::Transaction& t, const QStringList& leftOut = {});

// Where two such differ: a line per row that one has and the other not,
// naming its table and which side holds it.
QStringList storedDifferences(const QMap<QString, QStringList>& expected, const QMap<QString, QStringList>& actual);

} // namespace tarvo::test
