#include "runtime/sql/chain_server.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/schema_additions.h"

namespace rt {

namespace {

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString literal(const QString& text)
{
    QString q = text;
    return QLatin1Char('\'') + q.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

std::unique_ptr<sqlengine::Engine> openServer(const DataSource& source, QString* error)
{
    std::unique_ptr<sqlengine::Engine> e = sqlengine::createPostgresEngine();
    if (!e->open(serverConnectionInfo(source), false)) {
        *error = e->error().text;
        return nullptr;
    }
    return e;
}

// The one row of a query, its values as text; empty with *error on a failure.
QStringList oneRow(sqlengine::Engine& db, const QString& sql, const QList<Value>& params, QString* error)
{
    std::unique_ptr<sqlengine::Statement> st = db.prepare(sql);
    if (!st || !st->bind(params)) {
        *error = st ? st->error().text : db.error().text;
        return {};
    }
    const sqlengine::Statement::Step s = st->step();
    if (s != sqlengine::Statement::Step::Row) {
        *error = s == sqlengine::Statement::Step::Error ? st->error().text : QStringLiteral("No answer");
        return {};
    }
    QStringList out;
    for (int c = 0; c < st->columnCount(); ++c)
        out << (st->isNull(c) ? QString() : st->value(c).toString());
    return out;
}

QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << literal(n.toLower());
    return q.join(u',');
}

// The key columns of every table, 64-bit: each table is rewritten once.
QString widenScript()
{
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.table_name AS name,
                  string_agg(format('ALTER COLUMN %I TYPE bigint', c.column_name), ', ') AS alters
           FROM information_schema.columns c
           JOIN information_schema.tables b ON b.table_schema = c.table_schema AND b.table_name = c.table_name
           WHERE c.table_schema = 'public' AND b.table_type = 'BASE TABLE' AND c.column_name IN (@COLUMNS@)
             AND c.data_type IN ('integer', 'smallint')
           GROUP BY c.table_name
  LOOP
    EXECUTE format('ALTER TABLE public.%I %s', t.name, t.alters);
  END LOOP;
END $$;
)SQL")
        .replace(QLatin1String("@COLUMNS@"), quotedList(QStringList{QStringLiteral("iid")} + chainKeyColumns()));
}

// The chain-wide sequences of a database made before: every shop's counter
// starts above both the shop's highest key and what the sequence gave out
// (a unit still running may hold such keys), then the sequence goes.
QString sequencesToCountersScript()
{
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  q record;
  s record;
  m bigint;
  given bigint;
BEGIN
  FOR q IN SELECT c.relname AS seq, substr(c.relname, 8) AS tab FROM pg_catalog.pg_class c
           JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace
           WHERE ns.nspname = 'public' AND c.relkind = 'S' AND c.relname LIKE 'rt\_key\_%'
  LOOP
    EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM public.%I', q.seq)
      INTO given;
    IF to_regclass('public.' || quote_ident(q.tab)) IS NOT NULL THEN
      FOR s IN SELECT regid FROM public.t_shoplogin LOOP
        EXECUTE format('SELECT coalesce(max(iid), 0) FROM public.%I WHERE regid = $1', q.tab) INTO m USING s.regid;
        INSERT INTO public.rt_shop_keys AS k (regid, tablename, nextkey) VALUES (s.regid, q.tab, greatest(m, given) + 1)
          ON CONFLICT (regid, tablename) DO UPDATE SET nextkey = greatest(k.nextkey, EXCLUDED.nextkey);
      END LOOP;
    END IF;
    EXECUTE format('DROP SEQUENCE public.%I', q.seq);
  END LOOP;
END $$;
)SQL");
}

// Each login of the chain's shops and office: a statement runs a bounded time.
QString statementBoundScript(const QString& database)
{
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  l record;
BEGIN
  FOR l IN SELECT DISTINCT s.loginname AS name FROM public.t_shoplogin s
           JOIN pg_catalog.pg_roles r ON r.rolname = s.loginname
           WHERE s.loginname <> '' AND r.rolcanlogin AND NOT r.rolsuper AND r.rolname <> @OWNER@
  LOOP
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', l.name, '@SECONDS@s');
  END LOOP;
END $$;
)SQL")
        .replace(QLatin1String("@OWNER@"), literal(database))
        .replace(QLatin1String("@SECONDS@"), QString::number(kShopStatementSeconds));
}

} // namespace

