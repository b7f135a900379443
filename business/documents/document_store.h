#pragma once

// How a document kind is stored: one DocumentStoreSpec, no store code.
//
//   DocumentStoreSpec s;
//   s.name = "调拔单";                                   // log: 新增调拔单：… 修改… 删除…
//   s.headTable = "T_BillDb"; s.lineTable = "T_BillDbDetail";
//   s.numbers = NumberRule::transfer(); s.kind = DocKind::Transfer;
//   s.partner = PartnerSide::None;                        // or Customer / Supplier (+ columns)
//   s.keptColumns = {"IsPrint", "IsCheck"};               // what a re-save copies from the stored head
//   s.lineColumns = {"ProductID", "ProductName", "Amount", "Price", "Ph"}; // grid → line, same names
//   s.lineHeadColumns = {"NDate", "Ck", "Drck"};          // head → every line
//   s.prepareHead = [](SaveContext& c) { c.head.set("Ck", …); return true; };
//   DocumentStore(s).save(doc);  DocumentStore(s).remove(iid);
//
// What only one kind does goes into its hooks (checkStored, checkHead,
// checkLines, prepareHead, fillLine, afterLines, afterLog, beforeRemove); a
// hook refuses through SaveContext::refuse or fail and returns false. The
// store does the rest, always the same way, in one unit of the shop
// (brix::ShopUnit, run again when another client held the lock; a caller's
// unit already open joins it): the stored copy checked against the
// change stamp its editor loaded (StoredDocument::stamp), into a RecalcSet, the
// number proposed under the write lock or the typed one checked, line checks
// (generated product codes, required columns), the stored rows deleted, head
// and lines written through rt::RowWriter (journal rows when asked), products
// and partners the master data lacks, stock and totals of old and new
// versions rebuilt, the log, one commit. A refusal or failure leaves the
// database, the number and the caller's lines as they were, and says which
// step failed (StoreOutcome::step) with the database's text.

#include "business/documents/lost_answer.h"
#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/core/value.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace rt {
class DataStore;
}

namespace bizcore {

enum class PartnerSide { None, Customer, Supplier };

// One line column setting of T_Bill_Col that the line checks read.
struct LineColumn {
    QString colName;
    QString cnName;
    QString colType; // "数字": a zero is missing; else an empty text
    QString bt;      // "1": required
};

// The result of a save or delete.
struct StoreOutcome {
    bool ok = false;
    QString message;        // what to show when !ok ("" when something else already showed it)
    bool translate = false; // the message passes through f_lang
    QString focus;          // the field the focus moves to
    int markRow = 0;        // the line to make current and highlight
    QString step;           // the step that failed: "number", "head", "line 3", "recalculation", "log", …
    qint64 iid = 0;
    QString key; // the head's text key (DocumentStoreSpec::textKeys)
    QString billNo, showNo;
    // The number handed in (StoredDocument::billNo, the one proposed as the
    // editor started the document) was taken by another document since: the
    // save drew the next. False where it moved for another reason (the date,
    // a deletion) or stayed.
    bool numberTaken = false;
    QString partnerId; // as stored (a generated code for a new partner)
    // A save whose commit answer was lost, settled once connected again
    // (bizcore::settle): stored by that commit, or not and stored now, once;
    // or not known yet (!ok, message says so).
    LostAnswer lostAnswer = LostAnswer::None;
    // Its commit's answer was lost (brix::ShopUnit::answerLost), for a kind
    // that settles it itself (DocumentStoreSpec::settlesLostAnswer false).
    bool answerLost = false;
};

struct DocumentStoreSpec;

// One read of a kind that goes with the store's own (DocumentStoreSpec::reads):
// its failure names step (with number, as SaveContext::fail takes it). Its
// answer is found by its name, never by its place among the save's reads.
struct SaveRead {
    QString step;
    rt::Transaction::Query query;
    int number = 0;
    QString name; // its answer's name (SaveContext::answer), one read's only; "": the step's
};

// The answers of a save's reads by their names (SaveRead::name).
class SaveAnswers {
public:
    // The answers in the reads' order. False when two reads share a name:
    // one of them would answer for the other.
    bool keep(const QList<SaveRead>& reads, const QList<rt::RowSet>& answers);
    // An empty set when no read of the name was sent.
    const rt::RowSet& operator[](const QString& name) const;
    bool contains(const QString& name) const { return m_answers.contains(name); }

private:
    QHash<QString, rt::RowSet> m_answers;
};

// A document handed to the store.
struct StoredDocument {
    bool isNew = true;
    bool numberTyped = false; // the number was typed: it is checked, not proposed
    qint64 iid = 0;           // the stored document's key
    QString key;              // …its text key, for a kind with textKeys ("": a new one)
    QString billNo, showNo;
    QDate date; // numbers by this date
    QDateTime now;
    QString partnerId, partnerName;
    rt::DataStore* lines = nullptr;
    QList<LineColumn> columns; // line column settings, for the required-column check
    // The stores a new document's lines move (its store, a transfer's
    // receiving one too): a kind saved together plans their stock with its
    // first reads (RecalcSet::planStock).
    QStringList stockStores;
    // The change stamp the editor read when it loaded the stored document
    // (DocumentStore::storedStamp). A save over a stored document whose
    // stamp is another, or that is gone, is refused; unset: not checked (a
    // document no editor loaded).
    std::optional<qint64> stamp;
    // The partner the editor loaded with that copy: where it is another than
    // the document's, a kind saved together with planPartner plans its
    // totals in the first round trip too (the stamp tells the copy is it).
    std::optional<QString> storedPartner;
};

// What one save works on. Hooks read it and fill head.
struct SaveContext {
    SaveContext(const DocumentStoreSpec& spec, const StoredDocument& doc, brix::ShopUnit& unit);

