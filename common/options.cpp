#include "common/options.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"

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

// The log row of the moment, as one insert: IID is the moment's second,
// which rows written in one second share (RowKey, given by the database,
// holds them apart), so the row needs no read of the rows before it.
rt::Transaction::Query logInsert(const rt::Value& ls_log)
{
    const QDateTime moment = f_getdate();
    const brix::ShopScope shop = brix::shopScope(rt::sqlca());
    // The entry holds 255 characters: a longer text (a change record cut at
    // 240 behind its prefix and number) is cut there, not refused by a
    // server, which would lose the save it records.
    const rt::Value text = ls_log.isNull() ? ls_log : rt::Value(ls_log.toString().left(255));
    return {QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log%1) VALUES (?, ?, ?, ?%2)")
                .arg(shop.insertColumn(), shop.insertMark()),
            shop.bound({rt::Value(moment.toString(QStringLiteral("yyyyMMddHHmmss"))), rt::Value(moment),
                        textOrNull(gs_username), text})};
}

int f_log(const rt::Value& ls_log)
{
    rt::Transaction& t = rt::sqlca();
    const rt::Transaction::Query q = logInsert(ls_log);
    if (t.execute(q.sql, q.params) != 0)
        return refuseLog();
    // A commit that fails has not stored the row either.
    if (t.commit() != 0)
        return refuseLog();
    return 1;
}

bool f_logLater(const rt::Value& ls_log)
{
    rt::Transaction& t = rt::sqlca();
    if (!t.onServer() || !t.inUnitOfWork())
        return false;
    const rt::Transaction::Query q = logInsert(ls_log);
    return t.executeLater(q.sql, q.params, 0, 1) == 0;
}

QDateTime f_getdate()
{
    QDateTime moment = rt::now();
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

rt::Value f_getuser() { return textOrNull(gs_username); }
