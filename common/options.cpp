#include "common/options.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// The options table whole, for an opening's lookups: one read where each
// option read went by itself in an opening nothing was learnt for.
const QString kWholeOptions = QStringLiteral("SELECT IID, KeyName, KeyData FROM T_Sys_Option");

// KeyData of the row whose column (1 IID, 2 KeyName) is key, from the
// opening's whole read, compared as the table compares: without regard to
// case; as the select-into leaves it where no row or more than one has it.
std::optional<QString> fromWhole(int column, const rt::Value& key)
{
    const rt::RowSet* rows = rt::OpeningReads::whole(rt::sqlca(), kWholeOptions);
    if (!rows)
        return std::nullopt;
    if (key.isNull())
        return QStringLiteral("");
    const QString k = key.toString();
    std::optional<QString> found;
    for (int r = 1; r <= rows->rowCount(); ++r) {
        if (rows->value(r, column).isNull() || rows->value(r, column).toString().compare(k, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            return QStringLiteral("");
        found = rows->value(r, 3).isNull() ? QStringLiteral("") : rows->value(r, 3).toString();
    }
    return found ? *found : QStringLiteral("");
}

// One select-into; a failed query, no row, more than one row and a null value
// all leave "".
QString optionBy(const QString& sql, const rt::Value& key)
{
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(sql, {key}, row) != 0 || row.isEmpty() || row.first().isNull())
        return QStringLiteral("");
    return row.first().toString();
}

rt::Value textOrNull(const QString& s) { return s.isNull() ? rt::Value() : rt::Value(s); }

// A log row's key: its second as yyyyMMddHHmmss. A save walks past the
// seconds already taken one by one, so the key is stepped and written by
// hand, not through the locale's date formatting.
struct LogSecond {
    QDate day;
    int second = 0; // of the day

    explicit LogSecond(const QDateTime& moment)
        : day(moment.date()), second(moment.time().msecsSinceStartOfDay() / 1000)
    {
    }
    void next()
    {
        if (++second == 86400) {
            second = 0;
            day = day.addDays(1);
        }
    }
    qint64 secondsTo(const LogSecond& later) const
    {
        return qint64(day.daysTo(later.day)) * 86400 + later.second - second;
    }
    QString key() const
    {
        if (day.year() < 0 || day.year() > 9999)
            return QDateTime(day, QTime(0, 0).addSecs(second)).toString(QStringLiteral("yyyyMMddHHmmss"));
        QString key(14, u'0');
        QChar* at = key.data();
        auto put = [&](int from, int width, int value) {
            for (int i = from + width - 1; i >= from; --i, value /= 10)
                at[i] = QChar(u'0' + value % 10);
        };
        put(0, 4, day.year());
        put(4, 2, day.month());
        put(6, 2, day.day());
        put(8, 2, second / 3600);
        put(10, 2, second / 60 % 60);
        put(12, 2, second % 60);
        return key;
    }
};

// The last key this thread wrote, and to which database: where it is after
// the wanted second and every second up to it is taken (one count, not a
// read of each), the look for a free one starts behind it. Saves in bursts
// (an import, a till at rush hour) otherwise read the whole run they made.
struct LastLogKey {
    QString database;
    LogSecond at{QDateTime()};
};
thread_local LastLogKey lastLogKey;

// Refuses the log row: the database's text goes to the user once, and the
// connection's pending work (the caller's included) is discarded.
int refuseLog()
{
    const QString text = rt::sqlca().sqlErrText();
    rt::sqlca().rollback();
    rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok);
    return 0;
}

} // namespace

namespace {

const QString kOption = QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?");

} // namespace

QString f_getoption(const rt::Value& ls_iid)
{
    if (const std::optional<QString> held = fromWhole(1, ls_iid))
        return *held;
    return optionBy(kOption, ls_iid);
}

QString wholeOptionsRead() { return kWholeOptions; }

void optionAhead(rt::ReadAhead& ahead, const rt::Value& ls_iid) { ahead.add(kOption, {ls_iid}); }

QString f_getcs(const rt::Value& ls_cs) { return f_getoption(ls_cs); }

