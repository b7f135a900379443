#pragma once

#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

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
//     refused with the column named (the file would store it);
//   - where the database enforces text lengths (the chain's server), a text
//     longer than its column is refused (code kCodeTooLong) with a message
//     naming the field as captionOf() gives it, never the server's English.
// A refusal is a failed statement: the transaction's status is -1 with the
// reason, and a unit of work it runs in fails.
//
//   rt::RowWriter w(t, "T_Bill");
//   w.set("IID", iid).set("BillNO", no).set("BillMoney", money);
//   if (w.insert() != 0) ... t.sqlErrText()
//   rt::RowWriter u(t, "T_Bill");
//   u.set("IsPrint", 1).where("IID", iid);
//   u.update(); // 100 when no row matched
//
// A document's lines go in together: add() checks and converts a row as
// insert() would (a refusal names that row) and keeps it; flush() writes the
// kept rows, a run of rows with the same columns in multi-row statements.
// Rows keep their order, also across a change of columns, an insert() or an
// update(), which write what is kept first. failedRow() says which added row
// a failure belongs to: the refused one, or the first of the statement the
// database refused (it does not say which of that statement's rows).
//   for (...) { w.clear(); w.set(...); if (w.add() != 0) ... w.failedRow() }
//   if (w.flush() != 0) ... w.failedRow()
class RowWriter {
public:
    RowWriter(Transaction& t, const QString& table);
    // Writes what add() kept and flush() did not (a failure fails the unit
    // of work it belongs to): call flush() to learn the status. Nothing is
    // written after a failure of this writer or of the transaction's last
    // statement.
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    const QString& table() const { return m_table; }
    // A column given again replaces its value.
    RowWriter& set(const QString& column, const Value& value);
    // A column named by a literal: its text is made once per thread.
    RowWriter& set(const char* column, const Value& value) { return set(columnName(column), value); }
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

    // Status as insert(); see the class comment.
    int add();
    int flush();
    int pendingRows() const { return m_pendingRows; }
    // The writer's statements from here on queued (Transaction::executeLater)
    // instead of waited for: an insert()'s with step, a
    // flushed statement's with step + the rows added before its first, so
    // that the step of a failed statement names its first row. 0: waited for.
    // An update() is queued too, with step, changing exactly expectRows rows
    // where expectRows >= 0 (Transaction::executeLater's guard).
    void setLater(int step, int expectRows = -1)
    {
        m_laterStep = step;
        m_laterRows = expectRows;
    }
    // Counted from 1 over the rows added to this writer; 0 before a failure.
    int failedRow() const { return m_failedRow; }

    // The field's name as the user sees it, for the refusal of a text too
    // long; the column's own name where it gives "". Set once by the client.
    using CaptionOf = QString (*)(const QString& table, const QString& column);
    static void setCaptionOf(CaptionOf f);
    // "品名的长度不能超过50个字！"
    static QString tooLongText(const QString& table, const QString& column, int length);

    // Rows per statement at most, whatever the columns: statement texts stay
    // few (one per power of two below it) and kept by the connection.
    static constexpr int kMostRowsPerStatement = 64;
    // Values bound per statement at most. SQLite takes 32766, PostgreSQL
    // 65535, but the client library refuses the server's description of a
    // statement past 30,000 bytes (4 per value): past about 7,500 values the
    // connection breaks.
    static constexpr int kMostValuesPerStatement = 7000;

    // The columns of an INSERT and what follows from them (row_writer.cpp).
    struct Shape;

private:
    static const QString& columnName(const char* literal);
    int prepare(QList<Value>& values);
    int refuse(const QString& text);
    void rememberShape();
    bool setMatchesShape() const;
    QString chunkSql(int rows);
    // A statement's rows without the columns none of them has a value for
    // and that take none by themselves: the same rows, fewer values to send
    // and evaluate. The statement for the rows' values from `from` on,
    // moved into part as it names them.
    QString narrowed(int rows, QList<Value>::iterator from, QList<Value>& part);

    Transaction& m_t;
    QString m_table;
    QList<QPair<QString, Value>> m_set;
    int placeOf(const QString& column) const; // -1: not set
    QList<QPair<QString, Value>> m_where;
    // Rows written one after another (a document's lines) set the same
    // columns in the same order: while m_set follows the last inserted row's
    // columns, its index, statement text and column places are reused.
    // Shapes are kept per thread by statement text, and a writer starts on
    // its table's last one: the next save of a document sets the same
    // columns again.
    bool m_onShape = true;
    std::shared_ptr<Shape> m_sh;
    const QStringList& shape() const;
    QHash<QString, int>::const_iterator shapeFind(const QString& column) const;
    bool shapeAtEnd(QHash<QString, int>::const_iterator it) const;
    bool onFullShape() const { return m_onShape && !shape().isEmpty() && m_set.size() == shape().size(); }
    void leaveShape();
    QStringList m_names, m_types; // the table's, as the database declares them
    // Rows added and not yet written, all of m_shape's columns, row after row.
    QList<Value> m_pending;
    int m_pendingRows = 0;
    int m_writtenRows = 0; // added rows written (or lost to a failure) before m_pending
    int m_failedRow = 0;
    int m_laterStep = 0;
    int m_laterRows = -1;
    int run(const QString& sql, const QList<Value>& values, int rowsBefore);
};

} // namespace rt
