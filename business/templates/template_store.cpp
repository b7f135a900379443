/*
 * Reads, copies, changes and removes the templates of T_Bill_Style, whose rows hold a layout text,
 * a kind and a page geometry. Statements are narrowed to the shop by mine(), whose parameter
 * bound() supplies. Layout reads end in layoutOf, which decodes the bytes and takes the parse from
 * ParsedLayouts. Copies, renames and removals open a unit of work, send their statements through
 * write() and count as done only after committed(). A database failure leaves its text in m_error;
 * an empty text after a failed write stands for a row that was not there or a name already taken.
 */
#include "business/templates/template_store.h"

#include "business/templates/parsed_layouts.h"
#include "client/globals.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "common/syntax_error_text.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/seeded_templates.h"
#include "runtime/sql/transaction.h"

#include <QCryptographicHash>
#include <QHash>

namespace bizcore {

namespace {

const QString kCopySuffix = QStringLiteral("-副本");

// A null column reads as an empty text, which a conversion to a number then turns into 0.
QString text(const rt::Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

TemplateStore::TemplateStore(rt::Transaction& t) : m_t(t) {}

TemplateStore::TemplateStore() : m_t(rt::sqlca()) {}

// Templates are the shop's own: every row read or written is one of its.
brix::ShopScope TemplateStore::shop() const { return brix::shopScope(m_t); }

// Belongs at the end of a condition, because bound() puts the shop's parameter last: "IID = ?" +
// mine() takes the key first, then the shop. Using one without the other puts marks and parameters
// out of step.
QString TemplateStore::mine() const { return shop().andCond(); }

QList<rt::Value> TemplateStore::bound(QList<rt::Value> params) const { return shop().bound(std::move(params)); }

// decode and encode both go through rt::Value, so that a layout written by replaceLayout reads
// back as the same text.
QString TemplateStore::decode(const QByteArray& stored) { return rt::Value::blob(stored).toString(); }

QByteArray TemplateStore::encode(const QString& text) { return rt::Value(text).toBlob(); }

// Gives -1 when the read failed. A null except counts all rows of the name; otherwise the rows
// stored under exactly that text are left out. Asked for "bill" with except "Bill", it finds the
// row "Bill", skips it and returns 0, so the name is free for that template.
int TemplateStore::countNamed(const QString& name, const QString& except) const
{
    rt::RowSet rs;
    // The name column ignores case for lookups; a rename that only changes
    // letter case is still the template's own name, so except compares
    // exactly, here rather than in SQL where the engines differ on it.
    if (m_t.select(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE ReportDw = ?") + mine(),
                   bound({rt::Value(name)}), rs)
        != 0) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    int n = 0;
    // A RowSet counts its rows and columns from 1.
    for (int r = 1; r <= rs.rowCount(); ++r)
        if (except.isNull() || text(rs.value(r, 1)) != except)
            ++n;
    return n;
}

// Adds the suffix again and again until no template holds the name, with one read for each try.
// The name is free only at the moment of the read; copyNamed looks again as it inserts.
QString TemplateStore::copyName(const QString& source, bool* ok) const
{
    QString name = source + kCopySuffix;
    for (;;) {
        const int n = countNamed(name);
        if (n < 0) {
            if (ok)
                *ok = false;
            return QString();
        }
        if (n == 0)
            break;
        name += kCopySuffix;
    }
    if (ok)
        *ok = true;
    return name;
}

// Gives the IID of the kind's default template, 0 when none is marked and -1 when the read failed.
// If several are marked, the lowest IID counts. The idBy methods answer in the same way.
int TemplateStore::defaultOf(const QString& kind) const
{
    rt::RowSet rs;
    if (m_t.select(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE IsDefault = '1' AND BillType = ?%1 ORDER BY IID")
                       .arg(mine()),
                   bound({rt::Value(kind)}), rs)
        != 0) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    return rs.rowCount() > 0 ? int(rs.value(1, 1).toLong()) : 0;
}

// Null stands for a failed read, a missing row and a null name alike. renameWaybill and
// removeWaybill look at sqlCode() afterwards to tell the failure from the rest.
rt::Value TemplateStore::nameOf(int iid) const
{
    QList<rt::Value> row;
    if (m_t.selectInto(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE IID = ?") + mine(),
                       bound({rt::Value(iid)}), row)
        != 0)
        return {};
    return row.value(0);
}

rt::Value TemplateStore::kindOf(int iid) const
{
    QList<rt::Value> row;
    if (m_t.selectInto(QStringLiteral("SELECT BillType FROM T_Bill_Style WHERE IID = ?") + mine(),
                       bound({rt::Value(iid)}), row)
        != 0)
        return {};
    return row.value(0);
}

int TemplateStore::idByName(const QString& reportDw) const
{
    rt::RowSet rs;
    if (m_t.select(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE ReportDw = ?%1 ORDER BY IID").arg(mine()),
                   bound({rt::Value(reportDw)}), rs)
        != 0) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    return rs.rowCount() > 0 ? int(rs.value(1, 1).toLong()) : 0;
}

int TemplateStore::idByKindAndName(const QString& kind, const QString& reportDw) const
{
    rt::RowSet rs;
    if (m_t.select(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE BillType = ? AND ReportDw = ?%1 ORDER BY IID")
                       .arg(mine()),
                   bound({rt::Value(kind), rt::Value(reportDw)}), rs)
        != 0) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    return rs.rowCount() > 0 ? int(rs.value(1, 1).toLong()) : 0;
}

// Either pointer may be null when its value is not wanted. On false neither has been written.
bool TemplateStore::lineLayout(int iid, int* rows, int* isShowSort) const
{
    QList<rt::Value> row;
    if (m_t.selectInto(QStringLiteral("SELECT Row, IsShowSort FROM T_Bill_Style WHERE IID = ?") + mine(),
                       bound({rt::Value(iid)}), row)
        != 0)
        return false;
    // Row is a whole number held as text; "" reads as 0.
    if (rows)
        *rows = int(text(row.value(0)).trimmed().toLong());
    if (isShowSort)
        *isShowSort = int(row.value(1).toLong());
    return true;
}

// where goes into the SQL as it stands, so it has to be a fixed condition with a single mark,
// which key fills. Where several rows match, the lowest IID answers.
StoredLayout TemplateStore::readLayout(const QString& where, const rt::Value& key) const
{
    StoredLayout out;
    QByteArray bytes;
    const int rc = m_t.selectBlob(QStringLiteral("SELECT DwSyntax FROM T_Bill_Style WHERE ") + where + mine()
                                      + QStringLiteral(" ORDER BY IID LIMIT 1"),
                                  bound({key}), bytes);
    // 100 means that no row matched. That is no failure: the result keeps its initial status and
    // no error text is set.
    if (rc == 100)
        return out;
    if (rc != 0) {
        out.status = StoredLayout::Status::Failed;
        out.error = m_error = m_t.sqlErrText();
        return out;
    }
    return layoutOf(bytes);
}

// Turns stored bytes into a layout with its status. A blank text keeps the initial status; one
// that does not parse becomes Broken, still carrying its text, with the reason both in the result
// and in the store's own m_error and m_syntax.
StoredLayout TemplateStore::layoutOf(const QByteArray& bytes) const
{
    StoredLayout out;
    out.text = decode(bytes);
    if (out.text.trimmed().isEmpty())
        return out;
    rt::SyntaxError err;
    // This parse is shared with other readers of the same text and must not be changed; createView
    // copies it for that reason.
    out.layout = ParsedLayouts::of(out.text, &err);
    if (!out.layout) {
        out.status = StoredLayout::Status::Broken;
        out.syntax = m_syntax = err;
        out.error = m_error = brix::syntaxErrorText(err);
        return out;
    }
    out.status = StoredLayout::Status::Found;
    return out;
}

StoredLayout TemplateStore::layoutById(int iid) const { return readLayout(QStringLiteral("IID = ?"), rt::Value(iid)); }

namespace {

// printRowOf reads these columns by position, from IID at 1 to MoveLeft at 10, so a change of
// their order has to be made there too. %1 takes the key column, with further conditions before it
// if need be, and %2 what follows the key's mark.
const QString kPrintRow = QStringLiteral("SELECT IID, DwSyntax, Row, IsShowSort, BillWidth, BillHeight, BillTop, "
                                         "BillLeft, MoveTop, MoveLeft FROM T_Bill_Style WHERE %1 = ?%2 ORDER BY IID");

} // namespace

// Only builds the query. printRow runs the very same one, so a caller that sends it ahead asks
// with the same text and parameters.
rt::Transaction::Query TemplateStore::printRowRead(int iid) const
{
    return {kPrintRow.arg(QStringLiteral("IID"), mine()), bound({rt::Value(iid)})};
}

rt::Transaction::Query TemplateStore::printRowByNameRead(const QString& reportDw) const
{
    return {kPrintRow.arg(QStringLiteral("ReportDw"), mine()), bound({rt::Value(reportDw)})};
}

rt::Transaction::Query TemplateStore::printRowByKindAndNameRead(const QString& kind, const QString& reportDw) const
{
    // With this key the condition reads "BillType = ? AND ReportDw = ?" and then the shop's, hence
    // kind before name.
    return {kPrintRow.arg(QStringLiteral("BillType = ? AND ReportDw"), mine()),
            bound({rt::Value(kind), rt::Value(reportDw)})};
}

rt::Transaction::Query TemplateStore::printRowByStyleRead(const QString& styleName) const
{
    return {kPrintRow.arg(QStringLiteral("StyleName"), mine()), bound({rt::Value(styleName)})};
}

rt::Transaction::Query TemplateStore::onlyPrintRowOfKindRead(const QString& kind) const
{
    QList<rt::Value> params = bound({rt::Value(kind)});
    // The inner query's mark stands after the shop's, so the kind is added a second time behind
    // what bound() put last. With two templates of the kind the count is 2 and no row comes back.
    params << rt::Value(kind);
    return {kPrintRow.arg(QStringLiteral("BillType"),
                          mine() + QStringLiteral(" AND (SELECT COUNT(*) FROM T_Bill_Style WHERE BillType = ?) = 1")),
            params};
}

TemplateRow TemplateStore::onlyPrintRowOfKind(const QString& kind) const
{
    return printRowOf(onlyPrintRowOfKindRead(kind));
}

TemplateRow TemplateStore::printRow(int iid) const { return printRowOf(printRowRead(iid)); }

TemplateRow TemplateStore::printRowByName(const QString& reportDw) const
{
    return printRowOf(printRowByNameRead(reportDw));
}

TemplateRow TemplateStore::printRowByKindAndName(const QString& kind, const QString& reportDw) const
{
    return printRowOf(printRowByKindAndNameRead(kind, reportDw));
}

TemplateRow TemplateStore::printRowByStyle(const QString& styleName) const
{
    return printRowOf(printRowByStyleRead(styleName));
}

// Runs one of the print row queries and takes its first row, the lowest IID. An iid of -1 marks a
// failed read; without a row the result stays as constructed.
TemplateRow TemplateStore::printRowOf(const rt::Transaction::Query& read) const
{
    TemplateRow out;
    rt::RowSet rs;
    if (m_t.select(read.sql, read.params, rs) != 0) {
        out.iid = -1;
        out.layout.status = StoredLayout::Status::Failed;
        out.layout.error = m_error = m_t.sqlErrText();
        return out;
    }
    if (rs.rowCount() == 0)
        return out;
    out.iid = int(rs.value(1, 1).toLong());
    // A null layout is not decoded: the layout part keeps its initial state while the rest of the
    // row is still filled in.
    if (const rt::Value& stored = rs.value(1, 2); !stored.isNull())
        out.layout = layoutOf(stored.toBlob());
    // Row is a whole number held as text; "" reads as 0.
    out.rows = int(text(rs.value(1, 3)).trimmed().toLong());
    out.isShowSort = int(rs.value(1, 4).toLong());
    out.width = rs.value(1, 5);
    out.height = rs.value(1, 6);
    out.top = rs.value(1, 7);
    out.left = rs.value(1, 8);
    out.moveTop = rs.value(1, 9);
    out.moveLeft = rs.value(1, 10);
    return out;
}

rt::Transaction::Query TemplateStore::layoutByKindAndNameQuery(const QString& kind, const QString& reportDw) const
{
    return {QStringLiteral("SELECT IID, DwSyntax FROM T_Bill_Style WHERE BillType = ? AND ReportDw = ?%1 "
                           "ORDER BY IID LIMIT 1")
                .arg(mine()),
            bound({rt::Value(kind), rt::Value(reportDw)})};
}

// Queues the read that layoutByKindAndName makes later. Both take it from
// layoutByKindAndNameQuery, so that text and parameters agree.
void TemplateStore::layoutByKindAndNameAhead(rt::ReadAhead& ahead, const QString& kind, const QString& reportDw) const
{
    const rt::Transaction::Query q = layoutByKindAndNameQuery(kind, reportDw);
    ahead.add(q.sql, q.params);
}

// iid must not be null. It becomes -1 for a failed read, 0 when there is no such row, else the
// row's key, even if the layout is null, blank or broken. So a template without a layout can be
// told from no template.
StoredLayout TemplateStore::layoutByKindAndName(const QString& kind, const QString& reportDw, int* iid) const
{
    rt::RowSet rs;
    const rt::Transaction::Query q = layoutByKindAndNameQuery(kind, reportDw);
    if (m_t.select(q.sql, q.params, rs) != 0) {
        *iid = -1;
        StoredLayout out;
        out.status = StoredLayout::Status::Failed;
        out.error = m_error = m_t.sqlErrText();
        return out;
    }
    if (rs.rowCount() == 0) {
        *iid = 0;
        return {};
    }
    *iid = int(rs.value(1, 1).toLong());
    const rt::Value& stored = rs.value(1, 2);
    if (stored.isNull())
        return {};
    return layoutOf(stored.toBlob());
}

StoredLayout TemplateStore::layoutByName(const QString& reportDw) const
{
    return readLayout(QStringLiteral("ReportDw = ?"), rt::Value(reportDw));
}

StoredLayout TemplateStore::layoutByStyle(const QString& styleName) const
{
    return readLayout(QStringLiteral("StyleName = ?"), rt::Value(styleName));
}

// pick is SQL that yields one style name, such as firstStylePick builds, and values fill its
// marks. The shop's mark stands after it, so bound() still adds its parameter at the right place.
// Both texts go in with a single arg call, so that a %2 inside pick would not be replaced.
rt::Transaction::Query TemplateStore::layoutByPickedStyleRead(const QString& pick, const QList<rt::Value>& values) const
{
    return {QStringLiteral("SELECT StyleName, DwSyntax FROM T_Bill_Style WHERE StyleName = (%1)%2 ORDER BY IID LIMIT 1")
                .arg(pick, mine()),
            bound(values)};
}

// Takes the layout from the picked read if that turned out to be this very style, else reads by
// name. A failure of the picked read is not reported, since the second read reports its own.
StoredLayout TemplateStore::layoutByStyle(const QString& styleName, const rt::Transaction::Query& picked) const
{
    rt::RowSet rs;
    // The name compared exactly: a pick the server matched another way
    // (letter case) or that picked another style says nothing of this one.
    if (picked.sql.isEmpty() || m_t.select(picked.sql, picked.params, rs) != 0 || rs.rowCount() != 1
        || rs.value(1, 1).toString() != styleName)
        return layoutByStyle(styleName);
    const rt::Value& stored = rs.value(1, 2);
    return stored.isNull() ? StoredLayout{} : layoutOf(stored.toBlob());
}

// Both arguments are SQL, not values. With a reportDw the first style of that name wins, and
// COALESCE falls back to the first of the list when none has it. The list then stands in the text
// twice, so values for its marks are needed twice: before and after those of reportDw.
QString TemplateStore::firstStylePick(const QString& listSql, const QString& reportDw)
{
    const QString first = QStringLiteral("SELECT StyleName FROM (%1) AS styles ORDER BY IID LIMIT 1").arg(listSql);
    if (reportDw.isEmpty())
        return first;
    return QStringLiteral("COALESCE((SELECT StyleName FROM (%1) AS styles WHERE ReportDw = (%2) ORDER BY IID LIMIT 1), "
                          "(%3))")
        .arg(listSql, reportDw, first);
}

// Gives -1 for a layout that is not ok; error may be null. A parsed layout is handed over as a
// copy, which saves a second parse and leaves the shared one unchanged. Without a parse the view
// reads the text itself.
int TemplateStore::createView(rt::DataStore& view, const StoredLayout& layout, QString* error)
{
    if (!layout.ok()) {
        if (error)
            *error = layout.error;
        return -1;
    }
    if (layout.layout)
        return view.create(rt::Layout(*layout.layout));
    return view.create(layout.text, error);
}

// Inside a unit a write goes with its commit (a guard for the one row it
// must hit), which committed() then reports.
bool TemplateStore::write(const QString& sql, const QList<rt::Value>& params, bool mustHit)
{
    // True means only that the statement was accepted here, as its outcome shows at the commit.
    // The last argument is 1 when the write must hit its row and -1 when it need not. failed()
    // notes the text and makes the whole expression false.
    if (m_t.inUnitOfWork())
        return m_t.executeLater(sql, params, 1, mustHit ? 1 : -1) != -1 || failed();
    const int rc = m_t.execute(sql, params);
    // 100 means that no row was hit, which is good enough for a write that need not hit.
    if (rc == 0 || (rc == 100 && !mustHit))
        return true;
    // A missed row leaves the text empty, so that callers can tell it from a database failure.
    m_error = rc == 100 ? QString() : m_t.sqlErrText();
    return false;
}

// The same rules for a RowWriter, where update chooses between changing and inserting the row.
bool TemplateStore::write(rt::RowWriter& row, bool update, bool mustHit)
{
    if (m_t.inUnitOfWork()) {
        // Has to be set before the row is sent, or the write would not wait for the commit.
        row.setLater(1, mustHit ? 1 : -1);
        return (update ? row.update() : row.insert()) != -1 || failed();
    }
    const int rc = update ? row.update() : row.insert();
    if (rc == 0 || (rc == 100 && !mustHit))
        return true;
    m_error = rc == 100 ? QString() : m_t.sqlErrText();
    return false;
}

// The result is false in every case, so that a condition can end in it and record the text on the
// way.
bool TemplateStore::failed() const
{
    m_error = m_t.sqlErrText();
    return false;
}

// A write queued with a guard can still fail here, so no method may report success, or hand out a
// new key, before this returns true.
bool TemplateStore::committed(rt::UnitOfWork& unit)
{
    if (unit.commit())
        return true;
    // A row it had to hit and did not: no text of the database's.
    m_error = m_t.sqlDBCode() == rt::sqlengine::kCodeRefused ? QString() : m_t.sqlErrText();
    return false;
}

// ok must not be null. Keys are above 0; anything else counts as a failure and gives 0.
int TemplateStore::nextIid(bool* ok) const
{
    const qint64 key = brix::nextKey(m_t, QStringLiteral("T_Bill_Style"));
    *ok = key > 0;
    if (!*ok) {
        m_error = m_t.sqlErrText();
        return 0;
    }
    return int(key);
}

// Gives 1 when the template is stored, else 0. newIid may be null and is written only after the
// commit.
int TemplateStore::create(const QString& name, const QString& kind, const QString& layoutText, int* newIid,
                          const QString& base)
{
    rt::SyntaxError err;
    // Checked before the unit opens, so that a text which does not parse takes no key and never
    // reaches the table.
    if (!rt::Layout::parse(layoutText, &err)) {
        m_syntax = err;
        m_error = brix::syntaxErrorText(err);
        return 0;
    }
    rt::UnitOfWork unit(m_t);
    bool ok = false;
    const int iid = nextIid(&ok);
    if (!ok)
        return 0;
    const QString today = rt::today().toString(QStringLiteral("yyyy-MM-dd"));
    rt::RowWriter row(m_t, QStringLiteral("T_Bill_Style"));
    row.set("IID", iid).set("ReportDw", name).set("BillType", kind).set("DwSyntax", layoutText);
    row.set("Maker", gs_username).set("MakeDate", today);
    if (!base.isEmpty())
        row.set("BaseDw", base);
    // An insert has no condition to narrow, so the shop goes in as part of the row.
    shop().write(row);
    if (!write(row, false, true) || !committed(unit))
        return 0;
    if (newIid)
        *newIid = iid;
    return 1;
}

// With a single candidate there is no other name to turn to: if it is taken the result is 0 and
// the error text is empty.
int TemplateStore::copy(int source, const QString& name, int* newIid)
{
    return copyNamed(source, {name}, nullptr, newIid);
}

int TemplateStore::copyAsCopy(int source, const QString& sourceName, QString* name, int* newIid)
{
    // The first names a copy would take: the server stores the copy under
    // the first free one, as copyName finds it.
    QStringList candidates;
    // Eight names, each with one suffix more than the one before. For "A" they begin with "A-副本"
    // and "A-副本-副本".
    for (QString n = sourceName + kCopySuffix; candidates.size() < 8; n += kCopySuffix)
        candidates << n;
    const int rc = copyNamed(source, candidates, name, newIid);
    // A text in m_error is a real failure. 0 with an empty text means that no candidate was free,
    // and only then is the search continued.
    if (rc == 1 || !m_error.isEmpty())
        return rc;
    // Every one of them held: the names after them, one read each.
    bool ok = false;
    // Starts from the last candidate, which has eight suffixes, so the first name tried here has
    // nine.
    const QString further = copyName(candidates.last(), &ok);
    return ok ? copyNamed(source, {further}, name, newIid) : 0;
}

int TemplateStore::copyNamed(int source, const QStringList& names, QString* name, int* newIid)
{
    // Callers recognise a taken name by the empty text, so one left from an earlier call must not
    // remain.
    m_error.clear();
    rt::UnitOfWork unit(m_t);
    // The key is taken by the statement itself where the server gives keys,
    // so that the unit is one round trip; a caller that wants the key or
    // the name reads them.
    rt::Transaction::Query keyRead;
    const bool keyed = !newIid && !name && m_t.nextKeysQuery({{QStringLiteral("T_Bill_Style"), 1}}, keyRead);
    QList<rt::Value> params;
    qint64 key = 0;
    if (keyed) {
        // The key fills the first place of the SELECT, either as a query of its own or as a value,
        // so its parameters lead the list.
        params = keyRead.params;
    } else {
        bool ok = false;
        key = nextIid(&ok);
        if (!ok)
            return 0;
        params << rt::Value(key);
    }
    // The copy goes under the first of names no template holds (the name
    // column ignores case, as its unique index does), with the source's
    // geometry and layout as stored; a missing source leaves them empty and
    // the copy is made all the same.
    QStringList picks;
    // Each candidate becomes a numbered row, and the number keeps the order of preference when the
    // first free one is picked.
    for (int i = 0; i < names.size(); ++i)
        picks << QStringLiteral("(%1, CAST(? AS CITEXT))").arg(i);
    const QString today = rt::today().toString(QStringLiteral("yyyy-MM-dd"));
    // From here the values follow the marks of the statement: maker, date, the new row's shop, the
    // candidate names, the shop for the search of taken names, the source, the source's shop. A
    // mark added to the SQL needs its value at the same place here.
    params << rt::Value(gs_username) << rt::Value(today);
    const brix::ShopScope mineScope = shop();
    mineScope.bind(params);
    for (const QString& n : names)
        params << rt::Value(n);
    mineScope.bind(params);
    params << rt::Value(source);
    mineScope.bind(params);
    // The inner query n gives one free name or no row at all, and without a row nothing is
    // inserted, which the guard then reports. The left join keeps the name when the source is
    // missing. The copy's kind is the fixed '1', whereas saveAs takes over the source's kind.
    const QString sql =
        QStringLiteral(
            "INSERT INTO T_Bill_Style (IID, ReportDw, Maker, MakeDate, BillWidth, BillHeight, BillTop, BillLeft, Row, "
            "IsShowSort, BillType, DwSyntax%1) "
            "SELECT %2, n.name, ?, ?, COALESCE(s.BillWidth, ''), COALESCE(s.BillHeight, ''), COALESCE(s.BillTop, ''), "
            "COALESCE(s.BillLeft, ''), COALESCE(s.Row, ''), COALESCE(s.IsShowSort, 0), '1', s.DwSyntax%3 "
            "FROM (SELECT c.column2 AS name FROM (VALUES %4) AS c WHERE NOT EXISTS (SELECT 1 FROM T_Bill_Style t "
            "WHERE t.ReportDw = c.column2%5) ORDER BY c.column1 LIMIT 1) AS n "
            "LEFT JOIN T_Bill_Style s ON s.IID = ?%6")
            .arg(mineScope.insertColumn(),
                 keyed ? QLatin1Char('(') + keyRead.sql + QLatin1Char(')') : QStringLiteral("?"),
                 mineScope.insertMark(), picks.join(QStringLiteral(", ")), mineScope.andCond(QStringLiteral("t")),
                 mineScope.andCond(QStringLiteral("s")));
    // No free name: nothing stored, and no text of the database's.
    if (!write(sql, params, true) || !committed(unit)) {
        // committed() empties the text of a refusal itself; this does the same for one that
        // write() has already noted.
        if (m_t.sqlDBCode() == rt::sqlengine::kCodeRefused)
            m_error.clear();
        return 0;
    }
    // key holds the real key here: when newIid or name is given, keyed is false and nextIid has
    // supplied it.
    if (newIid)
        *newIid = int(key);
    // Only the statement knows which candidate it took, so the name is read back. The copy is
    // committed by now: if this read fails the name is empty and the result still 1.
    if (name) {
        QList<rt::Value> row;
        *name = m_t.selectInto(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE IID = ?") + mine(),
                               bound({rt::Value(key)}), row)
                == 0
            ? text(row.value(0))
            : QString();
    }
    return 1;
}

// Stores layoutText under a new name, with the kind, geometry and base of the template called
// source. Gives 0 with an empty text when the name is taken or the source does not exist.
int TemplateStore::saveAs(const QString& source, const QString& name, const QString& layoutText, int* newIid)
{
    rt::SyntaxError err;
    if (!rt::Layout::parse(layoutText, &err)) {
        m_syntax = err;
        m_error = brix::syntaxErrorText(err);
        return 0;
    }
    rt::UnitOfWork unit(m_t);
    const int taken = countNamed(name);
    if (taken != 0) {
        // With -1 the read itself failed, and the text that countNamed left in m_error is kept.
        if (taken > 0)
            m_error = QString();
        return 0;
    }
    QList<rt::Value> src;
    const int rc = m_t.selectInto(QStringLiteral("SELECT BillType, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, "
                                                 "MoveLeft, Ori, Row, IsShowSort, BaseDw FROM T_Bill_Style "
                                                 "WHERE ReportDw = ?%1 ORDER BY IID LIMIT 1")
                                      .arg(mine()),
                                  bound({rt::Value(source)}), src);
    if (rc != 0) {
        m_error = rc == 100 ? QString() : m_t.sqlErrText();
        return 0;
    }
    bool ok = false;
    const int iid = nextIid(&ok);
    if (!ok)
        return 0;
    QList<rt::Value> params{rt::Value(iid), rt::Value(name)};
    // src holds eleven values in the order of the SELECT, which has to match BillType to BaseDw in
    // the INSERT. With two before and three after them they fill the 16 marks; the shop's value
    // comes last.
    params.append(src);
    params.append(rt::Value(layoutText));
    params.append(rt::Value(gs_username));
    params.append(rt::Value(rt::today().toString(QStringLiteral("yyyy-MM-dd"))));
    const brix::ShopScope within = shop();
    within.bind(params);
    if (!write(QStringLiteral("INSERT INTO T_Bill_Style (IID, ReportDw, BillType, BillWidth, BillHeight, BillTop, "
                              "BillLeft, MoveTop, MoveLeft, Ori, Row, IsShowSort, BaseDw, DwSyntax, Maker, MakeDate%1) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
                   .arg(within.active ? QStringLiteral(", RegID") : QString(),
                        within.active ? QStringLiteral(", ?") : QString()),
               params, true)
        || !committed(unit))
        return 0;
    if (newIid)
        *newIid = iid;
    return 1;
}

// Null when the read failed, when no template has the name and when its base is null.
rt::Value TemplateStore::baseLayoutOf(const QString& reportDw) const
{
    QList<rt::Value> row;
    if (m_t.selectInto(
            QStringLiteral("SELECT BaseDw FROM T_Bill_Style WHERE ReportDw = ?%1 ORDER BY IID LIMIT 1").arg(mine()),
            bound({rt::Value(reportDw)}), row)
        != 0)
        return {};
    return row.value(0);
}

// The guard turns an IID that is gone, or that is not one of the shop's, into a failure with an
// empty text. remove works the same way.
bool TemplateStore::rename(int iid, const QString& name)
{
    rt::UnitOfWork unit(m_t);
    rt::RowWriter row(m_t, QStringLiteral("T_Bill_Style"));
    row.set("ReportDw", name).where("IID", iid);
    shop().where(row);
    return write(row, true, true) && committed(unit);
}

bool TemplateStore::remove(int iid)
{
    rt::UnitOfWork unit(m_t);
    return write(QStringLiteral("DELETE FROM T_Bill_Style WHERE IID = ?") + mine(), bound({rt::Value(iid)}), true)
        && committed(unit);
}

// Makes a new waybill template from the layout and line settings of source and gives it a style
// name of its own.
int TemplateStore::copyWaybill(int source, const QString& name, int* newIid)
{
    rt::UnitOfWork unit(m_t);
    bool ok = false;
    const int iid = nextIid(&ok);
    if (!ok)
        return 0;
    QList<rt::Value> src;
    const int rc = m_t.selectInto(QStringLiteral("SELECT IsShowSort, Row FROM T_Bill_Style WHERE IID = ?") + mine(),
                                  bound({rt::Value(source)}), src);
    // A missing source (100) is let through here and at the layout read: the copy is then stored
    // with null settings and a null layout.
    if (rc != 0 && rc != 100) {
        m_error = m_t.sqlErrText();
        return 0;
    }
    QByteArray layout;
    const int brc = m_t.selectBlob(QStringLiteral("SELECT DwSyntax FROM T_Bill_Style WHERE IID = ?") + mine(),
                                   bound({rt::Value(source)}), layout);
    if (brc != 0 && brc != 100) {
        m_error = m_t.sqlErrText();
        return 0;
    }
    const rt::Value syntax = brc == 0 && !layout.isNull() ? rt::Value(decode(layout)) : rt::Value();
    // The style name comes from the new key, padded to three digits: 7 gives dw_Exp_007, while
    // 1234 is not cut and gives dw_Exp_1234.
    const QString style = QStringLiteral("dw_Exp_") + QString::number(iid).rightJustified(3, u'0');
    rt::RowWriter row(m_t, QStringLiteral("T_Bill_Style"));
    row.set("IID", iid).set("StyleName", style).set("ReportDw", name).set("Maker", gs_username);
    row.set("MakeDate", rt::today().toString(QStringLiteral("yyyy-MM-dd")));
    // src follows the SELECT above, so IsShowSort is at 0 and Row at 1.
    row.set("Row", rc == 0 ? src.value(1) : rt::Value()).set("IsShowSort", rc == 0 ? src.value(0) : rt::Value());
    row.set("DwSyntax", syntax).set("BillType", kinds::Waybill);
    shop().write(row);
    if (!write(row, false, true) || !committed(unit))
        return 0;
    if (newIid)
        *newIid = iid;
    return 1;
}

// The rows of T_Bill_Exp refer to a waybill template by its name, kept in their BillType, so both
// tables have to change in the same unit.
bool TemplateStore::renameWaybill(int iid, const QString& name)
{
    rt::UnitOfWork unit(m_t);
    // Read before the update, as the old name is what finds the rows of T_Bill_Exp.
    const rt::Value old = nameOf(iid);
    if (old.isNull()) {
        m_error = m_t.sqlCode() == -1 ? m_t.sqlErrText() : QString();
        return false;
    }
    rt::RowWriter row(m_t, QStringLiteral("T_Bill_Style"));
    row.set("ReportDw", name).where("IID", iid).where("BillType", kinds::Waybill);
    shop().where(row);
    // The template itself must be hit, but there may be no T_Bill_Exp row that uses it. Blanks
    // around the name are dropped on both sides of the comparison.
    return write(row, true, true)
        && write(QStringLiteral("UPDATE T_Bill_Exp SET BillType = ? WHERE TRIM(BillType) = ?") + mine(),
                 bound({rt::Value(name), rt::Value(old.toString().trimmed())}), false)
        && committed(unit);
}

// Tests and deletion share one unit. The tests run in a fixed order: the last template, then an
// unreadable name, then use by T_Bill_Exp. Their early returns come before the first write.
TemplateStore::WaybillRemoval TemplateStore::removeWaybill(int iid)
{
    rt::UnitOfWork unit(m_t);
    QList<rt::Value> count;
    if (m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Style WHERE BillType = ?") + mine(),
                       bound({kinds::Waybill}), count)
        != 0) {
        m_error = m_t.sqlErrText();
        return WaybillRemoval::Failed;
    }
    // The count includes the template to be removed, so 1 means that no other would be left.
    if (count.value(0).toLong() <= 1)
        return WaybillRemoval::LastTemplate;
    const rt::Value name = nameOf(iid);
    if (name.isNull()) {
        m_error = m_t.sqlCode() == -1 ? m_t.sqlErrText() : QString();
        return WaybillRemoval::Failed;
    }
    QList<rt::Value> used;
    if (m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Exp WHERE TRIM(BillType) = ?") + mine(),
                       bound({rt::Value(name.toString().trimmed())}), used)
        != 0) {
        m_error = m_t.sqlErrText();
        return WaybillRemoval::Failed;
    }
    if (used.value(0).toLong() > 0)
        return WaybillRemoval::InUse;
    if (!write(QStringLiteral("DELETE FROM T_Bill_Style WHERE IID = ? AND BillType = ?") + mine(),
               bound({rt::Value(iid), kinds::Waybill}), true)
        || !committed(unit))
        return WaybillRemoval::Failed;
    return WaybillRemoval::Removed;
}

int TemplateStore::idByStyle(const QString& styleName) const
{
    QList<rt::Value> row;
    const int rc = m_t.selectInto(QStringLiteral("SELECT MIN(IID) FROM T_Bill_Style WHERE StyleName = ?") + mine(),
                                  bound({rt::Value(styleName)}), row);
    // MIN returns a row even if no style matches, holding null. So only -1 is a failure here, and
    // the null becomes 0 below.
    if (rc == -1) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    return row.value(0).isNull() ? 0 : int(row.value(0).toLong());
}

rt::Transaction::Query TemplateStore::firstWaybillRead() const
{
    return {QStringLiteral("SELECT MIN(IID) FROM T_Bill_Style WHERE BillType = ?") + mine(), bound({kinds::Waybill})};
}

int TemplateStore::firstWaybill() const
{
    QList<rt::Value> row;
    const rt::Transaction::Query q = firstWaybillRead();
    if (m_t.selectInto(q.sql, q.params, row) == -1) {
        m_error = m_t.sqlErrText();
        return -1;
    }
    return row.value(0).isNull() ? 0 : int(row.value(0).toLong());
}

// Moves the default mark within a kind. Both updates stand in one unit, so if the chosen template
// is missing or of another kind, the old default stays.
bool TemplateStore::setDefault(int iid, const QString& kind)
{
    rt::UnitOfWork unit(m_t);
    // Kinds compare as text: "1" never matches "10".
    rt::RowWriter cleared(m_t, QStringLiteral("T_Bill_Style"));
    cleared.set("IsDefault", QString()).where("IsDefault", QStringLiteral("1")).where("BillType", kind);
    rt::RowWriter chosen(m_t, QStringLiteral("T_Bill_Style"));
    chosen.set("IsDefault", QStringLiteral("1")).where("IID", iid).where("BillType", kind);
    shop().where(cleared);
    shop().where(chosen);
    // Clearing goes first, as in the other order it would take the new mark away again. It need
    // not hit a row, since a kind may have no default yet.
    return write(cleared, true, false) && write(chosen, true, true) && committed(unit);
}

// The texts are stored as given. lineLayout and printRowOf turn Row into a number when they read
// it.
bool TemplateStore::setGeometry(int iid, const TemplateGeometryTexts& g)
{
    rt::UnitOfWork unit(m_t);
    rt::RowWriter row(m_t, QStringLiteral("T_Bill_Style"));
    row.set("BillWidth", g.width).set("BillHeight", g.height).set("BillTop", g.top).set("BillLeft", g.left);
    row.set("Row", g.row).where("IID", iid);
    shop().where(row);
    return write(row, true, true) && committed(unit);
}

// The new text is parsed first, so that one which does not parse cannot replace a layout. As in
// readLayout, where is a fixed condition whose one mark key fills.
bool TemplateStore::replaceLayout(const QString& where, const rt::Value& key, const QString& layoutText)
{
    rt::SyntaxError err;
    if (!rt::Layout::parse(layoutText, &err)) {
        m_syntax = err;
        m_error = brix::syntaxErrorText(err);
        return false;
    }
    rt::UnitOfWork unit(m_t);
    // The layout goes in as its bytes, through the transaction's blob update.
    const int rc = m_t.updateBlob(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE ") + where + mine(),
                                  encode(layoutText), bound({key}));
    if (rc != 0) {
        // A missing template has a text of its own here, unlike the empty one that write() leaves.
        m_error = rc == 100 ? NoSuchTemplateText : m_t.sqlErrText();
        return false;
    }
    return unit.commit();
}

bool TemplateStore::replaceLayoutByName(const QString& reportDw, const QString& layoutText)
{
    return replaceLayout(QStringLiteral("ReportDw = ?"), rt::Value(reportDw), layoutText);
}

bool TemplateStore::replaceLayoutByStyle(const QString& styleName, const QString& layoutText)
{
    return replaceLayout(QStringLiteral("StyleName = ?"), rt::Value(styleName), layoutText);
}

bool TemplateStore::replaceLayoutById(int iid, const QString& layoutText)
{
    return replaceLayout(QStringLiteral("IID = ?"), rt::Value(iid), layoutText);
}

// A text that begins with the marker has a first line that is not part of the layout, so the
// layout starts after the first line break. A marked text without a line break holds no layout and
// gives an empty text; one without the marker is returned whole.
QString layoutOfFileText(const QString& text)
{
    if (!text.startsWith(LayoutFileMarker))
        return text;
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? QString() : text.mid(end + 1);
}

// Replaces a layout only where the stored text is one of the former ones, known by its SHA-1. A
// text a user changed matches none and stays. formerSha1 has to be in lower case hex, as toHex
// writes it. True also when there is nothing to replace.
bool TemplateStore::upgradeSeeded(const QString& reportDw, const QStringList& formerSha1, const QString& current)
{
    const rt::Transaction::Query read = printRowByNameRead(reportDw);
    rt::RowSet stored;
    if (m_t.select(read.sql, read.params, stored) != 0)
        return false;
    QList<std::pair<rt::Value, QString>> seeded;
    for (int r = 1; r <= stored.rowCount(); ++r) {
        const QString was = stored.value(r, 2).toString();
        if (formerSha1.contains(
                QString::fromLatin1(QCryptographicHash::hash(was.toUtf8(), QCryptographicHash::Sha1).toHex())))
            seeded.append({stored.value(r, 1), was});
    }
    if (seeded.isEmpty())
        return true;
    return rt::UnitOfWork::run(m_t, [&] {
        // The condition repeats the old text, so that a layout changed since the read is left
        // alone. Such a row is simply not hit, which is no failure; only -1 ends the unit.
        for (const auto& [iid, was] : seeded)
            if (m_t.execute(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = ? AND DwSyntax = ?")
                                + mine(),
                            bound({current, iid, was}))
                == -1)
                return false;
        return true;
    });
}

bool TemplateStore::upgradeSeededTemplates()
{
    // Its shops' logins cannot write the chain's rows, and a try at every
    // opening would be a read that changes nothing once it is upgraded.
    if (shop().active && m_t.onServer())
        return true;
    QHash<QString, const rt::SeededTemplate*> byName;
    QStringList marks;
    QList<rt::Value> names;
    for (const rt::SeededTemplate& t : rt::seededTemplateChanges(shop().active)) {
        // The hash keeps the addresses of the entries, so the list they come from has to outlive
        // this loop.
        byName.insert(t.reportDw, &t);
        marks << QStringLiteral("?");
        names << rt::Value(t.reportDw);
    }
    // IN with an empty list is not valid in standard SQL, so the read is left out.
    if (names.isEmpty())
        return true;
    rt::RowSet stored;
    if (m_t.select(QStringLiteral("SELECT IID, ReportDw, DwSyntax FROM T_Bill_Style WHERE ReportDw IN (%1)")
                           .arg(marks.join(QStringLiteral(", ")))
                       + mine(),
                   bound(names), stored)
        != 0)
        return false;
    struct Row {
        rt::Value iid;
        QString was, now;
    };
    QList<Row> seeded;
    for (int r = 1; r <= stored.rowCount(); ++r) {
        // The hash compares names exactly, though the name column ignores case: a row whose name
        // differs in letter case finds no entry and is passed over.
        const rt::SeededTemplate* t = byName.value(stored.value(r, 2).toString());
        const QString was = stored.value(r, 3).toString();
        if (t && rt::isFormerSeededText(*t, was))
            seeded.append({stored.value(r, 1), was, t->text});
    }
    if (seeded.isEmpty())
        return true;
    // Reached only when some row still holds a former text, so once all are up to date a call
    // costs one read and no unit of work.
    return rt::UnitOfWork::run(m_t, [&] {
        for (const Row& row : seeded)
            if (m_t.execute(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = ? AND DwSyntax = ?")
                                + mine(),
                            bound({row.now, row.iid, row.was}))
                == -1)
                return false;
        return true;
    });
}

void TemplateStore::upgradeSeededTemplatesOnce()
{
    // Shared by the whole process. It stays false after a failure, so the next call tries again;
    // after a success later calls do nothing.
    static bool done = false;
    if (!done)
        done = TemplateStore().upgradeSeededTemplates();
}

} // namespace bizcore