QString optionsQuery(const QStringList& ids, QList<rt::Value>& params)
{
    QStringList wanted;
    for (const QString& id : ids)
        if (!wanted.contains(id, Qt::CaseInsensitive))
            wanted << id;
    const QString marks = QStringList(wanted.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    params.clear();
    for (const QString& id : wanted)
        params << rt::Value(id);
    return QStringLiteral("SELECT IID, KeyData FROM T_Sys_Option WHERE IID IN (%1)").arg(marks);
}

QHash<QString, QString> optionsFrom(const QStringList& ids, const rt::RowSet& rows)
{
    QHash<QString, QString> out;
    for (const QString& id : ids)
        out.insert(id, QStringLiteral(""));
    // Ids match as the table compares them: without regard to case.
    for (int r = 1; r <= rows.rowCount(); ++r) {
        if (rows.value(r, 2).isNull())
            continue;
        const QString iid = rows.value(r, 1).toString();
        for (const QString& id : ids)
            if (id.compare(iid, Qt::CaseInsensitive) == 0)
                out.insert(id, rows.value(r, 2).toString());
    }
    return out;
}

QHash<QString, QString> f_getoptions(const QStringList& ids, bool* ok)
{
    if (ok)
        *ok = true;
    if (ids.isEmpty())
        return {};
    if (rt::OpeningReads::whole(rt::sqlca(), kWholeOptions)) {
        QHash<QString, QString> out;
        for (const QString& id : ids)
            out.insert(id, fromWhole(1, rt::Value(id)).value_or(QStringLiteral("")));
        return out;
    }
    QList<rt::Value> params;
    const QString sql = optionsQuery(ids, params);
    rt::RowSet rows;
    if (rt::sqlca().select(sql, params, rows) != 0) {
        if (ok)
            *ok = false;
        QHash<QString, QString> out;
        for (const QString& id : ids)
            out.insert(id, QStringLiteral(""));
        return out;
    }
    return optionsFrom(ids, rows);
}

namespace {
const QString kOptionByKey = QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE KeyName = ?");
} // namespace

QString f_getkey(const rt::Value& ls_keyname)
{
    if (const std::optional<QString> held = fromWhole(2, ls_keyname))
        return *held;
    return optionBy(kOptionByKey, ls_keyname);
}

void keyAhead(rt::ReadAhead& ahead, const rt::Value& ls_keyname) { ahead.add(kOptionByKey, {ls_keyname}); }

namespace {

const QString kSmsPwd = QStringLiteral("SmsPwd");

bool writeOption(const QString& sql, const rt::Value& key, const QString& value)
{
    rt::Transaction& t = rt::sqlca();
    return t.execute(sql, {rt::Value(value), key}) >= 0 && t.sqlCode() != -1;
}

} // namespace

bool f_setoption(const rt::Value& ls_iid, const QString& ls_value)
{
    const QString iid = ls_iid.isNull() ? QString() : ls_iid.toString();
    if (iid == QLatin1String("11")) {
        const QString sealed = ls_value.isEmpty() ? QString() : rt::protectText(ls_value);
        if (!ls_value.isEmpty() && sealed.isEmpty())
            return false;
        return rt::Registry::user().setString(gs_key, kSmsPwd, sealed);
    }
    QString value = ls_value;
    if (iid == QLatin1String("45") && !value.isEmpty()) {
        value = rt::hashPassword(ls_value);
        if (value.isEmpty())
            return false;
    }
    return writeOption(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"), ls_iid, value);
}

bool f_setkey(const rt::Value& ls_keyname, const QString& ls_value)
{
    return writeOption(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE KeyName = ?"), ls_keyname, ls_value);
}

QString f_getsmspwd() { return rt::unprotectText(rt::Registry::user().getString(gs_key, kSmsPwd)); }

namespace {
// The right's read; a chain's logins are its shops' own: a shop's rights
// grant nothing in another.
rt::Transaction::Query rightRead(const rt::Value& ls_right)
{
    const brix::ShopScope shop = brix::shopScope();
    return {QStringLiteral("SELECT Count(*) FROM T_Sys_User_Right WHERE LoginID = ? AND RightID = ?") + shop.andCond(),
            shop.bound({rt::Value(gs_userid), ls_right})};
}
} // namespace

int f_getright(const rt::Value& ls_right)
{
    if (gs_userid == QLatin1String("admin"))
        return 1;
    // No login yet: nobody to hold a right.
    if (gs_userid.isEmpty())
        return 0;
    const rt::Transaction::Query q = rightRead(ls_right);
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(q.sql, q.params, row) != 0 || row.isEmpty() || row.first().isNull())
        return 0;
    return row.first().toLong() > 0 ? 1 : 0;
}

void rightAhead(rt::ReadAhead& ahead, const rt::Value& ls_right)
{
    // The rights f_getright answers without a read need none.
    if (gs_userid == QLatin1String("admin") || gs_userid.isEmpty())
        return;
    const rt::Transaction::Query q = rightRead(ls_right);
    ahead.add(q.sql, q.params);
}

namespace {
// The seconds a queued log row may take: a burst of saves within one
// minute finds a free one among them.
constexpr int kLogSeconds = 64;

// The log row under the first second from `from` on that is free when the
// statement runs, found by the statement itself: a row queued with the
// commit cannot look at what the rows read before it left out, and ON
// CONFLICT alone would drop it without a word. None free among
// kLogSeconds, or a race within the statement, writes nothing: the unit
// never fails for its log row. The seconds are counted on only past a taken
// one: mostly the first is free, and one second is looked at, not all.
void logInsert(const LogSecond& from, const QDateTime& moment, const rt::Value& ls_log, const brix::ShopScope& shop,
               QString& sql, QList<rt::Value>& params)
{
    const LogSecond nextDay(QDateTime(from.day.addDays(1), QTime(0, 0)));
    const QString key = QStringLiteral("rt_s.d || substr(CAST(1000000 + rt_s.s / 3600 * 10000 + rt_s.s / 60 % 60 * "
                                       "100 + rt_s.s % 60 AS TEXT), 2)");
    sql = QStringLiteral("WITH RECURSIVE rt_s(n, d, s) AS (SELECT 0, CAST(? AS TEXT), CAST(? AS INTEGER) "
                         "UNION ALL SELECT n + 1, CASE WHEN s = 86399 THEN CAST(? AS TEXT) ELSE d END, "
                         "CASE WHEN s = 86399 THEN 0 ELSE s + 1 END FROM rt_s WHERE n < %1 "
                         "AND EXISTS (SELECT 1 FROM T_Sys_Log WHERE IID = %5%4)) "
                         "INSERT INTO T_Sys_Log (IID, NDate, UserName, Log%2) "
                         "SELECT k, ?, CAST(? AS TEXT), CAST(? AS TEXT)%3 FROM (SELECT n, %5 AS k "
                         "FROM rt_s) AS rt_k WHERE NOT EXISTS (SELECT 1 FROM T_Sys_Log WHERE IID = rt_k.k%4) "
                         "ORDER BY n LIMIT 1 ON CONFLICT DO NOTHING")
              .arg(kLogSeconds - 1)
              .arg(shop.insertColumn(), shop.insertMark(), shop.andCond(), key);
    const rt::Value text = ls_log.isNull() ? ls_log : rt::Value(ls_log.toString().left(255));
    params = {rt::Value(from.key().left(8)), rt::Value(from.second), rt::Value(nextDay.key().left(8))};
    shop.bind(params);
    params << rt::Value(moment) << textOrNull(gs_username) << text;
    shop.bind(params);
    shop.bind(params);
}
} // namespace

int f_log(const rt::Value& ls_log)
{
    rt::Transaction& t = rt::sqlca();
    const QDateTime moment = f_getdate();

    // The log viewer deletes entries by IID, so a second entry within the
    // same second takes the next free second instead of colliding. Past a
    // taken second the taken ones from it on are read in order, the first
    // alone, then more at a time, not probed one by one.
    LogSecond keySecond(moment);
    QString wanted = keySecond.key();
    // A chain's shops each keep their own log; its keys repeat between them.
    const brix::ShopScope shop = brix::shopScope(t);
    const QString database = t.databasePath() + QChar(0) + shop.regId;
    if (lastLogKey.database == database && lastLogKey.at.day.isValid()) {
        const qint64 run = keySecond.secondsTo(lastLogKey.at) + 1;
        QList<rt::Value> count;
        if (run > 1
            && t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Sys_Log WHERE IID >= ? AND IID <= ?")
                                + shop.andCond(),
                            shop.bound({rt::Value(wanted), rt::Value(lastLogKey.at.key())}), count)
                == 0
            && !count.isEmpty() && count.first().toLong() == run) {
            keySecond = lastLogKey.at;
            keySecond.next();
            wanted = keySecond.key();
        }
    }
    // The entry holds 255 characters: a longer text (a change record cut at
    // 240 behind its prefix and number) is cut there, not refused by a
    // server, which would lose the save it records.
    const rt::Value text = ls_log.isNull() ? ls_log : rt::Value(ls_log.toString().left(255));
    static const QString inserts[2] = {
        QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?, ?, ?, ?)"),
        QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log, RegID) VALUES (?, ?, ?, ?, ?)")};
    static const QString unlessTaken[2] = {inserts[0] + QStringLiteral(" ON CONFLICT DO NOTHING"),
                                           inserts[1] + QStringLiteral(" ON CONFLICT DO NOTHING")};
    const QString& insert = inserts[shop.active ? 1 : 0];
    // On a server the statement finds the first free second itself, so
    // that a taken one costs no trips inside the shop's lock; only when
    // every second it may take is taken are they walked past below.
    if (t.onServer()) {
        QString first;
        QList<rt::Value> params;
        logInsert(keySecond, moment, ls_log, shop, first, params);
        // Counted by the row it returns: a statement led by WITH counts those.
        if (t.execute(first + QStringLiteral(" RETURNING 1"), params) != 0)
            return refuseLog();
        if (t.sqlNRows() == 1) {
            if (t.commit() != 0)
                return refuseLog();
            // As a queued row's: checked by the count above before it is leant on.
            lastLogKey = {database, keySecond};
            return 1;
        }
    }
    // Mostly the second is free: the row goes in unless one holds it, and
    // only a second taken is looked past.
    if (t.execute(unlessTaken[shop.active ? 1 : 0],
                  shop.bound({rt::Value(wanted), rt::Value(moment), textOrNull(gs_username), text}))
        != 0)
        return refuseLog();
    if (t.sqlNRows() == 0) {
        // Each read goes on after the last key read: keys of another form
        // (not a second's) do not stop the look, nor are they read again.
        QString after;
        for (int read = 1;; read = std::min(read * 8, 512)) {
            rt::RowSet taken;
            if (t.select(QStringLiteral("SELECT IID FROM T_Sys_Log WHERE IID %1 ?%3 ORDER BY IID LIMIT %2")
                             .arg(after.isNull() ? QStringLiteral(">=") : QStringLiteral(">"))
                             .arg(read)
                             .arg(shop.andCond()),
                         shop.bound({rt::Value(after.isNull() ? wanted : after)}), taken)
                != 0)
                break; // a failing table shows itself at the insert
            bool more = taken.rowCount() == read;
            for (int r = 1; r <= taken.rowCount(); ++r) {
                const QString key = taken.value(r, 1).toString();
                if (key.compare(wanted, Qt::CaseInsensitive) == 0) {
                    keySecond.next();
                    wanted = keySecond.key();
                } else if (key.size() == wanted.size() && key > wanted) {
                    more = false; // a free second before the next taken one
                    break;
                }
            }
            if (!more)
                break;
            after = taken.value(taken.rowCount(), 1).toString();
        }
        if (t.execute(insert, shop.bound({rt::Value(wanted), rt::Value(moment), textOrNull(gs_username), text})) != 0)
            return refuseLog();
    }
    // A commit that fails has not stored the row either.
    if (t.commit() != 0)
        return refuseLog();
    lastLogKey = {database, keySecond};
    return 1;
}

