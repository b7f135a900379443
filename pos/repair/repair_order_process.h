#pragma once

#include "business/documents/document_store.h"
#include "business/stock/stock_moves.h"
#include "pos/service/shop_data_service.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace rt {
class DataStore;
}

namespace pos {

struct Rows;

// A stored repair order as the processing window hands it back: its key,
// the numbers shown, the head's fields the window has, and the parts grid
// (dw_bill_wx_det's columns). What the window has no field for (dates,
// states, payment, Rem10, Rem13, Rem15, the store) stays as stored; the
// repair editor hands its own fields in editor.
struct ProcessedOrder {
    QString iid;
    std::optional<qint64> stamp; // the change stamp the desk loaded (StoredDocument::stamp)
    QString billNo, showNo;
    QDate date; // NYear, NMonth
    QDateTime now;
    QString custId, custName, address, linkMan, tel, salesman, orderNo, rem, config;
    std::array<QString, 14> rems; // Rem1 .. Rem14 (Rem10 and Rem13 are not written)
    QString returnFactory, receFactory;
    // The repair editor's head fields the processing window has none of;
    // with them the save writes these and Rem10, Rem13, and keeps Config,
    // ReturnFactory and ReceFactory, the processing window's, as stored.
    struct EditorHead {
        QString ck;     // the parts leave this store
        QString payWay; // the list's item: the name in its first 20 characters, the code in its last 10
        QDate sendDate; // the repair date
    };
    std::optional<EditorHead> editor;
    // The order as the desk loaded it with the stamp: the head's store and
    // customer and its lines' parts (store, product, colour, size, batch,
    // quantity). With them and the stamp the save reads every stock row,
    // product and total it moves with the lock, in its first round trip;
    // the stored copy read there must be this one, or the save is refused
    // as changed. Without them the parts are read after the stored copy.
    struct Loaded {
        QString store, custId;
        QList<StockChange> parts;
    };
    std::optional<Loaded> loaded;
    // The user may not see costs: the lines' cost comes from the stored
    // line of that stock address, else the stock row, else the product.
    bool costHidden = false;
    rt::DataStore* lines = nullptr;
};

// The shop's stored order of that key as a desk starts from it: the head's
// fields, its lines in lines (given dw_bill_wx_det) and the print; false when
// the shop has no such order or it cannot be read.
bool readProcessedOrder(const QString& iid, ProcessedOrder& order, rt::DataStore& lines);

// The order as a desk loaded it: its head and its lines as read.
ProcessedOrder::Loaded loadedOrder(const Rows& head, const Rows& lines);

// The parts grid before a save: the cell being edited taken, lines without
// a product name removed, and one placeholder line (product "0") when none
// is left.
void tidyRepairLines(rt::DataStore& lines);

// Stores the processed order in one unit: the head in place (refused when
// approved, or changed or deleted since the desk loaded it; a new number
// another order holds refused, the payment rows following a new shown number), the
// lines replaced under the stored number (numbered, generated codes moving
// on when taken), the stock of the lines stored at that moment back into
// their store and the saved ones out of the order's, summed per stock
// address, and the old and new customer recomputed. A refusal or failure
// leaves everything as it was.
bizcore::StoreOutcome saveProcessedOrder(const ProcessedOrder& order);

// A processed order's save as the steps of its unit (saveProcessedOrder),
// for the document store to run: the lines it takes before anything is
// read (taken), what it reads with the lock and after the stored copy
// (reads, storedReads, moves), what it decides on the answers
// (storedUnchanged, numberFree, heldAndCosts), what it writes with the
// commit (head, line, stock, payments).
class ProcessedOrderSave {
public:
    explicit ProcessedOrderSave(const ProcessedOrder& in);

    // The number, the name and the lines as they will be stored: the
    // refusal where one fails.
    std::optional<bizcore::StoreOutcome> taken();
    // The store's spec of the save, its hooks bound to this save.
    bizcore::DocumentStoreSpec spec();
    bizcore::StoredDocument document() const;

private:
    // The lines' addresses as saved: product, colour, size, batch.
    QStringList addressOf(int row) const;
    // The store the saved parts leave: the editor's, else the stored one.
    QString storeOf(const bizcore::SaveContext& c) const;
    // What the decisions read: with the lock, or in the trip after it.
    const rt::RowSet& decided(const bizcore::SaveContext& c, const QString& name) const;

    // ---- reads
    QList<bizcore::SaveRead> reads(bizcore::SaveContext& c);
    QList<bizcore::SaveRead> storedReads(bizcore::SaveContext& c);
    // The stored lines' parts going back and the saved ones leaving, and
    // the reads that decide them.
    QList<bizcore::SaveRead> moves(bizcore::SaveContext& c, const QList<StockChange>& back);
    // ---- decisions
    bool storedUnchanged(bizcore::SaveContext& c);
    bool numberFree(bizcore::SaveContext& c);
    bool customerCode(bizcore::SaveContext& c);
    bool heldAndCosts(bizcore::SaveContext& c);
    // ---- writes
    bool head(bizcore::SaveContext& c);
    bool line(bizcore::SaveContext& c, int row, rt::RowWriter& line);
    bool stock(bizcore::SaveContext& c);
    bool payments(bizcore::SaveContext& c);

    const ProcessedOrder& m_in;
    rt::Decimal m_total;
    QString m_custId;
    // The copy the desk loaded is the stored one while its stamp holds.
    const bool m_ahead;
    // The stored lines' parts go back where they left, the saved ones leave
    // the order's store: one change per address, nothing for a net 0.
    bizcore::StockMoves m_stock;
    QStringList m_codes;
    QList<QStringList> m_costed;
    // What the reads found.
    QSet<QString> m_held; // the products the shop holds (lower case)
    QHash<QStringList, rt::Decimal> m_costs;
};

} // namespace pos
