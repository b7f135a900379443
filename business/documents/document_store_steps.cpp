// A save's attempt as named steps (SaveSteps): its reads with the lock in
// one trip, its decisions, then its writes queued with the commit; and the
// one unit several new documents are saved in together.

#include "business/documents/document_store.h"
#include "business/documents/document_store_p.h"

#include "business/stock/stock.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_unit.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QSet>

#include <algorithm>

using rt::Value;

namespace bizcore {

using namespace storeparts;

namespace {

// The names of the store's own reads together.
const QString kReadLock = QStringLiteral("stock lock"), kReadStored = QStringLiteral("stored"),
              kReadNumber = QStringLiteral("number "), kReadKeys = QStringLiteral("keys"),
              kReadPartner = QStringLiteral("partner"), kReadPartnerPlan = QStringLiteral("partner plan"),
              kReadStoredPartnerPlan = QStringLiteral("stored partner plan"),
              kReadProducts = QStringLiteral("products"), kReadStockPlan = QStringLiteral("stock plan"),
              kReadJournalKeys = QStringLiteral("journal keys"), kReadClock = QStringLiteral("clock "),
              kReadColumns = QStringLiteral("columns "), kReadStoredRecalc = QStringLiteral("stored recalculation "),
              kReadProductKeys = QStringLiteral("product keys"), kReadPartnerKey = QStringLiteral("partner key");

const QString kReadNumbering = QStringLiteral("numbering");

// What several new documents saved in one unit share (DocumentStore::
// saveAll): the first asks for the stock rows of them all, their plan and
// the numbering's options; a partner's plan is asked once; each number
// follows the one before. What they moved goes to the unit's collector,
// rebuilt once after the last.
struct SaveUnit {
    const SaveContext* first = nullptr;
    QList<detail::StockChange> stockKeys;
    bool storesNamed = true;
    QSet<QString> partnersPlanned, partnersAdded, productsAdded; // in small letters
    std::optional<NumberSettings> numbering;
    QHash<QString, qint64> serials; // the last given after each number's head
};

// One attempt of a save, as named steps over what they share: its reads
// (with the lock, in one trip where the kind saves together), its
// decisions, then its writes (queued with the commit where together).
class SaveSteps {
public:
    SaveSteps(const DocumentStoreSpec& spec, SaveContext& context, SaveUnit* withOthers = nullptr)
        : s(spec), c(context), d(context.doc), keyed(s.textKeys ? !d.key.isEmpty() : d.iid > 0),
          storedKey(s.textKeys ? Value(d.key) : Value(d.iid)), withLines(!s.lineTable.isEmpty()),
          head(db(), s.headTable), unit(withOthers)
    {
    }

    // The stored copy, its stamp checked, and the kind's check of it.
    bool storedCopy();
    // Every read of a save of two trips in the one that takes the lock:
    // asked for (appended to reads, those of other documents of the unit
    // before and after them), sent, and their answers taken.
    bool readTogether();
    void askReads(QList<SaveRead>& reads);
    bool takeReads(const QList<SaveRead>& reads, const QList<rt::RowSet>& answers);
    // Which of reads are this save's.
    bool asked(int read) const { return read >= askedFrom && read < askedFrom + ownReads + kindReads.size(); }
    // Everything after the reads: checks, number, writes, rebuild, log.
    bool decideAndWrite();
    // The stored copy as read together, the kind's reads that need it, and
    // the kind's check of it.
    bool checkStoredCopy();
    // The number proposed, or the typed one checked.
    bool decideNumber();
    // The kind's checks of head and lines as a whole.
    bool checkDocument();
    // Each line's own checks, its generated code and required columns;
    // first: before the lock, no code generated (a line the unit gives one
    // has it).
    bool checkEachLine(bool first = false);
    // The checks before the shop's lock (DocumentStoreSpec::firstHead).
    bool checkFirst();
    // The stored copy removed.
    bool removeStored();
    // The keys and the head.
    bool writeHead();
    // The lines, and products the master data lacks.
    bool writeLines();
    // A partner the master data lacks.
    bool writePartner();
    // The kind's rows beside the document, and its own stock moves.
    bool kindWrites();
    // What the save moved handed to the unit's collector, and rebuilt; with
    // other documents in the unit, the last one rebuilds it (rebuildUnit).
    bool rebuild();
    bool rebuildUnit();
    // The log, and what follows it.
    bool writeLog();
    // The outcome.
    bool done();

private:
    // The reads in one trip; false when one failed (the save failed as its step says).
    bool sendReads(const QList<SaveRead>& reads, QList<rt::RowSet>& answers);
    // The set the save's plans go to: its own, handed whole to the unit's
    // collector at its rebuild; with other documents, the collector's.
    RecalcSet& rebuilt()
    {
        if (!unit)
            return c.recalc;
        RecalcSet& set = UnitWrites::of(c.unit).set();
        set.setShop(c.shop);
        return set;
    }
    // A proposal after the unit's numbers before it, false when it cannot follow them.
    bool followUnit(ProposedNumber& p);