bool f_logLater(const rt::Value& ls_log)
{
    rt::Transaction& t = rt::sqlca();
    if (!t.onServer() || !t.inUnitOfWork())
        return false;
    const QDateTime moment = f_getdate();
    const LogSecond keySecond(moment);
    const brix::ShopScope shop = brix::shopScope(t);
    const QString database = t.databasePath() + QChar(0) + shop.regId;
    // A run this client wrote up to the second or past it: f_log walks it.
    if (lastLogKey.database == database && lastLogKey.at.day.isValid() && keySecond.secondsTo(lastLogKey.at) >= 0)
        return false;
    QString insert;
    QList<rt::Value> params;
    logInsert(keySecond, moment, ls_log, shop, insert, params);
    if (t.executeLater(insert, params, 0, 1) != 0)
        return false;
    // Checked by f_log's count before it is leant on.
    lastLogKey = {database, keySecond};
    return true;
}

LogPlan logPlan()
{
    LogPlan plan;
    rt::Transaction& t = rt::sqlca();
    if (!t.inUnitOfWork())
        return plan;
    plan.moment = f_getdate();
    LogSecond last(plan.moment);
    for (int i = 1; i < kLogSeconds; ++i)
        last.next();
    const brix::ShopScope shop = brix::shopScope(t);
    plan.sql = QStringLiteral("SELECT IID FROM T_Sys_Log WHERE IID >= CAST(? AS TEXT) AND IID <= CAST(? AS TEXT)")
        + shop.andCond();
    plan.params = shop.bound({rt::Value(LogSecond(plan.moment).key()), rt::Value(last.key())});
    return plan;
}

bool logRow(const LogPlan& plan, const rt::RowSet& taken, const rt::Value& ls_log, QString& sql,
            QList<rt::Value>& params, QSet<QString>* given)
{
    if (plan.sql.isEmpty())
        return false;
    QSet<QString> keys = given ? *given : QSet<QString>();
    for (int r = 1; r <= taken.rowCount(); ++r)
        keys.insert(taken.value(r, 1).toString().toLower());
    // Past every second the read found taken (a burst of saves) the row is
    // queued from the one after them: the statement finds its own free
    // second there, so a unit never falls back to f_log's trips inside it.
    LogSecond at(plan.moment);
    while (keys.contains(at.key()))
        at.next();
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope(t);
    // A row another writer of the shop's log took meanwhile outside the
    // lock moves this one on, not out: the save is not lost for its log row.
    logInsert(at, plan.moment, ls_log, shop, sql, params);
    if (given)
        given->insert(at.key().toLower());
    // f_log counts the run before it leans on it.
    lastLogKey = {t.databasePath() + QChar(0) + shop.regId, at};
    return true;
}

QDateTime f_getdate()
{
    QDateTime moment = rt::now();
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

rt::Value f_getuser() { return textOrNull(gs_username); }
