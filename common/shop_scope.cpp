#include "common/shop_scope.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/insert_values.h"
#include "runtime/sql/chain_server.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace brix {

namespace {

const QString regIdColumn = QStringLiteral("RegID");
// The shop's key compared as the text it is: the office's key is the empty
// text, which a server would otherwise have to describe the statement for
// (a round trip of its own inside a unit) before binding it.
const QString regIdMark = QStringLiteral(" = CAST(? AS CITEXT)");

// The words of a SELECT outside literals and brackets, with where each starts.
struct Word {
    QString text; // small letters
    qsizetype at;
};

QList<Word> topLevelWords(const QString& sql)
{
    QList<Word> words;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && !(sql.at(j) == c && !(j + 1 < n && sql.at(j + 1) == c)))
                j += sql.at(j) == c ? 2 : 1;
            i = j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if ((c.isLetterOrNumber() || c == u'_')
                   && (i == 0
                       || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == u'_' || sql.at(i - 1) == u'.'))) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'.'))
                ++j;
            if (depth == 0)
                words.append({sql.mid(i, j - i).toLower(), i});
            i = j - 1;
        }
    }
    return words;
}

} // namespace

qint32 shopKey() { return gv_regid; }

QString regIdText(qint32 key) { return key == 0 ? QString() : QString::number(key); }

bool serverDatabase(rt::Transaction& t) { return t.isConnected() && t.databasePath().isEmpty(); }

bool chainDatabase(rt::Transaction& t) { return t.isChainDatabase(); }

QString ShopScope::cond(const QString& alias) const
{
    if (!active)
        return QStringLiteral("1 = 1");
    return (alias.isEmpty() ? QString() : alias + u'.') + regIdColumn + regIdMark;
}

QString ShopScope::andCond(const QString& alias) const
{
    return active ? QStringLiteral(" AND ") + cond(alias) : QString();
}

QString ShopScope::insertColumn() const { return active ? QStringLiteral(", ") + regIdColumn : QString(); }

QString ShopScope::insertMark() const { return active ? QStringLiteral(", CAST(? AS CITEXT)") : QString(); }

void ShopScope::bind(QList<rt::Value>& params) const
{
    if (active)
        params << rt::Value(regId);
}

void ShopScope::write(rt::RowWriter& row) const
{
    if (active)
        row.set(regIdColumn, regId);
}

void ShopScope::write(rt::DataStore& ds) const
{
    if (active)
        rt::setInsertValue(ds, regIdColumn, rt::Value(regId));
}

void ShopScope::where(rt::RowWriter& row) const
{
    if (active)
        row.where(regIdColumn, regId);
}

bool ShopScope::confine(rt::DataStore& ds) const
{
    if (!active)
        return true;
    const QString sql = ds.getSQLSelect();
    const QList<Word> words = topLevelWords(sql);
    static const QStringList ends{QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("having"),
                                  QStringLiteral("limit")};
    qsizetype from = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].text == u"union" || words[i].text == u"intersect" || words[i].text == u"except")
            return false;
        if (from < 0 && words[i].text == u"from")
            from = i;
    }
    if (from < 0 || from + 1 >= words.size())
        return false;
    // The first table, by its alias when it has one.
    QString table = words[from + 1].text;
    if (from + 2 < words.size()) {
        const QString next = words[from + 2].text;
        static const QStringList notAlias{QStringLiteral("where"), QStringLiteral("join"),    QStringLiteral("left"),
                                          QStringLiteral("inner"), QStringLiteral("cross"),   QStringLiteral("group"),
                                          QStringLiteral("order"), QStringLiteral("limit"),   QStringLiteral("having"),
                                          QStringLiteral("on"),    QStringLiteral("natural"), QStringLiteral("right"),
                                          QStringLiteral("full")};
        if (next == u"as" && from + 3 < words.size())
            table = words[from + 3].text;
        else if (!notAlias.contains(next))
            table = next;
    }
    const QString condition = table + u'.' + regIdColumn + regIdMark;
    // The condition goes before what follows the WHERE clause, the clause
    // itself bracketed: an OR in it must not reach past the shop.
    qsizetype where = -1, end = sql.size();
    for (qsizetype i = from + 1; i < words.size(); ++i) {
        if (where < 0 && words[i].text == u"where") {
            where = i;
        } else if (ends.contains(words[i].text)) {
            end = words[i].at;
            break;
        }
    }
    QString scoped;
    if (where >= 0) {
        const qsizetype at = words[where].at + 5;
        scoped = sql.left(at) + u' ' + condition + QStringLiteral(" AND (") + sql.mid(at, end - at).trimmed()
            + QStringLiteral(") ") + sql.mid(end);
    } else {
        scoped = sql.left(end).trimmed() + QStringLiteral(" WHERE ") + condition + u' ' + sql.mid(end);
    }
    return ds.setSQLSelect(scoped, {rt::Value(regId)}) == 1;
}

