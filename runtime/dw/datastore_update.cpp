// update(): the rows' changes as DELETE, INSERT and UPDATE statements for the
// layout's update table, with every value bound.

#include "runtime/dw/datastore_p.h"
#include "runtime/dw/insert_values.h"

#include "runtime/sql/transaction.h"

#include <QRegularExpression>

namespace rt {

namespace {

// An update call ends in updateRows, which checks the names that will go into SQL text, builds one
// UpdateColumn per layout column and then walks the row buffers, letting each row's status pick
// the statement. Its lambdas share that column list, the target table and the step: 0 executes a
// statement at once, 1 or more queues it on the transaction. Values given to setInsertValue must
// be in place before the update whose INSERTs should carry them. The first failure ends the walk
// with -1 and a text in m_lastError, and nothing here takes back statements already sent.
struct UpdateColumn {
    int index = 0; // 0-based
    QString db;    // column name in the update table
    // A key column is compared in each WHERE and written on INSERT, even when it isn't updatable.
    bool key = false;
    bool updatable = false;
    bool where = false;    // compared in the WHERE of updatewhere=1
    bool identity = false; // the database assigns it on insert
};

// Names come from layout text, which users may design: only plain
// identifiers reach the statement.
bool isIdentifier(const QString& s)
{
    // An empty string fails, as does a leading digit or a dot, so "a.b" is refused as an update
    // table.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_\\x{80}-\\x{FFFF}][\\w$\\x{80}-\\x{FFFF}]*$"));
    return re.match(s).hasMatch();
}

} // namespace

void setInsertValue(DataStore& ds, const QString& column, const Value& value)
{
    // Names match without regard to case: setting "Price" after "price" replaces the value and
    // keeps the first spelling, so a column is listed once.
    auto& values = DataStoreContext::shared(ds).insertValues;
    for (auto& [name, kept] : values) {
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            kept = value;
            return;
        }
    }
    values.append({column, value});
}

int DataStore::update(bool resetFlags) { return updateRows(resetFlags, 0); }

// The step is raised to at least 1 because updateRows takes 0 to mean immediate execution.
int DataStore::updateLater(int step, bool resetFlags) { return updateRows(resetFlags, std::max(step, 1)); }

