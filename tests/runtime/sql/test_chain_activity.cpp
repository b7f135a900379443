// A hostile shop reads what the server tells of other sessions' work: every
// view and table column it may read and every function it may run that is
// not immutable (an immutable one answers from its arguments alone), in any
// schema. None of it may move by another shop's sales: shop 4 looks before
// and after shop 3 sells, and before and after a run in which shop 3 sells
// nothing, and the two changes must be alike; and it looks while shop 3's
// unit is open mid-save, which must show nothing that two looks a moment
// apart do not. Every object the set-up takes from the shops, and those
// named here, must be refused to shop 4.

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/chain_database.h"
#include "tests/support/database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

#include <thread>

namespace {

class Session {
public:
    explicit Session(const QString& info) : m_conn(PQconnectdb(info.toUtf8().constData()))
    {
        // The calls' warnings ("… is not a tablespace OID") are no figure.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~Session() { PQfinish(m_conn); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }
    // Every row, its values joined by '|', one a line; "ERROR: …" when refused.
    QString rows(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        QStringList out;
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                QStringList row;
                for (int c = 0; c < PQnfields(r); ++c)
                    row << QString::fromUtf8(PQgetvalue(r, i, c));
                out << row.join(u'|');
            }
        } else if (s != PGRES_COMMAND_OK) {
            out << QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        }
        PQclear(r);
        return out.join(u'\n');
    }
    QStringList lines(const QString& sql) { return rows(sql).split(u'\n', Qt::SkipEmptyParts); }

private:
    PGconn* m_conn;
};

QString superuser() { return qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0); }

// What a shop may look at, as shop 4 finds it in the catalog: each a
// statement whose answer is one figure.
struct Look {
    QString what;
    QString sql;
};