    const DocumentStoreSpec& s;
    SaveContext& c;
    const StoredDocument& d;
    const bool keyed;
    const Value storedKey;
    const bool withLines;
    bool together = false;
    bool stamped = false;
    // The keys the save takes, its hooks' from alsoAt on.
    QList<std::pair<QString, int>> keyWants;
    int alsoAt = 0;
    // An edit's line keys among the keys it takes.
    int editLinesAt = -1;
    // The answers of the store's own reads together, by name (kRead…).
    SaveAnswers own;
    QList<NumberService::Read> numberReads;
    QString partnerAsked;
    qint64 lineKey = 0;
    // How many reads of the stored copy's stock keys and partner went in
    // the first trip (kReadStoredRecalc + their order).
    int storedRecalcReads = -1;
    QStringList storedColumns;
    rt::RowWriter head;
    bool partnerKnown = false;
    // The lines' product codes, and whether the master data's were read.
    QStringList lineProducts;
    SaveUnit* const unit;
    // What askReads asked for, for takeReads: where its reads start among
    // them all, how many are the store's own, then the kind's.
    qsizetype askedFrom = 0, ownReads = 0;
    QList<SaveRead> kindReads;
    QList<std::pair<QString, rt::Transaction::Query>> columns;
    QList<std::pair<QString, QString>> clocks;
    detail::CustomerPlan plan;
    detail::CustomerPlan storedPlan; // the stored copy's partner, where the editor loaded it with another
    detail::StockPlan stock;
};

bool SaveSteps::storedCopy()
{
    // The stored copy, by the key the editor holds. It must still be the
    // one the editor loaded: its change stamp, read inside this unit (on a
    // server with the head row locked until the commit), is the one the
    // editor read at loading, and every save raises it.
    // Reading the head's columns may wait on another session's lock: that
    // failure is the save's, or the unit goes on aborted.
    // A new document of two trips reads them with its other reads.
    // A stored copy read together is read with the others.
    together = s.together && !d.numberTyped && (d.isNew ? !keyed : keyed);
    const bool fresh = together && d.isNew;
    const rt::TableColumns* headTableColumns = fresh ? nullptr : db().tableColumns(s.headTable);
    if (!fresh && !headTableColumns && db().sqlCode() == -1)
        return c.fail(QStringLiteral("stored"), s.steps.stored);
    stamped = headTableColumns && headTableColumns->find(kStamp);
    const bool checked = stamped && d.stamp.has_value();
    if (!d.isNew && keyed && !together) {
        c.stored = readStored(s, c.shop, storedKey, c.storedRow, stamped, checked && db().onServer());
        if (!c.stored && db().sqlCode() == -1)
            return c.fail(QStringLiteral("stored"), s.steps.stored);
        if (checked && (!c.stored || c.storedValue(kStamp).toLong() != *d.stamp)) {
            c.out.step = QStringLiteral("stamp");
            return c.refuse(c.stored ? DocumentStore::changedText() : DocumentStore::removedText(), true);
        }
        if (c.stored)
            c.storedBillNo = text(c.storedValue(s.numberColumn));
    }
    return true;
}

bool SaveSteps::readTogether()
{
    QList<SaveRead> reads;
    askReads(reads);
    QList<rt::RowSet> answers;
    return sendReads(reads, answers) && takeReads(reads, answers);
}

void SaveSteps::askReads(QList<SaveRead>& all)
{
    askedFrom = all.size();
    // Together: the kind's reads, the number's, the keys and the partner in
    // one round trip, before anything is written.
    // Text keys are made here; the hooks' tables take theirs with the head's.
    if (!s.textKeys && d.isNew) {
        keyWants.append({s.headTable, 1});
        if (withLines)
            keyWants.append({s.lineTable, std::max(c.lineCount, 1)});
    } else if (!s.textKeys && together && withLines) {
        // An edit's new lines take their keys with the reads too.
        editLinesAt = int(keyWants.size());
        keyWants.append({s.lineTable, std::max(c.lineCount, 1)});
    }
    alsoAt = int(keyWants.size());
    for (const QString& table : s.alsoKeys)
        keyWants.append({table, 1});
    if (together) {
        // On a server, first the stock rows the save will write, locked:
        // every read after it in this trip (the checks' among them) and
        // every write after it runs on what another writer committed while
        // the lock waited (a file's write lock keeps such writers out).
        // Of several documents in one unit the first asks for them all.
        QList<SaveRead> reads;
        const int productColumn = c.lines.columnNumber(s.lineProductColumn);
        const detail::StockLockLines stored{s.headTable,    s.keyColumn,    s.lineTable,
                                            s.numberColumn, s.stockColumns, storedKey};
        if (s.rebuildsStock() && withLines && db().onServer() && (!unit || unit->first == &c)) {
            const QList<detail::StockChange> keys = unit
                ? unit->stockKeys
                : RecalcSet::stockKeysOf(d.stockStores, c.lines, productColumn, c.lines.columnNumber(s.batchColumn));
            const detail::StockLockRead lock = detail::lockedStockRead(db(), keys, d.isNew ? nullptr : &stored);
            if (!lock.sql.isEmpty()) {
                reads.append({QStringLiteral("recalculation"), {lock.sql, lock.params}, s.steps.recalc, kReadLock});
                // Only where the new lines' stores are all named are all the set's keys locked.
                rebuilt().setStockLocked(unit ? unit->storesNamed : !d.stockStores.isEmpty());
            }
        }
        // The kind's reads go after the store's, answered apart by their names.
        const bool storedStock = !d.isNew && s.rebuilds && s.stockRule == DocumentStoreSpec::StockRule::Rebuilt;
        c.storedLinesAhead = storedStock && s.storedLineSums;
        kindReads = s.reads ? s.reads(c) : QList<SaveRead>();
        if (!d.isNew)
            reads.append(
                {QStringLiteral("stored"),
                 storedRead(s, c.shop, storedKey, stamped, stamped && d.stamp && db().onServer(), storedColumns),
                 s.steps.stored, kReadStored});
        if (!d.isNew && s.rebuilds) {
            const QList<rt::Transaction::Query> stored = c.recalc.storedReads(
                s.kind, s.keyColumn, storedKey, storedStock, c.storedLinesAhead);
            storedRecalcReads = int(stored.size());
            for (int i = 0; i < storedRecalcReads; ++i)
                reads.append({QStringLiteral("recalculation"), stored.at(i), s.steps.recalc,
                              kReadStoredRecalc + QString::number(i)});
        }
        if (d.isNew && !s.numbers.typed)
            numberReads = NumberService::proposalReads(s.numbers, d.date, c.shop);
        for (const NumberService::Read& r : std::as_const(numberReads))
            reads.append({QStringLiteral("number"), r.query, s.steps.number, kReadNumber + r.name});
        if (rt::Transaction::Query q; !keyWants.isEmpty() && db().nextKeysQuery(keyWants, q))
            reads.append({QStringLiteral("head"), q, s.steps.head, kReadKeys});
        if (s.partner != PartnerSide::None && !s.partnerAlwaysRebuilt) {
            partnerAsked = c.partnerId;
            reads.append(
                {QStringLiteral("partner"), partnerCountQuery(s, c.shop, c.partnerId), s.steps.partner, kReadPartner});
            // A code the master data lacks takes its key with it.
            if (rt::Transaction::Query q;
                s.newPartner && !c.partnerId.trimmed().isEmpty() && newPartnerKeyRead(s, c.shop, c.partnerId, q))
                reads.append({QStringLiteral("partner"), q, s.steps.partner, kReadPartnerKey});
        }
        // Plans save round trips: on a file, where no trip is waited for,
        // the rebuild's one sum costs less than a plan's read and its sums.
        const bool plans = db().onServer();
        // A partner of several documents in one unit is planned once.
        if (plans && s.planPartner && (s.rebuilds || s.partnerTotals) && s.partner != PartnerSide::None
            && !c.partnerId.trimmed().isEmpty() && (!unit || !unit->partnersPlanned.contains(c.partnerId.toLower()))) {
            if (unit)
                unit->partnersPlanned.insert(c.partnerId.toLower());
            plan = s.partner == PartnerSide::Customer ? RecalcSet::customerPlanRead(c.partnerId)
                                                      : RecalcSet::supplierPlanRead(c.partnerId);
            if (!plan.sql.isEmpty())
                reads.append({QStringLiteral("partner"), {plan.sql, plan.params}, s.steps.partner, kReadPartnerPlan});
        }
        // …and the stored copy's, where the editor loaded it with another.
        if (plans && s.planPartner && (s.rebuilds || s.partnerTotals) && s.partner != PartnerSide::None && d.stamp
            && d.storedPartner && !d.storedPartner->trimmed().isEmpty()
            && d.storedPartner->trimmed().compare(c.partnerId.trimmed(), Qt::CaseInsensitive) != 0) {
            storedPlan = s.partner == PartnerSide::Customer ? RecalcSet::customerPlanRead(*d.storedPartner)
                                                            : RecalcSet::supplierPlanRead(*d.storedPartner);
            if (!storedPlan.sql.isEmpty())
                reads.append({QStringLiteral("stored"),
                              {storedPlan.sql, storedPlan.params},
                              s.steps.stored,
                              kReadStoredPartnerPlan});
        }
        // The products the master data holds of the lines' codes.
        if (s.newProduct) {
            lineProducts.reserve(c.lineCount);
            for (int r = 1; r <= c.lineCount; ++r)
                lineProducts << text(productColumn > 0 ? c.lines.getItem(r, productColumn) : Value());
            // A line without a code gets a generated one, no product's yet.
            QStringList codes;
            for (const QString& code : std::as_const(lineProducts))
                if (!code.trimmed().isEmpty())
                    codes << code;
            codes.removeDuplicates();
            if (codes.size() <= 500) {
                reads.append(
                    {QStringLiteral("products"), knownProductsRead(c.shop, codes), s.steps.products, kReadProducts});
                // The keys of those it lacks and of the codes the save
                // generates, taken with them.
                const int generated = s.generateCodes
                    ? int(lineProducts.size()
                          - std::count_if(lineProducts.cbegin(), lineProducts.cend(),
                                          [](const QString& code) { return !code.trimmed().isEmpty(); }))
                    : 0;
                if (rt::Transaction::Query q; newProductKeysRead(c.shop, codes, generated, q))
                    reads.append({QStringLiteral("products"), q, s.steps.products, kReadProductKeys});
            }
        }
        // The stock of the lines' keys, each store's (and a batch's
        // store-level key), an edit's as loaded too, and keys of the
        // journal rows its rebuild writes.
        // An edit's plan holds its stored copy's keys too, as the server
        // finds them in its stored lines (a product or batch the edit moved
        // from): none of them is rebuilt in trips of its own.
        if (plans && s.rebuildsStock() && withLines && !unit && !d.stockStores.isEmpty() && !d.isNew)
            stock = detail::plannedStockReadOf(db(), {stored},
                                               RecalcSet::stockKeysOf(d.stockStores, c.lines, productColumn,
                                                                      c.lines.columnNumber(s.batchColumn), true));
        if (plans && s.rebuildsStock() && withLines && !unit && !d.stockStores.isEmpty() && stock.sql.isEmpty())
            stock = RecalcSet::stockPlanRead(d.stockStores, c.lines, productColumn, c.lines.columnNumber(s.batchColumn),
                                             !d.isNew);
        else if (plans && s.rebuildsStock() && withLines && unit && unit->first == &c && unit->storesNamed)
            stock = detail::plannedStockRead(db(), unit->stockKeys);
        if (!stock.sql.isEmpty()) {
            reads.append({QStringLiteral("recalculation"), {stock.sql, stock.params}, s.steps.recalc, kReadStockPlan});
            if (rt::Transaction::Query q;
                db().nextKeysQuery({{QStringLiteral("T_UploadData"), int(stock.keys.size())}}, q))
                reads.append({QStringLiteral("recalculation"), q, s.steps.recalc, kReadJournalKeys});
        }
        // The hour of the clock's codes the save may make: the kind's, and
        // the products' where a line has no code.
        clocks = s.clockCodes;
        for (int r = 1; s.generateCodes && r <= c.lineCount; ++r)
            if ((productColumn > 0 ? c.lines.getItemString(r, productColumn) : QString()).trimmed().isEmpty()) {
                clocks.append({QStringLiteral("T_Product"), QStringLiteral("ProductID")});
                break;
            }
        for (const auto& [table, column] : clocks) {
            const bool product = table.compare(QLatin1String("T_Product"), Qt::CaseInsensitive) == 0;
            reads.append({product ? QStringLiteral("products") : QStringLiteral("partner"),
                          brix::clockCodeReads(c.shop, {{table, column}}, d.now).first(),
                          product ? s.steps.products : s.steps.partner, kReadClock + table.toLower()});
        }
        // The columns of the tables it writes rows of, the first save on
        // the connection.
        QStringList written{s.headTable, s.lineTable};
        if (!stock.sql.isEmpty()) {
            written << RecalcSet::stockLineTables();
            written.removeDuplicates();
        }
        if (s.newPartner && s.partner != PartnerSide::None)
            written << partnerTable(s.partner);
        // Of several documents the first asks for every table's, and for
        // the numbering's options the numbers after its own follow.
        if (!unit || unit->first == &c)
            columns = db().columnReads(written + s.alsoKeys);
        if (unit && unit->first == &c && d.isNew && !s.numbers.optionIds().isEmpty()) {
            rt::Transaction::Query q;
            q.sql = optionsQuery(s.numbers.optionIds(), q.params);
            reads.append({QStringLiteral("number"), q, s.steps.number, kReadNumbering});
        }
        for (const auto& [table, q] : columns)
            reads.append({QStringLiteral("head"), q, s.steps.head, kReadColumns + table});
        ownReads = reads.size();
        all += reads;
    } else if (s.reads) {
        // Apart, the kind's reads still go before its checks, together.
        kindReads = s.reads(c);
    }
    all += kindReads;
}

bool SaveSteps::takeReads(const QList<SaveRead>& all, const QList<rt::RowSet>& allAnswers)
{
    const QList<SaveRead> reads = all.mid(askedFrom, ownReads);
    const QList<rt::RowSet> answers = allAnswers.mid(askedFrom, ownReads + kindReads.size());
    if (!own.keep(reads, answers))
        return c.fail(reads.first().step, reads.first().number);
    if (!c.answers.keep(kindReads, answers.mid(ownReads)))
        return c.fail(kindReads.first().step, kindReads.first().number);
    if (together) {
        for (const auto& [table, q] : columns)
            db().keepColumns(table, own[kReadColumns + table]);
        if (d.isNew)
            stamped = hasStamp(s.headTable);
        if (own.contains(kReadPartnerPlan) && s.partner == PartnerSide::Customer)
            rebuilt().planCustomer(plan, own[kReadPartnerPlan]);
        else if (own.contains(kReadPartnerPlan))
            rebuilt().planSupplier(plan, own[kReadPartnerPlan]);
        if (own.contains(kReadStoredPartnerPlan) && s.partner == PartnerSide::Customer)
            rebuilt().planCustomer(storedPlan, own[kReadStoredPartnerPlan]);
        else if (own.contains(kReadStoredPartnerPlan))
            rebuilt().planSupplier(storedPlan, own[kReadStoredPartnerPlan]);
        if (own.contains(kReadStockPlan))
            rebuilt().planStock(stock, own[kReadStockPlan],
                                own[kReadJournalKeys].rowCount() == 1 ? own[kReadJournalKeys].value(1, 1).toLong() : 0);
        for (const auto& [table, column] : clocks)
            c.clockAnswers.insert(table.toLower(), own[kReadClock + table.toLower()]);
        if (c.storedLinesAhead)
            c.storedLines = own[kReadStoredRecalc + QString::number(0)];
        if (unit && unit->first == &c) {
            // A fixed numbering reads no options.
            unit->numbering =
                NumberSettings::fromOptions(s.numbers, optionsFrom(s.numbers.optionIds(), own[kReadNumbering]),
                                            own.contains(kReadNumbering) || s.numbers.optionIds().isEmpty());
        }
    }
    return true;
}

bool SaveSteps::sendReads(const QList<SaveRead>& reads, QList<rt::RowSet>& answers)
{
    QList<rt::Transaction::Query> queries;
    for (const SaveRead& r : reads)
        queries << r.query;
    if (queries.isEmpty() || db().selectMany(queries, answers) != -1)
        return true;
    const SaveRead failed = reads.value(db().failedQuery(), reads.value(0));
    return c.fail(failed.step, failed.number);
}

bool SaveSteps::checkStoredCopy()
{
    if (together && own.contains(kReadStored)) {
        const rt::RowSet& row = own[kReadStored];
        c.stored = row.rowCount() == 1;
        if (c.stored)
            keepStored(storedColumns, row.row(1), c.storedRow);
        if (stamped && d.stamp && (!c.stored || c.storedValue(kStamp).toLong() != *d.stamp)) {
            c.out.step = QStringLiteral("stamp");
            return c.refuse(c.stored ? DocumentStore::changedText() : DocumentStore::removedText(), true);
        }
        if (c.stored)
            c.storedBillNo = text(c.storedValue(s.numberColumn));
    }
    // What needs the stored copy, in a trip of its own.
    const QList<SaveRead> reads = c.stored && s.storedReads ? s.storedReads(c) : QList<SaveRead>();
    QList<rt::RowSet> answers;
    if (!sendReads(reads, answers))
        return false;
    if (!c.storedAnswers.keep(reads, answers))
        return c.fail(reads.first().step, reads.first().number);
    return !c.stored || !s.checkStored || s.checkStored(c);
}

bool SaveSteps::decideNumber()
{
    // The number: proposed afresh under the write lock, or the typed one
    // checked. A kind whose numbers are always typed (invoices) takes the
    // document's as it stands: such numbers come from paper and may repeat.
    c.out.numberTaken = false;
    if (d.isNew && !d.numberTyped && !s.numbers.typed) {
        NumberService::Answers numbers;
        for (const NumberService::Read& r : std::as_const(numberReads))
            numbers.insert(r.name, own[kReadNumber + r.name]);
        ProposedNumber p = together ? NumberService::proposeFrom(s.numbers, d.date, c.shop, numbers)
                                    : NumberService::propose(s.numbers, d.date, c.shop);
        // Apart, each proposal reads the numbers the unit wrote before it.
        if (!p.ok || (unit && together && !followUnit(p)))
            return c.fail(QStringLiteral("number"), s.steps.number);
        c.billNo = p.billNo;
        c.showNo = p.showNo;
        c.out.numberTaken = NumberService::taken(p, d.billNo);
    }
    if (d.numberTyped && NumberService::inUse(s.numbers, c.billNo, c.stored ? d.iid : 0, c.shop)) {
        if (db().sqlCode() == -1)
            return c.fail(QStringLiteral("number"), s.steps.number);
        c.out.step = QStringLiteral("number");
        return c.refuse(s.numberInUse, true);
    }
    return true;
}

bool SaveSteps::followUnit(ProposedNumber& p)
{
    // Every proposal of the unit was read before any of its numbers was
    // written: each takes the serial after the one before it of its head.
    if (!unit->numbering || !unit->numbering->ok)
        return false;
    const NumberSettings& n = *unit->numbering;
    const QString head = s.numbers.kindPrefix + NumberService::datePart(n.pattern, d.date);
    bool serial = p.billNo.startsWith(head);
    const qint64 proposed = serial ? p.billNo.mid(head.size()).toLongLong(&serial) : 0;
    if (!serial)
        return false;
    const auto before = unit->serials.constFind(head);
    const qint64 next = before == unit->serials.cend() ? proposed : std::max(proposed, *before + 1);
    unit->serials.insert(head, next);
    p.billNo = head + NumberService::serialText(next, n.length);
    p.showNo = n.prefix + p.billNo + n.suffix;
    return true;
}

bool SaveSteps::checkDocument()
{
    if (s.checkHead && !s.checkHead(c))
        return false;
    if (c.nothingToFile)
        return true;
    if (withLines && c.lineCount == 0) {
        c.out.step = QStringLiteral("check");
        return c.refuse(s.emptyMessage, !s.emptyMessage.isEmpty());
    }
    if (s.checkLines && !s.checkLines(c))
        return false;
    return true;
}

bool SaveSteps::checkFirst()
{
    if (s.firstHead && !s.firstHead(c))
        return false;
    if (s.emptyFirst && withLines && c.lineCount == 0) {
        c.out.step = QStringLiteral("check");
        return c.refuse(s.emptyMessage, !s.emptyMessage.isEmpty());
    }
    if (s.firstLines && !s.firstLines(c))
        return false;
    return !s.eachLineFirst || checkEachLine(true);
}

bool SaveSteps::checkEachLine(bool first)
{
    // Product codes for lines without one, and the required columns.
    if (s.generateCodes || s.requiredColumns || s.checkLine) {
        struct Required {
            int number;
            bool numeric;
            QString name;
        };
        QList<Required> required;
        for (const LineColumn& col : d.columns)
            if (const int number = col.bt == QStringLiteral("1") ? c.lines.columnNumber(col.colName.trimmed()) : 0;
                number > 0)
                required.append({number, col.colType.trimmed() == QStringLiteral("数字"), col.cnName.trimmed()});
        const int codeColumn = s.generateCodes ? c.lines.columnNumber(s.lineProductColumn) : 0;
        for (int r = 1; r <= c.lineCount; ++r) {
            if (s.checkLine && !s.checkLine(c, r))
                return false;
            const bool coded = s.generateCodes
                && (codeColumn > 0 ? c.lines.getItemString(r, codeColumn)
                                   : c.lines.getItemString(r, s.lineProductColumn))
                       .trimmed()
                       .isEmpty();
            if (coded && !first) {
                const QString tail = r < 100 ? QString::number(r).rightJustified(2, u'0') : QString::number(r);
                const QString code = c.clockCode(QStringLiteral("T_Product"), QStringLiteral("ProductID"), tail);
                if (code.isEmpty())
                    return c.fail(QStringLiteral("products"), s.steps.products);
                c.generated.append({r, c.lines.getItem(r, s.lineProductColumn)});
                c.lines.setItem(r, s.lineProductColumn, code);
            }
            if (!s.requiredColumns)
                continue;
            for (const Required& col : required) {
                if (coded && first && col.number == codeColumn)
                    continue;
                // A cell without a value is as missing as a zero or a blank.
                const Value v = c.lines.getItem(r, col.number);
                const bool missing =
                    v.isNull() || (col.numeric ? v.toDecimal().isZero() : v.toString().trimmed().isEmpty());
                if (missing)
                    return c.refuse(QStringLiteral("请输入") + col.name + QStringLiteral("后再进行保存！"), false, {},
                                    r);
            }
        }
    }
    // A generated code is a product of nothing yet: its keys go with the
    // stock planned in the first trip, not rebuilt in trips of their own.
    if (!first && together && s.rebuildsStock() && !c.generated.isEmpty()) {
        const int batchColumn = c.lines.columnNumber(s.batchColumn);
        QList<detail::StockChange> fresh;
        for (const auto& [r, was] : std::as_const(c.generated)) {
            const Value code = c.lines.getItem(r, s.lineProductColumn);
            const QString ph = batchColumn > 0 ? text(c.lines.getItem(r, batchColumn)) : QString();
            for (const QString& store : d.stockStores) {
                fresh.append({store, code, ph, QDateTime(), false});
                if (!ph.isEmpty())
                    fresh.append({store, code, QString(), QDateTime(), true});
            }
        }
        rebuilt().planFreshStock(fresh);
    }
    return true;
}

bool SaveSteps::removeStored()
{
    // The stored copy goes, its stock and partner noted first.
    if (c.stored) {
        const bool stock = s.stockRule == DocumentStoreSpec::StockRule::Rebuilt;
        if (s.rebuilds && storedRecalcReads >= 0) {
            QList<rt::RowSet> stored;
            for (int i = 0; i < storedRecalcReads; ++i)
                stored << own[kReadStoredRecalc + QString::number(i)];
            c.recalc.addStoredRead(s.kind, stored, stock);
        } else if (s.rebuilds)
            c.recalc.addStored(s.kind, c.storedBillNo, stock);
        if (s.beforeDelete && !s.beforeDelete(c))
            return false;
        // Together, with the commit.
        auto remove = [&](const QString& table, const QString& column, const Value& value, int number) {
            if (!together)
                return removeRows(c.shop, table, column, value) != -1 || c.fail(QStringLiteral("delete"), number);
            c.unit.failing(QStringLiteral("delete"), number);
            return c.unit.later(QStringLiteral("DELETE FROM %1 WHERE %2 = ?%3").arg(table, column, c.shop.andCond()),
                                c.shop.bound({value}));
        };
        if (!remove(s.headTable, s.keyColumn, storedKey, s.steps.deleteHead))
            return false;
        if (withLines && !remove(s.lineTable, s.numberColumn, c.storedBillNo, s.steps.deleteLines))
            return false;
        for (const auto& [table, column] : s.linkedByKey)
            if (!remove(table, column, storedKey, s.steps.deleteLines))
                return false;
    }
    return true;
}

bool SaveSteps::writeHead()
{
    // The head.
    if (s.textKeys)
        c.key = c.stored || (!d.isNew && keyed) ? d.key : DocumentStore::newTextKey();
    else if (c.stored || (!d.isNew && keyed)) {
        c.iid = d.iid;
        // An edit's new lines: their keys' column of the keys' row.
        if (editLinesAt >= 0 && own[kReadKeys].rowCount() == 1)
            lineKey = std::max<qint64>(own[kReadKeys].value(1, editLinesAt + 1).toLong(), 0);
        // …and the hooks' keys taken with them.
        for (int i = 0; own[kReadKeys].rowCount() == 1 && i < s.alsoKeys.size(); ++i)
            if (const Value v = own[kReadKeys].value(1, alsoAt + i + 1); !v.isNull() && v.toLong() > 0)
                c.takenKeys.insert(s.alsoKeys.at(i), v.toLong());
    } else {
        // The head's, lines' and hooks' keys together.
        const QList<std::pair<QString, int>>& wants = keyWants;
        QList<qint64> keys;
        if (own.contains(kReadKeys)) {
            const rt::RowSet& row = own[kReadKeys];
            for (int i = 1; row.rowCount() == 1 && i <= row.columnCount(); ++i)
                if (const Value v = row.value(1, i); !v.isNull() && v.toLong() > 0)
                    keys << v.toLong();
        } else {
            keys = db().nextKeys(wants);
        }
        if (keys.size() == wants.size()) {
            c.iid = keys.first();
            if (withLines)
                lineKey = keys.at(1);
            for (int i = 0; i < s.alsoKeys.size(); ++i)
                c.takenKeys.insert(s.alsoKeys.at(i), keys.at(alsoAt + i));
        }
    }
    // A new document of text keys: the hooks' keys read with the others.
    if (s.textKeys && own.contains(kReadKeys)) {
        const rt::RowSet& row = own[kReadKeys];
        for (int i = 0; row.rowCount() == 1 && i < s.alsoKeys.size(); ++i)
            if (const Value v = row.value(1, alsoAt + i + 1); !v.isNull() && v.toLong() > 0)
                c.takenKeys.insert(s.alsoKeys.at(i), v.toLong());
    }
    if (!s.textKeys && c.iid <= 0)
        return c.fail(QStringLiteral("head"), s.steps.head);
    head.set(s.keyColumn, s.textKeys ? Value(c.key) : Value(c.iid)).set(s.numberColumn, c.billNo);
    c.shop.write(head);
    if (!s.shownColumn.isEmpty())
        head.set(s.shownColumn, c.showNo);
    if (s.partner != PartnerSide::None && !s.partnerColumn.isEmpty())
        head.set(s.partnerColumn, c.partnerId);
    for (const auto& [col, v] : c.head.pairs())
        head.set(col, v);
    if (c.stored)
        for (const QString& col : s.keptColumns)
            head.set(col, c.storedValue(col));
    const qint64 stamp = c.stored ? c.storedValue(kStamp).toLong() + 1 : 0;
    if (stamped)
        head.set(kStamp, stamp);
    c.unit.failing(QStringLiteral("head"), s.steps.head);
    if (together)
        head.setLater(c.unit.queued());
    if (head.insert() != 0)
        return c.fail(QStringLiteral("head"), s.steps.head);
    if (s.journal && f_upload(s.headTable.toLower(), QStringLiteral("insert"), c.iid) != 1)
        return c.fail(QStringLiteral("head"), s.steps.head);
    return true;
}

bool SaveSteps::writeLines()
{
    // The lines, with the products the master data does not know yet: the
    // grid's columns found once by number, with what a write does to a value.
    struct GridColumn {
        QString name;
        int number;
        bool emptyText, trimmed;
    };
    QList<GridColumn> fromGrid;
    QList<Value> fromHead;
    QStringList headColumns;
    for (const QString& col : s.lineHeadColumns) {
        fromHead << head.value(col);
        headColumns << keptName(col);
    }
    // The grid's columns read in one pass: a name a data store is asked for
    // the first time is looked for among all its columns, one by one.
    QHash<QString, int> gridColumns;
    gridColumns.reserve(c.lines.columnCount());
    for (int n = c.lines.columnCount(); n >= 1; --n)
        gridColumns.insert(c.lines.columnName(n).toLower(), n); // the first of a name stays
    // A column no line fills is not named at all where leaving it out
    // stores what its empty value would (no default of its own): the
    // writer would leave it out of every statement anyway, after setting,
    // converting and dropping it on every line.
    const rt::TableColumns* lineTableColumns = withLines ? db().tableColumns(s.lineTable) : nullptr;
    auto noLineFills = [&](const QString& col, int number, bool emptyText) {
        const rt::TableColumn* t = lineTableColumns ? lineTableColumns->find(col) : nullptr;
        if (emptyText || !t || t->defaulted)
            return false;
        for (int r = 1; r <= c.lineCount; ++r)
            if (!c.lines.itemIsNull(r, number))
                return false;
        return true;
    };
    for (const QString& col : s.lineColumns)
        if (const int number = gridColumns.value(col.toLower()); number > 0) {
            const bool emptyText = s.emptyTextColumns.contains(col, Qt::CaseInsensitive);
            if (!noLineFills(col, number, emptyText))
                fromGrid.append(
                    {keptName(col), number, emptyText, s.trimmedColumns.contains(col, Qt::CaseInsensitive)});
        }

    // The lines' product codes, read once, and those the master data holds:
    // read with the save's first reads where it saves together.
    const int productColumn = c.lines.columnNumber(s.lineProductColumn);
    if (s.newProduct && lineProducts.isEmpty()) {
        lineProducts.reserve(c.lineCount);
        for (int r = 1; r <= c.lineCount; ++r)
            lineProducts << text(productColumn > 0 ? c.lines.getItem(r, productColumn) : Value());
    }
    // A code the line check generated is no product's yet.
    for (const auto& [r, was] : c.generated)
        if (r >= 1 && r <= lineProducts.size())
            lineProducts[r - 1] = text(c.lines.getItem(r, s.lineProductColumn));
    QSet<QString> knownProducts;
    if (s.newProduct && own.contains(kReadProducts)) {
        const rt::RowSet& known = own[kReadProducts];
        for (int k = 1; k <= known.rowCount(); ++k)
            knownProducts.insert(text(known.value(k, 1)).toLower());
    } else if (s.newProduct) {
        QStringList codes = lineProducts;
        codes.removeDuplicates();
        for (qsizetype at = 0; at < codes.size(); at += 500) {
            const rt::Transaction::Query q = knownProductsRead(c.shop, codes.mid(at, 500));
            rt::RowSet known;
            if (db().select(q.sql, q.params, known) != 0)
                return c.fail(QStringLiteral("products"), s.steps.products);
            for (int k = 1; k <= known.rowCount(); ++k)
                knownProducts.insert(text(known.value(k, 1)).toLower());
        }
    }
    // Those another document of the unit adds are known too.
    if (unit)
        knownProducts.unite(unit->productsAdded);
    // Together, the new products' keys in one read and their rows with the commit.
    qint64 productKeys = 0;
    if (together && s.newProduct) {
        QSet<QString> unknown;
        for (const QString& pid : std::as_const(lineProducts))
            if (!knownProducts.contains(pid.toLower()))
                unknown.insert(pid.toLower());
        // Taken with the first reads where they covered them all.
        const rt::RowSet& taken = own[kReadProductKeys];
        if (!unknown.isEmpty() && taken.rowCount() == 1 && taken.value(1, 1).toLong() >= unknown.size())
            productKeys = taken.value(1, 2).toLong();
        if (!unknown.isEmpty() && productKeys <= 0
            && (productKeys = NumberService::nextKeys(QStringLiteral("T_Product"), int(unknown.size()))) <= 0)
            return c.fail(QStringLiteral("products"), s.steps.products);
    }

    if (lineKey <= 0)
        lineKey = withLines && !s.textKeys ? NumberService::nextKeys(s.lineTable, std::max(c.lineCount, 1)) : 1;
    if (lineKey <= 0)
        return c.fail(QStringLiteral("line 1"), s.steps.lines);
    qint64 productKey = 0;
    // The lines go in together, a statement per run of them; a failure
    // names the line it belongs to.
    rt::RowWriter line(db(), s.lineTable);
    c.unit.failing(QStringLiteral("line"), s.steps.lines);
    if (together && withLines)
        line.setLater(c.unit.queued(c.lineCount, true));
    QList<std::pair<QLatin1String, qint64>> journalled;
    auto lineFailed = [&](int fallback) {
        return c.fail(QStringLiteral("line %1").arg(line.failedRow() > 0 ? line.failedRow() : fallback), s.steps.lines);
    };
    for (int r = 1; withLines && r <= c.lineCount; ++r, ++lineKey) {
        line.clear();
        line.set(s.keyColumn, s.textKeys ? Value(DocumentStore::newTextKey()) : Value(lineKey))
            .set(s.numberColumn, c.billNo);
        c.shop.write(line);
        for (int k = 0; k < headColumns.size(); ++k)
            line.set(headColumns[k], fromHead[k]);
        for (const GridColumn& col : fromGrid) {
            Value v = c.lines.getItem(r, col.number);
            if (v.isNull() && col.emptyText)
                v = QString();
            else if (!v.isNull() && col.trimmed)
                v = v.toString().trimmed();
            line.set(col.name, v);
        }
        if (s.fillLine && !s.fillLine(c, r, line))
            return false;
        if (line.add() != 0)
            return lineFailed(r);
        for (const QString& store : s.rebuildsStock() ? s.stockColumns : QStringList())
            c.recalc.addStock(line.value(store), line.value(s.lineProductColumn), line.value(s.batchColumn),
                              line.value(QStringLiteral("NDate")), line.value(QStringLiteral("Ys")),
                              line.value(QStringLiteral("Size")));
        if (s.journal)
            journalled.append({QLatin1String("insert"), lineKey});
        if (!s.newProduct)
            continue;
        const QString& pid = lineProducts.at(r - 1);
        const QString known = pid.toLower();
        if (knownProducts.contains(known))
            continue;
        knownProducts.insert(known);
        // A key sequence owes no run of keys to one writer.
        productKey = productKeys > 0                        ? productKeys++
            : productKey > 0 && !brix::serverDatabase(db()) ? productKey + 1
                                                            : NumberService::nextKey(QStringLiteral("T_Product"));
        if (productKey <= 0)
            return c.fail(QStringLiteral("products"), s.steps.products);
        rt::RowWriter product(db(), QStringLiteral("T_Product"));
        c.unit.failing(QStringLiteral("products"), s.steps.products);
        if (together)
            product.setLater(c.unit.queued());
        product.set(QStringLiteral("IID"), productKey).set(QStringLiteral("ProductID"), pid);
        c.shop.write(product);
        s.newProduct(c, r, product);
        if (product.insert() != 0)
            return c.fail(QStringLiteral("products"), s.steps.products);
    }
    if (line.flush() != 0)
        return lineFailed(1);
    if (unit && s.newProduct)
        unit->productsAdded.unite(knownProducts);
    // The lines' journal rows after the head's, in the lines' order.
    if (!journalled.isEmpty() && f_upload_rows(s.lineTable.toLower(), journalled) != 1)
        return c.fail(QStringLiteral("line 1"), s.steps.lines);
    return true;
}

bool SaveSteps::writePartner()
{
    // A partner the master data does not know yet is added when the kind
    // says how; a code that stays unknown (a walk-in) has no totals.
    partnerKnown = s.partnerAlwaysRebuilt;
    if (s.partner != PartnerSide::None && !s.partnerAlwaysRebuilt) {
        const QString table = partnerTable(s.partner);
        const QString codeColumn =
            s.partner == PartnerSide::Supplier ? QStringLiteral("SuppID") : QStringLiteral("CustID");
        QList<Value> r;
        // A code the save made is no row's; one another document of the
        // unit adds is known.
        if (c.madeCode(table, c.partnerId)) {
            r = {Value(qint64(0))};
        } else if (unit && unit->partnersAdded.contains(c.partnerId.toLower())) {
            r = {Value(qint64(1))};
        } else if (partnerAsked == c.partnerId && own[kReadPartner].rowCount() == 1) {
            r = own[kReadPartner].row(1);
        } else {
            const rt::Transaction::Query q = partnerCountQuery(s, c.shop, c.partnerId);
            if (db().selectInto(q.sql, q.params, r) != 0)
                return c.fail(QStringLiteral("partner"), s.steps.partner);
        }
        partnerKnown = r.value(0).toLong() > 0;
        if (!partnerKnown && s.newPartner) {
            // Its key taken with the first reads where they asked for it.
            const rt::RowSet& taken = own[kReadPartnerKey];
            const qint64 ahead = partnerAsked == c.partnerId && taken.rowCount() == 1 ? taken.value(1, 1).toLong() : 0;
            const qint64 key = ahead > 0 ? ahead : c.newKey(table);
            if (key <= 0)
                return c.fail(QStringLiteral("partner"), s.steps.partner);
            rt::RowWriter partner(db(), table);
            c.unit.failing(QStringLiteral("partner"), s.steps.partner);
            if (together)
                partner.setLater(c.unit.queued());
            partner.set(QStringLiteral("IID"), key).set(codeColumn, c.partnerId);
            c.shop.write(partner);
            s.newPartner(c, partner);
            if (partner.insert() != 0)
                return c.fail(QStringLiteral("partner"), s.steps.partner);
            partnerKnown = true;
            c.partnerAdded = true;
            if (unit)
                unit->partnersAdded.insert(c.partnerId.toLower());
            // A partner the save adds holds nothing kept and no document but
            // this one: its totals are planned from nothing.
            if (together && s.planPartner && (s.rebuilds || s.partnerTotals) && db().onServer()) {
                if (s.partner == PartnerSide::Customer)
                    rebuilt().planCustomer(RecalcSet::customerPlanRead(c.partnerId), rt::RowSet());
                else
                    rebuilt().planSupplier(RecalcSet::supplierPlanRead(c.partnerId), rt::RowSet());
            }
        }
    }
    return true;
}

bool SaveSteps::kindWrites()
{
    if (s.afterLines && !s.afterLines(c))
        return false;
    if (s.stock && !s.stock(c))
        return false;
    return true;
}

bool SaveSteps::rebuild()
{
    // Stock and totals of everything old and new, the previous partner included.
    if (s.rebuilds && partnerKnown && s.partner == PartnerSide::Customer)
        c.recalc.addCustomer(c.partnerId, c.head.value(QStringLiteral("NDate")));
    else if (s.rebuilds && partnerKnown && s.partner == PartnerSide::Supplier)
        c.recalc.addSupplier(c.partnerId, c.head.value(QStringLiteral("NDate")));
    if (s.rebuilds || s.partnerTotals) {
        // Alone, its set (plans and keys) goes over as it is, nothing copied.
        RecalcSet& collected = UnitWrites::of(c.unit).set();
        if (!unit && collected.isEmpty())
            collected = std::move(c.recalc);
        else
            collected.add(c.recalc);
    }
    return unit || rebuildUnit();
}

bool SaveSteps::rebuildUnit()
{
    if (!s.rebuilds && !s.partnerTotals)
        return true;
    // Written here, where the kinds' order puts it (before the log and what
    // follows it), not after the unit's work.
    UnitWrites& collected = UnitWrites::of(c.unit);
    c.unit.failing(QStringLiteral("recalculation"), s.steps.recalc);
    if (!collected.rebuildNow(c.unit, together)) {
        const RecalcSet& set = collected.set();
        c.out.step = QStringLiteral("recalculation");
        // Where the connection went a kind's own text says so too.
        const QString own = s.recalcFailed ? s.recalcFailed(c, set) : s.failText.arg(s.steps.recalc);
        if (!DocumentStore::heldText().isEmpty() || DocumentStore::connectionLost())
            return c.refuse(DocumentStore::failedText(own));
        return c.refuse(s.recalcFailed ? own : own + set.failure());
    }
    return true;
}

bool SaveSteps::writeLog()
{
    // The log.
    const QString log = s.logText
        ? s.logText(c)
        : (d.isNew ? QStringLiteral("新增") : QStringLiteral("修改")) + s.name + QStringLiteral("：") + c.billNo;
    // Together, the row goes with the commit.
    if (!log.isEmpty() && together) {
        c.unit.failing(QStringLiteral("log"), s.steps.log > 0 ? s.steps.log : s.steps.commit);
        const rt::Transaction::Query row = logInsert(log);
        if (!c.unit.later(row.sql, row.params))
            return false;
    } else if (!log.isEmpty() && f_log(log) != 1) {
        c.out.step = QStringLiteral("log");
        // f_log has shown the database's text; a kind that numbers the step
        // says it too.
        if (s.steps.log <= 0)
            return c.refuse(QString());
        return c.refuse(s.failText.arg(s.steps.log)
                        + (db().unitLostConnection() ? DocumentStore::failureText() : QString()));
    }
    if (s.afterLog && !s.afterLog(c))
        return false;
    return true;
}

bool SaveSteps::done()
{
    c.out.ok = true;
    c.out.iid = c.iid;
    c.out.key = c.key;
    c.out.billNo = c.nothingToFile ? QString() : c.billNo;
    c.out.showNo = c.nothingToFile ? QString() : c.showNo;
    c.out.partnerId = c.partnerId;
    return true;
}

bool SaveSteps::decideAndWrite()
{
    return checkStoredCopy() && decideNumber() && checkDocument()
        && (c.nothingToFile
            || (checkEachLine() && (!s.prepareHead || s.prepareHead(c)) && removeStored() && writeHead() && writeLines()
                && writePartner() && kindWrites() && rebuild() && writeLog()))
        && done();
}

} // namespace

bool DocumentStore::checkedFirst(const StoredDocument& doc, StoreOutcome& out) const
{
    const DocumentStoreSpec& s = m_spec;
    if ((!s.firstHead && !s.emptyFirst && !s.firstLines && !s.eachLineFirst) || doc.numberTyped
        || (!doc.isNew && s.checkStored))
        return true;
    // A unit never run: nothing is asked of the server, no lock is taken.
    brix::ShopUnit unit(db(), shopOf(s));
    SaveContext c(s, doc, unit);
    c.numberToCome = doc.isNew && !s.numbers.typed;
    SaveSteps steps(s, c);
    if (steps.checkFirst())
        return true;
    out = c.out;
    return false;
}

bool DocumentStore::saveOnce(SaveContext& c) const
{
    SaveSteps save(m_spec, c);
    return save.storedCopy() && save.readTogether() && save.decideAndWrite();
}

StoreOutcome DocumentStore::saveAll(const QList<StoredDocument>& docs, QList<StoreOutcome>* saved, int* failedAt) const
{
    StoreOutcome result;
    QList<StoreOutcome> outs;
    int failed = 0;
    bool ran = false;
    std::vector<std::unique_ptr<SaveContext>> contexts;
    brix::ShopUnit unit(db(), shopOf(m_spec));
    const bool ok = docs.isEmpty() || unit.run([&](brix::ShopUnit& u) {
        ran = true;
        outs.clear();
        failed = 0;
        result = {};
        contexts.clear();
        SaveUnit shared;
        std::vector<std::unique_ptr<SaveSteps>> steps;
        for (const StoredDocument& d : docs) {
            contexts.push_back(std::make_unique<SaveContext>(m_spec, d, u));
            steps.push_back(std::make_unique<SaveSteps>(m_spec, *contexts.back(), &shared));
        }
        shared.first = contexts.front().get();
        // The stock keys of all their lines, each once.
        QHash<QString, qsizetype> seen;
        for (const auto& c : contexts) {
            shared.storesNamed = shared.storesNamed && !c->doc.stockStores.isEmpty();
            for (const detail::StockChange& k :
                 RecalcSet::stockKeysOf(c->doc.stockStores, c->lines, c->lines.columnNumber(m_spec.lineProductColumn),
                                        c->lines.columnNumber(m_spec.batchColumn))) {
                const QString id = QStringList{text(k.ck), text(k.pid), k.ph}.join(QChar(u'\x1f')).toLower();
                if (const auto it = seen.constFind(id); it != seen.cend())
                    shared.stockKeys[*it].existingOnly = shared.stockKeys[*it].existingOnly && k.existingOnly;
                else {
                    seen.insert(id, shared.stockKeys.size());
                    shared.stockKeys.append(k);
                }
            }
        }
        auto failedIn = [&](std::size_t i) {
            failed = int(i) + 1;
            result = contexts[i]->out;
            return false;
        };
        // Every document's reads in the one trip that takes the lock.
        QList<SaveRead> reads;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!steps[i]->storedCopy())
                return failedIn(i);
            steps[i]->askReads(reads);
        }
        QList<rt::Transaction::Query> queries;
        for (const SaveRead& r : std::as_const(reads))
            queries << r.query;
        QList<rt::RowSet> answers;
        if (!queries.isEmpty() && db().selectMany(queries, answers) == -1) {
            const int at = db().failedQuery();
            std::size_t i = 0;
            while (i + 1 < steps.size() && !steps[i]->asked(at))
                ++i;
            const SaveRead r = reads.value(at, reads.value(0));
            contexts[i]->fail(r.step, r.number);
            return failedIn(i);
        }
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (!steps[i]->takeReads(reads, answers))
                return failedIn(i);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!steps[i]->decideAndWrite())
                return failedIn(i);
            outs << contexts[i]->out;
        }
        if (!steps.back()->rebuildUnit())
            return failedIn(steps.size() - 1);
        result.ok = true;
        return true;
    });
    if (ok) {
        if (saved)
            *saved = outs;
        result.ok = true;
        return result;
    }
    // A queued write failed or was refused with the commit: the unit's
    // outcome, told once.
    if (ran && !contexts.empty() && unit.stepFailed()) {
        contexts.back()->out = {};
        contexts.back()->stepFailed();
        result = contexts.back()->out;
        failed = 0;
    }
    if (!ran || result.ok)
        failedWhole(result, ran);
    if (failedAt)
        *failedAt = failed;
    return result;
}

} // namespace bizcore