int DataStore::updateRows(bool resetFlags, int laterStep)
{
    m_lastError.clear();
    if (!m_layout || !m_trans) {
        m_lastError = m_layout ? QStringLiteral("no transaction object") : QStringLiteral("no layout");
        return -1;
    }
    const AttributeList& table = m_layout->table();
    const QString target = table.value(u"update").trimmed();
    if (!isIdentifier(target)) {
        m_lastError = target.isEmpty() ? QStringLiteral("the layout names no update table")
                                       : QStringLiteral("the update table '%1' is no plain name").arg(target);
        return -1;
    }
    const int whereMode = table.integer(u"updatewhere");
    const bool keyInPlace = table.flag(u"updatekeyinplace");

    std::vector<UpdateColumn> cols;
    for (int c = 0; c < columnCount(); ++c) {
        const AttributeList& a = m_layout->columns()[c];
        UpdateColumn u;
        u.index = c;
        QString db = a.value(u"dbname", a.value(u"name")).trimmed();
        // Quotes go first, then everything up to the last dot: "orders"."id" becomes id. Without a
        // dot lastIndexOf gives -1, so mid(0) keeps the whole name.
        db.remove(u'"');
        u.db = db.mid(db.lastIndexOf(u'.') + 1);
        u.key = a.flag(u"key");
        u.updatable = a.flag(u"update");
        u.where = a.flag(u"updatewhereclause");
        u.identity = a.flag(u"identity");
        // Columns that are neither key nor updatable may have any name, since theirs is not put
        // into a statement.
        if ((u.key || u.updatable) && !isIdentifier(u.db)) {
            m_lastError = QStringLiteral("the column name '%1' is no plain name").arg(u.db);
            return -1;
        }
        cols.push_back(u);
    }
    for (const auto& [column, value] : m_data->insertValues) {
        if (!isIdentifier(column)) {
            m_lastError = QStringLiteral("the column name '%1' is no plain name").arg(column);
            return -1;
        }
    }
    const bool hasKey = std::any_of(cols.begin(), cols.end(), [](const UpdateColumn& u) { return u.key; });
    // Queued, a text column's mark says its type, so that a blank needs no
    // trip of its own to learn it before the commit.
    auto mark = [&](const UpdateColumn& u) {
        return laterStep > 0 && m_types[u.index].type == Type::String ? QStringLiteral("CAST(? AS TEXT)")
                                                                      : QStringLiteral("?");
    };

    // Sends one statement, now or queued. mustHit is set for DELETE and UPDATE, where a result of
    // 100 counts as failure; INSERT passes false.
    auto run = [&](const QString& sql, const QList<Value>& params, bool mustHit) {
        preview(sql, params);
        // Queued, a row changed meanwhile fails the unit at its commit.
        if (laterStep > 0) {
            if (m_trans->executeLater(sql, params, laterStep, mustHit ? 1 : -1) != -1)
                return true;
            m_lastError = m_trans->sqlErrText();
            return false;
        }
        const int rc = m_trans->execute(sql, params);
        if (rc == -1) {
            m_lastError = m_trans->sqlErrText();
            return false;
        }
        if (mustHit && rc == 100) {
            // Someone changed or deleted the row since it was read.
            m_lastError = QStringLiteral("Row changed between retrieve and update.");
            return false;
        }
        return true;
    };
    auto whereOf = [&](const DataRow& r, QList<Value>* params) {
        QStringList terms;
        for (const UpdateColumn& u : cols) {
            // With key id and an updatable, where-flagged price, mode 1 compares both columns,
            // mode 2 adds price only if it was modified, and other modes compare id alone.
            const bool use = u.key || (whereMode == 1 && u.updatable && u.where)
                || (whereMode == 2 && u.updatable && r.itemModified(u.index));
            if (!use)
                continue;
            // The original value finds the row as it was read, even when the key itself has been
            // edited.
            const Value v = r.original(u.index);
            // In SQL "= NULL" is never true, so a null needs IS NULL; it has no mark and must add
            // no parameter.
            if (v.isNull()) {
                terms.append(u.db + QStringLiteral(" IS NULL"));
            } else {
                terms.append(u.db + QStringLiteral(" = ?"));
                params->append(v);
            }
        }
        return terms.join(QStringLiteral(" AND "));
    };
    auto remove = [&](const DataRow& r) {
        QList<Value> params;
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target, whereOf(r, &params));
        return run(sql, params, true);
    };
    auto insert = [&](DataRow& r) {
        // Queued, nothing is read back before the commit.
        for (const UpdateColumn& u : cols)
            if (laterStep > 0 && u.identity && r.cell(u.index).isNull()) {
                m_lastError = QStringLiteral("the key %1 is not known before the commit").arg(u.db);
                return false;
            }
        QStringList names, marks;
        QList<Value> params;
        // Null items are left to the table's defaults.
        for (const UpdateColumn& u : cols) {
            if (!(u.key || u.updatable) || r.cell(u.index).isNull())
                continue;
            names.append(u.db);
            marks.append(mark(u));
            params.append(r.value(u.index));
        }
        for (const auto& [column, value] : m_data->insertValues) {
            // The row's own item wins. A null item added no name above, so a value from
            // setInsertValue can still fill that column.
            if (names.contains(column, Qt::CaseInsensitive))
                continue;
            names.append(column);
            marks.append(laterStep > 0 && value.isString() ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?"));
            params.append(value);
        }
        // With no columns to name, DEFAULT VALUES avoids an empty column list.
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(target, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!run(sql, params, false))
            return false;
        // A key the database assigned is read back into the row.
        for (const UpdateColumn& u : cols) {
            // Both queries return the value last generated on the connection, so they must run
            // right after this row's INSERT, before the next one. Queued rows skip this, as a null
            // identity was refused above.
            if (!u.identity || !r.cell(u.index).isNull())
                continue;
            const bool postgres = m_trans->dbms().contains(QLatin1String("postgres"), Qt::CaseInsensitive);
            QList<Value> key;
            if (m_trans->selectInto(postgres ? QStringLiteral("SELECT lastval()")
                                             : QStringLiteral("SELECT last_insert_rowid()"),
                                    {}, key)
                != 0) {
                m_lastError = m_trans->sqlErrText();
                return false;
            }
            r.put(u.index, Cell(toColumnType(key.value(0), m_types[u.index], false).value_or(Value())));
            ++m_data->changes; // an item changed, though no one is told of it
        }
        return true;
    };
    auto change = [&](DataRow& r) {
        bool keyChanged = false;
        QStringList sets;
        QList<Value> params;
        for (const UpdateColumn& u : cols) {
            if (!r.itemModified(u.index))
                continue;
            if (u.key)
                keyChanged = true;
            if (u.updatable || (u.key && keyInPlace)) {
                sets.append(u.db + QStringLiteral(" = ") + mark(u));
                params.append(r.value(u.index));
            }
        }
        // Changing key 5 to 7 deletes the row found by 5, then inserts one with 7 and the row's
        // other non-null key and updatable items, not just the modified ones. A failed DELETE
        // stops the INSERT.
        if (keyChanged && !keyInPlace)
            return remove(r) && insert(r);
        // Only columns that aren't written were modified, so there is nothing to send and the row
        // counts as done.
        if (sets.isEmpty())
            return true;
        // The SET values are already in params and whereOf appends its own after them, matching
        // the order of the marks: SET price = ? WHERE id = ? binds the new price, then the
        // original id.
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(target, sets.join(QStringLiteral(", ")), whereOf(r, &params));
        return run(sql, params, true);
    };

    DataBuffers& b = m_data->buffers;
    const bool needsKey = !b.deleted.empty() || std::any_of(b.primary.begin(), b.primary.end(), [](const DataRow& r) {
        return r.status() == RowStatus::DataModified;
    }) || std::any_of(b.filtered.begin(), b.filtered.end(), [](const DataRow& r) {
        return r.status() == RowStatus::DataModified;
    });
    // A key column always yields a term in whereOf, so this check keeps DELETE and UPDATE from
    // getting an empty WHERE. Layouts without a key can still insert.
    if (needsKey && !hasKey) {
        m_lastError = QStringLiteral("the layout names no key column of %1").arg(target);
        return -1;
    }
    // Deletes go first, so a new row can reuse the key of a deleted one. Rows still New or
    // NewModified get no DELETE.
    for (const DataRow& r : b.deleted) {
        if (r.status() != RowStatus::New && r.status() != RowStatus::NewModified && !remove(r))
            return -1;
    }
    // Filtered rows are written like primary ones; rows with any status other than the two tested
    // here are passed over.
    for (Rows* rows : {&b.primary, &b.filtered}) {
        for (DataRow& r : *rows) {
            bool ok = true;
            if (r.status() == RowStatus::NewModified)
                ok = insert(r);
            else if (r.status() == RowStatus::DataModified)
                ok = change(r);
            if (!ok)
                return -1;
        }
    }
    // Reached only when each row succeeded. If the flags are kept, another update would send the
    // same changes again.
    if (resetFlags)
        resetUpdate();
    return 1;
}

} // namespace rt