QString ShopScope::confineEach(const QString& select, int* marks) const
{
    *marks = 0;
    if (!active)
        return select;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\w+)(?:\\s+(?:AS\\s+)?(\\w+))?\\s+WHERE\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = from.globalMatch(select); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString alias = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
        out += QStringView(select).mid(at, m.capturedEnd() - at);
        out += alias + u'.' + regIdColumn + regIdMark + QStringLiteral(" AND ");
        at = m.capturedEnd();
        ++*marks;
    }
    return out + select.mid(at);
}

ShopScope shopScope(rt::Transaction& t) { return shopScope(shopKey(), t); }

ShopScope shopScope(qint32 key, rt::Transaction& t)
{
    ShopScope s;
    s.active = chainDatabase(t);
    s.regId = regIdText(key);
    return s;
}

ReportRead::ReportRead(qint32 shop, rt::Transaction& t) : m_t(t)
{
    if (shop == 0 || !serverDatabase(t) || !t.isChainDatabase() || t.loginShop() != QString() || t.transactionOpen())
        return;
    // For the session, as long as the read lasts: every statement of it
    // (and nothing after it) sees the shops, and none writes. The shops'
    // tables keep no value statistics, so the planner takes a period's
    // notes for a row and would look each one's lines up, or scan a whole
    // index per note where the join is by an expression: the office's
    // reads, over many shops' rows, join by hashing each side once, in
    // memory. Taken for a few rows, a year's lines would be sorted whole to
    // be grouped: sorting off, they are hashed into their groups, in memory
    // enough for a year's groups of shop, customer and day with their sums
    // (260 MB at 40 shops of 20,000 sales: they went to disk at 64 MB). A sort
    // nothing else does still runs, but its penalty in the plan's cost
    // would bring the expression compiler in, which costs a report more
    // than it saves: off too.
    const std::shared_ptr<Answer> answer = m_answer;
    m_active = t.enterScope(
        {QStringLiteral("SELECT set_config(?, ?, false), pg_is_in_recovery(), "
                        "set_config('default_transaction_read_only', 'on', false), "
                        "set_config('enable_nestloop', 'off', false), set_config('work_mem', '160MB', false), "
                        "set_config('enable_sort', 'off', false), set_config('jit', 'off', false)"),
         {rt::Value(QString::fromLatin1(rt::kChainReportShopSetting)),
          rt::Value(shop == kEveryShop ? QStringLiteral("*") : regIdText(shop))}},
        [answer](const QList<QByteArray>* row) {
            answer->answered = true;
            answer->set = row != nullptr;
            answer->standby = row && row->value(1) == "t";
        });
}

ReportRead::~ReportRead()
{
    if (!m_active)
        return;
    // Each setting back to the session's own.
    m_t.leaveScope({QStringLiteral("SELECT set_config(?, '', false), (SELECT count(set_config(name, reset_val, false)) "
                                   "FROM pg_settings WHERE name IN ('default_transaction_read_only', "
                                   "'enable_nestloop', 'work_mem', 'enable_sort', 'jit'))"),
                    {rt::Value(QString::fromLatin1(rt::kChainReportShopSetting))}});
}

bool ReportRead::intact() const { return m_active && m_t.scopeIntact(); }

bool ReportRead::sendNow()
{
    if (!m_active)
        return false;
    QList<rt::Value> row;
    if (!m_answer->answered)
        m_t.selectInto(QStringLiteral("SELECT 1"), {}, row);
    return m_answer->answered && m_answer->set && intact();
}

namespace {

constexpr int kStandbyRetryMs = 60000;

// A standby idle longer is asked for an answer, within the connect
// time-out, before a report waits on it: a standby that hung (its
// processes stopped, its kernel still taking what is sent) would hold the
// report for its whole statement deadline.
constexpr int kStandbyIdleMs = 3000;

struct ReportConnection {
    rt::Transaction t;
    QString parm;            // sqlca's, which it was made from
    QDeadlineTimer retry{0}; // no standby is looked for before
    QElapsedTimer used;      // since it was last handed out
};

ReportConnection& reportConnection()
{
    // As sqlca: disconnected when the application object ends.
    static ReportConnection* c = [] {
        auto* made = new ReportConnection;
        if (QCoreApplication::instance())
            qAddPostRoutine([] { reportConnection().t.disconnect(); });
        return made;
    }();
    return *c;
}

// No standby to read on: the primary's own connection for a while.
rt::Transaction& noStandby(ReportConnection& c)
{
    if (c.t.isConnected())
        c.t.disconnect();
    c.retry.setRemainingTime(kStandbyRetryMs);
    return rt::sqlca();
}

bool officeOnChain(rt::Transaction& t)
{
    const std::optional<QString> shop = t.loginShop();
    return serverDatabase(t) && t.isChainDatabase() && shop && shop->isEmpty();
}

// What a standby's read failed by that the primary would not: a recovery
// conflict (40001, a deadlock, a lock wait) or the standby cut off.
bool standbyFailure(int dbCode) { return rt::isBusyCode(dbCode) || dbCode == rt::sqlengine::kCodeLost; }

} // namespace

