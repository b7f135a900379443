#include "runtime/sql/row_writer.h"

#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace rt {

namespace {

using Kind = TableColumn::Kind;

bool blank(const Value& v) { return v.isString() && v.toString().trimmed().isEmpty(); }

bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// A date or moment written as text: "2026-03-05", "2026/3/5", "2026-03-05 10:20[:30[.123]]",
// "2026-03-05T10:20:30". *shaped says whether the text has that shape; nullopt also when it
// has it but names no day or time (2026-02-29).
std::optional<QDateTime> momentOf(const QString& text, bool* shaped)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    *shaped = m.hasMatch();
    if (!*shaped)
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                  m.captured(7).leftJustified(3, u'0').toInt());
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

} // namespace

// The columns of an INSERT and what is worked out from them once.
struct RowWriter::Shape {
    QStringList names;
    QHash<QString, int> at; // small letters, and as set -> place in names
    // Place of each in the table's columns as first read; checked against
    // every other read, for another connection's table may order them otherwise.
    QList<int> columns;
    quint64 checkedColumns = 0; // the read of the table's columns they were checked against
    QString sql;
    QString row;                // a row's marks: "(?, CAST(? AS TEXT), …)"
    QHash<int, QString> chunks; // rows -> statement
    // rows and the columns left out ('1' each) -> statement
    QHash<QByteArray, QString> narrowed;
    // Whether each may be left out where a statement's rows have no value for
    // it (a column of the table that fills nothing by itself), as of the read
    // of the table's columns numbered leavableFor.
    QList<bool> leavable;
    quint64 leavableFor = 0;
};

