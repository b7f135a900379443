#pragma once

// The delivery note's save as a class of named steps (BillSave), the kind
// saveBill runs; declared here so that a look at the kind's spec
// (DocumentStoreSpec::coherent) builds the one the save runs.

#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "business/stock/stock_check.h"
#include "business/stock/stock_documents.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore::delivery {

// A note's save as the steps of its unit, for the document store to run
// under the shop's lock in two round trips: what it reads with the store's
// reads (reads), what it checks on the answers (firstHead, optionsRead,
// headChecked, customerCode, stockLeft), what it writes with the commit
// (head, waybill, arrearsCarried, ordersBilled) and what the editor is told
// (result).
class BillSave {
public:
    BillSave(const BillHead& h, rt::DataStore& lines, const QDateTime& now) : m_h(h), m_lines(lines), m_now(now) {}

    // The store's spec of the save, its hooks bound to this save.
    DocumentStoreSpec spec();
    StoredDocument document(const QList<LineColumn>& columns) const;
    SaveResult result(const StoreOutcome& o) const;

private:
    // What one attempt works out before it writes, for the steps after it.
    struct Work {
        rt::Decimal billMoney;
        rt::Value nDate;
        QDateTime sendDate;
        QString allGoods;
        rt::Value packs = rt::Value(qint64(0));
        qint64 waybillIid = 0;
        bool wroteWaybill = false;
    };

    QString option(const char* id) const { return m_options.value(QLatin1String(id)); }

    // ---- reads
    QList<SaveRead> reads(SaveContext& c);
    void collectNeeds();
    QList<TestedKey> neededKeys() const { return testedKeys(m_need); }
    rt::Transaction::Query storedNeedsRead(const brix::ShopScope& shop) const;
    void storedNeedsOf(const rt::RowSet& lines, StockTest& test) const;
    // ---- checks
    bool firstHead(SaveContext& c);
    bool optionsRead(SaveContext& c);
    bool headChecked(SaveContext& c);
    bool customerCode(SaveContext& c);
    bool stockLeft(SaveContext& c);
    // ---- writes
    bool head(SaveContext& c);
    bool waybill(SaveContext& c);
    QString logText(const SaveContext& c) const;
    bool arrearsCarried(SaveContext& c);
    bool ordersBilled(SaveContext& c);

    const BillHead& m_h;
    rt::DataStore& m_lines;
    const QDateTime m_now;
    // The stock test's and the waybill's options, read together once per
    // attempt: under the write lock no other client changes them meanwhile.
    QHash<QString, QString> m_options;
    // What the note takes out of stock: its lines summed per stock row,
    // keyed by what they name (StockTest::byRow finds the row).
    StockTest m_need;
    Work m_work;
};

} // namespace bizcore::delivery
