#include "business/stock/stock_documents.h"
#include "business/stock/stock_check.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

using rt::Decimal;
using rt::Value;

namespace bizcore {

namespace {

const QString kUsed = QStringLiteral("【%1】中【%2】库存已被使用，不能删除！");

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

Decimal amountOf(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// A store, product and batch as the stock rows key them: products and
// batches without regard to case, as the database compares them.
QString keyOf(const QString& store, const QString& pid, const QString& ph)
{
    return store + QChar(0) + pid.toLower() + QChar(0) + ph.toLower();
}

// What the stored lines of a number move, per key: sign × quantity for each
// store column of the kind, the lines' own stores; the stock row moved is
// the one of the line's colour and size.
struct Movement {
    QString store, pid, ph, name;
    Decimal amount;
    int line = 0; // the line of the document being saved; 0 for a stored line
    QString colour, size;
    StockKey row() const { return {store, pid, ph, colour, size}; }
};

Movement movement(QString store, QString pid, QString ph, QString name, Decimal amount, int line, QString colour,
                  QString size)
{
    return {std::move(store), std::move(pid), std::move(ph), std::move(name), amount, line, std::move(colour),
            std::move(size)};
}

// The stock rows of the keys of k (ck, pid, ph) as stockRowsRead answers
// them, n its number; the product's own colour and size within the shop (in
// one look at the product, apart by a unit separator; a null after it), its
// marks added to params.
QString rowsOfKeys(const QString& n, const brix::ShopScope& shop, QList<Value>& params)
{
    shop.bind(params);
    const QString apart = QStringLiteral(" || '\x1f' || ");
    // A product code is one product (ux_product_productid): joined, not
    // looked for again for each key.
    return QStringLiteral("SELECT %1, s.Amount, k.ck, k.pid, k.ph, COALESCE(s.Ys, ''), COALESCE(s.Size, ''), "
                          "COALESCE(p.Ys, '')%3COALESCE(p.Size, ''), NULL, s.IID FROM k LEFT JOIN T_Store s ON s.Ck = "
                          "k.ck AND s.PID = k.pid AND LOWER(COALESCE(s.Ph, '')) = LOWER(k.ph) LEFT JOIN T_Product p ON "
                          "p.ProductID = k.pid%2")
        .arg(n, shop.andCond(QStringLiteral("p")), apart);
}

// The stored lines' read: where (" WHERE …") and its values.
rt::Transaction::Query storedLinesRead(const StockKind& kind, const QString& where, const QList<Value>& params)
{
    QStringList cols;
    for (const auto& m : kind.moves)
        cols << (m.first.compare(QStringLiteral("Ck"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Ck")
                                                                                 : kind.secondLineColumn);
    return {QStringLiteral("SELECT %1, ProductID, ProductName, Ph, Amount, Ys%4 FROM %2%3 ORDER BY IID")
                .arg(cols.join(QStringLiteral(", ")), kind.lineTable, where,
                     linesHaveSize(kind) ? QStringLiteral(", Size") : QString()),
            params};
}

void storedMovementsOf(const StockKind& kind, const rt::RowSet& rs, QList<Movement>& out)
{
    const int n = int(kind.moves.size());
    for (int r = 1; r <= rs.rowCount(); ++r)
        for (int k = 0; k < n; ++k)
            out.append(movement(text(rs.value(r, k + 1)).trimmed(), text(rs.value(r, n + 1)), text(rs.value(r, n + 3)),
                                text(rs.value(r, n + 2)), amountOf(rs.value(r, n + 4)) * Decimal(kind.moves[k].second),
                                0, text(rs.value(r, n + 5)),
                                rs.columnCount() >= n + 6 ? text(rs.value(r, n + 6)) : QString()));
}

bool storedMovements(const StockKind& kind, const QString& billNo, QList<Movement>& out)
{
    const rt::Transaction::Query q = storedLinesRead(kind, QStringLiteral(" WHERE BillNO = ?"), {billNo});
    rt::RowSet rs;
    if (rt::sqlca().select(q.sql, q.params, rs) != 0)
        return false;
    storedMovementsOf(kind, rs, out);
    return true;
}

// An edited document's stored lines by its head's key, and the stock rows
// of the keys they added to (as stockRowsRead's, n 0), read with the
// save's first reads: its stock test then waits on nothing more. A key the
// stored copy took from is given back by the edit; it is tested only where
// the new lines take more, whose read holds it.
QList<SaveRead> storedStockReads(const StockKind& kind, const brix::ShopScope& shop, qint64 iid)
{
    QList<Value> params{Value(iid)};
    shop.bind(params);
    const QString where = QStringLiteral(" WHERE BillNO = (SELECT h.BillNO FROM %1 h WHERE h.IID = ?%2)")
                              .arg(kind.headTable, shop.andCond(QStringLiteral("h")));
    QStringList keys;
    for (const auto& m : kind.moves)
        keys << QStringLiteral("SELECT %1 AS ck, ProductID AS pid, COALESCE(Ph, '') AS ph FROM %2%3 AND Amount %4 0")
                    .arg(m.first.compare(QStringLiteral("Ck"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Ck")
                                                                                         : kind.secondLineColumn,
                         kind.lineTable, where, m.second > 0 ? QStringLiteral(">") : QStringLiteral("<"));
    QList<Value> keyParams;
    for (qsizetype i = 0; i < keys.size(); ++i)
        keyParams += params;
    const QString stock = QStringLiteral("WITH k AS (SELECT DISTINCT ck, pid, ph FROM (")
        + keys.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") x) ")
        + rowsOfKeys(QStringLiteral("0"), shop, keyParams);
    return {{QStringLiteral("stored lines"), storedLinesRead(kind, where, params), 3},
            {QStringLiteral("stored stock"), {stock, keyParams}, 3}};
}

// The head value of a move's store column.
QString storeOf(const StockDocument& d, const QString& column)
{
    return column.compare(QStringLiteral("Ck"), Qt::CaseInsensitive) == 0 ? d.ck : d.second;
}

// What the lines move, per line and store column of the kind.
QList<Movement> movesOf(const StockKind& kind, const StockDocument& d, const rt::DataStore& lines)
{
    QList<Movement> moves;
    QList<QString> stores;
    for (const auto& m : kind.moves)
        stores << storeOf(d, m.first).trimmed();
    const int amountColumn = lines.columnNumber(QStringLiteral("amount"));
    // A table without sizes stores none: its lines move the empty one, as
    // the rebuild counts them.
    const int ysColumn = lines.columnNumber(QStringLiteral("ys"));
    const int sizeColumn = linesHaveSize(kind) ? lines.columnNumber(QStringLiteral("size")) : 0;
    const auto itemText = [&](int r, const char* name) { return lines.getItemString(r, QLatin1String(name)); };
    const auto columnText = [&](int r, int column) { return column > 0 ? text(lines.getItem(r, column)) : QString(); };
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const Value amount = amountColumn > 0 ? lines.getItem(r, amountColumn) : lines.getItem(r, "amount");
        if (amount.isNull())
            continue; // a line without a quantity moves nothing
        const QString pid = itemText(r, "productid"), ph = itemText(r, "ph"),
                      name = itemText(r, "productname").trimmed();
        const QString colour = columnText(r, ysColumn), size = columnText(r, sizeColumn);
        const Decimal quantity = amount.toDecimal();
        for (qsizetype k = 0; k < kind.moves.size(); ++k)
            moves.append(
                movement(stores.at(k), pid, ph, name, quantity * Decimal(kind.moves.at(k).second), r, colour, size));
    }
    return moves;
}

// The keys a new document's stock test reads, in the order it tests them:
// those its lines take stock from.
QList<TestedKey> takenKeys(const QList<Movement>& moves)
{
    QList<TestedKey> keys;
    QSet<QString> seen;
    for (const Movement& m : moves)
        if (QString key; m.amount < Decimal(0) && !seen.contains(key = keyOf(m.store, m.pid, m.ph))) {
            seen.insert(key);
            keys.append({m.store, m.pid, m.ph});
        }
    return keys;
}

// The stores, products and batches of the keys a test's lines take more
// from than its stored copy did, those marked known: the stock rows it
// reads.
QList<TestedKey> takingMore(StockTest& test)
{
    for (qsizetype at = 0; at < test.size(); ++at)
        test[at].known = test[at].taken().sign() > 0;
    return testedKeys(test);
}

// Each line's product and quantity, which ask the server nothing.
bool linesRefused(const StockKind& kind, SaveContext& c)
{
    static const QString kNoProduct = QStringLiteral("请输入产品名称后再进行保存！");
    // The line columns found once, by name where the layout lacks one.
    struct Column {
        QString name;
        int number;
    };
    const auto column = [&](const QString& name) { return Column{name, c.lines.columnNumber(name)}; };
    const Column pidColumn = column(QStringLiteral("productid")), nameColumn = column(QStringLiteral("productname")),
                 amountColumn = column(QStringLiteral("amount")), phColumn = column(QStringLiteral("ph"));
    const auto item = [&](int r, const Column& col) {
        return col.number > 0 ? c.lines.getItem(r, col.number) : c.lines.getItem(r, col.name);
    };
    for (int r = 1; r <= c.lineCount; ++r) {
        const Value pid = item(r, pidColumn);
        const Value name = item(r, nameColumn);
        if (pid.isNull() || pid.toString().trimmed().isEmpty() || name.isNull() || name.toString().trimmed().isEmpty())
            return c.refuse(kNoProduct, false, {}, r);
        const Value amount = item(r, amountColumn);
        if (kind.negativeRefused && !amount.isNull() && amount.toDecimal() < Decimal(0))
            return c.refuse(QStringLiteral("数量不能为负数！"), false, {}, r);
    }
    return true;
}

// The lines' movements, worked out once for a save's reads and its test.
using MovedLines = std::shared_ptr<std::optional<QList<Movement>>>;

const QList<Movement>& movedLines(const MovedLines& moved, const StockKind& kind, const StockDocument& d,
                                  const rt::DataStore& lines)
{
    if (!moved->has_value())
        *moved = movesOf(kind, d, lines);
    return **moved;
}

bool checkLines(const StockKind& kind, const StockDocument& d, SaveContext& c, const MovedLines& moved)
{
    if (!linesRefused(kind, c))
        return false;
    if (!kind.stockTestOnSave)
        return true;

    // What the document moves now, less what its stored copy moved, per key.
    const QList<Movement>& moves = movedLines(moved, kind, d, c.lines);
    QList<Movement> stored;
    const bool storedAhead = c.answered(QStringLiteral("stored lines"));
    if (c.stored && storedAhead)
        storedMovementsOf(kind, c.answer(QStringLiteral("stored lines")), stored);
    else if (c.stored && !storedMovements(kind, c.storedBillNo, stored))
        return c.fail(QStringLiteral("read"), c.spec.steps.read);

    // What the document takes from each stock row, less what its stored
    // copy took (a movement into a store gives, one out of it takes).
    StockTest test;
    test.reserve(moves.size() + stored.size());
    for (const Movement& m : std::as_const(moves))
        test.add(m.row(), m.name, Value(Decimal(0) - m.amount), m.line);
    for (const Movement& m : std::as_const(stored))
        test.addStored(m.row(), m.name, Decimal(0) - m.amount);
    // The keys tested, those it takes more from than before: their stock
    // rows read in one statement.
    const QList<TestedKey> keys = takingMore(test);
    if (keys.isEmpty())
        return true;
    // Read with the save's first reads: the new lines' keys, and an edited
    // document's stored keys, each by its key (none read: the key holds
    // nothing), unless the lines changed since.
    QHash<QString, StockRows> read;
    for (const QString& name : {QStringLiteral("read"), QStringLiteral("stored stock")})
        if (c.answered(name) && (name != QLatin1String("stored stock") || (c.stored && storedAhead)))
            addStockRows(c.answer(name), read);
    bool readAhead = !c.stored || storedAhead;
    for (const StockTest::Key& k : test.keys())
        readAhead = readAhead && (!k.known || read.contains(k.rows));
    if (!readAhead) {
        read.clear();
        if (!stockRows(keys, read))
            return c.fail(QStringLiteral("read"), c.spec.steps.read);
    }
    const StockTest rows = test.byRow(read);
    // Said with the stock as if the stored copy had never moved it.
    if (const std::optional<int> at = rows.firstShort()) {
        const StockTest::Key& k = rows.keys().at(*at);
        return c.refuse(kind.shortage.arg(k.name, (k.onHand + k.stored).toShortString()), false, {},
                        rows.lineShort(*at));
    }
    return true;
}

} // namespace

bool stockQuantity(const QString& store, const QString& pid, const QString& ph, Decimal* out)
{
    QList<Value> r;
    const int rc = rt::sqlca().selectInto(
        QStringLiteral(
            "SELECT SUM(Amount) FROM T_Store WHERE Ck = ? AND PID = ? AND LOWER(COALESCE(Ph, '')) = LOWER(?)"),
        {store, pid, ph}, r);
    if (rc == -1)
        return false;
    *out = rc == 0 ? amountOf(r.value(0)) : Decimal(0);
    return true;
}

bool stockQuantity(const QString& store, const QString& pid, const QString& ph, const QString& colour,
                   const QString& size, Decimal* out)
{
    QList<Value> r;
    const int rc = rt::sqlca().selectInto(
        // A key's rows are one a colour and size (ux_store_key): their count.
        QStringLiteral("SELECT SUM(Amount), SUM(CASE WHEN COALESCE(Ys, '') = ? AND COALESCE(Size, '') = ? THEN Amount "
                       "END), COUNT(*) FROM T_Store WHERE Ck = ? AND PID = ? AND LOWER(COALESCE(Ph, '')) = LOWER(?)"),
        {colour, size, store, pid, ph}, r);
    if (rc == -1)
        return false;
    const bool own = rc == 0 && r.size() == 3 && !r.at(1).isNull() && r.at(2).toLong() > 1;
    *out = rc == 0 ? amountOf(r.value(own ? 1 : 0)) : Decimal(0);
    return true;
}

rt::Transaction::Query stockRowsRead(const QList<TestedKey>& keys)
{
    // A few statement texts the connection keeps: padded with the last key
    // to a count of 1, 2, 4, ..., the padding bound and not joined.
    const int n = int(keys.size());
    int size = 1;
    while (size < n)
        size *= 2;
    rt::Transaction::Query q;
    for (int i = 0; i < size; ++i) {
        const TestedKey& k = keys.at(std::min(i, n - 1));
        q.params << k.store << k.productId << k.batch;
    }
    const brix::ShopScope shop = brix::shopScope();
    thread_local QHash<int, QString> texts[2];
    QString& sql = texts[shop.active ? 1 : 0][size];
    if (sql.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < size; ++i)
            marks << QStringLiteral("(%1, ?, CAST(? AS CITEXT), CAST(? AS TEXT))").arg(i + 1);
        QList<Value> unused;
        sql = QStringLiteral("WITH k(n, ck, pid, ph) AS (VALUES ") + marks.join(QStringLiteral(", "))
            + QStringLiteral(") ") + rowsOfKeys(QStringLiteral("k.n"), shop, unused)
            + QStringLiteral(" WHERE k.n <= ? ORDER BY k.n");
    }
    q.sql = sql;
    shop.bind(q.params);
    q.params << Value(n);
    return q;
}

void addStockRows(const rt::RowSet& answer, QHash<QString, StockRows>& rows)
{
    // A key's rows are those of its first n and spelling: a padded read
    // repeats its last key, a line table's keys may differ in case alone.
    const auto sameSpelling = [&answer](int a, int b) {
        return answer.value(a, 1) == answer.value(b, 1) && answer.value(a, 4) == answer.value(b, 4)
            && answer.value(a, 5) == answer.value(b, 5)
            && text(answer.value(a, 3)).trimmed() == text(answer.value(b, 3)).trimmed();
    };
    struct Found {
        int first = 0; // the row of its first n and spelling
        StockRows rows;
    };
    QHash<QString, Found> found;
    for (int r = 1; answer.columnCount() >= 10 && r <= answer.rowCount(); ++r) {
        const QString key = StockTest::rowsKey(text(answer.value(r, 3)).trimmed(), text(answer.value(r, 4)),
                                               text(answer.value(r, 5)));
        auto it = found.find(key);
        if (it == found.end()) {
            it = found.insert(key, Found{r, {}});
            const QString product = text(answer.value(r, 8));
            const qsizetype cut = product.indexOf(QChar(0x1f));
            it->rows.colour = cut < 0 ? product : product.left(cut);
            it->rows.size = cut < 0 ? QString() : product.mid(cut + 1);
        } else if (!sameSpelling(it->first, r)) {
            continue;
        }
        if (!answer.value(r, 10).isNull())
            it->rows.rows.append({text(answer.value(r, 6)), text(answer.value(r, 7)), amountOf(answer.value(r, 2)),
                                  answer.value(r, 10).toLong()});
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!rows.contains(it.key()))
            rows.insert(it.key(), it->rows);
}

QList<TestedKey> testedKeys(const StockTest& test)
{
    QList<TestedKey> keys;
    QSet<QString> seen;
    for (const StockTest::Key& k : test.keys())
        if (k.known && !seen.contains(k.rows)) {
            seen.insert(k.rows);
            keys.append({k.key.store, k.key.productId, k.key.batch});
        }
    return keys;
}

bool stockRows(const QList<TestedKey>& keys, QHash<QString, StockRows>& rows)
{
    constexpr int most = 128;
    for (qsizetype at = 0; at < keys.size(); at += most) {
        const rt::Transaction::Query q = stockRowsRead(keys.mid(at, most));
        rt::RowSet rs;
        if (rt::sqlca().select(q.sql, q.params, rs) != 0)
            return false;
        addStockRows(rs, rows);
    }
    return true;
}

int quarterOf(int month) { return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0; }

int lineSign(const StockKind& kind, const QString& second)
{
    for (const auto& [value, sign] : kind.signs)
        if (value == second.trimmed())
            return sign;
    return 0;
}

Value signedValue(const Value& v, int sign)
{
    if (v.isNull() || sign == 0)
        return v;
    const Decimal d = v.toDecimal();
    const Decimal size = d < Decimal(0) ? Decimal(0) - d : d;
    return Value(sign < 0 ? Decimal(0) - size : size);
}

const StockKind& StockKind::transfer()
{
    static const StockKind k = [] {
        StockKind s;
        s.name = QStringLiteral("调拔单");
        s.kind = DocKind::Transfer;
        s.headTable = QStringLiteral("T_BillDb");
        s.lineTable = QStringLiteral("T_BillDbDetail");
        s.numbers = NumberRule::transfer();
        s.secondColumn = QStringLiteral("Drck");
        s.secondLineColumn = QStringLiteral("Drck");
        s.moves = {{QStringLiteral("Ck"), -1}, {QStringLiteral("Drck"), 1}};
        s.secondStoreChecked = true;
        s.negativeRefused = true;
        s.stockTestOnSave = true;
        s.shortage = QStringLiteral("【%1】库存为%2，不够进行调拔！");
        s.used = kUsed;
        s.saved = QStringLiteral("调拔单保存成功！");
        s.deleted = QStringLiteral("调拔单删除成功！");
        s.headLayout = QStringLiteral("dw_billdb");
        s.lineLayout = QStringLiteral("dw_bill_db_det");
        s.listLayout = QStringLiteral("dw_bill_db_brow");
        s.printLayout = QStringLiteral("dw_bill_db_print");
        return s;
    }();
    return k;
}

const StockKind& StockKind::loss()
{
    static const StockKind k = [] {
        StockKind s;
        s.name = QStringLiteral("损溢单");
        s.kind = DocKind::Loss;
        s.headTable = QStringLiteral("T_BillSy");
        s.lineTable = QStringLiteral("T_BillSyDetail");
        s.numbers = NumberRule::loss();
        s.secondColumn = QStringLiteral("Sylx");
        s.secondLineColumn = QStringLiteral("Drck");
        s.moves = {{QStringLiteral("Ck"), 1}};
        // A loss takes stock away and an overflow adds it, whatever sign was typed.
        s.signs = {{QStringLiteral("报损"), -1}, {QStringLiteral("报溢"), 1}};
        s.used = kUsed;
        s.saved = QStringLiteral("损溢单保存成功！");
        s.deleted = QStringLiteral("损溢单删除成功！");
        s.headLayout = QStringLiteral("dw_billsy");
        s.lineLayout = QStringLiteral("dw_bill_sy_det");
        s.listLayout = QStringLiteral("dw_bill_sy_brow");
        s.printLayout = QStringLiteral("dw_bill_sy_print");
        return s;
    }();
    return k;
}

const StockKind& StockKind::stocktaking()
{
    static const StockKind k = [] {
        StockKind s;
        s.name = QStringLiteral("盘点单");
        s.kind = DocKind::Stocktaking;
        s.headTable = QStringLiteral("T_BillPd");
        s.lineTable = QStringLiteral("T_BillPdDetail");
        s.numbers = NumberRule::stocktaking();
        s.moves = {{QStringLiteral("Ck"), 1}};
        s.used = kUsed;
        s.saved = QStringLiteral("盘点单保存成功！");
        s.deleteHeadFailed = QStringLiteral("删除单据失败3！");
        s.deleteLinesFailed = QStringLiteral("删除单据失败4！");
        s.headLayout = QStringLiteral("dw_billpd");
        s.lineLayout = QStringLiteral("dw_bill_pd_det");
        s.listLayout = QStringLiteral("dw_bill_pd_brow");
        s.printLayout = QStringLiteral("dw_bill_pd_print");
        return s;
    }();
    return k;
}

const QList<const StockKind*>& StockKind::all()
{
    static const QList<const StockKind*> kinds{&transfer(), &loss(), &stocktaking()};
    return kinds;
}

bool linesHaveSize(const StockKind& kind)
{
    const rt::TableColumns* columns = rt::sqlca().tableColumns(kind.lineTable);
    return columns && columns->find(QStringLiteral("Size"));
}

void readLineSizes(const StockKind& kind, rt::DataStore& lines)
{
    QString sql = lines.getSQLSelect();
    const QString from = QStringLiteral(" FROM ") + kind.lineTable;
    const qsizetype at = sql.indexOf(from, 0, Qt::CaseInsensitive);
    if (at < 0 || sql.left(at).endsWith(QStringLiteral(", Size"), Qt::CaseInsensitive) || !linesHaveSize(kind))
        return;
    lines.setSQLSelect(sql.insert(at, QStringLiteral(", Size")));
}

DocumentStoreSpec stockStoreSpec(const StockKind& kind, const StockDocument& doc)
{
    DocumentStoreSpec s;
    s.name = kind.name;
    s.headTable = kind.headTable;
    s.lineTable = kind.lineTable;
    s.numbers = kind.numbers;
    s.kind = kind.kind;
    // Columns the editor does not own stay as the stored copy has them.
    s.keptColumns = {QStringLiteral("IsPrint"), QStringLiteral("IsCheck"), QStringLiteral("BillStatus")};
    s.lineColumns = {QStringLiteral("ProductID"), QStringLiteral("ProductName"), QStringLiteral("GG"),
                     QStringLiteral("Unit"),      QStringLiteral("Ph"),          QStringLiteral("Amount"),
                     QStringLiteral("Price"),     QStringLiteral("InPrice"),     QStringLiteral("InMoney"),
                     QStringLiteral("BillMoney"), QStringLiteral("Rem"),         QStringLiteral("AccAmount"),
                     QStringLiteral("PdAmount"),  QStringLiteral("Ys")};
    // The stock row's variant the line moves: its colour, and its size where
    // the lines keep one.
    if (linesHaveSize(kind))
        s.lineColumns << QStringLiteral("Size");
    s.lineHeadColumns = {QStringLiteral("NDate"), QStringLiteral("Ck"), QStringLiteral("SalesmanID")};
    s.emptyTextColumns = {QStringLiteral("GG"), QStringLiteral("Ph")};
    s.stockColumns = {QStringLiteral("Ck")};
    for (const auto& m : kind.moves)
        if (m.first.compare(QStringLiteral("Ck"), Qt::CaseInsensitive) != 0)
            s.stockColumns << kind.secondLineColumn;
    s.emptyMessage.clear(); // an empty document stops without a word
    // The editor's numbered failures: the stored copy's head and lines, the head, a line.
    s.steps.stored = 1;
    s.steps.deleteHead = 1;
    s.steps.deleteLines = 2;
    s.steps.read = 3;
    s.steps.number = 3;
    s.steps.head = 3;
    s.steps.lines = 4;
    s.steps.recalc = 4;
    s.steps.commit = 4;
    // The stored copy's removal numbers its failures after the "！".
    s.failMessage = [](const SaveContext& c, const QString& step, int number) {
        if (step == QLatin1String("stored") || step == QLatin1String("delete"))
            return QStringLiteral("数据保存没有成功！%1").arg(number);
        return c.spec.failText.arg(number);
    };
    s.deleteLogText = [](const DeleteContext&) { return QString(); }; // deleted without a log line
    // A delete's reads go ahead of its unit (a list's with its question),
    // its writes with the commit, the head only as it was read.
    s.deleteTogether = true;
    s.deleteFailed = QStringLiteral("删除") + kind.name + QStringLiteral("失败！");
    s.deleteHeadFailed = kind.deleteHeadFailed.isEmpty()
        ? QStringLiteral("删除") + kind.name + QStringLiteral("失败3！")
        : kind.deleteHeadFailed;
    s.deleteLinesFailed = kind.deleteLinesFailed.isEmpty()
        ? QStringLiteral("删除") + kind.name + QStringLiteral("失败4！")
        : kind.deleteLinesFailed;

    const StockKind* k = &kind;
    // The head's checks and each line's product and quantity ask the
    // server nothing: they are made before the shop's lock too.
    s.checkHead = [k, doc](SaveContext& c) {
        if (!c.numberToCome && c.billNo.trimmed().isEmpty())
            return c.refuse(QStringLiteral("单号不能为空！"), false, QStringLiteral("ddlb_ck"));
        if (k->secondStoreChecked) {
            if (doc.second.trimmed().isEmpty())
                return c.refuse(QStringLiteral("收货仓库不能为空！"), true, QStringLiteral("ddlb_drck"));
            if (doc.second.trimmed() == doc.ck.trimmed())
                return c.refuse(QStringLiteral("收货仓库不能与发货仓库相同！"), true, QStringLiteral("ddlb_drck"));
        }
        return true;
    };
    s.firstHead = s.checkHead;
    s.emptyFirst = true;
    s.firstLines = [k](SaveContext& c) { return linesRefused(*k, c); };
    const MovedLines moved = std::make_shared<std::optional<QList<Movement>>>();
    s.checkLines = [k, doc, moved](SaveContext& c) { return checkLines(*k, doc, c, moved); };
    // The stock its test reads, with the first reads.
    if (kind.stockTestOnSave && doc.lines)
        s.reads = [k, doc, moved](SaveContext& c) {
            const QList<TestedKey> keys = takenKeys(movedLines(moved, *k, doc, *doc.lines));
            QList<SaveRead> reads = keys.isEmpty() || keys.size() > 128
                ? QList<SaveRead>()
                : QList<SaveRead>{{QStringLiteral("read"), stockRowsRead(keys), 3}};
            if (!doc.isNew && doc.iid > 0)
                reads += storedStockReads(*k, c.shop, doc.iid);
            return reads;
        };
    const int sign = lineSign(kind, doc.second);
    s.prepareHead = [k, doc, sign](SaveContext& c) {
        // The totals of the lines as stored.
        Decimal num, money;
        for (int r = 1; r <= c.lineCount; ++r) {
            num += amountOf(signedValue(c.lines.getItem(r, QStringLiteral("amount")), sign));
            money += amountOf(signedValue(c.lines.getItem(r, QStringLiteral("billmoney")), sign));
        }
        const QString trimmedRem = doc.rem.trimmed();
        c.head.set("NYear", doc.year).set("NMonth", doc.month).set("Jd", quarterOf(doc.month));
        c.head.set("NDate", doc.now).set("BillDate", doc.now);
        c.head.set("SendDate", QDateTime(doc.sendDate, QTime(0, 0)));
        c.head.set("Address", QString()).set("LinkMan", QString()).set("Tel", QString());
        c.head.set("SalesmanID", doc.salesman).set("SalesmanName", doc.salesman);
        c.head.set("Rem", trimmedRem).set("BillNum", num).set("BillMoney", money);
        c.head.set("Ck", doc.ck).set("RcdMan", gs_username);
        if (!k->secondColumn.isEmpty())
            c.head.set(k->secondColumn, doc.second);
        return true;
    };
    if (!kind.secondLineColumn.isEmpty() || sign != 0)
        s.fillLine = [doc, k, sign](SaveContext& c, int row, rt::RowWriter& line) {
            if (!k->secondLineColumn.isEmpty())
                line.set(k->secondLineColumn, doc.second);
            if (sign != 0)
                for (const char* col : {"Amount", "InMoney", "BillMoney"}) {
                    const QString name = QString::fromLatin1(col);
                    line.set(name, signedValue(c.lines.getItem(row, name.toLower()), sign));
                }
            return true;
        };
    return s;
}

StoreOutcome saveStockDocument(const StockKind& kind, const StockDocument& doc)
{
    StoredDocument d;
    d.isNew = doc.isNew;
    d.iid = doc.iid;
    d.stamp = doc.stamp;
    d.billNo = doc.billNo;
    d.showNo = doc.showNo;
    d.date = doc.now.date(); // numbered by the clock's month
    d.now = doc.now;
    d.lines = doc.lines;
    DocumentStoreSpec s = stockStoreSpec(kind, doc);
    // Its reads, number and keys, the stock its test reads and the stock of
    // its lines in the trip that takes the lock, its writes with the commit.
    s.together = true;
    for (const auto& [column, sign] : kind.moves)
        d.stockStores << storeOf(doc, column).trimmed();
    return DocumentStore(s).save(d);
}

StoreOutcome removeStockDocument(const StockKind& kind, qint64 iid)
{
    return DocumentStore(stockStoreSpec(kind, StockDocument{})).remove(iid);
}

void removeStockDocumentAhead(const StockKind& kind, brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid,
                              const QString& billNo)
{
    const rt::Transaction::Query q = storedLinesRead(kind, QStringLiteral(" WHERE BillNO = ?"), {billNo});
    ahead.add(q.sql, q.params);
    DocumentStore(stockStoreSpec(kind, StockDocument{})).removeAhead(unit, ahead, Value(iid));
}

bool testStockDelete(const StockKind& kind, const QStringList& billNos, UnitWrites& collected, QString* message)
{
    // What deleting all of them together takes from each stock row: what
    // their lines added, as a stored copy's of nothing saved in its place.
    QList<Movement> lines;
    for (const QString& billNo : billNos)
        if (!storedMovements(kind, billNo, lines)) {
            *message = QStringLiteral("删除") + kind.name + QStringLiteral("失败！") + rt::sqlca().sqlErrText();
            return false;
        }
    StockTest test;
    for (const Movement& m : std::as_const(lines))
        test.addStored(m.row(), m.name, Decimal(0) - m.amount);
    const QList<TestedKey> keys = takingMore(test);
    if (keys.isEmpty())
        return true;
    // Read ahead, the rows are found by the server from the documents'
    // lines; else by the keys, after the removes.
    QList<rt::Transaction::Query> reads;
    if (!collected.readsAhead())
        for (qsizetype at = 0; at < keys.size(); at += 128)
            reads << stockRowsRead(keys.mid(at, 128));
    else
        reads << stockDeleteRead(kind, billNos);
    collected.check(reads, [test, used = kind.used](const QList<rt::RowSet>& answers) -> std::optional<QString> {
        QHash<QString, StockRows> rows;
        for (const rt::RowSet& rs : answers)
            addStockRows(rs, rows);
        const StockTest byRow = test.byRow(rows);
        if (const std::optional<int> at = byRow.firstShort())
            return used.arg(byRow.keys().at(*at).key.store, byRow.keys().at(*at).name);
        return std::nullopt;
    });
    return true;
}

rt::Transaction::Query stockDeleteRead(const StockKind& kind, const QStringList& billNos)
{
    QList<Value> numbers;
    for (const QString& n : billNos)
        numbers << Value(n);
    const QString where =
        QStringLiteral(" WHERE BillNO IN (%1)")
            .arg(QStringList(qMax<qsizetype>(numbers.size(), 1), QStringLiteral("?")).join(QStringLiteral(", ")));
    QStringList keys;
    QList<Value> params;
    for (const auto& m : kind.moves) {
        keys << QStringLiteral("SELECT %1 AS ck, ProductID AS pid, COALESCE(Ph, '') AS ph FROM %2%3")
                    .arg(m.first.compare(QStringLiteral("Ck"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Ck")
                                                                                         : kind.secondLineColumn,
                         kind.lineTable, where);
        params += numbers.isEmpty() ? QList<Value>{Value(QString())} : numbers;
    }
    const QString sql = QStringLiteral("WITH k AS (SELECT DISTINCT ck, pid, ph FROM (")
        + keys.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") x) ")
        + rowsOfKeys(QStringLiteral("0"), brix::shopScope(), params);
    return {sql, params};
}

} // namespace bizcore
