#pragma once

#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace rt {

class Transaction;

// One INSERT or UPDATE made from column/value pairs: the column list is the
// pairs given, every value and the condition bound. The table's columns are
// read once per table and connection, so a misspelt column fails at its first
// use naming table and column. Values are written as the column's type says,
// alike on both engines:
//   - a decimal column takes its value rounded half away from zero to the
//     column's scale (the file would keep 2.675 in DECIMAL(18,2));
//   - an empty text into a number or date column is NULL (the file would keep
//     '', which count(col) counts);
//   - a date that does not exist (2026-02-29) or a text that is no number is
//     refused with the column named (the file would store it).
// A refusal is a failed statement: the transaction's status is -1 with the
// reason, and a unit of work it runs in fails.
//
//   rt::RowWriter w(t, "T_Bill");
//   w.set("IID", iid).set("BillNO", no).set("BillMoney", money);
//   if (w.insert() != 0) ... t.sqlErrText()
//   rt::RowWriter u(t, "T_Bill");
//   u.set("IsPrint", 1).where("IID", iid);
//   u.update(); // 100 when no row matched
class RowWriter {
public:
    RowWriter(Transaction& t, const QString& table);

    const QString& table() const { return m_table; }
    // A column given again replaces its value.
    RowWriter& set(const QString& column, const Value& value);
    // Conditions of an UPDATE, joined by AND (column = ?).
    RowWriter& where(const QString& column, const Value& value);
    bool has(const QString& column) const;
    Value value(const QString& column) const;
    // Drops pairs and conditions; the table stays.
    void clear();
    const QList<QPair<QString, Value>>& pairs() const { return m_set; }

    // Status as the transaction's: 0 written, -1 refused or failed.
    int insert();
    // 0 with the rows changed in sqlNRows(), 100 when no row matched, -1.
    // Without a condition it is refused: a whole table is never rewritten here.
    int update();

private:
    int prepare(QList<Value>& values);
    int refuse(const QString& text);

    Transaction& m_t;
    QString m_table;
    QList<QPair<QString, Value>> m_set;
    QHash<QString, int> m_at; // a column in small letters -> its pair in m_set
    QList<QPair<QString, Value>> m_where;
    QStringList m_names, m_types; // the table's, as the database declares them
};

} // namespace rt
