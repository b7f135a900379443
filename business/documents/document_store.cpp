// The document store's shared pieces: the stored head's reads and the
// small helpers every step uses (storeparts), the contexts a save and a
// delete hand their kinds' hooks, and the store's failure texts.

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

namespace storeparts {

rt::Transaction& db() { return rt::sqlca(); }

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

// Whether the table has the stamp: a database its connect could not
// upgrade is saved as before.
bool hasStamp(const QString& table)
{
    const rt::TableColumns* cols = db().tableColumns(table);
    return cols && cols->find(kStamp);
}

// The read of the stored head by key, and the columns it names.
rt::Transaction::Query storedRead(const DocumentStoreSpec& s, const brix::ShopScope& shop, const Value& key,
                                  bool stamped, bool locked, QStringList& cols)
{
    cols = {s.numberColumn};
    if (stamped)
        cols << kStamp;
    if (s.partner != PartnerSide::None && !s.partnerColumn.isEmpty())
        cols << s.partnerColumn;
    for (const QString& c : s.storedColumns + s.keptColumns)
        if (!cols.contains(c, Qt::CaseInsensitive))
            cols << c;
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4%5")
                .arg(cols.join(QStringLiteral(", ")), s.headTable, s.keyColumn, shop.andCond(),
                     locked ? QStringLiteral(" FOR UPDATE") : QString()),
            shop.bound({key})};
}

void keepStored(const QStringList& cols, const QList<Value>& row, QHash<QString, Value>& out)
{
    for (int i = 0; i < cols.size(); ++i)
        out.insert(cols[i].toLower(), row.value(i));
}

// The stored head's columns by key, in small letters; false when there is none.
bool readStored(const DocumentStoreSpec& s, const brix::ShopScope& shop, const Value& key, QHash<QString, Value>& out,
                bool stamped, bool locked)
{
    QStringList cols;
    const rt::Transaction::Query q = storedRead(s, shop, key, stamped, locked, cols);
    QList<Value> row;
    if (db().selectInto(q.sql, q.params, row) != 0)
        return false;
    keepStored(cols, row, out);
    return true;
}

// A column name as every save before spelt it, sharing its characters: a
// writer tells the columns of its last row by them without comparing them.
QString keptName(const QString& name)
{
    thread_local QSet<QString> names;
    return *names.insert(name);
}

QString partnerTable(PartnerSide p)
{
    return p == PartnerSide::Supplier ? QStringLiteral("T_Supplier") : QStringLiteral("T_Customer");
}

brix::ShopScope shopOf(const DocumentStoreSpec& s) { return s.shop ? brix::shopScope(*s.shop) : brix::shopScope(); }

// Whether the master data holds the document's partner: a count of its code.
rt::Transaction::Query partnerCountQuery(const DocumentStoreSpec& s, const brix::ShopScope& shop,
                                         const QString& partnerId)
{
    const QString codeColumn = s.partner == PartnerSide::Supplier ? QStringLiteral("SuppID") : QStringLiteral("CustID");
    // The code's type said: a blank one asks the server nothing.
    return {QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = CAST(? AS CITEXT)%3")
                .arg(partnerTable(s.partner), codeColumn, shop.andCond()),
            shop.bound({partnerId})};
}

// Which of the codes the master data holds.
rt::Transaction::Query knownProductsRead(const brix::ShopScope& shop, const QStringList& codes)
{
    QList<Value> params;
    for (const QString& code : codes)
        params << code;
    // None: a read that finds none.
    const QString marks = codes.isEmpty() ? QStringLiteral("NULL")
                                          : QStringList(codes.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    shop.bind(params);
    return {QStringLiteral("SELECT ProductID FROM T_Product WHERE ProductID IN (%1)%2").arg(marks, shop.andCond()),
            params};
}

bool newProductKeysRead(const brix::ShopScope& shop, const QStringList& codes, int more, rt::Transaction::Query& q)
{
    const QString table = QStringLiteral("T_Product");
    if (rt::Transaction::Query byStatement; !db().nextKeysQuery({{table, 1}}, byStatement))
        return false;
    QList<Value> params;
    QStringList marks;
    for (const QString& code : codes) {
        marks << QStringLiteral("(CAST(? AS CITEXT))");
        params << code;
    }
    if (marks.isEmpty())
        marks << QStringLiteral("(CAST(NULL AS CITEXT))");
    params << Value(qint32(more));
    shop.bind(params);
    params << Value(table);
    // Codes compare as the master data's do, without regard to case.
    q = {QStringLiteral("WITH c(code) AS (VALUES %1), u AS (SELECT COUNT(DISTINCT c.code) + CAST(? AS INTEGER) AS n "
                        "FROM c WHERE c.code IS NOT NULL AND NOT EXISTS (SELECT 1 FROM T_Product p WHERE p.ProductID "
                        "= c.code%2)) SELECT u.n, CASE WHEN u.n > 0 THEN rt_next_key(CAST(? AS TEXT), CAST(u.n AS "
                        "INTEGER)) END FROM u")
             .arg(marks.join(QStringLiteral(", ")), shop.andCond(QStringLiteral("p"))),
         params};
    return true;
}

bool newPartnerKeyRead(const DocumentStoreSpec& s, const brix::ShopScope& shop, const QString& partnerId,
                       rt::Transaction::Query& q)
{
    const QString table = partnerTable(s.partner);
    if (rt::Transaction::Query byStatement; !db().nextKeysQuery({{table, 1}}, byStatement))
        return false;
    const QString codeColumn = s.partner == PartnerSide::Supplier ? QStringLiteral("SuppID") : QStringLiteral("CustID");
    QList<Value> params{partnerId};
    shop.bind(params);
    params << Value(table);
    q = {QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = CAST(? AS CITEXT)%3) THEN "
                        "rt_next_key(CAST(? AS TEXT), 1) END")
             .arg(table, codeColumn, shop.andCond()),
         params};
    return true;
}