    const DocumentStoreSpec& spec;
    const StoredDocument& doc;
    // The unit the save runs as. A hook queues a write with the commit as
    // every unit does: failing(step, number) and later(…), or a writer's
    // statements under queued(); on a file it runs at once, and false says
    // it failed. Its failure fails the save as fail(step, number) does, a
    // guard it does not meet refuses it with its refusal; failing()'s says
    // is the failure's own text instead, the database's after it.
    brix::ShopUnit& unit;
    rt::DataStore& lines;
    int lineCount = 0;
    // The shop whose rows these are (DocumentStoreSpec::shop).
    brix::ShopScope shop;

    // The stored copy: its columns (storedColumns, keptColumns, number,
    // partner) by name in small letters.
    bool stored = false;
    QHash<QString, rt::Value> storedRow;
    rt::Value storedValue(const QString& column) const { return storedRow.value(column.toLower()); }
    QString storedBillNo;
    // With storedLineSums, an edit saved together: the stored copy's lines
    // as read for the rebuild (RecalcSet::StoredLine), answered with the
    // first reads (storedLinesAhead: asked, known before the kind's reads).
    bool storedLinesAhead = false;
    rt::RowSet storedLines;

    // The number and key the document is written under.
    QString billNo, showNo;
    qint64 iid = 0;
    QString key;               // with textKeys
    QString partnerId;         // the document's, a generated code once checkHead made one
    bool partnerAdded = false; // the save adds it to the master data (newPartner)

    // The head as the editor owns it; the store adds key, numbers and kept columns.
    rt::RowWriter head;
    RecalcSet recalc;
    StoreOutcome out;
    // Lines whose product code the check generated, with what they held.
    QList<std::pair<int, rt::Value>> generated;
    // Checked before the shop's lock (DocumentStoreSpec::firstHead): the
    // number is one the unit proposes, not known yet, and counts as given.
    bool numberToCome = false;
    bool numberMissing() const { return !numberToCome && billNo.isEmpty(); }
    // The head's number and its partner's name, neither asked of the server:
    // the first missing refuses ("单号不能为空！", "客户名称不能为空！"), the
    // focus on box; true when both are there.
    bool headNamed(const QString& partnerName, const QString& box, bool translate = false);
    // Set by checkHead: the first trip's answers left nothing to file (a
    // product's save whose stock stands as counted); the hooks' writes
    // commit alone, no number, head, lines, rebuild or log.
    bool nothingToFile = false;