rt::Transaction& reportTransaction()
{
    rt::Transaction& primary = rt::sqlca();
    ReportConnection& c = reportConnection();
    if (!startup::reportsOnStandby() || !officeOnChain(primary)) {
        if (c.t.isConnected())
            c.t.disconnect();
        return primary;
    }
    if (c.parm != primary.dbParm()) {
        if (c.t.isConnected())
            c.t.disconnect();
        c.parm = primary.dbParm();
        c.retry.setRemainingTime(0);
    }
    // One that broke is made again.
    if (c.t.isConnected() && c.t.nativeHandle()) {
        if (c.used.isValid() && c.used.elapsed() > kStandbyIdleMs
            && !c.t.answersWithin(rt::kPairTimeouts.connectSeconds * 1000))
            return noStandby(c);
        c.used.start();
        return c.t;
    }
    if (!c.retry.hasExpired())
        return primary;
    rt::DataSource source;
    if (!rt::resolveDataSource(c.parm, &source, nullptr) || !source.server || !source.host.contains(u','))
        return noStandby(c);
    source.preferStandby = true;
    QList<rt::Value> row;
    if (c.t.connect(rt::dbParmOf(source)) != 0 || !officeOnChain(c.t)
        || c.t.selectInto(QStringLiteral("SELECT pg_is_in_recovery()"), {}, row) != 0 || !row.value(0).toBool())
        return noStandby(c);
    c.used.start();
    return c.t;
}

bool readReport(qint32 shop, const std::function<bool(rt::Transaction&)>& read, bool fresh)
{
    rt::Transaction& primary = rt::sqlca();
    // A connection found broken as the read begins is made again, once.
    for (int attempt = 0; attempt < 2 && !fresh && shop != 0; ++attempt) {
        rt::Transaction& standby = reportTransaction();
        if (&standby == &primary)
            break;
        bool broken = false;
        {
            ReportRead on(shop, standby);
            // Known a standby still, and its connection up, before the read.
            if (on.sendNow() && on.onStandby()) {
                // Whole within the read's scope: a connection made again
                // meanwhile would read without the shops' setting.
                const bool done = read(standby);
                if (on.intact() && (done || !standbyFailure(standby.sqlDBCode())))
                    return done;
                break;
            }
            broken = !standby.nativeHandle();
        }
        // Begun on the primary (its standby gone since), or refused.
        if (!broken) {
            noStandby(reportConnection());
            break;
        }
    }
    const ReportRead on(shop, primary);
    const bool done = read(primary);
    return done && !on.failed();
}

int retrieveReport(rt::DataWindow& dw, qint32 shop, const QList<rt::Value>& args, bool fresh)
{
    rt::Transaction* const kept = dw.dataStore().transObject();
    // A report's read is known long: a new PC's first refresh reads it as a
    // folder that learnt it does, not by a cursor's serial batches.
    const bool wasLong = dw.dataStore().longRetrieve();
    dw.dataStore().setLongRetrieve(true);
    int rows = -1;
    const bool read = readReport(
        shop,
        [&](rt::Transaction& t) {
            dw.setTransObject(t);
            if (&t == &rt::sqlca())
                return (rows = dw.retrieve(args)) >= 0;
            // The window's own answer to an error stays for what the
            // primary would fail by as well.
            const rt::DataWindow::Handler own = dw.eventHandler(QStringLiteral("dberror"));
            dw.setEvent(QStringLiteral("dberror"), [&](const QList<rt::Value>& a) -> rt::Value {
                if (standbyFailure(int(a.value(0).toLong())))
                    return rt::Value(1);
                return own ? own(a) : rt::Value();
            });
            rows = dw.retrieve(args);
            dw.setEvent(QStringLiteral("dberror"), own);
            return rows >= 0;
        },
        fresh);
    dw.setTransObject(kept ? *kept : rt::sqlca());
    dw.dataStore().setLongRetrieve(wasLong);
    return read ? rows : std::min(rows, -1);
}

} // namespace brix
