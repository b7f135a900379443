/*
 * Reads a whole database into sorted lines of text and compares two such readings, so that what a
 * unit stored in an SQLite file can be held against a server's. Table and column names are
 * lowered, and rows are compared without regard to their order. A table that cannot be read does
 * not stop the reading: its error text takes the place of its rows and shows up in the comparison.
 */
#include "tests/support/stored_rows.h"

#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QSet>

#include <algorithm>

namespace tarvo::test {

QMap<QString, QStringList> storedRows(rt::Transaction& t, const QStringList& leftOut)
{
    const QString tablesSql = onServer()
        ? QStringLiteral("SELECT lower(table_name) FROM information_schema.tables WHERE table_schema = "
                         "current_schema() AND table_type = 'BASE TABLE' ORDER BY 1")
        : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                         "ORDER BY 1");
    QSet<QString> dropped;
    for (const QString& c : leftOut)
        dropped.insert(c.toLower());
    QMap<QString, QStringList> out;
    rt::RowSet tables;
    if (t.select(tablesSql, {}, tables) != 0) {
        // No table is read here, so the error goes under a key of its own.
        out.insert(QStringLiteral("?"), {t.sqlErrText()});
        return out;
    }
    for (int i = 1; i <= tables.rowCount(); ++i) {
        const QString table = tables.value(i, 1).toString();
        rt::RowSet rs;
        if (t.select(QStringLiteral("SELECT * FROM %1").arg(table), {}, rs) != 0) {
            out.insert(table, {QStringLiteral("unread: ") + t.sqlErrText()});
            continue;
        }
        if (rs.rowCount() == 0)
            continue;
        QList<int> kept;
        QStringList names;
        for (int c = 1; c <= rs.columnCount(); ++c)
            if (!dropped.contains(rs.columnNames().value(c - 1).toLower())) {
                // Columns count from 1 in the row set but from 0 in the list of names, hence c - 1
                // for the name.
                kept << c;
                names << rs.columnNames().value(c - 1).toLower();
            }
        QStringList rows;
        for (int r = 1; r <= rs.rowCount(); ++r) {
            QStringList cells;
            for (int c : kept) {
                const rt::Value v = rs.value(r, c);
                // The number of cells so far is the index of the next name. A null is written "~",
                // so "note=~" differs from the empty text "note=".
                cells << names.at(cells.size()) + u'=' + (v.isNull() ? QStringLiteral("~") : v.toString());
            }
            rows << cells.join(u'|');
        }
        // The SELECT asks for no order, so two databases may give equal rows differently.
        std::sort(rows.begin(), rows.end());
        out.insert(table, rows);
    }
    return out;
}

QStringList storedDifferences(const QMap<QString, QStringList>& expected, const QMap<QString, QStringList>& actual)
{
    QStringList out;
    QStringList tables = expected.keys() + actual.keys();
    tables.removeDuplicates();
    std::sort(tables.begin(), tables.end());
    for (const QString& table : tables) {
        // Copies to strike matches from, going backwards so that a removal does not shift the rows
        // still to visit. Expected a, a, b against stored a, b, c leaves one a "only expected" and
        // c "only stored": duplicates count.
        QStringList want = expected.value(table), got = actual.value(table);
        // Each row of one matched with an equal row of the other, once.
        for (qsizetype i = want.size() - 1; i >= 0; --i) {
            const qsizetype at = got.indexOf(want.at(i));
            if (at >= 0) {
                got.removeAt(at);
                want.removeAt(i);
            }
        }
        for (const QString& r : want)
            out << table + QStringLiteral(" only expected: ") + r;
        for (const QString& r : got)
            out << table + QStringLiteral(" only stored: ") + r;
    }
    return out;
}

} // namespace tarvo::test