    // A key of one of the alsoKeys tables: the one taken with the
    // head's, or (an edit, or taken already) the table's next.
    qint64 newKey(const QString& table);
    QHash<QString, qint64> takenKeys;

    // A code of table.column made from the clock at the document's time
    // (NumberService::clockCode): from the hour read with the save's first
    // reads where the kind names the column (DocumentStoreSpec::clockCodes),
    // none handed out twice; "" when the read failed.
    QString clockCode(const QString& table, const QString& column, const QString& tail = {});
    // Whether this save made that code: no row of the table holds it.
    bool madeCode(const QString& table, const QString& code) const;
    QHash<QString, rt::RowSet> clockAnswers; // by table, in small letters

    // Refusals and failures for hooks; both return false.
    bool refuse(const QString& message, bool translate = false, const QString& focus = {}, int markRow = 0);
    // "数据保存没有成功N！" (DocumentStoreSpec::failText) + the database's text.
    bool fail(const QString& step, int number);
    // A refusal as a writer outside the store gives it (StockMoves::Refuse):
    // the step the save stopped at, and what it says.
    std::function<bool(const QString& step, const QString& message)> refusing();

    // The answer of the kind's read (DocumentStoreSpec::reads) by its name,
    // never by its place, so that a read added in front of it moves nothing;
    // an empty set when the save sent no read of the name.
    const rt::RowSet& answer(const QString& name) const { return answers[name]; }
    bool answered(const QString& name) const { return answers.contains(name); }
    // …of a read that needs the stored copy (DocumentStoreSpec::storedReads).
    const rt::RowSet& storedAnswer(const QString& name) const { return storedAnswers[name]; }
    bool storedAnswered(const QString& name) const { return storedAnswers.contains(name); }
    SaveAnswers answers, storedAnswers;
    // The outcome of the unit's queued write that failed or was refused
    // (ShopUnit::stepFailed): out says it; false.
    bool stepFailed();

private:
    QHash<QString, QSet<QString>> m_made; // by table, codes in small letters
};

struct DeleteContext {
    const DocumentStoreSpec& spec;
    // The unit the delete runs as: with deleteTogether a hook queues its
    // writes with the commit there (ShopUnit::later; a file runs them now).
    brix::ShopUnit& unit;
    brix::ShopScope shop;
    qint64 iid = 0;
    QString billNo;
    QHash<QString, rt::Value> storedRow;
    rt::Value storedValue(const QString& column) const { return storedRow.value(column.toLower()); }
    RecalcSet recalc;
    StoreOutcome out;
    bool refuse(const QString& message);
    // …as SaveContext::refusing gives it.
    std::function<bool(const QString& step, const QString& message)> refusing();
    QString key; // with textKeys
    // With deleteTogether: the lines the kind's hook read, as many as the
    // delete must remove (-1: any).
    int lines = -1;
};

// What a document with no line is refused with, in every store and till.
QString noLinesText();

struct DocumentStoreSpec {
    QString name;                 // "送货单": "新增送货单：", "修改送货单：", "删除送货单："
    QString headTable, lineTable; // no line table: a document without lines (a money row)
    QString keyColumn = QStringLiteral("IID");
    // Head and line keys are texts, a new GUID each (StoredDocument::key),
    // instead of the table's next whole number.
    bool textKeys = false;
    QString numberColumn = QStringLiteral("BillNO"); // also joins the lines to the head
    QString shownColumn = QStringLiteral("ShowNO");
    NumberRule numbers;
    DocKind kind = DocKind::Delivery;
    // The shop the document belongs to; unset: the session's. On a chain's
    // database its RegID goes into head, lines and every row the store adds,
    // and the stored copy, numbers, products and partners are found among
    // its rows; a first-edition database has no shops. The log and the
    // rebuilt totals are the session's shop's: a shop's login writes no other.
    std::optional<qint32> shop;