const QStringList& chainKeyColumns()
{
    static const QStringList c{QStringLiteral("BackIID"), QStringLiteral("SendBillID"), QStringLiteral("DataID"),
                               QStringLiteral("menuiid"), QStringLiteral("parentid")};
    return c;
}

QString chainKeeperRole(const QString& database) { return database + QStringLiteral("_keeper"); }

QString chainLeakproofScript()
{
    QStringList leakproof;
    for (const char* f : {"eq", "ne", "lt", "le", "gt", "ge"})
        leakproof << QStringLiteral("ALTER FUNCTION public.citext_%1(public.citext, public.citext) LEAKPROOF")
                         .arg(QLatin1String(f));
    leakproof << QStringLiteral("ALTER FUNCTION pg_catalog.length(text) LEAKPROOF");
    return leakproof.join(QLatin1Char(';'));
}

QString chainKeyScript(const QString& database)
{
    return QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS public.rt_shop_keys (
  regid public.citext NOT NULL DEFAULT '',
  tablename text NOT NULL,
  nextkey bigint NOT NULL,
  PRIMARY KEY (regid, tablename)
);
ALTER TABLE public.rt_shop_keys ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS rt_no_rows ON public.rt_shop_keys;
CREATE POLICY rt_no_rows ON public.rt_shop_keys TO @GROUP@ USING (false) WITH CHECK (false);
REVOKE ALL ON public.rt_shop_keys FROM PUBLIC;

-- A shop's first keys of a table (its counter is missing): the counter
-- starts above the shop's highest key. Called by the functions below only.
CREATE OR REPLACE FUNCTION public.rt_new_counter(s public.citext, t text, n bigint) RETURNS bigint
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  k bigint;
  m bigint;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
                 JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace
                 WHERE ns.nspname = 'public' AND c.relname = t AND c.relkind = 'r' AND a.attname = 'iid'
                   AND a.atttypid IN ('bigint'::regtype, 'integer'::regtype) AND NOT a.attisdropped) THEN
    RAISE EXCEPTION 'rt_next_key: % has no whole-number key', t;
  END IF;
  EXECUTE format('SELECT coalesce(max(iid), 0) FROM public.%I WHERE regid = $1', t) INTO m USING s;
  INSERT INTO public.rt_shop_keys AS c (regid, tablename, nextkey) VALUES (s, t, m + 1 + n)
    ON CONFLICT (regid, tablename) DO UPDATE SET nextkey = c.nextkey + n RETURNING c.nextkey - n INTO k;
  RETURN k;
END $$;
REVOKE ALL ON FUNCTION public.rt_new_counter(public.citext, text, bigint) FROM PUBLIC;

-- n keys of a table for the caller's shop (the office's are those of the
-- shop ''), under the lock of the shop's counter row, which only the
-- shop's own sessions ever wait for. No per-call bound: a shop that takes
-- keys without end uses up its own only.
CREATE OR REPLACE FUNCTION public.rt_next_key(tab text, n bigint DEFAULT 1) RETURNS bigint
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s public.citext;
  k bigint;
BEGIN
  IF n IS NULL OR n < 1 THEN
    RAISE EXCEPTION 'rt_next_key: % keys of %', n, tab;
  END IF;
  SELECT regid INTO s FROM public.t_shoplogin WHERE loginname = session_user;
  IF s IS NULL THEN
    RAISE EXCEPTION 'rt_next_key: the login % belongs to no shop (rows written without IID get theirs)', session_user;
  END IF;
  UPDATE public.rt_shop_keys SET nextkey = nextkey + n WHERE regid = s AND tablename = lower(tab)
    RETURNING nextkey - n INTO k;
  RETURN CASE WHEN FOUND THEN k ELSE public.rt_new_counter(s, lower(tab), n) END;
