/*
 * Reads picks from their text form and builds the in-memory keys by which the tills find product
 * rows. The two index methods fill separate lookups and start by clearing their own. Rows are
 * remembered as numbers, so a store that is refilled or reordered has to be indexed again before
 * the next lookup.
 */
#include "business/till/scan_index.h"

#include "runtime/dw/datastore.h"

namespace bizcore {

namespace {

// The first row of a key keeps it.
void keepFirst(QHash<QString, int>& h, const QString& key, int row)
{
    // QHash::insert would replace an earlier row, so with a code in rows 3 and 7 this test keeps
    // 3.
    if (!h.contains(key))
        h.insert(key, row);
}

} // namespace

ScanItem ScanItem::parse(QStringView item)
{
    const QList<QStringView> f = item.split(u'^');
    ScanItem s;
    s.productId = f.value(0).toString();
    s.batch = f.value(1).toString();
    s.colour = f.value(2).toString();
    // "A^B^C" and "A^B^C^D^E" both leave the size empty; the fields before it are read through
    // value(), which gives an empty one when missing.
    if (f.size() == 4)
        s.size = f[3].toString();
    return s;
}

QList<ScanItem> ScanItem::parseList(const QString& selection)
{
    QList<ScanItem> out;
    if (selection.isEmpty())
        return out;
    // "a,b," splits into a, b and an empty piece, which is dropped; "a,,b" keeps its three pieces.
    QList<QStringView> pieces = QStringView(selection).split(u',');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (QStringView piece : pieces)
        out << parse(piece);
    return out;
}

// Writes all four fields even when some are empty, so parse finds the size again.
QString ScanItem::text() const { return productId + u'^' + batch + u'^' + colour + u'^' + size; }

void ScanIndex::indexProducts(const rt::DataStore& p)
{
    m_products.clear();
    m_productRow.clear();
    m_productTm.clear();
    const int pid = p.columnNumber(QStringLiteral("productid")), name = p.columnNumber(QStringLiteral("productname")),
              spell = p.columnNumber(QStringLiteral("spell")), tm = p.columnNumber(QStringLiteral("tm"));
    m_products.reserve(p.rowCount());
    m_productRow.reserve(p.rowCount());
    m_productTm.reserve(p.rowCount());
    for (int r = 1; r <= p.rowCount(); ++r) {
        const QString code = p.getItemString(r, pid), barcode = p.getItemString(r, tm);
        m_products.append({code, p.getItemString(r, name), p.getItemString(r, spell).toLower(), barcode.toLower()});
        keepFirst(m_productRow, code, r);
        // This key keeps its case, unlike the small-letter copy in m_products that search uses.
        keepFirst(m_productTm, barcode.trimmed(), r);
    }
}

void ScanIndex::indexSizes(const rt::DataStore& s)
{
    m_sizeTm.clear();
    const int tm = s.columnNumber(QStringLiteral("tm"));
    m_sizeTm.reserve(s.rowCount());
    for (int r = 1; r <= s.rowCount(); ++r)
        keepFirst(m_sizeTm, s.getItemString(r, tm).trimmed(), r);
}

QList<int> ScanIndex::search(const QString& t) const
{
    const QString lower = t.toLower();
    QList<int> rows;
    for (int i = 0; i < m_products.size(); ++i) {
        const Key& k = m_products[i];
        // An empty text is contained in every name, so it returns all rows.
        if (k.pid == t || k.name.contains(t) || k.spell.contains(lower) || k.tm.startsWith(lower))
            rows << i + 1;
    }
    return rows;
}

QList<int> ScanIndex::nameSearch(const QString& t) const
{
    const QString lower = t.toLower();
    QList<int> rows;
    for (int i = 0; i < m_products.size(); ++i) {
        const Key& k = m_products[i];
        if (k.pid.contains(t) || k.name.contains(t) || k.spell.contains(lower))
            rows << i + 1;
    }
    return rows;
}

} // namespace bizcore