// Removes the rows of table whose column holds value, within the shop.
int removeRows(const brix::ShopScope& shop, const QString& table, const QString& column, const Value& value)
{
    return db().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?%3").arg(table, column, shop.andCond()),
                        shop.bound({value}));
}

} // namespace storeparts

using namespace storeparts;

namespace {

// The lines of a document kind that has none (a money row).
rt::DataStore& noLines()
{
    static rt::DataStore none;
    return none;
}

} // namespace

SaveContext::SaveContext(const DocumentStoreSpec& s, const StoredDocument& d, brix::ShopUnit& u)
    : spec(s), doc(d), unit(u), lines(d.lines ? *d.lines : noLines()), shop(shopOf(s)), head(db(), s.headTable)
{
    recalc.setShop(shop);
    lineCount = d.lines ? lines.rowCount() : 0;
    billNo = d.billNo;
    showNo = d.showNo;
    partnerId = d.partnerId;
}

bool SaveAnswers::keep(const QList<SaveRead>& reads, const QList<rt::RowSet>& answers)
{
    for (qsizetype i = 0; i < reads.size() && i < answers.size(); ++i) {
        const QString& name = reads.at(i).name.isEmpty() ? reads.at(i).step : reads.at(i).name;
        if (m_answers.contains(name))
            return false;
        m_answers.insert(name, answers.at(i));
    }
    return true;
}

const rt::RowSet& SaveAnswers::operator[](const QString& name) const
{
    static const rt::RowSet none;
    const auto it = m_answers.constFind(name);
    return it == m_answers.cend() ? none : *it;
}

qint64 SaveContext::newKey(const QString& table)
{
    const qint64 taken = takenKeys.take(table);
    return taken > 0 ? taken : NumberService::nextKey(table);
}

QString SaveContext::clockCode(const QString& table, const QString& column, const QString& tail)
{
    QSet<QString>& made = m_made[table.toLower()];
    QString code;
    const auto it = clockAnswers.constFind(table.toLower());
    if (it != clockAnswers.cend())
        code = brix::freeClockCode(doc.now, {*it}, made, tail).value_or(QString());
    // Not read, or that hour full: the hours after it, one a round trip.
    if (code.isEmpty())
        code = brix::laterClockCode(rt::sqlca(), shop, {{table, column}}, doc.now, made, tail,
                                    it != clockAnswers.cend() ? 1 : 0);
    if (!code.isEmpty())
        made.insert(code.toLower());
    return code;
}

bool SaveContext::madeCode(const QString& table, const QString& code) const
{
    return m_made.value(table.toLower()).contains(code.toLower());
}