END $$;
REVOKE ALL ON FUNCTION public.rt_next_key(text, bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_next_key(text, bigint) TO @GROUP@;

-- The key of a row written without one: its shop's. A login of no shop (the
-- owner, the superuser: the set-up) writes rows of any shop.
CREATE OR REPLACE FUNCTION public.rt_row_key(tab text, shop text) RETURNS bigint
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s public.citext;
  k bigint;
BEGIN
  SELECT regid INTO s FROM public.t_shoplogin WHERE loginname = session_user;
  IF s IS NULL THEN
    s := shop;
  ELSIF shop IS NULL OR s <> CAST(shop AS public.citext) THEN
    RAISE EXCEPTION 'rt_next_key: the login % writes no row of the shop "%"', session_user, shop;
  END IF;
  UPDATE public.rt_shop_keys SET nextkey = nextkey + 1 WHERE regid = s AND tablename = tab RETURNING nextkey - 1 INTO k;
  RETURN CASE WHEN FOUND THEN k ELSE public.rt_new_counter(s, tab, 1) END;
END $$;
REVOKE ALL ON FUNCTION public.rt_row_key(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_row_key(text, text) TO @GROUP@;

-- A save of the shop met a key its own rows hold (a session of the shop
-- wrote rows under keys the counter had not given yet): every counter of
-- the shop that is not past the shop's highest key of its table is moved
-- there, so that the save's next attempt takes free keys.
CREATE OR REPLACE FUNCTION public.rt_pass_keys() RETURNS integer
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s public.citext := public.rt_shop();
  c record;
  m bigint;
  moved integer := 0;
BEGIN
  IF s IS NULL THEN
    RAISE EXCEPTION 'rt_pass_keys: the login % belongs to no shop', session_user;
  END IF;
  FOR c IN SELECT tablename, nextkey FROM public.rt_shop_keys WHERE regid = s ORDER BY tablename FOR UPDATE LOOP
    EXECUTE format('SELECT max(iid) FROM public.%I WHERE regid = $1', c.tablename) INTO m USING s;
    IF m >= c.nextkey THEN
      UPDATE public.rt_shop_keys SET nextkey = m + 1 WHERE regid = s AND tablename = c.tablename;
      moved := moved + 1;
    END IF;
  END LOOP;
  RETURN moved;
END $$;
REVOKE ALL ON FUNCTION public.rt_pass_keys() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_pass_keys() TO @GROUP@;

CREATE OR REPLACE FUNCTION public.rt_assign_key() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  r jsonb := to_jsonb(NEW);
  k bigint := (r ->> TG_ARGV[0])::bigint;
BEGIN
  IF k IS NULL THEN
    k := public.rt_row_key(TG_TABLE_NAME, r ->> 'regid');
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], k));
  END IF;
  PERFORM set_config('rt.last_insert_id', k::text, false);
  RETURN NEW;
END $$;
)SQL")
        .replace(QLatin1String("@GROUP@"), quotedName(chainShopsRole(database)));
}

QString chainRemedyScript(const QString& database)
{
    return QStringLiteral(R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = @KEEPER_NAME@) THEN
    CREATE ROLE @KEEPER@ NOLOGIN;
  END IF;
END $$;
GRANT pg_signal_backend TO @KEEPER@;
GRANT @GROUP@ TO @KEEPER@ WITH ADMIN OPTION;
GRANT SELECT ON public.t_shoplogin TO @KEEPER@;
DROP POLICY IF EXISTS rt_keeper_logins ON public.t_shoplogin;
CREATE POLICY rt_keeper_logins ON public.t_shoplogin FOR SELECT TO @KEEPER@ USING (true);

-- A shop's own login, and whether it is in the shops' group now.
CREATE OR REPLACE FUNCTION public.rt_shop_membership(shop text, OUT login text, OUT member boolean)
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public AS $$
BEGIN
  IF shop IS NULL OR shop !~ '^[1-9][0-9]{0,8}$' THEN
    RAISE EXCEPTION 'The shop code "%" is not a positive whole number (written without leading zeros)', shop;
  END IF;
  SELECT loginname INTO login FROM public.t_shoplogin WHERE regid = shop;
  IF login IS NULL OR login = '' THEN
    RAISE EXCEPTION 'The chain has no shop % with a login of its own', shop;
  END IF;
  member := EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members a JOIN pg_catalog.pg_roles g ON g.oid = a.roleid
                    JOIN pg_catalog.pg_roles m ON m.oid = a.member WHERE g.rolname = @GROUP_NAME@ AND m.rolname = login);