    PartnerSide partner = PartnerSide::None;
    QString partnerColumn, partnerNameColumn; // "CustID", "CustName" of head and lines

    // Head columns read from the stored copy for the hooks, and those the
    // re-save copies from it unchanged (printed mark, approver, void, ...).
    QStringList storedColumns;
    QStringList keptColumns;
    // Tables whose rows go with the document: {table, column}, the column
    // holding the head's key.
    QList<std::pair<QString, QString>> linkedByKey;
    // Tables a new document's hooks take one key of (SaveContext::newKey):
    // taken with the head's and lines' keys, on a chain's server in one
    // statement.
    QStringList alsoKeys;
    // Columns (table, column) whose codes a hook makes from the clock
    // (SaveContext::clockCode); product codes the line check makes go
    // without naming.
    QList<std::pair<QString, QString>> clockCodes;

    // A new document saved in two round trips on a server: every read of the
    // save together (selectMany), the number's, the keys, whether the
    // partner is known, the clock's codes and the kind's (reads, answered
    // into SaveContext::answers before checkHead), and head, lines, a new
    // partner and the hooks' writes (SaveContext::unit) sent with the
    // commit. A typed number is saved as without it; a kind whose numbers
    // are always typed reads none (its hooks may set it). A stored copy is
    // read with the others, then the kind's reads that need it (storedReads,
    // answered into SaveContext::storedAnswers before checkStored) in a
    // trip of their own where it has any; its rows are removed with the
    // commit.
    bool together = false;
    // An edit's read of its stored lines for the rebuild carries their sums
    // too (RecalcSet::storedReads' lineSums), for the kind's stock test to
    // take from SaveContext::storedLines rather than read them again.
    bool storedLineSums = false;
    std::function<QList<SaveRead>(SaveContext&)> reads;
    std::function<QList<SaveRead>(SaveContext&)> storedReads;
    // Together, with a customer the kind knows has totals (a member) or a
    // supplier: their kept figures read in the first round trip too, so that
    // the totals go with the commit (RecalcSet::planCustomer, planSupplier).
    // Not for a walk-in's code,
    // whose every document the read would sum.
    bool planPartner = false;
    // The kind's own rows count in no partner's totals, but rows its hooks
    // write beside them do (a repair order's payments): the store rebuilds
    // the partners the hooks add to SaveContext::recalc (PaymentBook::write
    // adds its row's partner with the row's date) with the save's commit,
    // though it rebuilds nothing else (rebuilds false), the document's
    // partner planned in the first trip where planPartner says so.
    bool partnerTotals = false;
    // Together, also read in the first round trip: the lines' products the
    // master data holds, the stock of a new document's lines
    // (StoredDocument::stockStores); the products the save adds, the rebuilt
    // stock and the log row (no read) then go with the commit.

    // Line columns taken from the grid by the same name (those the grid
    // lacks are left out), and those copied from the head into every line.
    QStringList lineColumns;
    QStringList lineHeadColumns;
    QStringList emptyTextColumns; // a null becomes ""
    QStringList trimmedColumns;   // texts written trimmed
    QString lineProductColumn = QStringLiteral("ProductID");
    // Line columns naming the stores whose stock a line moves (a transfer: Ck and Drck).
    QStringList stockColumns{QStringLiteral("Ck")};
    QString batchColumn = QStringLiteral("Ph");

