#include "common/options.h"

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"

#include <algorithm>
#include <cstdio>

namespace {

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

// Written out by hand: a batch of deletes in one second looks at a key per
// entry already taken, and QDateTime's own formatting costs some 1 µs each.
QString logKey(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    char key[32];
    const int n = std::snprintf(key, sizeof key, "%04d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(),
                                t.minute(), t.second());
    return QString::fromLatin1(key, n);
}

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

QString f_getoption(const rt::Value& ls_iid)
{
    return optionBy(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?"), ls_iid);
}

QString f_getcs(const rt::Value& ls_cs) { return f_getoption(ls_cs); }

QString f_getkey(const rt::Value& ls_keyname)
{
    return optionBy(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE KeyName = ?"), ls_keyname);
}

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

int f_getright(const rt::Value& ls_right)
{
    if (gs_userid == QLatin1String("admin"))
        return 1;
    // No login yet: nobody to hold a right.
    if (gs_userid.isEmpty())
        return 0;
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(
            QStringLiteral("SELECT Count(*) FROM T_Sys_User_Right WHERE LoginID = ? AND RightID = ?"),
            {rt::Value(gs_userid), ls_right}, row)
            != 0
        || row.isEmpty() || row.first().isNull())
        return 0;
    return row.first().toLong() > 0 ? 1 : 0;
}

int f_log(const rt::Value& ls_log)
{
    rt::Transaction& t = rt::sqlca();
    const QDateTime moment = f_getdate();

    // The log viewer deletes entries by IID, so a second entry within the
    // same second takes the next free second instead of colliding.
    // The taken seconds from this one on are read in order, the first
    // alone (mostly the second is free), then more at a time, not probed
    // one by one.
    QDateTime keyMoment = moment;
    for (int read = 1; read > 0; read = std::min(read * 8, 512)) {
        rt::RowSet taken;
        if (t.select(QStringLiteral("SELECT IID FROM T_Sys_Log WHERE IID >= ? ORDER BY IID LIMIT %1").arg(read),
                     {rt::Value(logKey(keyMoment))}, taken)
            != 0)
            break; // a failing table shows itself at the insert
        bool more = taken.rowCount() == read;
        for (int r = 1; r <= taken.rowCount(); ++r) {
            const QString key = taken.value(r, 1).toString();
            const QString wanted = logKey(keyMoment);
            if (key.compare(wanted, Qt::CaseInsensitive) == 0)
                keyMoment = keyMoment.addSecs(1);
            else if (key.size() == wanted.size() && key > wanted) {
                more = false; // a free second before the next taken one
                break;
            }
        }
        if (!more)
            break;
    }

    // The entry holds 255 characters: a longer text (a change record cut at
    // 240 behind its prefix and number) is cut there, not refused by a
    // server, which would lose the save it records.
    const rt::Value text = ls_log.isNull() ? ls_log : rt::Value(ls_log.toString().left(255));
    if (t.execute(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?, ?, ?, ?)"),
                  {rt::Value(logKey(keyMoment)), rt::Value(moment), textOrNull(gs_username), text})
        != 0)
        return refuseLog();
    // A commit that fails has not stored the row either.
    if (t.commit() != 0)
        return refuseLog();
    return 1;
}

QDateTime f_getdate()
{
    QDateTime moment = rt::now();
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

rt::Value f_getuser() { return textOrNull(gs_username); }