END $$;
ALTER FUNCTION public.rt_shop_membership(text) OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_shop_membership(text) FROM PUBLIC;

-- The shop's login leaves the shops' group, which alone may connect, then
-- its sessions in this database end, and with them every lock they held.
CREATE OR REPLACE FUNCTION public.rt_keep_shop_out(shop text) RETURNS integer
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s record;
  p record;
  ended integer := 0;
BEGIN
  SELECT * INTO s FROM public.rt_shop_membership(shop);
  IF s.member THEN
    EXECUTE format('REVOKE %I FROM %I', @GROUP_NAME@, s.login);
  END IF;
  FOR p IN SELECT pid FROM pg_catalog.pg_stat_activity WHERE usename = s.login AND datname = current_database() LOOP
    IF pg_catalog.pg_terminate_backend(p.pid) THEN
      ended := ended + 1;
    END IF;
  END LOOP;
  -- Gone, with their locks, before the office's statement ends: 5 s at most.
  FOR i IN 1..50 LOOP
    PERFORM pg_catalog.pg_stat_clear_snapshot();
    EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity
                          WHERE usename = s.login AND datname = current_database());
    PERFORM pg_catalog.pg_sleep(0.1);
  END LOOP;
  RETURN ended;
END $$;
ALTER FUNCTION public.rt_keep_shop_out(text) OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_keep_shop_out(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_keep_shop_out(text) TO @OFFICE@;

-- The shop's login joins the shops' group again; false when it was in.
CREATE OR REPLACE FUNCTION public.rt_let_shop_in(shop text) RETURNS boolean
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s record;
BEGIN
  SELECT * INTO s FROM public.rt_shop_membership(shop);
  IF s.member THEN
    RETURN false;
  END IF;
  EXECUTE format('GRANT %I TO %I', @GROUP_NAME@, s.login);
  RETURN true;
END $$;
ALTER FUNCTION public.rt_let_shop_in(text) OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_let_shop_in(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_let_shop_in(text) TO @OFFICE@;

-- Large objects are no part of the system: no login of the database makes one.
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_creat(integer) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_create(oid) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_from_bytea(oid, bytea) FROM PUBLIC;
)SQL")
        .replace(QLatin1String("@KEEPER_NAME@"), literal(chainKeeperRole(database)))
        .replace(QLatin1String("@KEEPER@"), quotedName(chainKeeperRole(database)))
        .replace(QLatin1String("@GROUP_NAME@"), literal(chainShopsRole(database)))
        .replace(QLatin1String("@GROUP@"), quotedName(chainShopsRole(database)))
        .replace(QLatin1String("@OFFICE@"), quotedName(chainOfficeLogin(database)));
}