    // Line checks.
    QString emptyMessage = noLinesText(); // "": an empty document stops silently
    bool generateCodes = false;           // a line without product code gets the clock code + its row number
    bool requiredColumns = false;         // the settings' required columns ("Bt") must hold a value
    // Products the master data lacks are added: the hook fills a T_Product
    // row (key and code are set); none when it is empty.
    std::function<void(SaveContext&, int row, rt::RowWriter&)> newProduct;
    // A partner the master data lacks is added the same way.
    std::function<void(SaveContext&, rt::RowWriter&)> newPartner;
    // The partner's totals are rebuilt whether or not the master data holds
    // it (a money row, whose rules rebuild its partner without asking): no
    // read of the master row decides it. The rebuild writes no figures where
    // there is no row, as the full recount does.
    bool partnerAlwaysRebuilt = false;
    // f_upload rows for head and lines.
    bool journal = false;
    // How the kind's stock moves, the one switch of it: not at all
    // (quotations, sales orders); rebuilt from the documents, its stock rows
    // locked with the first reads (every first edition kind); or moved by
    // address by the kind's own stock hook (the chain's till and repair
    // desk, whose relative, guarded writes are their hot path), the stores
    // of its lines then not rebuilt.
    enum class StockRule { None, Rebuilt, ByAddress };
    StockRule stockRule = StockRule::Rebuilt;
    bool rebuildsStock() const { return stockRule == StockRule::Rebuilt; }
    // Whether the kind's own rows count in its partner's totals, which the
    // save rebuilds, and the rebuild reads the kind's stored copy (false:
    // quotations, sales orders and the repair desk's orders, whose payment
    // rows count instead: partnerTotals). A stock rebuilt from the documents
    // needs it.
    bool rebuilds = true;

    // Failure texts: failText with the step's number, as the editors number them.
    QString failText = QStringLiteral("数据保存没有成功%1！");
    struct Steps {
        int start = 1, number = 1, stored = 1, deleteHead = 1, deleteLines = 2, read = 3, recalc = 4, head = 5,
            lines = 5, products = 6, partner = 7, commit = 5;
        int log = 0; // 0: the log's failure has no text of the save's (f_log showed the database's)
    } steps;
    // A kind whose steps fail with texts of their own: the text for a step
    // ("head", "line 3", …) and its number; the database's text follows it.
    std::function<QString(const SaveContext&, const QString& step, int number)> failMessage;
    // A kind that words each failure whole, the commit's and the start's
    // too, placing the database's text (why) itself: instead of failText
    // and failMessage.
    std::function<QString(const QString& step, const QString& why)> failure;
    QString numberInUse = QStringLiteral("单号已经被使用，请重新输入单号！");
    QString deleteFailed; // "" : "删除" + name + "失败！"
    // A delete's text when removing the head or the lines fails ("删除调拔单失败3！"); "": deleteFailed.
    QString deleteHeadFailed, deleteLinesFailed;
    // …when removing the rows linked by key (a note's waybill) fails; "": deleteFailed.
    QString deleteLinkedFailed;
    // …when the stock and partner totals cannot be rebuilt after it; "": deleteFailed.
    QString deleteRecalcFailed;
    // The delete's failure text is followed by the database's text.
    bool deleteShowsError = false;
    // A save whose commit answer was lost is settled by the head key its
    // attempt took (an edit by the change stamp it wrote): asked under the
    // shop's lock once connected again, then answered as stored or stored
    // once (bizcore::settle), recorded for the window to tell in the words
    // of lostUnit. false: the kind settles it itself.
    bool settlesLostAnswer = true;
    LostUnit lostUnit = LostUnit::Document;