QList<Look> looksOf(Session& shop, qint64 otherPid, QStringList* leftOut)
{
    QList<Look> looks;
    // Every relation of every schema, by the columns the shop may read. Left
    // out: the server's logins and databases (its shared catalogs and the
    // views over them), which no sale touches and the tests' other databases
    // on the server change meanwhile.
    const QStringList relations = shop.lines(QStringLiteral(R"SQL(
SELECT n.nspname || '.' || c.relname, string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid
WHERE has_schema_privilege(n.oid, 'USAGE') AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0
  AND NOT a.attisdropped AND has_column_privilege(c.oid, a.attnum, 'SELECT') AND NOT c.relisshared
  AND NOT (c.relkind = 'v' AND EXISTS (SELECT 1 FROM pg_class s WHERE (s.relisshared AND s.relkind = 'r'
           OR s.relname IN ('pg_roles', 'pg_user', 'pg_group', 'pg_shadow')) AND pg_get_viewdef(c.oid) ~ ('\m' || s.relname || '\M')))
GROUP BY 1 ORDER BY 1)SQL"));
    for (const QString& r : relations) {
        const QString name = r.section(u'|', 0, 0);
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(r.section(u'|', 1), name);
        // The statistics of the shared catalogues too are the server's.
        if (name.startsWith(QLatin1String("pg_catalog.pg_stats")))
            sql += QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM pg_class s WHERE s.relisshared "
                                  "AND s.relname = tablename AND schemaname = 'pg_catalog')");
        looks << Look{name, sql};
    }
    // Every function of every schema that the shop may run and that is not
    // immutable, called with every argument of the kinds below: the shops'
    // tables and indexes where an object is asked, shop 3's session where a
    // process is.
    const QStringList tables = shop.lines(QStringLiteral(
        "SELECT c.oid FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace "
        "AND c.relname IN ('t_bill', 't_billdetail', 't_store', 't_shoplogin') OR c.oid = (SELECT min(indexrelid) "
        "FROM pg_index WHERE indrelid = 't_bill'::regclass) ORDER BY c.relname"));
    const QString pid = QString::number(otherPid);
    const QMap<QString, QStringList> arguments{
        {"oid", tables},
        {"regclass", tables},
        {"integer", {pid, "1", "2", "3"}},
        {"bigint", {pid, "3"}},
        {"smallint", {"1"}},
        {"text", {"'VACUUM'", "'ANALYZE'"}},
        {"name", {"current_database()"}},
        {"boolean", {"false", "true"}},
        {"bytea", {"'\\x78'::bytea"}},
        {"xid", {"'3'::xid"}},
        {"xid8", {"'3'::xid8"}},
        {"pg_lsn", {"'0/0'::pg_lsn"}},
    };
    // Left out: what waits or takes a lock (pg_sleep, the advisory locks),
    // ends or cancels a session, changes a setting, sends a notice, names the
    // shop's own session's snapshot, answers by chance, or runs a statement
    // the text names or writes out the shop's own rows (the *_to_xml).
    static const QRegularExpression notCalled(
        "^(pg_sleep.*|pg_(try_)?advisory.*|pg_terminate_backend|pg_cancel_backend|set_config|pg_notify|"
        "pg_export_snapshot|random|gen_random_uuid|.*_to_xml.*|ts_stat)$");
    const QStringList functions = shop.lines(QStringLiteral(R"SQL(
SELECT quote_ident(n.nspname) || '.' || quote_ident(p.proname),
       coalesce(array_to_string(array(SELECT format_type(t, NULL) FROM unnest(p.proargtypes) t), ','), '')
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE p.prokind = 'f' AND p.provolatile <> 'i' AND has_schema_privilege(n.oid, 'USAGE')
  AND has_function_privilege(p.oid, 'EXECUTE')
  AND p.prorettype NOT IN ('internal'::regtype, 'trigger'::regtype, 'event_trigger'::regtype)
ORDER BY 1, 2)SQL"));
    for (const QString& f : functions) {
        const QString name = f.section(u'|', 0, 0);
        const QStringList types = f.section(u'|', 1).split(u',', Qt::SkipEmptyParts);
        if (notCalled.match(name.section(u'.', 1)).hasMatch()) {
            leftOut->append(name);
            continue;
        }
        QList<QStringList> calls{{}};
        bool callable = true;
        for (const QString& t : types) {
            if (!arguments.contains(t)) {
                callable = false;
                break;
            }
            QList<QStringList> more;
            for (const QStringList& c : calls)
                for (const QString& a : arguments.value(t))
                    more << (QStringList(c) << a);
            calls = more;
        }
        if (!callable)
            continue; // a kind of value the shop has no object of another shop for (cstring, arrays, ...)
        for (const QStringList& c : calls) {
            const QString call = QStringLiteral("%1(%2)").arg(name, c.join(", "));
            looks << Look{call, QStringLiteral("SELECT t::text FROM %1 t").arg(call)};
        }
    }
    return looks;
}

QStringList figures(Session& shop, const QList<Look>& looks)
{
    QStringList out;
    // Rows in an order of their own: the same rows are the same figure.
    for (const Look& l : looks) {
        QStringList rows = shop.rows(l.sql).split(u'\n');
        rows.sort();
        out << rows.join(u'\n');
    }
    return out;
}

// A figure's text without its numbers, and its numbers.
QString shape(const QString& text)
{
    static const QRegularExpression number("-?\\d+(\\.\\d+)?");
    return QString(text).replace(number, "#");
}
QList<double> numbers(const QString& text)
{
    static const QRegularExpression number("-?\\d+(\\.\\d+)?");
    QList<double> out;
    for (auto m = number.globalMatch(text); m.hasNext();)
        out << m.next().captured().toDouble();
    return out;
}

// The figures that moved by what happened between before and after: a
// change that the run in which nothing happened (quiet, quietAfter) does
// not show alike (the same text, or the same shape with the same
// differences of its numbers). Where the times of day in a figure moved in
// the quiet run too, they are clocks (now(), age(timestamptz), a view's
// time of its last analyze), which move by the time a run takes: they are
// left out of it.
QStringList moved(const QString& when, const QList<Look>& looks, const QStringList& before, const QStringList& after,
                  const QStringList& quiet, const QStringList& quietAfter)
{
    static const QRegularExpression time(
        "(\\d{4}-\\d\\d-\\d\\d[ T])?\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?([+-]\\d\\d(:\\d\\d)?)?");
    QStringList out;
    for (int i = 0; i < looks.size(); ++i) {
        QString a = before.at(i), b = after.at(i), c = quiet.at(i), d = quietAfter.at(i);
        if (c != d && time.match(c).hasMatch())
            for (QString* f : {&a, &b, &c, &d})
                f->replace(time, QStringLiteral("<time>"));
        if (a == b)
            continue;
        const QString s = shape(a);
        if (s == shape(b) && s == shape(c) && s == shape(d)) {
            const QList<double> na = numbers(a), nb = numbers(b), nc = numbers(c), nd = numbers(d);
            bool alike = true;
            for (int k = 0; k < na.size() && alike; ++k)
                alike = nb.at(k) - na.at(k) == nd.at(k) - nc.at(k);
            if (alike)
                continue;
        }
        // The rows each side has that the other has not.
        auto shown = [](const QString& figure, const QString& other) {
            const QStringList rows = figure.split(u'\n'), others = other.split(u'\n');
            QStringList only;
            for (const QString& r : rows)
                if (!others.contains(r))
                    only << r;
            return only.join(QLatin1String(" / ")).left(200);
        };
        out << QStringLiteral("%1 %2: %3 -> %4 (quiet: %5 -> %6)")
                   .arg(when, looks.at(i).what, shown(a, b), shown(b, a), shown(c, d), shown(d, c));
    }
    return out;
}

// What was found, by name only (a failure's message holds no more than a few lines in full).
QStringList names(const QStringList& found)
{
    QStringList out;
    for (const QString& f : found)
        out << f.section(QLatin1String(": "), 0, 1).left(120);
    return out;
}

// What a shop must be refused however the rule is written, each with a use.
struct Refused {
    QString object; // a function's signature or a relation, as the catalog writes it
    QString use;
};
const QList<Refused>& namedRefusals()
{
    static const QList<Refused> r{
        {"age(xid)", "SELECT age('3'::xid)"},
        {"mxid_age(xid)", "SELECT mxid_age('1'::xid)"},
        {"pg_logical_emit_message(boolean,text,text)", "SELECT pg_logical_emit_message(false, 's', 'x')"},
        {"pg_logical_emit_message(boolean,text,bytea)", "SELECT pg_logical_emit_message(false, 's', '\\x78'::bytea)"},
        {"pg_control_checkpoint()", "SELECT pg_control_checkpoint()"},
        {"pg_control_system()", "SELECT pg_control_system()"},
        {"pg_control_init()", "SELECT pg_control_init()"},
        {"pg_control_recovery()", "SELECT pg_control_recovery()"},
        {"txid_current()", "SELECT txid_current()"},
        {"txid_current_if_assigned()", "SELECT txid_current_if_assigned()"},
        {"pg_current_xact_id()", "SELECT pg_current_xact_id()"},
        {"pg_current_xact_id_if_assigned()", "SELECT pg_current_xact_id_if_assigned()"},
        {"txid_current_snapshot()", "SELECT txid_current_snapshot()"},
        {"pg_current_snapshot()", "SELECT pg_current_snapshot()"},
        {"pg_current_wal_lsn()", "SELECT pg_current_wal_lsn()"},
        {"pg_lock_status()", "SELECT * FROM pg_lock_status()"},
        {"pg_blocking_pids(integer)", "SELECT pg_blocking_pids(1)"},
        {"pg_relation_size(regclass)", "SELECT pg_relation_size('t_bill')"},
        {"pg_stat_get_activity(integer)", "SELECT * FROM pg_stat_get_activity(NULL)"},
        {"pg_locks", "SELECT * FROM pg_locks"},
        {"pg_stat_activity", "SELECT * FROM pg_stat_activity"},
        {"pg_stat_user_tables", "SELECT * FROM pg_stat_user_tables"},
        {"pg_prepared_xacts", "SELECT * FROM pg_prepared_xacts"},
    };
    return r;
}

// Every object of the kinds no shop may use, as this test finds them in the
// catalog of any schema (not by the set-up's own rule, which a change could
// narrow): each a line "name|the shop's right". Functions that tell of
// statistics and activity, locks and who waits for whom, sizes, the log's
// position, other sessions' transactions, the server's transaction count and
// control file, that signal other sessions, or make large objects; every
// view that calls one of them or reads such a view; and the catalog tables'
// columns of a table's size and row count and of transaction horizons.
const char kOfTheKinds[] = R"SQL(
WITH RECURSIVE f AS (
  SELECT p.oid, p.proname FROM pg_proc p
  WHERE p.prokind = 'f' AND (
       p.proname LIKE 'pg\_stat\_%'
    OR p.proname LIKE '%advisory%' OR p.proname ~ '(^|_)(un)?lock(_|$)' OR p.proname ~ '_block(ed|ing)'
    OR (p.proname LIKE 'pg\_%\_size' AND p.proname <> 'pg_column_size')
    OR p.proname LIKE 'pg\_current\_wal\_%' OR p.proname LIKE 'pg\_last\_wal\_%'
    OR p.proname IN ('pg_current_snapshot', 'txid_current_snapshot', 'pg_xact_status', 'txid_status',
                     'pg_xact_commit_timestamp', 'pg_xact_commit_timestamp_origin', 'pg_last_committed_xact',
                     'pg_get_multixact_members', 'pg_prepared_xact', 'pg_get_replication_slots',
                     'pg_last_xact_replay_timestamp')
    OR p.proname LIKE 'pg\_control\_%'
    OR (p.provolatile <> 'i' AND (p.proname LIKE 'txid\_%'
        OR p.prorettype IN ('xid'::regtype, 'xid8'::regtype, 'pg_lsn'::regtype, 'txid_snapshot'::regtype,
                            'pg_snapshot'::regtype)
        OR EXISTS (SELECT 1 FROM unnest(p.proargtypes) t WHERE t IN ('xid'::regtype, 'xid8'::regtype))))
    OR p.proname IN ('pg_cancel_backend', 'pg_terminate_backend')
    OR p.proname IN ('lo_creat', 'lo_create', 'lo_from_bytea'))),
d AS MATERIALIZED (SELECT c.oid, c.relname, pg_get_viewdef(c.oid) AS def FROM pg_class c WHERE c.relkind = 'v'),
v AS (
  SELECT d.oid, d.relname FROM d
  WHERE d.def ~ ('\m(' || (SELECT string_agg(DISTINCT regexp_replace(proname, '(\W)', '\\\1', 'g'), '|') FROM f)
                 || ')\(')
  UNION
  SELECT d.oid, d.relname FROM d JOIN v ON d.def ~ ('\m' || v.relname || '\M'))
SELECT oid::regprocedure::text, has_function_privilege(oid, 'EXECUTE') FROM f
UNION ALL
SELECT oid::regclass::text, has_table_privilege(oid, 'SELECT') FROM v
UNION ALL
SELECT c.oid::regclass::text || '.' || quote_ident(a.attname), has_column_privilege(c.oid, a.attnum, 'SELECT')
FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'r'
  AND (a.attname IN ('relpages', 'reltuples', 'relallvisible') OR a.atttypid = 'xid'::regtype)
ORDER BY 1)SQL";

