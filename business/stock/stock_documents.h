#pragma once

// The stock documents (transfers, losses and overflows, stocktakings) and
// how they are stored: one row of StockKind per kind says its tables, the
// head columns its lines move stock in, its texts and its stock tests; the
// store is a configuration of DocumentStore built from that row, so a save
// or delete runs without a window, in one unit of work:
//
//   StockDocument d;  d.ck = "总仓"; d.second = "门市部"; d.lines = &grid; ...
//   StoreOutcome o = saveStockDocument(StockKind::transfer(), d);
//   removeStockDocument(StockKind::transfer(), iid);
//
// A save drops nothing and fills nothing in the caller's lines: the editor
// removes blank lines first. Stock is tested per stock row (StockTest::byRow),
// the lines of one row summed, the stored copy's movement taken back, read
// inside the unit.

#include "business/documents/document_store.h"
#include "runtime/core/value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace brix {
class ShopUnit;
}

namespace rt {
class DataStore;
}

namespace bizcore {
struct StockRows; // stock_check.h
class StockTest;
class UnitWrites; // recalcset.h
} // namespace bizcore

namespace bizcore {

struct StockKind {
    QString name; // "调拔单": the log's "新增调拔单：", "修改…", "删除…"
    DocKind kind = DocKind::Transfer;
    QString headTable, lineTable;
    NumberRule numbers;
    QString secondColumn;     // head column of the second head value ("Drck"; the loss's "Sylx"); "" none
    QString secondLineColumn; // the lines' copy of it ("Drck"); "" none
    // The head columns naming a store the lines move stock in, with the
    // movement's sign: a transfer takes from Ck and adds to Drck.
    QList<std::pair<QString, int>> moves;
    bool secondStoreChecked = false; // the second store must be named and differ from the first (O15)
    bool negativeRefused = false;    // a line's quantity below 0 is refused
    bool stockTestOnSave = false;    // stores a save takes stock from must hold it
    // Texts: "%1" product name, "%2" stock (save); "%1" store, "%2" product name (delete).
    QString shortage;
    QString used;
    QString saved;   // after a save
    QString deleted; // after a delete; "" none
    // A delete's texts when removing the head or the lines fails; "" names the kind.
    QString deleteHeadFailed, deleteLinesFailed;
    // The second head value that makes a line's quantity and money take
    // away (-1) or add (+1) whatever sign was typed; none: stored as typed.
    QList<std::pair<QString, int>> signs;
    // Layouts of the editor's head and lines, the list and the print.
    QString headLayout, lineLayout, listLayout, printLayout;

    static const StockKind& transfer();
    static const StockKind& loss();
    static const StockKind& stocktaking();
    static const QList<const StockKind*>& all();
};

// What the editor hands the store.
struct StockDocument {
    bool isNew = true;
    qint64 iid = 0;              // the stored document's key
    std::optional<qint64> stamp; // the change stamp its editor loaded
    QString billNo, showNo;
    QString ck;     // the (first) store
    QString second; // the kind's second head value
    QString salesman;
    QString rem;
    QDate sendDate;
    int year = 0, month = 0; // the working period
    QDateTime now;           // NDate and BillDate; the number's month
    rt::DataStore* lines = nullptr;
};

// The quarter of a month: 1 to 4, 0 for no month.
int quarterOf(int month);

// The sign a document of the kind gives its lines (the kind's signs by the
// second head value); 0: as typed.
int lineSign(const StockKind& kind, const QString& second);
// A quantity or money as stored under that sign: its size with the sign; a
// null stays null.
rt::Value signedValue(const rt::Value& v, int sign);

// The stock of a store, product and batch now (batches without regard to
// case; no row: 0); false when the read failed.
bool stockQuantity(const QString& store, const QString& productId, const QString& batch, rt::Decimal* out);
// …of the stock row of a colour and size, where the key keeps rows of several
// and one of them is that colour's and size's; else the key's.
bool stockQuantity(const QString& store, const QString& productId, const QString& batch, const QString& colour,
                   const QString& size, rt::Decimal* out);
// The stock rows of every key, in a few statements for them all, added to
// rows by StockTest::rowsKey (a key without a row: none); false when a read
// failed.
struct TestedKey {
    QString store, productId, batch;
};
bool stockRows(const QList<TestedKey>& keys, QHash<QString, StockRows>& rows);
// The stores, products and batches of a test's known keys, each once, in
// the test's order: the keys whose stock rows it reads.
QList<TestedKey> testedKeys(const StockTest& test);
// Its read of at most 128 keys, for a caller sending it with others: a row
// per stock row (one with none for a key without), in the keys' order: n,
// quantity, the key's store, product and batch, the row's colour and size,
// the product's own colour and size.
rt::Transaction::Query stockRowsRead(const QList<TestedKey>& keys);
// Adds such an answer's rows (stockRowsRead's, stockDeleteRead's) to rows,
// each key's once.
void addStockRows(const rt::RowSet& answer, QHash<QString, StockRows>& rows);

// The kind's lines keep a size (a chain's tables; a first edition's have no
// such column).
bool linesHaveSize(const StockKind& kind);
// The editor's line grid read with the lines' size where they keep one: its
// layout names the column, but the stored select cannot.
void readLineSizes(const StockKind& kind, rt::DataStore& lines);

DocumentStoreSpec stockStoreSpec(const StockKind& kind, const StockDocument& doc);
StoreOutcome saveStockDocument(const StockKind& kind, const StockDocument& doc);
StoreOutcome removeStockDocument(const StockKind& kind, qint64 iid);
// Its reads and its stock test's (testStockDelete), sent ahead with others
// (a list's question): inside the unit they are answered without a trip.
void removeStockDocumentAhead(const StockKind& kind, brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid,
                              const QString& billNo);

// Documents deleted together in one unit: every store that loses stock by
// the deletion of all of them must still hold it (store, product and
// batch). What their lines added is read now; the test is handed to the
// unit's collector, which decides it on the stock rows read after it locked
// them (on a file, before its rebuild), refusing with the kind's text for
// the first line that fails, in document and line order. False when the
// lines' read failed, message saying why.
bool testStockDelete(const StockKind& kind, const QStringList& billNos, UnitWrites& collected, QString* message);
// On a server, the test's read: the stock rows of every key the
// documents' lines move (as stockRowsRead's, n 0), found by the server
// from their lines, so that it goes in the trip that reads them
// (UnitWrites::readAfterLock) after their rows are locked.
rt::Transaction::Query stockDeleteRead(const StockKind& kind, const QStringList& billNos);

} // namespace bizcore
