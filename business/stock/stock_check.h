#pragma once

// The stock test (option 47 "否": nothing saved or deleted takes a key
// below zero), decided here for every road: the delivery note, both tills
// before checkout and at the save, the stock documents' saves and deletes.
// Each road reads the option and the stock in its own trip and hands the
// answers to StockTest.

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace rt {
class DataStore;
class RowSet;
} // namespace rt

namespace bizcore {

class StockMoves;

// Whether option 47's value asks for the stock test.
bool stockTested(const QString& option47);

// What a test is keyed by: a store, product, batch, colour and size,
// compared without case as the server's columns are. The rebuilt roads (the
// first edition's till, the delivery note, the stock documents) key their
// lines by what they name and test the stock row each moves (byRow). The
// chain's till keys by the address it moves, where empty colour and size
// are an address of their own.
struct StockKey {
    StockKey() = default;
    StockKey(QString store, QString productId, QString batch, QString colour = {}, QString size = {})
        : store(std::move(store)), productId(std::move(productId)), batch(std::move(batch)), colour(std::move(colour)),
          size(std::move(size))
    {
    }
    QString store, productId, batch;
    QString colour, size;
};

// A store, product and batch's stock rows as read, with its product's own
// colour and size.
struct StockRows {
    struct Row {
        QString colour, size;
        rt::Decimal amount;
        qint64 iid = 0; // the lowest moves first; 0: in their order
    };
    QString colour, size; // the product's own
    QList<Row> rows;
    // The row a line of a colour and size moves, as the rebuild moves it
    // (movesRow, stock_rows.h): the lowest row that stands for what the
    // line stands for (each empty or the product's own is the product's);
    // else, unless the line stands for the product's own where the product
    // has one, the lowest whose colour and size the line names or leaves
    // empty; else none yet (its stock 0: the save makes it).
    Row rowOf(const QString& lineColour, const QString& lineSize) const;
};

// The lines are summed per key; the stored copy's own lines of a key (an
// edit, a delete) are what it took before. A key is short when what the
// lines take beyond what the stored copy took is more than its stock now;
// a key they take nothing more from is never short, whatever its stock (a
// note giving 3 back was refused while the stock stood below zero). A
// key's first line names it.
class StockTest {
public:
    struct Key {
        StockKey key;                             // as the first line gave it
        QString name;                             // of the key's first line, trimmed
        rt::Decimal quantity;                     // what the lines take (less what they give back)
        rt::Decimal stored;                       // what the stored copy's lines took (less what they added)
        rt::Decimal onHand;                       // the key's stock now
        bool known = true;                        // false: no stock figure, never short
        QList<std::pair<int, rt::Decimal>> lines; // the lines that take, with their quantities
        QString rows;                             // rowsKey of its store, product and batch
        rt::Decimal taken() const { return quantity - stored; }
    };
    // Adds a line's quantity (null: nothing) to its key, line its number in
    // the document (0: none); the key's index.
    int add(const StockKey& key, const QString& name, const rt::Value& quantity, int line = 0);
    // Adds what a stored line took of its key (a negative: what it added).
    int addStored(const StockKey& key, const QString& name, const rt::Decimal& quantity);
    qsizetype size() const { return m_keys.size(); }
    void reserve(qsizetype keys)
    {
        m_keys.reserve(keys);
        m_at.reserve(keys);
    }
    const QList<Key>& keys() const { return m_keys; }
    Key& operator[](qsizetype at) { return m_keys[at]; }
    // The index of a key, -1 when no line has it.
    int indexOf(const StockKey& key) const;
    // The keys regrouped by the stock row each moves, keyed by its colour
    // and size, each's stock that row's: rows by rowsKey; a key whose store,
    // product and batch were not read is never short and left out. The
    // lines and stored copies of one row are summed, its first key names it.
    StockTest byRow(const QHash<QString, StockRows>& rows) const;
    // The key of a store, product and batch's rows, without case.
    static QString rowsKey(const QString& store, const QString& productId, const QString& batch);
    // The first key short: its index.
    std::optional<int> firstShort() const;
    // The line of a short key at which its lines, in their order, take more
    // than it holds; 0 when none does (the stored copy's lines shorten it).
    int lineShort(int at) const;
    // firstShort's refusal in shortText's words, the stock as if the stored
    // copy had never moved it.
    std::optional<QString> refusal() const;
    // "【name】当前库存为onHand，不足本单销售数量！"
    static QString shortText(const QString& name, const rt::Decimal& onHand);
    // The tills' refusal before checkout: "【name】库存不足，请修改后再收款！"
    static QString checkoutShortText(const QString& name);

private:
    static QString idOf(const StockKey& key);
    int keyAt(const StockKey& key, const QString& name);
    // rows: the key's rowsKey where the caller has it.
    int keyAt(const QString& id, const StockKey& key, const QString& name, const QString& rows = {});
    QList<Key> m_keys;
    QHash<QString, int> m_at;
};

// A till's lines summed per key: the sale's store, each line's product
// (trimmed), batch, and its colour and size where asked (the chain's till
// by address, the first edition's save by row).
StockTest tillStockTest(const rt::DataStore& lines, const QString& store, bool colourAndSize);

// The chain till's test of a sale, the one it makes before the payment
// window opens and again under the save's lock: the lines summed by the
// address each moves, each address's stock all its rows as a read of the
// sale's moves answered (StockMoves::read); an address the sale moves
// nothing of is never short.
StockTest movedStockTest(const rt::DataStore& lines, const QString& store, const StockMoves& moves,
                         const rt::RowSet& answer);

// The first edition's test before checkout: the lines against the stock the
// first line of each key was entered with (kc, none: never short); the
// refusal, nullopt when no key is short.
std::optional<QString> overStock(const rt::DataStore& lines, const QString& store);

} // namespace bizcore