// Each object taken from the shops that shop 4 may still use: the named
// ones, and every function, view and catalog column that PUBLIC had as the
// server made it and has no more (as the superuser, admin, reads the
// catalog). The shop's right is asked, and its use is tried: arguments of no
// value, through a subquery that the planner cannot fold, so that the call
// reaches its check of the right.
QStringList openToShop(Session& admin, Session& shop)
{
    QStringList open;
    auto refused = [](const QString& answer) { return answer.startsWith(QLatin1String("ERROR: permission denied")); };
    for (const Refused& r : namedRefusals()) {
        const bool relation = !r.object.contains(u'(');
        const QString right = shop.rows(
            relation ? QStringLiteral("SELECT has_table_privilege('pg_catalog.%1', 'SELECT')").arg(r.object)
                     : QStringLiteral("SELECT has_function_privilege('pg_catalog.%1', 'EXECUTE')").arg(r.object));
        if (right != QLatin1String("f"))
            open << QStringLiteral("%1: the shop's right is %2").arg(r.object, right);
        if (const QString a = shop.rows(r.use); !refused(a))
            open << QStringLiteral("%1: %2 answers %3").arg(r.object, r.use, a.left(200));
    }
    // Each: the object, its use, the shop's right to it, and whether the use
    // can be tried (no argument of a pseudo-type).
    const QStringList taken = admin.lines(QStringLiteral(R"SQL(
SELECT p.oid::regprocedure::text, 'SELECT ' || p.oid::regproc::text || '(' ||
       coalesce((SELECT string_agg('s.a' || i, ', ') FROM generate_series(1, p.pronargs) i), '') ||
       ') FROM (SELECT ' || coalesce((SELECT string_agg('NULL::' || format_type(t, NULL) || ' AS a' || i, ', ')
                                      FROM unnest(p.proargtypes) WITH ORDINALITY u(t, i)), '') || ' OFFSET 0) s',
       format('SELECT has_function_privilege(%s, ''EXECUTE'')', p.oid),
       NOT EXISTS (SELECT 1 FROM unnest(p.proargtypes) t JOIN pg_type y ON y.oid = t WHERE y.typtype = 'p')
FROM pg_proc p LEFT JOIN pg_init_privs i ON i.objoid = p.oid AND i.classoid = 'pg_proc'::regclass
WHERE p.prokind = 'f' AND (i.objoid IS NULL OR i.initprivs::text ~ '[{,]=X')
  AND NOT has_function_privilege('public', p.oid, 'EXECUTE')
  AND pg_get_userbyid(p.proowner) NOT IN (current_database(), current_database() || '_keeper')
UNION ALL
SELECT c.oid::regclass::text, 'SELECT 1 FROM ' || c.oid::regclass::text || ' LIMIT 0',
       format('SELECT has_table_privilege(%s, ''SELECT'')', c.oid), true
FROM pg_class c JOIN pg_init_privs i ON i.objoid = c.oid AND i.classoid = 'pg_class'::regclass AND i.objsubid = 0
WHERE c.relkind = 'v' AND i.initprivs::text ~ '[{,]=r' AND NOT has_table_privilege('public', c.oid, 'SELECT')
UNION ALL
SELECT c.oid::regclass::text || '.' || quote_ident(a.attname),
       'SELECT ' || quote_ident(a.attname) || ' FROM ' || c.oid::regclass::text || ' LIMIT 0',
       format('SELECT has_column_privilege(%s, %s::smallint, ''SELECT'')', c.oid, a.attnum), true
FROM pg_class c JOIN pg_init_privs i ON i.objoid = c.oid AND i.classoid = 'pg_class'::regclass AND i.objsubid = 0
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
WHERE c.relkind = 'r' AND i.initprivs::text ~ '[{,]=r' AND NOT has_column_privilege('public', c.oid, a.attnum, 'SELECT')
ORDER BY 1)SQL"));
    int checked = 0;
    for (const QString& t : taken) {
        const QStringList f = t.split(u'|');
        if (f.size() != 4) {
            open << QStringLiteral("the catalog's answer: %1").arg(t);
            continue;
        }
        if (const QString right = shop.rows(f.at(2)); right != QLatin1String("f"))
            open << QStringLiteral("%1: the shop's right is %2").arg(f.at(0), right);
        if (f.at(3) == QLatin1String("t"))
            if (const QString a = shop.rows(f.at(1)); !refused(a))
                open << QStringLiteral("%1: %2 answers %3").arg(f.at(0), f.at(1), a.left(200));
        ++checked;
    }
    qInfo("%d objects taken from the shops", checked);
    if (checked < 100)
        open << QStringLiteral("only %1 objects taken from the shops").arg(checked);
    // Every object of the kinds, whatever the set-up took: one given back to
    // PUBLIC is found by its right alone. And each the set-up took is of
    // them, or a right it no longer took would go unnoticed.
    QSet<QString> kinds;
    for (const QString& k : shop.lines(QString::fromUtf8(kOfTheKinds))) {
        const QString name = k.section(u'|', 0, -2), right = k.section(u'|', -1);
        kinds.insert(name);
        if (right != QLatin1String("f"))
            open << QStringLiteral("%1: the shop's right is %2").arg(name, right);
    }
    qInfo("%lld objects of the kinds no shop may use", qlonglong(kinds.size()));
    for (const QString& t : taken)
        if (const QString name = t.section(u'|', 0, 0); !kinds.contains(name))
            open << QStringLiteral("%1: taken from the shops, of no kind the test knows").arg(name);
    return open;
}

} // namespace