    using Hook = std::function<bool(SaveContext&)>;
    Hook checkStored; // the stored copy may be changed (rights, approved, voided)
    Hook checkHead;   // head checks after the number; may set partnerId
    Hook checkLines;  // stock tests and the like, under the write lock
    // One line's own checks, run for each line before its code is generated
    // and its required columns are checked, so that a line is checked whole
    // before the next.
    std::function<bool(SaveContext&, int row)> checkLine;
    // The checks the kind makes before its first one that asks the
    // server, made before the shop's lock is taken so that their refusal
    // waits on no trip inside it (in the unit they run again and pass): the
    // head's (firstHead, SaveContext::numberToCome), a document without
    // lines where emptyFirst, the lines' (firstLines), then where
    // eachLineFirst each line's checkLine and required columns, a code the
    // unit generates counting as given. None for a typed number, which is
    // checked against the stored ones first, nor for an edit of a kind
    // that checks its stored copy (checkStored).
    Hook firstHead, firstLines;
    bool emptyFirst = false, eachLineFirst = false;
    Hook prepareHead;                                                    // fills head
    std::function<bool(SaveContext&, int row, rt::RowWriter&)> fillLine; // after the shared columns
    Hook beforeDelete; // reads what the delete takes away (a waybill's kept columns)
    Hook afterLines;   // rows beside the document (waybill, payment record, card)
    // A kind whose stock moves by address (stockRule): its own step, after
    // the lines, in the unit (each line's change applied to its stock row).
    Hook stock;
    Hook afterLog; // what follows the log (arrears chain, order marks)
    // The message of a failed recalculation; default failText with steps.recalc and what failed.
    std::function<QString(const SaveContext&, const RecalcSet&)> recalcFailed;
    // The log text; default "新增"/"修改" + name + "：" + number; "" writes none.
    std::function<QString(const SaveContext&)> logText;

    // A delete whose reads were sent ahead with others (removeAhead) and
    // whose writes go with the commit: the head removed only as it was read
    // (key and, where the table has it, change stamp), the lines only as
    // many as the hook read (DeleteContext::lines), each refused otherwise
    // (Transaction::rowsRefusedText). The hook queues its writes too
    // (DeleteContext::unit).
    bool deleteTogether = false;
    // A delete writes the journal's "delete" rows of its head and lines
    // (f_upload's), the lines' keys read with its reads.
    bool journalDeletes = false;
    // A document already gone when its delete reads it is no failure:
    // nothing of it is left to delete.
    bool deleteGoneDone = false;
    // Inside the unit, before anything is removed: the kind's own checks and
    // the writes its delete adds (a note's arrears, a repair order's parts and
    // payments given back).
    std::function<bool(DeleteContext&)> beforeRemove;
    std::function<QString(const DeleteContext&)> deleteLogText;

    // Whether the stock switch, the stock hook and the partner flags agree:
    // false, with why, for a combination that would move nothing or count
    // twice (a stock rebuilt without rebuilds, moved by address without a
    // stock hook or by a hook beside a rebuild, a plan or a partner
    // "always rebuilt" that nothing rebuilds, a newPartner never asked).
    bool coherent(QString* why = nullptr) const;
};

// The product a line adds to the master data: its name and pinyin, the
// dimensions ("" for none), unit, weight and the line's price; no category,
// cost 0 (a newProduct hook).
void writeLineProduct(SaveContext& c, int row, rt::RowWriter& product);
// The customer a document adds from its head: name and pinyin, address,
// telephone, contact, nothing owed (a newPartner hook, after prepareHead).
void writeHeadCustomer(SaveContext& c, rt::RowWriter& customer);

// The log's record of a modified document: the record its editor kept at
// loading (load::linesBefore), "修改后", then "|" code "--" quantity of each
// of the first count lines as saved; a missing code or quantity is empty.
// At most `most` characters where given.
QString changeRecord(const QString& before, const rt::DataStore& lines, int count, int most = -1);

class DocumentStore {
public:
    explicit DocumentStore(DocumentStoreSpec spec);
    const DocumentStoreSpec& spec() const { return m_spec; }

