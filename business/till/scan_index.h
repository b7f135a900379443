#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore {

// One pick of a scan or of the product query: "product^batch^colour^size".
struct ScanItem {
    QString productId, batch, colour, size;

    // Fields as they stand (no blanks removed); the size only when the item
    // has exactly four fields.
    static ScanItem parse(QStringView item);
    // The items of a selection "a,b,…"; an empty piece between two commas
    // is an item (of no product), a trailing comma adds none.
    static QList<ScanItem> parseList(const QString& selection);
    QString text() const;
    bool operator==(const ScanItem&) const = default;
};

// The tills' lookups over the product list and the size barcodes, held in
// memory once per filling so that a scan never searches the grids row by
// row. Rows are those of the stores indexed (1-based); 0 is none.
class ScanIndex {
public:
    // Columns productid, productname, spell, tm.
    void indexProducts(const rt::DataStore& products);
    // Columns tm, productid, ys, size (size barcodes).
    void indexSizes(const rt::DataStore& sizes);

    int productCount() const { return int(m_products.size()); }
    // The first product row of that code.
    int productRow(const QString& productId) const { return m_productRow.value(productId); }
    // The first product or size row whose barcode, without blanks, is code.
    int productByBarcode(const QString& code) const { return m_productTm.value(code); }
    int sizeByBarcode(const QString& code) const { return m_sizeTm.value(code); }

    // The first edition's search: code equal, name containing the text as
    // typed, pinyin containing it and barcode beginning with it without
    // regard to case.
    QList<int> search(const QString& text) const;
    // The networked name search: code or name containing the text as typed,
    // pinyin containing it in small letters.
    QList<int> nameSearch(const QString& text) const;

private:
    struct Key {
        QString pid, name, spell, tm; // spell and tm in small letters
    };
    QList<Key> m_products;
    QHash<QString, int> m_productRow, m_productTm, m_sizeTm;
};

} // namespace bizcore
