/*
 * Sums what a document's lines take per stock key and finds the first key that takes more than its
 * stock holds. Lines enter through add and an edited or deleted document's former lines through
 * addStored; byRow can then merge keys that move the same stock row. The figures in onHand and
 * known must be set before firstShort, refusal or lineShort is asked. The till functions at the
 * end build such a test from a DataStore, and two of them fill in its stock.
 */
#include "business/stock/stock_check.h"

#include "business/stock/stock_moves.h"
#include "business/stock/stock_rows.h"

#include "runtime/dw/datastore.h"

#include <QVarLengthArray>

#include <algorithm>

namespace bizcore {

// An exact comparison: any other text, empty included, leaves the test off.
bool stockTested(const QString& option47) { return option47 == QStringLiteral("否"); }

namespace {

// The parts apart by a null, in small letters: made and lowered once, a
// test looks its keys up many times over.
QString joinedLower(std::initializer_list<const QString*> parts)
{
    qsizetype size = 0;
    for (const QString* p : parts)
        size += p->size() + 1;
    QString id;
    id.reserve(size);
    for (const QString* p : parts) {
        id += *p;
        // The null ends every part, the last too, so "ab","c" and "a","bc" give different ids.
        // rowsOfId and idOfRows rely on this layout.
        id += QChar(0);
    }
    return std::move(id).toLower();
}

// A key's rows key from its id, which holds its store, product and batch
// lowered already.
QString rowsOfId(const QString& id)
{
    qsizetype at = -1;
    for (int part = 0; part < 3; ++part)
        if ((at = id.indexOf(QChar(0), at + 1)) < 0)
            return id;
    QString rows;
    rows.reserve(at + 3);
    // Cuts after the third null and adds two empty parts, the same text rowsKey builds:
    // a|p1|b|red|l| becomes a|p1|b|||, with | for the null.
    rows.append(QStringView(id).first(at + 1)).append(QChar(0)).append(QChar(0));
    return rows;
}

// The id of the key of a rows key and a colour and size.
QString idOfRows(const QString& rows, const QString& colour, const QString& size)
{
    QString id;
    id.reserve(rows.size() + colour.size() + size.size());
    // The two chopped characters end the empty colour and size of the rows key; what replaces them
    // must match idOf's layout, or indexOf would miss the key.
    id.append(QStringView(rows).chopped(2)).append(colour.toLower()).append(QChar(0)).append(size.toLower());
    return id.append(QChar(0));
}

} // namespace

QString StockTest::idOf(const StockKey& key)
{
    return joinedLower({&key.store, &key.productId, &key.batch, &key.colour, &key.size});
}

int StockTest::keyAt(const StockKey& key, const QString& name) { return keyAt(idOf(key), key, name); }

int StockTest::keyAt(const QString& id, const StockKey& key, const QString& name, const QString& rows)
{
    auto it = m_at.constFind(id);
    if (it == m_at.cend()) {
        it = m_at.insert(id, int(m_keys.size()));
        Key& k = m_keys.emplace_back();
        k.key = key;
        k.name = name.trimmed();
        // Tests for null, not empty: only a caller that passed no rows key has it derived from the
        // id.
        k.rows = rows.isNull() ? rowsOfId(id) : rows;
    }
    return *it;
}

int StockTest::add(const StockKey& key, const QString& name, const rt::Value& quantity, int line)
{
    const int at = keyAt(key, name);
    // A null quantity still leaves its key in place, so the index returned is valid.
    if (!quantity.isNull()) {
        const rt::Decimal q = quantity.toDecimal();
        m_keys[at].quantity += q;
        m_keys[at].lines.append({line, q});
    }
    return at;
}

// A key only the stored copy has ends with quantity 0: stored 5 gives taken -5, never short, while
// stored -5 (goods once added, now withdrawn) gives 5 and is tested.
int StockTest::addStored(const StockKey& key, const QString& name, const rt::Decimal& quantity)
{
    const int at = keyAt(key, name);
    m_keys[at].stored += quantity;
    return at;
}

int StockTest::indexOf(const StockKey& key) const { return m_at.value(idOf(key), -1); }

StockRows::Row StockRows::rowOf(const QString& lineColour, const QString& lineSize) const
{
    QVarLengthArray<const Row*, 8> ordered;
    for (const Row& r : rows)
        ordered.append(&r);
    // Stable, so rows that all have iid 0 keep the order they were read in.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Row* a, const Row* b) { return a->iid < b->iid; });
    const std::pair<QString, QString> line = standsFor(lineColour, lineSize, colour, size);
    for (const Row* r : ordered)
        if (standsFor(r->colour, r->size, colour, size) == line)
            return *r;
    // True when the line means the product's own colour and size and the product has one; the
    // looser match below is then barred, so such a line can't fall to another colour's row.
    const bool own = line == standsFor(colour, size, colour, size) && (!colour.isEmpty() || !size.isEmpty());
    for (const Row* r : ordered)
        if (!own && (lineColour.isEmpty() || lineColour.compare(r->colour, Qt::CaseInsensitive) == 0)
            && (lineSize.isEmpty() || lineSize.compare(r->size, Qt::CaseInsensitive) == 0))
            return *r;
    return Row{line.first, line.second, {}};
}

QString StockTest::rowsKey(const QString& store, const QString& productId, const QString& batch)
{
    const QString none;
    return joinedLower({&store, &productId, &batch, &none, &none});
}

// Two keys taking 3 and 4 may each pass against a row holding 5; merged they take 7 and are short.
StockTest StockTest::byRow(const QHash<QString, StockRows>& rows) const
{
    StockTest out;
    out.reserve(m_keys.size());
    for (const Key& k : m_keys) {
        // A key whose rows were not read can be short of nothing: it shares
        // a row with none whose rows were.
        const auto found = rows.constFind(k.rows);
        if (found == rows.cend())
            continue;
        const StockRows::Row row = found->rowOf(k.key.colour, k.key.size);
        StockKey key = k.key;
        key.colour = row.colour;
        key.size = row.size;
        // A row's stock is one figure whichever of its keys finds it.
        const qsizetype before = out.m_keys.size();
        Key& o = out.m_keys[out.keyAt(idOfRows(k.rows, key.colour, key.size), key, k.name, k.rows)];
        const bool made = out.m_keys.size() > before;
        o.known = made ? k.known : o.known || k.known;
        // Assigned, not added, or a row two keys share would count its stock twice.
        o.onHand = row.amount;
        o.quantity += k.quantity;
        o.stored += k.stored;
        o.lines += k.lines;
    }
    // The lines of a row in the document's order, where the test goes over.
    for (Key& o : out.m_keys)
        std::stable_sort(o.lines.begin(), o.lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// With stored 5, quantity 8 and 2 on hand, the key takes 3 more and is short. Keys are tried in
// the order they were first added.
std::optional<int> StockTest::firstShort() const
{
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (const Key& k = m_keys.at(i); k.known && k.taken().sign() > 0 && k.onHand < k.taken())
            return int(i);
    return std::nullopt;
}

int StockTest::lineShort(int at) const
{
    const Key& k = m_keys.at(at);
    // Starts from what the stored copy gives back: stored 5, 2 on hand and lines of 4 and 4 run
    // -5, -1, 3, so the second line is named.
    rt::Decimal taken = rt::Decimal(0) - k.stored;
    for (const auto& [line, quantity] : k.lines) {
        taken += quantity;
        // A line that gives back is never named, even while the sum is over.
        if (quantity.sign() > 0 && k.onHand < taken)
            return line;
    }
    return 0;
}

std::optional<QString> StockTest::refusal() const
{
    if (const std::optional<int> at = firstShort()) {
        const Key& k = m_keys.at(*at);
        // With 2 on hand and 5 stored the text shows 7, to be compared with the document's whole
        // quantity.
        return shortText(k.name, k.onHand + k.stored);
    }
    return std::nullopt;
}

QString StockTest::shortText(const QString& name, const rt::Decimal& onHand)
{
    // Both values go in by one arg call, so a "%2" inside a product name stays as it is.
    return QStringLiteral("【%1】当前库存为%2，不足本单销售数量！").arg(name, onHand.toShortString());
}

QString StockTest::checkoutShortText(const QString& name)
{
    return QStringLiteral("【") + name + QStringLiteral("】库存不足，请修改后再收款！");
}

StockTest tillStockTest(const rt::DataStore& lines, const QString& store, bool colourAndSize)
{
    StockTest test;
    const int pid = lines.columnNumber(QStringLiteral("productid")), ph = lines.columnNumber(QStringLiteral("ph")),
              name = lines.columnNumber(QStringLiteral("productname")),
              amount = lines.columnNumber(QStringLiteral("amount"));
    const int ys = colourAndSize ? lines.columnNumber(QStringLiteral("ys")) : 0;
    const int size = colourAndSize ? lines.columnNumber(QStringLiteral("size")) : 0;
    // Rows count from 1, so the row number serves as the line number and 0 stays free for none.
    for (int r = 1; r <= lines.rowCount(); ++r)
        test.add({store, lines.getItemString(r, pid).trimmed(), lines.getItemString(r, ph),
                  ys > 0 ? lines.getItemString(r, ys) : QString(), size > 0 ? lines.getItemString(r, size) : QString()},
                 lines.getItemString(r, name), lines.getItem(r, amount), r);
    return test;
}

StockTest movedStockTest(const rt::DataStore& lines, const QString& store, const StockMoves& moves,
                         const rt::RowSet& answer)
{
    StockTest test = tillStockTest(lines, store, true);
    for (qsizetype at = 0; at < test.size(); ++at) {
        const StockKey& k = test.keys().at(at).key;
        const int row = moves.rowOf({store, k.productId, k.colour, k.size, k.batch, {}, {}, {}});
        // An address without a row in the answer is marked unknown, which firstShort passes over;
        // left known, its stock of 0 would refuse the sale.
        test[at].known = row > 0 && row <= answer.rowCount();
        if (test[at].known)
            test[at].onHand = StockMoves::onHand(answer, row);
    }
    return test;
}

std::optional<QString> overStock(const rt::DataStore& lines, const QString& store)
{
    StockTest test = tillStockTest(lines, store, false);
    // Each key's figure is its first line's.
    QList<bool> set(test.size(), false);
    for (int r = 1; r <= lines.rowCount(); ++r) {
        // Must form the key as tillStockTest did, product trimmed and colour and size empty; a key
        // not found here would stay known with a stock of 0.
        const int at = test.indexOf({store,
                                     lines.getItemString(r, QStringLiteral("productid")).trimmed(),
                                     lines.getItemString(r, QStringLiteral("ph")),
                                     {},
                                     {}});
        // Later lines of a key are skipped even when the first has a null kc, which leaves the
        // whole key untested.
        if (at < 0 || set.at(at))
            continue;
        set[at] = true;
        const rt::Value kc = lines.getItem(r, QStringLiteral("kc"));
        test[at].known = !kc.isNull();
        test[at].onHand = kc.isNull() ? rt::Decimal(0) : kc.toDecimal();
    }
    if (const std::optional<int> at = test.firstShort())
        return StockTest::checkoutShortText(test.keys().at(*at).name);
    return std::nullopt;
}

} // namespace bizcore