bool SaveContext::headNamed(const QString& partnerName, const QString& box, bool translate)
{
    if (numberMissing())
        return refuse(QStringLiteral("单号不能为空！"), translate, box);
    if (partnerName.isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"), translate, box);
    return true;
}

bool SaveContext::refuse(const QString& message, bool translate, const QString& focus, int markRow)
{
    out.ok = false;
    out.message = message;
    out.translate = translate;
    out.focus = focus;
    out.markRow = markRow;
    if (out.step.isEmpty())
        out.step = QStringLiteral("check");
    return false;
}

std::function<bool(const QString&, const QString&)> SaveContext::refusing()
{
    return [this](const QString& step, const QString& message) {
        out.step = step;
        return refuse(message);
    };
}

bool SaveContext::fail(const QString& step, int number)
{
    out.step = step;
    // A text too long for its column was refused before it was sent: the
    // refusal names the field, and nothing failed.
    // So was a write whose guard found the data changed, or a unit its lock
    // refused: their own texts say why.
    if (db().sqlDBCode() == rt::sqlengine::kCodeTooLong || db().sqlDBCode() == rt::sqlengine::kCodeRefused)
        return refuse(db().sqlErrText());
    // Another session held the lock past the wait: nothing of the step.
    if (const QString held = DocumentStore::heldText(); !held.isEmpty())
        return refuse(held);
    if (spec.failure)
        return refuse(spec.failure(step, DocumentStore::failureText()));
    if (spec.failMessage)
        return refuse(spec.failMessage(*this, step, number) + DocumentStore::failureText());
    return refuse(spec.failText.arg(number) + DocumentStore::failureText());
}

bool SaveContext::stepFailed()
{
    out.step = unit.failedStep();
    if (unit.refused())
        return refuse(unit.refusal());
    if (!unit.failureSays().isEmpty() && db().sqlDBCode() != rt::sqlengine::kCodeTooLong)
        return refuse(DocumentStore::failedText(unit.failureSays()));
    return fail(out.step, unit.failureNumber());
}

bool DeleteContext::refuse(const QString& message)
{
    out.ok = false;
    out.message = message;
    return false;
}

std::function<bool(const QString&, const QString&)> DeleteContext::refusing()
{
    return [this](const QString& step, const QString& message) {
        out.step = step;
        return refuse(message);
    };
}

bool DocumentStoreSpec::coherent(QString* why) const
{
    const auto unsound = [why](const char* rule) {
        if (why)
            *why = QString::fromLatin1(rule);
        return false;
    };
    if (stockRule == StockRule::Rebuilt && !rebuilds)
        return unsound("a stock rebuilt from the documents reads the stored copy: rebuilds");
    if (stockRule == StockRule::ByAddress && !stock)
        return unsound("a stock moved by address moves nothing without its stock hook");
    if (stock && stockRule == StockRule::Rebuilt)
        return unsound("a stock hook beside a stock rebuilt from the documents counts the lines twice");
    if (stock && stockRule == StockRule::None)
        return unsound("a stock hook moves the stock of a kind that moves none");
    // The plan is read in the first trip of a save together, and only the
    // rebuild of the partner's totals writes it.
    if (planPartner && (!together || partner == PartnerSide::None || !(rebuilds || partnerTotals)))
        return unsound("planPartner plans totals no save together of its partner rebuilds");
    // Its partner is added to the rebuild only where the kind's own rows count.
    if (partnerAlwaysRebuilt && (partner == PartnerSide::None || !rebuilds))
        return unsound("partnerAlwaysRebuilt names a partner nothing rebuilds");
    // The master data is not asked: a partner it lacks is never added.
    if (partnerAlwaysRebuilt && newPartner)
        return unsound("partnerAlwaysRebuilt never asks whether newPartner must add the partner");
    return true;
}

DocumentStore::DocumentStore(DocumentStoreSpec spec) : m_spec(std::move(spec))
{
    Q_ASSERT_X(m_spec.coherent(), "DocumentStore", "the kind's stock and partner flags disagree (coherent)");
}

bool DocumentStore::connectionLost()
{
    return db().sqlDBCode() == rt::sqlengine::kCodeLost || db().unitLostConnection();
}

QString DocumentStore::failureText()
{
    // A unit that lost its connection stored nothing, whichever of its
    // statements met the loss first.
    return connectionLost() ? rt::sqlengine::lostChangesText() : db().sqlErrText();
}

QString DocumentStore::heldText()
{
    return rt::isBusyCode(db().sqlDBCode()) ? QStringLiteral("其他客户端正在使用这些数据，请稍后重试！") : QString();
}

QString DocumentStore::failedText(const QString& numbered)
{
    const QString held = heldText();
    return held.isEmpty() ? numbered + failureText() : held;
}

QString DocumentStore::deleteFailedText(const QString& said, const QString& failed)
{
    const QString held = heldText();
    if (!held.isEmpty())
        return held;
    const QString text = said.isEmpty() ? failed : said;
    const QString lost = rt::sqlengine::lostChangesText();
    return connectionLost() && !text.contains(lost) ? text + lost : text;
}

void DocumentStore::failedWhole(StoreOutcome& result, bool ran) const
{
    result.ok = false;
    result.step = ran ? QStringLiteral("commit") : QStringLiteral("start");
    const QString held = heldText();
    result.message = !held.isEmpty() ? held
        : m_spec.failure             ? m_spec.failure(result.step, failureText())
                         : m_spec.failText.arg(ran ? m_spec.steps.commit : m_spec.steps.start) + failureText();
}

} // namespace bizcore