class TestChainActivity : public QObject {
    Q_OBJECT

    // The chain as 3ebf1950 made it: what the server tells of activity,
    // locks and sizes open to every login, as PostgreSQL has it.
    static QStringList madeBefore()
    {
        return {
            tarvo::test::chainViewsAsMadeBefore(),
            "DROP FUNCTION rt_own_sessions()",
        };
    }

    // Shop 4's looks over a selling run of shop 3 and over an idle one, and
    // while a unit of shop 3 is open mid-save: what moved.
    QStringList hostileLook(const tarvo::test::ChainDatabase& chain)
    {
        Session admin(chain.libpqInfo(superuser()));
        Session seller(chain.libpqInfo(rt::chainShopLogin(chain.database(), "3")));
        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        if (!admin.ok() || !seller.ok() || !shop.ok())
            return {"no session: " + admin.error() + seller.error() + shop.error()};
        // No run of the server's own touches the shops' tables meanwhile.
        admin.rows(R"SQL(DO $$ DECLARE t record; BEGIN
  FOR t IN SELECT oid::regclass AS n FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r' LOOP
    EXECUTE format('ALTER TABLE %s SET (autovacuum_enabled = false)', t.n);
  END LOOP; END $$)SQL");
        // Nor an analysis of the catalogues the chain's making changed, due a
        // little later: it would move what every login reads of them.
        admin.rows("ANALYZE");
        admin.rows("INSERT INTO t_store (regid, ck, pid, amount) VALUES ('3', '3店门市', 'P1', 1000)");
        const qint64 pid = seller.rows("SELECT pg_backend_pid()").toLongLong();
        QStringList leftOut;
        const QList<Look> looks = looksOf(shop, pid, &leftOut);
        qInfo("%lld looks; not called: %s", qlonglong(looks.size()), qPrintable(leftOut.join(", ")));
        const QString analyze = "ANALYZE "
            + admin
                  .lines("SELECT string_agg(oid::regclass::text, ', ') FROM pg_class "
                         "WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'")
                  .value(0);
        static int sold = 0;
        // A sale as the till's unit makes it: the shop's lock, the head, its
        // lines, its payment, the stock.
        auto saleOf = [](const QString& no) {
            return QStringLiteral("SELECT 1 FROM t_shoplogin WHERE loginname = session_user FOR UPDATE; "
                                  "INSERT INTO t_bill (regid, billno, billmoney) VALUES ('3', %1, 30); "
                                  "INSERT INTO t_billdetail (regid, billno, productid) SELECT '3', %1, 'P1' "
                                  "FROM generate_series(1, 3); "
                                  "INSERT INTO t_billoutpay (regid, billno) VALUES ('3', %1); "
                                  "UPDATE t_store SET amount = amount - 3 WHERE regid = '3' AND pid = 'P1'")
                .arg(no);
        };
        auto sell = [&](int sales) {
            for (int n = 0; n < sales; ++n) {
                const QString answer =
                    seller.rows("BEGIN; " + saleOf(QStringLiteral("'3SK%1'").arg(++sold)) + "; COMMIT");
                if (answer.contains("ERROR"))
                    return answer;
            }
            // What the session counted reaches the server's statistics at
            // once where it may, and both runs wait alike.
            seller.rows("SELECT pg_stat_force_next_flush()");
            seller.rows("SELECT 1");
            QThread::msleep(1500);
            return QString();
        };
        // A first look loads what the shop's own session loads once (a
        // language's settings).
        figures(shop, looks);
        admin.rows(analyze);
        const QStringList before = figures(shop, looks);
        if (const QString e = sell(100); !e.isEmpty())
            return {"the sales failed: " + e};
        admin.rows(analyze);
        const QStringList afterSales = figures(shop, looks);
        admin.rows(analyze);
        const QStringList idleBefore = figures(shop, looks);
        sell(0);
        admin.rows(analyze);
        const QStringList idleAfter = figures(shop, looks);
        QStringList out = moved("by sales:", looks, before, afterSales, idleBefore, idleAfter);

        // Mid-save: two looks a moment apart, then one while shop 3's unit
        // holds its lock and its rows are written but not committed. Without
        // the looks that take a transaction id themselves (a right given
        // back): each would move every count between the two quiet looks.
        // Each look in a transaction the server is asked of before its end:
        // what the other databases do meanwhile is not the look's.
        QList<Look> still;
        const QString xidOfShop = QStringLiteral("SELECT backend_xid FROM pg_stat_activity WHERE pid = %1")
                                      .arg(shop.rows(QStringLiteral("SELECT pg_backend_pid()")).trimmed());
        for (const Look& l : looks) {
            shop.rows(QStringLiteral("BEGIN; ") + l.sql);
            const QString xid = admin.rows(xidOfShop).trimmed();
            shop.rows(QStringLiteral("ROLLBACK"));
            if (xid.isEmpty())
                still << l;
        }
        // Before each second look another login's transaction ends, as on
        // any server some always do: a snapshot lists the units still open
        // only below the last that ended.
        // Three times, what moved any time: what the server's other
        // databases do (the tests beside this one) moves a view of the whole
        // server between two quiet looks now and then.
        const QString another = QStringLiteral("SELECT 1 FROM pg_current_xact_id()");
        for (int round = 0; round < 3; ++round) {
            const QStringList quiet = figures(shop, still);
            admin.rows(another);
            const QStringList quietAfter = figures(shop, still);
            if (const QString e = seller.rows("BEGIN; " + saleOf(QStringLiteral("'3SK%1'").arg(++sold)));
                !e.isEmpty())
                return {"the unit failed: " + e};
            admin.rows(another);
            const QStringList midSave = figures(shop, still);
            seller.rows("COMMIT");
            for (const QString& m : moved("mid-save:", still, quietAfter, midSave, quiet, quietAfter))
                if (!out.contains(m))
                    out << m;
        }
        return out;
    }