    StoreOutcome save(const StoredDocument& doc) const;
    // Several new documents of the kind saved as one unit, all or none:
    // together on a server in the two round trips one document takes (every
    // document's reads in the trip that takes the lock, the stock rows and
    // plan of all their lines and each partner's plan once among them; every
    // write with the commit), each number the serial after the one before,
    // what they all moved rebuilt once. ok: saved holds each one's outcome.
    // Else the outcome of the one refused or failed, which (from 1) in
    // failedAt (0: the commit). The hooks tell the documents apart by
    // SaveContext::doc; a lost commit answer is not settled (the caller
    // finds what was stored), and a kind that makes codes from the clock
    // saves one document at a time.
    StoreOutcome saveAll(const QList<StoredDocument>& docs, QList<StoreOutcome>* saved = nullptr,
                         int* failedAt = nullptr) const;
    StoreOutcome remove(qint64 iid) const;
    StoreOutcome remove(const QString& key) const; // a kind with textKeys
    // The stored head's read of a delete, sent ahead with others (a list's
    // question and the kind's own reads): remove takes its answer. Given
    // the unit the delete will be part of, its collector also plans the
    // rebuild over the stored lines in the same trip.
    void removeAhead(rt::ReadAhead& ahead, const rt::Value& key) const;
    void removeAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, const rt::Value& key) const;

    // A new text key, as the server's NewID() writes it.
    static QString newTextKey();

    // The change stamp of the stored document of key in headTable, within
    // the session's shop, read before the editor reads the document itself:
    // a save another client commits in between then makes this editor's save
    // refused, never lost. Unset where the table has no stamp (a database
    // its connect could not upgrade) or the document is not there.
    static std::optional<qint64> storedStamp(const QString& headTable, const rt::Value& key,
                                             const QString& keyColumn = QStringLiteral("IID"));
    // Its read, to send ahead with an editor's other opening reads.
    static rt::Transaction::Query storedStampRead(const QString& headTable, const rt::Value& key,
                                                  const QString& keyColumn = QStringLiteral("IID"));
    // The texts of a refused save over a document changed or removed since it was loaded.
    // What follows a failed step's numbered text: the database's text, or
    // for a unit that lost its server connection the engine's sentence for it.
    static QString failureText();
    // "其他客户端正在使用这些数据，请稍后重试！" when sqlca's last failure
    // was a wait for another session's lock that ran out (or a deadlock the
    // server broke): every save and delete, the till's too, says it alone.
    // "" for any other failure.
    static QString heldText();
    // A failed step's whole text: heldText() where that is why it failed,
    // else numbered followed by failureText().
    static QString failedText(const QString& numbered);
    // A failed delete's: heldText() where that is why it failed, else said
    // (failed where it is empty), the engine's sentence after it where the
    // connection was lost.
    static QString deleteFailedText(const QString& said, const QString& failed);
    // Whether sqlca's last failure, or its unit's, was the server connection lost.
    static bool connectionLost();
    static QString changedText();
    static QString removedText();

private:
    // A unit that ended without a step of its own failing (refused at its
    // start, or at its commit): result told so, in the store's texts.
    void failedWhole(StoreOutcome& result, bool ran) const;
    struct LostSave;
    // One save, its retries when another client held the lock included;
    // lost, when given, says whether its commit answer was lost and what
    // it wrote under.
    StoreOutcome attempt(const StoredDocument& doc, LostSave* lost) const;
    StoreOutcome settleLostSave(const StoredDocument& doc, LostSave lost, StoreOutcome failed) const;
    StoreOutcome removeKey(const rt::Value& key) const;
    // A delete's reads by the stored head's key: what it rebuilds (the
    // stored lines' keys and dates, its partner), and its lines' keys.
    QList<rt::Transaction::Query> storedRecalcReads(const rt::Value& key) const;
    rt::Transaction::Query storedLinesRead(const rt::Value& key) const;
    bool saveOnce(SaveContext& c) const;
    // The checks before the lock (DocumentStoreSpec::firstHead): false and
    // out the refusal when one refuses.
    bool checkedFirst(const StoredDocument& doc, StoreOutcome& out) const;
    bool removeOnce(DeleteContext& c) const;
    // A delete's rebuild and log, once its rows are removed.
    bool removedRest(DeleteContext& c) const;
    DocumentStoreSpec m_spec;
};

} // namespace bizcore