bool upgradeChainDatabase(const DataSource& server, ChainUpgrade* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    std::unique_ptr<sqlengine::Engine> db = openServer(server, &why);
    if (!db)
        return fail(why);
    const QStringList who = oneRow(
        *db,
        QStringLiteral("SELECT r.rolsuper::int, pg_catalog.pg_get_userbyid(d.datdba), current_user, "
                       "(to_regclass('public.t_shoplogin') IS NOT NULL AND to_regproc('public.rt_next_key') IS NOT "
                       "NULL)::int FROM pg_catalog.pg_roles r, pg_catalog.pg_database d "
                       "WHERE r.rolname = current_user AND d.datname = current_database()"),
        {}, &why);
    if (who.size() != 4)
        return fail(why);
    const bool superuser = who.at(0) == QLatin1String("1");
    const QString owner = who.at(1);
    if (who.at(3) != QLatin1String("1"))
        return fail(QStringLiteral("%1 is no chain's database").arg(server.database));
    if (!superuser && who.at(2) != owner)
        return fail(QStringLiteral("The upgrade is run by the database's owner (%1) or the server's superuser, "
                                   "not by %2")
                        .arg(owner, who.at(2)));
    if (owner != server.database)
        return fail(
            QStringLiteral("The database %1 is owned by %2, not by a login named like it").arg(server.database, owner));
    // A large table takes its time to rewrite; waiting for its users does not.
    int line = 0;
    QString step;
    auto run = [&](const QString& what, const QString& script) {
        step = what;
        return db->executeScript(script, &line);
    };
    const bool keys = run(QStringLiteral("set-up"), QStringLiteral("SET statement_timeout = 0"))
        && (!superuser || run(QStringLiteral("set-up"), QStringLiteral("SET ROLE %1").arg(quotedName(owner))))
        && run(QStringLiteral("set-up"), QStringLiteral("BEGIN")) && run(QStringLiteral("widening"), widenScript())
        && run(QStringLiteral("key functions"), chainKeyScript(server.database))
        && run(QStringLiteral("counters"), sequencesToCountersScript())
        && run(QStringLiteral("columns"), columnAdditionScript()) && db->commit();
    if (!keys) {
        const QString e = db->error().text;
        if (db->inTransaction())
            db->rollback();
        return fail(QStringLiteral("%1:%2: %3 (nothing was changed)").arg(step).arg(line).arg(e));
    }
    out->done << QStringLiteral("key columns 64-bit, a key counter per shop and table, the key functions")
              << QStringLiteral("the documents' change stamps");
    if (!superuser) {
        out->left << QStringLiteral("the office's remedy (rt_keep_shop_out, rt_let_shop_in) and the shops' "
                                    "statement time-out: run the same command as the server's superuser");
        return true;
    }
    const bool remedy = run(QStringLiteral("set-up"), QStringLiteral("RESET ROLE"))
        && run(QStringLiteral("set-up"), QStringLiteral("BEGIN"))
        && run(QStringLiteral("remedy"), chainRemedyScript(server.database))
        && run(QStringLiteral("statement time-out"), statementBoundScript(server.database))
        && run(QStringLiteral("leak-proof"), chainLeakproofScript()) && db->commit();
    if (!remedy) {
        const QString e = db->error().text;
        if (db->inTransaction())
            db->rollback();
        return fail(QStringLiteral("%1:%2: %3 (the keys are upgraded; the remedy is not)").arg(step).arg(line).arg(e));
    }
    out->done << QStringLiteral("the office's remedy (rt_keep_shop_out, rt_let_shop_in)")
              << QStringLiteral("each shop's statement time-out: %1 s").arg(kShopStatementSeconds);
    return true;
}

namespace {

bool callAsOffice(const DataSource& server, const QString& sql, const QString& shop, QString* answer, QString* error)
{
    if (!isShopCode(shop)) {
        *error = QStringLiteral("The shop code \"%1\" is not a positive whole number").arg(shop);
        return false;
    }
    QString why;
    std::unique_ptr<sqlengine::Engine> db = openServer(server, &why);
    if (!db) {
        *error = why;
        return false;
    }
    const QStringList row = oneRow(*db, sql, {Value(shop)}, &why);
    if (row.isEmpty()) {
        *error = why;
        return false;
    }
    *answer = row.first();
    return true;
}

} // namespace

bool keepShopOut(const DataSource& server, const QString& shop, int* ended, QString* error)
{
    QString answer;
    if (!callAsOffice(server, QStringLiteral("SELECT rt_keep_shop_out(?)"), shop, &answer, error))
        return false;
    *ended = answer.toInt();
    return true;
}

bool letShopIn(const DataSource& server, const QString& shop, bool* changed, QString* error)
{
    QString answer;
    if (!callAsOffice(server, QStringLiteral("SELECT rt_let_shop_in(?)"), shop, &answer, error))
        return false;
    *changed = answer == QLatin1String("true") || answer == QLatin1String("1");
    return true;
}

} // namespace rt