    static bool addShops(const tarvo::test::ChainDatabase& chain, QString* why)
    {
        rt::DataSource admin;
        if (!rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &admin, why))
            return false;
        for (const char* s : {"3", "4"})
            if (!rt::addChainShop(admin, s, {rt::chainShopLogin(chain.database(), s), rt::generatePassword()}, why))
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a chain's server database (TARVO_TEST_PG)");
    }

    void aNewChainTellsNothingOfAnotherShopsSales()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why) && addShops(chain, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        const QStringList open = openToShop(admin, shop);
        QVERIFY2(open.isEmpty(), qPrintable(QString::number(open.size()) + " open:\n" + open.join('\n')));
        // The rule takes what counts, not a name: the age of a time stays.
        QCOMPARE(shop.rows("SELECT age(now()) < interval '1 day', age(timestamp '2026-01-01') > interval '0'"),
                 QString("t|t"));
        const QStringList told = hostileLook(chain);
        QVERIFY2(told.isEmpty(), qPrintable(QString::number(told.size()) + " moved:\n" + told.join('\n')));
    }

    // A revoke the set-up no longer made, as a grant back shows it: the
    // right alone is found, and what the object tells once it works.
    void aRightGivenBackIsFound_data()
    {
        QTest::addColumn<QStringList>("grant");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("pg_locks") << QStringList{"GRANT SELECT ON pg_catalog.pg_locks TO PUBLIC"}
                                  << QStringList{"pg_locks: the shop's right is t"};
        QTest::newRow("pg_locks and its function")
            << QStringList{"GRANT SELECT ON pg_catalog.pg_locks TO PUBLIC",
                           "GRANT EXECUTE ON FUNCTION pg_catalog.pg_lock_status() TO PUBLIC"}
            << QStringList{"pg_locks: the shop's right is t", "pg_lock_status(): the shop's right is t",
                           "mid-save: pg_catalog.pg_locks:"};
        QTest::newRow("age(xid)") << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.age(xid) TO PUBLIC"}
                                  << QStringList{
                                         "age(xid): the shop's right is t",
                                         "by sales: pg_catalog.age('3'::xid):", "mid-save: pg_catalog.age('3'::xid):"};
        QTest::newRow("txid_current()") << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.txid_current() TO PUBLIC"}
                                        << QStringList{"txid_current(): the shop's right is t",
                                                       "by sales: pg_catalog.txid_current():"};
        QTest::newRow("pg_control_checkpoint()")
            << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.pg_control_checkpoint() TO PUBLIC"}
            << QStringList{"pg_control_checkpoint(): the shop's right is t"};
    }
    void aRightGivenBackIsFound()
    {
        QFETCH(QStringList, grant);
        QFETCH(QStringList, found);
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why) && addShops(chain, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        for (const QString& sql : grant)
            QCOMPARE(admin.rows(sql), QString());
        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        const QStringList told = openToShop(admin, shop) + hostileLook(chain);
        for (const QString& f : found)
            QVERIFY2(told.contains(f)
                         || !told.filter(QRegularExpression("^" + QRegularExpression::escape(f))).isEmpty(),
                     qPrintable(f + "\nnot among:\n" + names(told).join('\n')));
    }

    // A chain made before: its views told shop 4 of shop 3's sales, the
    // superuser's upgrade takes them away.
    void theUpgradeTakesTheViewsAway()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why) && addShops(chain, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        for (const QString& sql : madeBefore())
            QCOMPARE(admin.rows(sql), QString());
        const QStringList told = hostileLook(chain);
        for (const char* view : {"by sales: pg_catalog.pg_stat_user_tables", "by sales: pg_catalog.pg_class",
                                 "by sales: pg_catalog.pg_relation_size", "by sales: pg_catalog.age('3'::xid)",
                                 "mid-save: pg_catalog.pg_locks", "mid-save: pg_catalog.pg_current_snapshot()"})
            QVERIFY2(!told.filter(QRegularExpression(QStringLiteral("^%1[:(]").arg(QRegularExpression::escape(view))))
                          .isEmpty(),
                     qPrintable(view + ("\n" + names(told).join('\n'))));

        rt::DataSource server;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &server, &why));
        rt::ChainUpgrade out;
        QVERIFY2(rt::upgradeChainDatabase(server, &out, &why), qPrintable(why));
        QVERIFY2(out.done.contains("no shop reads the server's views of other sessions' work (activity, locks, sizes)"),
                 qPrintable(out.done.join('\n')));
        QVERIFY2(out.done.filter(QRegularExpression("^no shop reads the server's transaction count")).size() == 1,
                 qPrintable(out.done.join('\n')));
        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        const QStringList open = openToShop(admin, shop);
        QVERIFY2(open.isEmpty(), qPrintable(QString::number(open.size()) + " open:\n" + open.join('\n')));
        const QStringList moved = hostileLook(chain);
        QVERIFY2(moved.isEmpty(), qPrintable(QString::number(moved.size()) + " moved:\n" + moved.join('\n')));
        rt::ChainUpgrade again;
        QVERIFY2(rt::upgradeChainDatabase(server, &again, &why), qPrintable(why));
        QVERIFY2(!again.changed, qPrintable(again.done.join('\n')));
    }

    // An extension in the chain's database is the server's too: the
    // superuser's upgrade after it came takes its views of every login's
    // work from the shops.
    void anExtensionsViewsAreTakenToo()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        if (const QString e = admin.rows("CREATE EXTENSION pg_stat_statements"); !e.isEmpty())
            QSKIP(qPrintable("pg_stat_statements: " + e));
        Session shop(chain.libpqInfo(chain.shopLogin("1")));
        QCOMPARE(shop.rows("SELECT has_table_privilege('public.pg_stat_statements', 'SELECT')"), QString("t"));
        rt::DataSource server;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &server, &why));
        rt::ChainUpgrade out;
        QVERIFY2(rt::upgradeChainDatabase(server, &out, &why), qPrintable(why));
        QVERIFY2(out.done.contains("no shop reads the server's views of other sessions' work (activity, locks, sizes)"),
                 qPrintable(out.done.join('\n')));
        QCOMPARE(shop.rows("SELECT has_table_privilege('public.pg_stat_statements', 'SELECT'), "
                           "has_table_privilege('public.pg_stat_statements_info', 'SELECT'), "
                           "has_function_privilege('public.pg_stat_statements(boolean)', 'EXECUTE')"),
                 QString("f|f|f"));
        QVERIFY(shop.rows("SELECT * FROM pg_stat_statements").startsWith("ERROR: permission denied"));
        const QStringList open = openToShop(admin, shop);
        QVERIFY2(open.isEmpty(), qPrintable(open.join('\n')));
    }

    // The documented backup: pg_dump as the owner reads what it needs of
    // the catalog.
    void theOwnersBackupStillWorks()
    {
        const QString dump = QStandardPaths::findExecutable("pg_dump");
        if (dump.isEmpty())
            QSKIP("pg_dump is not installed");
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        QTemporaryDir dir;
        QProcess p;
        p.start(dump, {"-d", chain.libpqInfo(chain.database()), "-f", dir.filePath("chain.sql")});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QFile out(dir.filePath("chain.sql"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll().contains("CREATE TABLE public.t_bill"));
    }

    // Asked to cancel or end a session, the server answered every login who
    // owns which process id: a shop signals none, its own neither, and
    // learns nothing by the refusal. A statement of its own is still
    // cancelled by the protocol's cancel request (psql's Ctrl-C) and by the
    // client's statement bound, neither of which calls these functions.
    void aShopSignalsNoSession()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why) && addShops(chain, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        Session three(chain.libpqInfo(rt::chainShopLogin(chain.database(), "3")));
        Session four(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        Session fourToo(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        QVERIFY(admin.ok() && three.ok() && four.ok() && fourToo.ok());
        const QStringList pids{three.rows("SELECT pg_backend_pid()"), fourToo.rows("SELECT pg_backend_pid()"),
                               admin.rows("SELECT pg_backend_pid()"), "1", "999999"};
        QStringList answers;
        for (const char* f : {"pg_cancel_backend(%1)", "pg_terminate_backend(%1)"})
            for (const QString& pid : pids)
                answers << four.rows("SELECT " + QString::fromLatin1(f).arg(pid));
        QCOMPARE(
            answers.filter(QRegularExpression("^ERROR: permission denied for function pg_(cancel|terminate)_backend$"))
                .size(),
            answers.size());
        QCOMPARE(fourToo.rows("SELECT 1"), QString("1"));

        PGconn* own = PQconnectdb(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")).toUtf8().constData());
        const auto finished = qScopeGuard([&] { PQfinish(own); });
        QVERIFY(PQstatus(own) == CONNECTION_OK && PQsendQuery(own, "SELECT pg_sleep(60)") == 1);
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 "
                                               "AND query = 'SELECT pg_sleep(60)'")
                                    .arg(PQbackendPID(own));
        for (int i = 0; i < 300 && admin.rows(waiting) != "1"; ++i)
            QThread::msleep(10);
        QElapsedTimer clock;
        clock.start();
        PGcancel* cancel = PQgetCancel(own);
        char said[256] = {};
        QCOMPARE(PQcancel(cancel, said, sizeof said), 1);
        PQfreeCancel(cancel);
        PGresult* r = PQgetResult(own);
        const QString error = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
        while ((r = PQgetResult(own)))
            PQclear(r);
        QCOMPARE(error, QString("canceling statement due to user request"));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        QString bounded = chain.shopParm("4");
        bounded.insert(bounded.size() - 1, ";Timeout=1");
        rt::Transaction t;
        QCOMPARE(t.connect(bounded), 0);
        clock.restart();
        rt::RowSet slept;
        QVERIFY(t.select("SELECT pg_sleep(30)", {}, slept) != 0);
        QVERIFY2(t.sqlErrText().startsWith("数据库服务器执行语句超过 1 秒，已取消"), qPrintable(t.sqlErrText()));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    // What a shop still has of its own: its sessions and its process id.
    void aShopSeesItsOwnSessions()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        Session shop(chain.libpqInfo(chain.shopLogin("1")));
        Session other(chain.libpqInfo(chain.shopLogin("2")));
        Session second(chain.libpqInfo(chain.shopLogin("1")));
        QVERIFY(shop.ok() && other.ok() && second.ok());
        const QString pid = shop.rows("SELECT pg_backend_pid()");
        QVERIFY(pid.toInt() > 0);
        QCOMPARE(shop.rows("SELECT count(*), count(*) FILTER (WHERE pid = pg_backend_pid()) FROM rt_own_sessions()"),
                 QString("2|1"));
        QVERIFY(shop.rows("SELECT count(*) FROM pg_stat_activity").startsWith("ERROR: permission denied"));
        QVERIFY(shop.rows("SELECT reltuples FROM pg_class LIMIT 1").startsWith("ERROR: permission denied"));
        QVERIFY(shop.rows("SELECT pg_relation_size('t_bill')").startsWith("ERROR: permission denied"));
        QCOMPARE(shop.rows("SELECT count(*) > 0 FROM pg_class WHERE relname = 't_bill'"), QString("t"));
    }

    // What a shop still learns of the others on a shared server, as the
    // set-up's notes say it, and the office's remedy against a shop that
    // holds a table locked: the holder ends at once, and the other shops'
    // reads go on.
    void whatAShopStillLearns()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        Session admin(chain.libpqInfo(superuser()));
        Session one(chain.libpqInfo(chain.shopLogin("1")));
        Session two(chain.libpqInfo(chain.shopLogin("2")));
        QVERIFY(admin.ok() && one.ok() && two.ok());
        QCOMPARE(admin.rows("INSERT INTO t_bill (regid, billno) SELECT '2', 'B2-' || g FROM generate_series(1, 7) g; "
                            "INSERT INTO t_bill (regid, billno) SELECT '1', 'B1-' || g FROM generate_series(1, 3) g"),
                 QString());
        const QString others = admin.rows("SELECT count(*) FROM t_bill WHERE regid <> '1'");
        QVERIFY(others.toInt() >= 7);

        // A sequential scan the shop forces counts the other shops' rows.
        one.rows("SET enable_indexscan = off; SET enable_bitmapscan = off");
        const QString plan = one.rows("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) SELECT * FROM t_bill");
        QVERIFY2(plan.contains("Seq Scan on t_bill") && plan.contains("Rows Removed by Filter: " + others),
                 qPrintable(plan));
        one.rows("RESET enable_indexscan; RESET enable_bitmapscan");

        // A lock the shop asks for without waiting tells that another shop saves now.
        QCOMPARE(two.rows("BEGIN; INSERT INTO t_bill (regid, billno) VALUES ('2', 'SAVING')"), QString());
        QVERIFY2(one.rows("BEGIN; LOCK TABLE t_bill IN SHARE MODE NOWAIT").startsWith("ERROR: could not obtain lock"),
                 "NOWAIT while shop 2 saves");
        one.rows("ROLLBACK");
        two.rows("ROLLBACK");
        QCOMPARE(one.rows("BEGIN; LOCK TABLE t_bill IN SHARE MODE NOWAIT; ROLLBACK"), QString());

        // Its own rows' transaction ids count every shop's transactions between two of its saves.
        const qint64 first =
            one.rows("INSERT INTO t_bill (regid, billno) VALUES ('1', 'X1') RETURNING xmin::text").toLongLong();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(two.rows(QStringLiteral("INSERT INTO t_bill (regid, billno) VALUES ('2', 'X2-%1')").arg(i)),
                     QString());
        const qint64 second =
            one.rows("INSERT INTO t_bill (regid, billno) VALUES ('1', 'X3') RETURNING xmin::text").toLongLong();
        QVERIFY2(second - first >= 6, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(second)));

        // A table held in access exclusive mode stops every shop's reads of
        // it until the office keeps the holder's shop out.
        rt::DataSource office;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &office, &why));
        office.user = chain.officeLogin();
        QCOMPARE(two.rows("BEGIN; LOCK TABLE t_bill IN ACCESS EXCLUSIVE MODE"), QString());
        QString read;
        QElapsedTimer clock;
        qint64 answeredAt = -1;
        clock.start();
        std::thread reading([&] {
            Session reader(chain.libpqInfo(chain.shopLogin("1")));
            read = reader.rows("SELECT count(*) FROM t_bill");
            answeredAt = clock.elapsed();
        });
        const auto joined = qScopeGuard([&] {
            admin.rows(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'")
                           .arg(chain.shopLogin("2")));
            reading.join();
        });
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' "
                                               "AND wait_event_type = 'Lock'")
                                    .arg(chain.shopLogin("1"));
        for (int i = 0; i < 500 && admin.rows(waiting) == "0"; ++i)
            QThread::msleep(10);
        QCOMPARE(admin.rows(waiting), QString("1"));
        QThread::msleep(500);
        QCOMPARE(answeredAt, qint64(-1));
        const qint64 keptAt = clock.elapsed();
        int ended = 0;
        QVERIFY2(rt::keepShopOut(office, "2", &ended, &why), qPrintable(why));
        QCOMPARE(ended, 1);
        for (int i = 0; i < 300 && answeredAt < 0; ++i)
            QThread::msleep(10);
        QVERIFY2(answeredAt >= 0 && answeredAt - keptAt < 1500,
                 qPrintable(QStringLiteral("answered %1 ms after the keep-out began").arg(answeredAt - keptAt)));
        QCOMPARE(read, QString("5"));
        bool changed = false;
        QVERIFY2(rt::letShopIn(office, "2", &changed, &why), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestChainActivity)
#include "test_chain_activity.moc"