namespace {

struct ShapeCache {
    QHash<QString, std::shared_ptr<RowWriter::Shape>> bySql;
    QHash<QString, std::shared_ptr<RowWriter::Shape>> lastOfTable;
};

// Shapes are plain texts and places: any connection of the thread may use
// them. Few tables and column sets are written; a program that writes many
// starts over.
ShapeCache& shapes()
{
    thread_local ShapeCache cache;
    if (cache.bySql.size() > 256) {
        cache.bySql.clear();
        cache.lastOfTable.clear();
    }
    return cache;
}

const QStringList kNoShape;

QString markOf(const TableColumn* c)
{
    return c && c->kind == Kind::Text ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

} // namespace

RowWriter::RowWriter(Transaction& t, const QString& table) : m_t(t), m_table(table)
{
    m_sh = shapes().lastOfTable.value(table);
}

const QStringList& RowWriter::shape() const { return m_sh ? m_sh->names : kNoShape; }

bool RowWriter::shapeAtEnd(QHash<QString, int>::const_iterator it) const { return !m_sh || it == m_sh->at.cend(); }

RowWriter::~RowWriter()
{
    // Not after a failure: the work they belong to is lost, and the failure's
    // text stays the transaction's.
    if (m_pendingRows > 0 && m_failedRow == 0 && m_t.sqlCode() != -1)
        flush();
}

const QString& RowWriter::columnName(const char* literal)
{
    // By the literal's address, its text checked: a pointer into a buffer
    // that held another name gets that name's text made anew.
    thread_local QHash<const char*, QString> names;
    auto it = names.find(literal);
    if (it == names.end() || *it != QLatin1StringView(literal)) {
        if (it == names.end() && names.size() >= 1024)
            names.clear();
        it = names.insert(literal, QString::fromUtf8(literal));
    }
    return *it;
}

RowWriter& RowWriter::set(const QString& column, const Value& value)
{
    // Room for a document head's columns at once, not grown pair by pair.
    if (m_set.capacity() == 0)
        m_set.reserve(m_sh ? std::max<qsizetype>(m_sh->names.size(), 16) : 16);
    // A row of many columns is set column by column: found by a hash, not
    // by comparing every column set before.
    if (m_onShape) {
        const int n = int(m_set.size());
        // The shape's names are distinct, so its next name is not set yet.
        // Mostly the very text the shape was made from: no characters compared.
        if (m_sh && n < m_sh->names.size() && sameText(m_sh->names.at(n), column)) {
            m_set.append({column, value});
            return *this;
        }
        leaveShape();
    }
    if (const int at = placeOf(column); at >= 0) {
        m_set[at].second = value;
        return *this;
    }
    m_set.append({column, value});
    return *this;
}

// Off the shape a row's columns are looked for one by one: a row has a few
// dozen at most, and names of another length are passed over, where a hash
// would make a lowered copy of every name.
int RowWriter::placeOf(const QString& column) const
{
    for (int i = 0; i < m_set.size(); ++i) {
        const QString& name = m_set.at(i).first;
        if (name.size() == column.size()
            && (sameText(name, column) || name.compare(column, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

RowWriter& RowWriter::where(const QString& column, const Value& value)
{
    m_where.append({column, value});
    return *this;
}

void RowWriter::leaveShape() { m_onShape = false; }

QHash<QString, int>::const_iterator RowWriter::shapeFind(const QString& column) const
{
    if (!m_sh)
        return {};
    const auto it = m_sh->at.constFind(column);
    return it != m_sh->at.cend() ? it : m_sh->at.constFind(column.toLower());
}

bool RowWriter::has(const QString& column) const
{
    if (m_onShape) {
        const auto it = shapeFind(column);
        return !shapeAtEnd(it) && it.value() < m_set.size();
    }
    return placeOf(column) >= 0;
}

Value RowWriter::value(const QString& column) const
{
    if (m_onShape) {
        const auto it = shapeFind(column);
        return shapeAtEnd(it) || it.value() >= m_set.size() ? Value() : m_set.at(it.value()).second;
    }
    const int at = placeOf(column);
    return at < 0 ? Value() : m_set.at(at).second;
}

void RowWriter::clear()
{
    m_set.clear();
    m_where.clear();
    m_onShape = true;
}

int RowWriter::refuse(const QString& text) { return m_t.refuseStatement(text); }

namespace {
std::atomic<RowWriter::CaptionOf> captionOf{nullptr};
}

void RowWriter::setCaptionOf(CaptionOf f) { captionOf.store(f); }

QString RowWriter::tooLongText(const QString& table, const QString& column, int length)
{
    const CaptionOf f = captionOf.load();
    QString caption = f ? f(table, column) : QString();
    if (caption.isEmpty())
        caption = column;
    return QStringLiteral("%1的长度不能超过%2个字！").arg(caption).arg(length);
}

// The pairs' values, then the conditions', as their columns take them,
// appended to values.
int RowWriter::prepare(QList<Value>& values)
{
    const TableColumns* cols = m_t.tableColumns(m_table);
    if (!cols)
        return -1;
    if (values.isEmpty())
        values.reserve(m_set.size() + m_where.size());
    bool shaped = onFullShape() && m_sh->columns.size() == m_set.size();
    // The places found for the shape are checked once per read of the
    // table's columns, not with every row: another connection's table may
    // order them otherwise.
    if (shaped && m_sh->checkedColumns != cols->serial) {
        for (int i = 0; shaped && i < m_set.size(); ++i) {
            const int place = m_sh->columns.at(i);
            shaped = place >= 0 && place < cols->columns.size()
                && cols->columns.at(place).name.compare(m_set.at(i).first, Qt::CaseInsensitive) == 0;
        }
        if (shaped)
            m_sh->checkedColumns = cols->serial;
    }
    auto convert = [&](const QString& name, const Value& in, Value& out, int place) -> bool {
        const TableColumn* c = place >= 0 ? &cols->columns.at(place) : cols->find(name);
        if (!c) {
            refuse(QStringLiteral("%1 has no column %2").arg(m_table, name));
            return false;
        }
        auto no = [&](const char* what) {
            refuse(QStringLiteral("%1.%2: \"%3\" is no %4").arg(m_table, name, in.toString(), QLatin1String(what)));
            return false;
        };
        out = in;
        if (in.isNull())
            return true;
        switch (c->kind) {
        case Kind::Integer:
        case Kind::Decimal:
        case Kind::Real: {
            if (blank(in)) {
                out = Value();
                return true;
            }
            Decimal d;
            if (in.isString()) {
                const std::optional<Decimal> p = Decimal::parse(in.toString().trimmed());
                if (!p)
                    return no("number");
                d = *p;
            } else if (in.type() == Type::Boolean) {
                d = Decimal(in.toBool() ? 1 : 0);
            } else if (in.isNumber()) {
                if (c->kind == Kind::Real && in.type() == Type::Double)
                    return true;
                d = in.toDecimal();
            } else {
                return no("number");
            }
            if (c->kind == Kind::Integer)
                out = Value(d.round(0).toInt64());
            else if (c->kind == Kind::Real)
                out = Value(d.toDouble());
            else
                out = Value(c->scale >= 0 ? d.round(c->scale) : d);
            return true;
        }
        case Kind::Date:
        case Kind::DateTime:
            if (in.isString()) {
                if (blank(in)) {
                    out = Value();
                    return true;
                }
                bool shaped = false;
                const std::optional<QDateTime> m = momentOf(in.toString(), &shaped);
                if (!m)
                    return no("date");
                out = c->kind == Kind::Date ? Value(m->date()) : Value(*m);
            }
            return true;
        case Kind::Time:
            if (blank(in))
                out = Value();
            return true;
        case Kind::Text:
            if (in.isNumber() || in.type() == Type::Boolean)
                out = Value(in.toString());
            // The server counts characters, a character beyond the basic
            // plane being one.
            if (c->length >= 0 && out.isString() && out.toString().size() > c->length
                && out.toString().toUcs4().size() > c->length) {
                m_t.refuseStatement(tooLongText(m_table, name, c->length), sqlengine::kCodeTooLong);
                return false;
            }
            return true;
        case Kind::Boolean:
        case Kind::Blob:
        case Kind::Other: return true;
        }
        return true;
    };
    for (int i = 0; i < m_set.size(); ++i) {
        values.emplaceBack();
        if (!convert(m_set.at(i).first, m_set.at(i).second, values.last(), shaped ? m_sh->columns.at(i) : -1))
            return -1;
    }
    for (const auto& p : m_where) {
        values.emplaceBack();
        if (!convert(p.first, p.second, values.last(), -1))
            return -1;
    }
    return 0;
}

int RowWriter::insert()
{
    if (m_pendingRows > 0 && flush() != 0)
        return -1;
    if (m_set.isEmpty())
        return refuse(QStringLiteral("An insert into %1 without columns").arg(m_table));
    QList<Value> values;
    if (prepare(values) != 0)
        return -1;
    if (!onFullShape())
        rememberShape();
    return run(m_sh->sql, values, 0);
}

int RowWriter::run(const QString& sql, const QList<Value>& values, int rowsBefore)
{
    if (m_laterStep > 0)
        return m_t.executeLater(sql, values, m_laterStep + rowsBefore);
    return m_t.execute(sql, values);
}

// Whether the columns set are the shape's, in its order, though a column
// given again took the writer off it.
bool RowWriter::setMatchesShape() const
{
    if (!m_sh || m_set.size() != m_sh->names.size())
        return false;
    for (int i = 0; i < m_set.size(); ++i)
        if (m_set.at(i).first.compare(m_sh->names.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The columns set become the shape the next row is likely to take. A text
// column's mark is cast to text in the statement: what is left blank there
// is the empty text, and a server need not be asked the mark's type first
// (every other kind takes a blank as no value before it is bound).
void RowWriter::rememberShape()
{
    const TableColumns* columns = m_t.tableColumns(m_table);
    QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (");
    QString marks;
    for (int i = 0; i < m_set.size(); ++i) {
        if (i) {
            sql += QStringLiteral(", ");
            marks += QStringLiteral(", ");
        }
        sql += m_set[i].first;
        marks += markOf(columns ? columns->find(m_set[i].first) : nullptr);
    }
    sql += QStringLiteral(") VALUES (") + marks + u')';
    m_onShape = true;
    ShapeCache& cache = shapes();
    std::shared_ptr<Shape>& kept = cache.bySql[sql];
    if (!kept) {
        auto sh = std::make_shared<Shape>();
        const TableColumns* cols = columns;
        sh->names.reserve(m_set.size());
        sh->at.reserve(m_set.size() * 2);
        for (int i = 0; i < m_set.size(); ++i) {
            const QString& name = m_set.at(i).first;
            sh->names << name;
            sh->at.insert(name.toLower(), i);
            sh->at.insert(name, i);
            const TableColumn* c = cols ? cols->find(name) : nullptr;
            sh->columns << (c ? int(c - cols->columns.constData()) : -1);
        }
        sh->sql = sql;
        sh->row = u'(' + marks + u')';
        kept = std::move(sh);
    }
    m_sh = kept;
    cache.lastOfTable.insert(m_table, kept);
}

QString RowWriter::narrowed(int rows, QList<Value>::iterator from, QList<Value>& part)
{
    const TableColumns* cols = m_t.tableColumns(m_table);
    const QStringList& names = m_sh->names;
    const int width = int(names.size());
    const qsizetype values = qsizetype(rows) * width;
    auto whole = [&] {
        part.reserve(values);
        std::move(from, from + values, std::back_inserter(part));
        return chunkSql(rows);
    };
    if (!cols || width < 2)
        return whole();
    // Worked out once per read of the table's columns, not with every
    // statement.
    if (m_sh->leavableFor != cols->serial) {
        m_sh->leavable.resize(width);
        for (int i = 0; i < width; ++i) {
            const TableColumn* c = cols->find(names.at(i));
            m_sh->leavable[i] = c && !c->defaulted;
        }
        m_sh->leavableFor = cols->serial;
    }
    QByteArray key = QByteArray::number(rows) + ':';
    const qsizetype at = key.size();
    key.append(width, '0');
    int left = 0;
    for (int i = 0; i < width; ++i) {
        if (!m_sh->leavable.at(i))
            continue;
        bool none = true;
        for (int r = 0; none && r < rows; ++r)
            none = from[qsizetype(r) * width + i].isNull();
        if (none) {
            key[at + i] = '1';
            ++left;
        }
    }
    if (left == 0 || left == width)
        return whole();
    auto it = m_sh->narrowed.constFind(key);
    if (it == m_sh->narrowed.cend()) {
        QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (");
        QString marks;
        bool firstColumn = true;
        for (int i = 0; i < width; ++i) {
            if (key.at(at + i) == '1')
                continue;
            if (!firstColumn) {
                sql += QStringLiteral(", ");
                marks += QStringLiteral(", ");
            }
            firstColumn = false;
            sql += names.at(i);
            marks += markOf(cols->find(names.at(i)));
        }
        sql += QStringLiteral(") VALUES ");
        for (int r = 0; r < rows; ++r)
            sql += (r ? QStringLiteral(", (") : QStringLiteral("(")) + marks + u')';
        it = m_sh->narrowed.insert(key, sql);
    }
    part.reserve(qsizetype(rows) * (width - left));
    for (qsizetype v = 0; v < values; ++v)
        if (key.at(at + v % width) == '0')
            part.append(std::move(from[v]));
    return it.value();
}

QString RowWriter::chunkSql(int rows)
{
    if (rows == 1)
        return m_sh->sql;
    auto it = m_sh->chunks.constFind(rows);
    if (it != m_sh->chunks.cend())
        return it.value();
    const QString& one = m_sh->row;
    QString sql = m_sh->sql.left(m_sh->sql.lastIndexOf(QStringLiteral(" VALUES ("))) + QStringLiteral(" VALUES ");
    sql.reserve(sql.size() + rows * (one.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += QStringLiteral(", ");
        sql += one;
    }
    m_sh->chunks.insert(rows, sql);
    return sql;
}

int RowWriter::add()
{
    if (m_set.isEmpty()) {
        m_failedRow = m_writtenRows + m_pendingRows + 1;
        return refuse(QStringLiteral("An insert into %1 without columns").arg(m_table));
    }
    // On the shape the row's values go straight behind the kept ones.
    if (onFullShape()) {
        const qsizetype kept = m_pending.size();
        // Room for more rows at a time: the values of each row are appended
        // one by one.
        if (m_pending.capacity() < kept + m_set.size())
            m_pending.reserve(std::max<qsizetype>(kept * 2, qsizetype(m_set.size()) * 16));
        if (prepare(m_pending) != 0) {
            m_pending.resize(kept);
            m_failedRow = m_writtenRows + m_pendingRows + 1;
            return -1;
        }
        ++m_pendingRows;
        return 0;
    }
    QList<Value> values;
    if (prepare(values) != 0) {
        m_failedRow = m_writtenRows + m_pendingRows + 1;
        return -1;
    }
    if (setMatchesShape()) {
        // The same columns: back on the shape for the rows after it.
        m_onShape = true;
    } else {
        if (m_pendingRows > 0 && flush() != 0)
            return -1;
        rememberShape();
    }
    m_pending += values;
    ++m_pendingRows;
    return 0;
}

int RowWriter::flush()
{
    if (m_pendingRows == 0)
        return 0;
    const int width = int(shape().size());
    const int most = std::max(1, std::min(kMostRowsPerStatement, kMostValuesPerStatement / std::max(1, width)));
    QList<Value> pending;
    pending.swap(m_pending);
    const int count = m_pendingRows;
    if (pending.size() != qsizetype(count) * width) {
        m_pendingRows = 0;
        m_failedRow = m_writtenRows + 1;
        return refuse(QStringLiteral("Rows of %1 kept without their columns").arg(m_table));
    }
    const int first = m_writtenRows;
    m_pendingRows = 0;
    m_writtenRows += count;
    int done = 0;
    while (done < count) {
        // The most a statement takes, then the largest power of two left.
        int n = count - done;
        if (n >= most) {
            n = most;
        } else {
            int p = 1;
            while (p * 2 <= n)
                p *= 2;
            n = p;
        }
        // Moved out, not copied: pending is let go after.
        QList<Value> part;
        const QString sql = narrowed(n, pending.begin() + qsizetype(done) * width, part);
        if (run(sql, part, first + done) != 0) {
            m_failedRow = first + done + 1;
            return -1;
        }
        done += n;
    }
    return 0;
}

int RowWriter::update()
{
    if (m_pendingRows > 0 && flush() != 0)
        return -1;
    if (m_set.isEmpty())
        return refuse(QStringLiteral("An update of %1 without columns").arg(m_table));
    if (m_where.isEmpty())
        return refuse(QStringLiteral("An update of %1 without a condition").arg(m_table));
    QList<Value> values;
    if (prepare(values) != 0)
        return -1;
    QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ");
    // A text's mark says its type, as an insert's does: a blank needs no
    // trip of its own to learn it.
    const TableColumns* columns = m_t.tableColumns(m_table);
    for (int i = 0; i < m_set.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += m_set[i].first + QStringLiteral(" = ") + markOf(columns ? columns->find(m_set[i].first) : nullptr);
    }
    sql += QStringLiteral(" WHERE ");
    for (int i = 0; i < m_where.size(); ++i) {
        if (i)
            sql += QStringLiteral(" AND ");
        // A text's as its own kind compares it (a case-blind column without
        // regard to case), and a blank (the office's shop key) needs no trip.
        const TableColumn* c = columns ? columns->find(m_where[i].first) : nullptr;
        sql += m_where[i].first
            + (c && c->kind == TableColumn::Kind::Text ? QStringLiteral(" = CAST(? AS CITEXT)")
                                                       : QStringLiteral(" = ?"));
    }
    if (m_laterStep > 0)
        return m_t.executeLater(sql, values, m_laterStep, m_laterRows);
    return m_t.execute(sql, values);
}

} // namespace rt
