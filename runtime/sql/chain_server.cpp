/*
 * Upgrades the PostgreSQL database of a chain of shops, and lets the office keep a shop out, let
 * it in again or set its keys back. Much of the code builds SQL scripts as text, with marks such
 * as @GROUP@ filled from the database's name. upgradeChainDatabase runs them in two transactions,
 * the owner's part and then the superuser's, and compares probe texts taken before and after to
 * report what changed. The calls for one shop use SQL functions that these scripts create, so
 * those must be in the database first; keys are set back only for a shop already kept out.
 */
#include "runtime/sql/chain_server.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/pg_nodes.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/seeded_templates.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <thread>

namespace rt {

namespace {

// The quotes keep a role's or table's name as it is spelled; without them the server would fold it
// to lower case, and a database named Chain would lead to the role chain_keeper instead of
// Chain_keeper. The name itself must hold no double quote.
QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Text as an SQL string constant: a quote inside is doubled, so it's becomes 'it''s'. It serves
// names compared with catalog columns and whole statements handed to EXECUTE, where the quotes of
// the inner statement are doubled once more.
QString literal(const QString& text)
{
    // A copy, because replace changes the string it is called on.
    QString q = text;
    return QLatin1Char('\'') + q.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Opens a connection of its own for the caller, who owns it and closes it by letting the pointer
// go. The error must not be null here, unlike in upgradeChainDatabase.
std::unique_ptr<sqlengine::Engine> openServer(const DataSource& source, QString* error)
{
    std::unique_ptr<sqlengine::Engine> e = sqlengine::createPostgresEngine();
    // The message is copied out before the return, since the engine that holds it is destroyed
    // with the local pointer.
    if (!e->open(serverConnectionInfo(source), false)) {
        *error = e->error().text;
        return nullptr;
    }
    return e;
}

// The one row of a query, its values as text; empty with *error on a failure.
QStringList oneRow(sqlengine::Engine& db, const QString& sql, const QList<Value>& params, QString* error)
{
    // The statement can be null when the SQL does not prepare; the message is then the
    // connection's, otherwise the statement's own. The same choice is made wherever a statement is
    // prepared in this code.
    std::unique_ptr<sqlengine::Statement> st = db.prepare(sql);
    if (!st || !st->bind(params)) {
        *error = st ? st->error().text : db.error().text;
        return {};
    }
    // Only the first row is read. A query that ends without a row counts as a failure too, so that
    // the callers can take an empty list as the one sign of an error.
    const sqlengine::Statement::Step s = st->step();
    if (s != sqlengine::Statement::Step::Row) {
        *error = s == sqlengine::Statement::Step::Error ? st->error().text : QStringLiteral("No answer");
        return {};
    }
    // A NULL still adds an element, a null string, so a row whose only column is NULL gives a list
    // of one and is not mistaken for a failure.
    QStringList out;
    for (int c = 0; c < st->columnCount(); ++c)
        out << (st->isNull(c) ? QString() : st->value(c).toString());
    return out;
}

// The inside of an IN (...) list, without the brackets: BackIID and iid give 'backiid','iid'. The
// names are lowered because the catalogs hold unquoted names that way. An empty list would give IN
// (), which the server refuses, so the callers must pass at least one name.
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
    // string_agg puts the columns of a table into one ALTER TABLE: a table with integer iid and
    // parentid gets both changed by a single statement, so its rows are rewritten once and not
    // twice. Columns that are bigint already fall out by the data_type test, which makes a second
    // run find nothing. Views are left out by the table_type test, as their columns cannot be
    // altered so.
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
    // A sequence rt_key_t_bill serves the table t_bill: substr starts at the 8th character, just
    // after the seven of rt_key_. A sequence never called has not given out its last_value yet,
    // hence the minus 1. With 500 given out, a shop whose highest key is 320 goes on at 501 and
    // one at 700 goes on at 701; a counter already further stays. The counters' table must exist,
    // so chainKeyScript runs before this.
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
        EXECUTE format('SELECT coalesce(max(iid), 0) FROM public.%I WHERE regid = $1 AND iid < %s', q.tab, @CEILING@)
          INTO m USING s.regid;
        INSERT INTO public.rt_shop_keys AS k (regid, tablename, nextkey) VALUES (s.regid, q.tab, greatest(m, given) + 1)
          ON CONFLICT (regid, tablename) DO UPDATE SET nextkey = greatest(k.nextkey, EXCLUDED.nextkey);
      END LOOP;
    END IF;
    EXECUTE format('DROP SEQUENCE public.%I', q.seq);
  END LOOP;
END $$;
)SQL")
        .replace(QLatin1String("@CEILING@"), QString::number(kChainKeyCeiling));
}

// Each shop of a chain made before its shops had names: the name its stores
// carry ("3店").
QString shopNamesScript()
{
    // chainShopName of an empty code yields just the part that goes with a code, which the SQL
    // then puts after each regid. Names already set are kept, and the office's row, with the regid
    // '', gets none. It runs after the column additions, so that ShopName is there to be written.
    return QStringLiteral("UPDATE public.t_shoplogin SET shopname = regid || %1 "
                          "WHERE regid <> '' AND coalesce(shopname, '') = ''")
        .arg(literal(chainShopName(QString())));
}

// The office's desk group of the shops' lists (payments, handovers, repair
// statistics) for a chain made before it: its menu rows, run rights and
// captions as the seed writes them (db/seed/050_menu.sql, 060_rights.sql,
// 09r_lang_office_lists.sql), each only where it is missing.
const char kOfficeListsRows[] = R"SQL(
INSERT INTO public.t_menu (iid, parentid, menuname, menuname2, menuname3, imagename, windowname, sortid, systype1,
  systype2, systype3)
SELECT v.* FROM (VALUES
  (81, 0, '门店查询', '门店查询', '门店查询', 'g80.png', NULL, 8, 0, 0, 0),
  (8101, 81, '销售单据查询', '销售单据查询', '销售单据查询', 'm4001.png', 'pos::w_pos_paylist', 1, 0, 0, 0),
  (8102, 81, '结账记录查询', '结账记录查询', '结账记录查询', 'm4017.png', 'pos::w_pos_accend_rpt', 2, 0, 0, 0),
  (8103, 81, '维修统计', '维修统计', '维修统计', 'm8002.png', 'pos::w_bill_wx_tj', 3, 0, 0, 0))
  AS v(iid, parentid, menuname, menuname2, menuname3, imagename, windowname, sortid, systype1, systype2, systype3)
WHERE NOT EXISTS (SELECT 1 FROM public.t_menu m WHERE m.regid = '' AND m.iid = v.iid);
INSERT INTO public.t_sys_right (menuiid, sysname, rightid, rightname)
SELECT v.* FROM (VALUES (8101, '销售单据查询', '810101', '运行'), (8102, '结账记录查询', '810201', '运行'),
  (8103, '维修统计', '810301', '运行')) AS v(menuiid, sysname, rightid, rightname)
WHERE NOT EXISTS (SELECT 1 FROM public.t_sys_right r WHERE r.regid = '' AND r.rightid = v.rightid);
INSERT INTO public.t_sys_lang (iid, cn, ft, en)
SELECT v.* FROM (VALUES (69880, '门店查询', '門店查詢', 'Shop Lists'),
  (69881, '销售单据查询', '銷售單據查詢', 'Sales Records'), (69882, '结账记录查询', '結賬記錄查詢', 'Handover Records'),
  (69883, '门店：', '門店：', 'Shop:')) AS v(iid, cn, ft, en)
WHERE NOT EXISTS (SELECT 1 FROM public.t_sys_lang l WHERE l.regid = '' AND (l.iid = v.iid OR l.cn = v.cn));
)SQL";

// The captions are Chinese, so the bytes must be read as UTF-8. The inserts name no regid and
// leave it to the column's default, while the checks for rows already there look at regid ''. A
// language row is skipped when either its number or its Chinese caption is taken, so an existing
// translation is not doubled under a new number.
QString officeListsScript() { return QString::fromUtf8(kOfficeListsRows); }

// The indexes the code added since (rt::registerIndexAddition), each with
// RegID first and only where it is missing: a shop's login cannot make them
// at its connect, as a file's or a first edition server's client does.
QString indexAdditionsScript()
{
    // One DO block per index: to_regclass gives NULL for a name that does not exist instead of
    // raising an error, so the block can ask for the index to be missing and its table to be
    // there. A table this chain lacks is thus passed over and does not stop the upgrade.
    QStringList out;
    for (const IndexAddition& a : indexAdditions()) {
        QStringList run;
        // chainIndexes can turn one statement into several, parted by a semicolon and a line end.
        // Each becomes a string constant for EXECUTE, so it is parsed only when the condition
        // holds; written plainly into the block it could not be passed to to_regclass's test in
        // this way.
        for (const QString& statement : chainIndexes(a.statement).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            run << QStringLiteral("EXECUTE %1;").arg(literal(statement.trimmed()));
        // The three texts are filled in by one call of arg, in a single pass, so a percent mark
        // with a digit inside an index statement would not be taken for a place to fill.
        out << QStringLiteral("DO $$ BEGIN IF to_regclass(%1) IS NULL AND to_regclass(%2) IS NOT NULL THEN %3 "
                              "END IF; END $$;")
                   .arg(literal(QStringLiteral("public.") + a.name.toLower()),
                        literal(QStringLiteral("public.") + a.table.toLower()), run.join(u' '));
    }
    // With no additions registered this is an empty script.
    return out.join(u'\n');
}

// The runtime's SQL functions (year(), len(), nz(), …) as a database is made
// with them now: a chain made before holds their text of then. The script
// runs before the chain's key functions, which replace its rt_assign_key
// with the shops' own (that one is theirs to probe).
QString runtimeFunctionsScript() { return QString::fromUtf8(sqlengine::pg::functionsScript()); }

// The names come from the script itself, so a function added to it is probed without a second list
// to keep up. The result is a condition for functionsProbe, on its aliases ns and p.
QString runtimeFunctionsCondition()
{
    // Finds functions written in exactly this form: capitals, single spaces and no schema before
    // the name. One declared otherwise would still be created, but its change would not be
    // reported.
    static const QRegularExpression re(QStringLiteral("CREATE OR REPLACE FUNCTION (\\w+)\\("));
    QStringList names;
    for (const QRegularExpressionMatch& m : re.globalMatch(runtimeFunctionsScript()))
        names << m.captured(1).toLower();
    // chainKeyScript replaces this trigger function later in the same transaction. Left in, its
    // change would be reported under this step as well as under the key functions.
    names.removeAll(QStringLiteral("rt_assign_key"));
    // Overloads share a name, and the probe asks by name alone, so once is enough to cover them.
    names.removeDuplicates();
    return QStringLiteral("ns.nspname = 'public' AND p.proname IN (%1)").arg(quotedList(names));
}

// Each login of the chain's shops and office: a statement runs a bounded time.
QString statementBoundScript(const QString& database)
{
    // The join with pg_roles drops logins without a role on the server, for which ALTER ROLE would
    // raise an error, and DISTINCT handles a login named by more than one row. The owner and
    // superusers keep their own setting, as a rewrite of large tables may outlast the bound. A
    // bound of 30 would be written as '30s'. The server applies a role's setting when a session
    // begins, so sessions already open keep the old one.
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

// A step of the upgrade, and what it may change as one text (equal before
// and after when the step had nothing to do). Functions count by their
// text, owner, rights and leak-proofness, so that one made again as it was
// is no change. Roles are the server's: only this chain's count (named
// after its database), or another chain made meanwhile would show as one.
struct UpgradeStep {
    // What the report prints for this step, in the done or the already list; a listed step adds a
    // colon and its new names.
    QString line;
    // A query that must give exactly one row with one text, also on a database the step has not
    // touched yet. The aggregates are wrapped in coalesce and missing tables are looked up with
    // to_regclass where that can happen, as an error here would stop the upgrade before it begins.
    QString probe;
    // Such a probe must return the plain names parted by commas and not an md5, since sortSteps
    // splits the text to find the new ones.
    bool listed = false; // the probe's text is a list, and "done" names what it gained
};

// The condition is appended after an AND, so one with an OR at its top level must bring its own
// brackets, as the leak-proof step's does. It may use the aliases p (pg_proc) and ns
// (pg_namespace). The prokind test keeps aggregates out, for which pg_get_functiondef raises an
// error. The fixed ORDER BY gives equal functions an equal hash on both looks.
QString functionsProbe(const QString& condition)
{
    return QStringLiteral("SELECT coalesce(md5(string_agg(p.oid::regprocedure::text || "
                          "pg_catalog.pg_get_userbyid(p.proowner) || coalesce(p.proacl::text, '') || "
                          "p.proleakproof::text || pg_catalog.pg_get_functiondef(p.oid), E'\\n' ORDER BY "
                          "p.oid::regprocedure::text)), '') FROM pg_catalog.pg_proc p "
                          "JOIN pg_catalog.pg_namespace ns ON ns.oid = p.pronamespace WHERE p.prokind = 'f' AND ")
        + condition;
}

// For a database named chain this takes the roles chain, chain_keeper and chain_3, but not
// chain2_3, whose first six characters are chain2 and not chain_. Comparing with left() rather
// than LIKE matters because an underscore in LIKE stands for any character.
QString chainRolesCondition(const QString& column)
{
    return QStringLiteral("(%1 = current_database() OR left(%1, length(current_database()) + 1) = "
                          "current_database() || '_')")
        .arg(column);
}

// What the first transaction of the upgrade may change, one probe per line of the report. A script
// that joins that transaction needs a probe here, or its work goes unreported.
QList<UpgradeStep> ownerSteps()
{
    // Where one action touches several kinds of object, the probe unites them as lines of text and
    // hashes them in a fixed order. The shops' names are read through to_jsonb(l), because a plain
    // l.shopname would be an error in a chain whose table has no such column yet; the missing
    // field simply reads as NULL there.
    return {
        {QStringLiteral("key columns 64-bit"),
         QStringLiteral("SELECT coalesce(md5(string_agg(table_name || '.' || column_name || ' ' || data_type, ',' "
                        "ORDER BY table_name, column_name)), '') FROM information_schema.columns "
                        "WHERE table_schema = 'public' AND column_name IN (%1)")
             .arg(quotedList(QStringList{QStringLiteral("iid")} + chainKeyColumns()))},
        {QStringLiteral("a key counter per shop and table (rt_shop_keys)"),
         QStringLiteral("SELECT coalesce(md5(string_agg(x, E'\\n' ORDER BY x)), '') FROM ("
                        "SELECT c.relname || ' ' || c.relkind::text || ' ' || c.relrowsecurity::text || ' ' || "
                        "coalesce(c.relacl::text, '') AS x FROM pg_catalog.pg_class c "
                        "JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace WHERE ns.nspname = 'public' "
                        "AND (c.relname = 'rt_shop_keys' OR (c.relkind = 'S' AND c.relname LIKE 'rt\\_key\\_%')) "
                        "UNION ALL SELECT polname || ' ' || pg_catalog.pg_get_expr(polqual, polrelid) || "
                        "coalesce(polroles::text, '') FROM pg_catalog.pg_policy "
                        "WHERE polrelid = to_regclass('public.rt_shop_keys')) d")},
        {QStringLiteral("the key functions (rt_next_key, rt_row_key, rt_pass_keys, rt_reset_keys)"),
         functionsProbe(QStringLiteral("ns.nspname = 'public' AND p.proname IN ('rt_keys_left', 'rt_new_counter', "
                                       "'rt_next_key', 'rt_row_key', 'rt_pass_keys', 'rt_reset_keys', "
                                       "'rt_assign_key')"))},
        // A key's index is its table's (the rebuilt tables' below).
        {QStringLiteral("every index leading with RegID"),
         QStringLiteral("SELECT coalesce(md5(string_agg(pg_catalog.pg_get_indexdef(x.indexrelid), E'\\n' ORDER BY "
                        "pg_catalog.pg_get_indexdef(x.indexrelid))), '') FROM pg_catalog.pg_index x "
                        "JOIN pg_catalog.pg_class c ON c.oid = x.indrelid "
                        "JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace WHERE ns.nspname = 'public' "
                        "AND NOT x.indisprimary")},
        {QStringLiteral("each log row under a key of its own (T_Sys_Log.RowKey)"),
         QStringLiteral("SELECT coalesce(string_agg(c.relname || '.' || a.attname || ' ' || a.attidentity::text, ',' "
                        "ORDER BY c.relname), '') FROM pg_catalog.pg_attribute a "
                        "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                        "WHERE c.relnamespace = 'public'::regnamespace AND a.attnum > 0 AND NOT a.attisdropped "
                        "AND (c.relname::text, a.attname::text) IN (%1)")
             .arg([] {
                 // Builds pairs such as ('t_sys_log', 'rowkey') for a row comparison with the
                 // catalog, lowered because the catalog holds the names so. Comparing pairs keeps
                 // a column of the same name in another table out of the probe.
                 QStringList c;
                 for (const TableRebuild& r : tableRebuilds())
                     c << QStringLiteral("(%1, %2)").arg(literal(r.table.toLower()), literal(r.key.toLower()));
                 return c.join(QStringLiteral(", "));
             }())},
        // What keeps statistics of a shop's rows: the columns and index
        // expressions not set to keep none, and what was gathered.
        {QStringLiteral("no value statistics of a shop's rows"),
         QStringLiteral(
             "SELECT coalesce(md5(string_agg(x, E'\\n' ORDER BY x)), '') FROM ("
             "SELECT t.relname || '.' || a.attname || ' ' || coalesce(a.attstattarget, -1)::text AS x "
             "FROM pg_catalog.pg_class t JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid "
             "WHERE t.relnamespace = 'public'::regnamespace AND t.relkind = 'r' AND a.attnum > 0 "
             "AND NOT a.attisdropped AND coalesce(a.attstattarget, -1) <> 0 AND %1 "
             "UNION ALL SELECT i.relname || '.' || a.attnum::text || ' ' || "
             "coalesce(a.attstattarget, -1)::text FROM pg_catalog.pg_index x "
             "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
             "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
             "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.oid AND a.attnum > 0 "
             "WHERE t.relnamespace = 'public'::regnamespace AND split_part(x.indkey::text, ' ', a.attnum) = '0' "
             "AND coalesce(a.attstattarget, -1) <> 0 AND %1 "
             "UNION ALL SELECT p.tablename || '.' || p.attname || ' gathered' FROM pg_catalog.pg_stats p "
             "JOIN pg_catalog.pg_class r ON r.relname = p.tablename "
             "AND r.relnamespace = 'public'::regnamespace "
             "LEFT JOIN pg_catalog.pg_index x ON x.indexrelid = r.oid "
             "JOIN pg_catalog.pg_class t ON t.oid = coalesce(x.indrelid, r.oid) "
             "WHERE p.schemaname = 'public' AND %1) d")
             .arg(chainShopTableCondition(QStringLiteral("t")))},
        {QStringLiteral("the office's reports read the shops' rows (rt_report_shops, rt_office_reports)"),
         QStringLiteral("SELECT md5((%1) || coalesce((SELECT string_agg(c.relname || ' ' || p.polname || ' ' || "
                        "p.polcmd::text || ' ' || coalesce(pg_catalog.pg_get_expr(p.polqual, p.polrelid), '') || ' ' "
                        "|| p.polroles::text, E'\\n' ORDER BY c.relname, p.polname) FROM pg_catalog.pg_policy p "
                        "JOIN pg_catalog.pg_class c ON c.oid = p.polrelid "
                        "WHERE p.polname IN ('rt_office_reports', 'rt_office_logins')), '') || "
                        "coalesce(pg_catalog.pg_get_indexdef(to_regclass('public.ix_office_bill_order')), ''))")
             .arg(functionsProbe(
                 QStringLiteral("ns.nspname = 'public' AND p.proname IN ('rt_report_shops', 'rt_shop')")))},
        {QStringLiteral("the runtime's SQL functions as made now"), functionsProbe(runtimeFunctionsCondition())},
        {QStringLiteral("the columns added since"),
         QStringLiteral("SELECT coalesce(string_agg(table_name || '.' || column_name, ',' ORDER BY table_name, "
                        "column_name), '') FROM information_schema.columns WHERE table_schema = 'public' "
                        "AND (table_name::text, column_name::text) IN (%1)")
             .arg([] {
                 // The same pairs for the added columns. The probe lists those present, so the
                 // difference of the two looks is exactly what this run added; that is why this
                 // step is marked as listed.
                 QStringList c;
                 for (const ColumnAddition& a : columnAdditions())
                     c << QStringLiteral("(%1, %2)").arg(literal(a.table.toLower()), literal(a.column.toLower()));
                 return c.join(QStringLiteral(", "));
             }()),
         true},
        {QStringLiteral("the office's desk group of the shops' lists (T_Menu 81)"),
         QStringLiteral("SELECT coalesce(md5(string_agg(x, ',' ORDER BY x)), '') FROM ("
                        "SELECT 'm' || iid || ' ' || coalesce(windowname, '') AS x FROM public.t_menu "
                        "WHERE regid = '' AND iid IN (81, 8101, 8102, 8103) "
                        "UNION ALL SELECT 'r' || rightid FROM public.t_sys_right "
                        "WHERE regid = '' AND rightid IN ('810101', '810201', '810301') "
                        "UNION ALL SELECT 'l' || cn FROM public.t_sys_lang "
                        "WHERE regid = '' AND cn IN ('门店查询', '销售单据查询', '结账记录查询', '门店：')) d")},
        {QStringLiteral("the line columns' masks and widths as shipped now (T_Bill_Col)"),
         QStringLiteral(
             "SELECT coalesce(md5(string_agg(tableflag || ' ' || colname || ' ' || coalesce(collen::text, '') "
             "|| ' ' || coalesce(showformat, ''), ',' ORDER BY tableflag, colname)), '') "
             "FROM public.t_bill_col WHERE regid = '' AND colname IN ('Amount', 'Price', 'BillMoney')")},
        {QStringLiteral("the print templates as shipped now (T_Bill_Style)"),
         QStringLiteral("SELECT coalesce(md5(string_agg(regid || ' ' || iid || ' ' || md5(coalesce(dwsyntax, '')), "
                        "',' ORDER BY regid, iid)), '') FROM public.t_bill_style WHERE reportdw IN (%1)")
             .arg([] {
                 // The report names are compared with values stored in a column, not with catalog
                 // names, so they keep their case. The probe hashes the template text of each row,
                 // and a template written again unchanged counts as already there.
                 QStringList names;
                 for (const SeededTemplate& t : seededTemplateChanges(true))
                     names << literal(t.reportDw);
                 return names.join(QStringLiteral(", "));
             }())},
        {QStringLiteral("each shop's name (T_ShopLogin.ShopName)"),
         QStringLiteral("SELECT coalesce(md5(string_agg(l.regid || ':' || coalesce(to_jsonb(l) ->> 'shopname', ''), "
                        "',' ORDER BY l.regid)), '') FROM public.t_shoplogin l")},
    };
}

// This line and the two after it are functions because two places print them: the superuser's
// steps, and the owner's run, which reports by the same words what a superuser's run has set up or
// has still to do.
QString activityLine()
{
    return QStringLiteral("no shop reads the server's views of other sessions' work (activity, locks, sizes)");
}

// Belongs to the functions picked by chainCounterFunctionCondition; the examples in brackets are
// there for the reader of the report and steer nothing.
QString countersLine()
{
    return QStringLiteral("no shop reads the server's transaction count, log position or control file (age(xid), "
                          "txid_current, pg_logical_emit_message, pg_control_*)");
}

// Belongs to the functions named in kChainSignalFunctions, which chainSignalsScript takes from
// PUBLIC.
QString signalsLine()
{
    return QStringLiteral("no shop signals other logins' sessions, nor learns of them by the answer "
                          "(pg_cancel_backend, pg_terminate_backend; the keeper ends a kept-out shop's)");
}

// The signal functions as the server holds them, taken from PUBLIC, and the
// keeper's right to end sessions: "1" when both hold.
QString signalsHeldCondition(const QString& database)
{
    // The second half is a double negative: there is no form of pg_terminate_backend that the
    // keeper may not execute. The role is looked up in pg_roles and passed by its oid, because
    // asking for the rights of a role name that does not exist raises an error; here a missing
    // keeper just makes the condition false. kChainSignalFunctions goes in as it stands, so it has
    // to be a list of quoted names already.
    return QStringLiteral("(NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p "
                          "WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname IN (%1) "
                          "AND pg_catalog.has_function_privilege('public', p.oid, 'EXECUTE')) "
                          "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p "
                          "WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname = 'pg_terminate_backend' "
                          "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = %2 "
                          "AND pg_catalog.has_function_privilege(r.oid, p.oid, 'EXECUTE'))))")
        .arg(QLatin1String(kChainSignalFunctions), literal(chainKeeperRole(database)));
}

// The counterpart of ownerSteps for the second transaction. These steps touch roles and the
// server's own catalog functions, which the database's owner may not change.
QList<UpgradeStep> superuserSteps(const QString& database)
{
    // Most of these probes hash access lists. A catalog function never granted or revoked has a
    // NULL list, read here as '', and the first REVOKE writes an explicit one, so the text changes
    // and the step counts as done. A second run revokes what is gone, leaves the list equal and
    // lands in already.
    return {
        {QStringLiteral("the office's remedy (rt_keep_shop_out, rt_end_shop_sessions, rt_let_shop_in)"),
         QStringLiteral("SELECT md5((%1) || (%2) || coalesce((SELECT string_agg(x, E'\\n' ORDER BY x) FROM ("
                        "SELECT r.rolname || ' ' || r.rolcanlogin::text AS x FROM pg_catalog.pg_roles r "
                        "WHERE r.rolname = %3 "
                        "UNION ALL SELECT g.rolname || ' > ' || m.rolname || ' ' || a.admin_option::text "
                        "FROM pg_catalog.pg_auth_members a JOIN pg_catalog.pg_roles g ON g.oid = a.roleid "
                        "JOIN pg_catalog.pg_roles m ON m.oid = a.member WHERE m.rolname = %3 "
                        "UNION ALL SELECT polname || coalesce(polroles::text, '') FROM pg_catalog.pg_policy "
                        "WHERE polrelid = to_regclass('public.t_shoplogin') "
                        "UNION ALL SELECT coalesce(relacl::text, '') FROM pg_catalog.pg_class "
                        "WHERE oid = to_regclass('public.t_shoplogin')) d), ''))")
             .arg(functionsProbe(QStringLiteral("ns.nspname = 'public' AND p.proname IN ('rt_shop_membership', "
                                                "'rt_keep_shop_out', 'rt_end_shop_sessions', 'rt_let_shop_in')")),
                  functionsProbe(QStringLiteral("ns.nspname = 'pg_catalog' AND p.proname IN ('lo_creat', "
                                                "'lo_create', 'lo_from_bytea')")),
                  literal(chainKeeperRole(database)))},
        {QStringLiteral("each shop's statement time-out: %1 s").arg(kShopStatementSeconds),
         QStringLiteral("SELECT coalesce(md5(string_agg(r.rolname || ' ' || array_to_string(s.setconfig, ','), "
                        "E'\\n' ORDER BY r.rolname)), '') FROM pg_catalog.pg_db_role_setting s "
                        "JOIN pg_catalog.pg_roles r ON r.oid = s.setrole WHERE %1")
             .arg(chainRolesCondition(QStringLiteral("r.rolname")))},
        {activityLine(),
         QStringLiteral("SELECT md5((%1) || coalesce((SELECT string_agg(x, E'\\n' ORDER BY x) FROM ("
                        "SELECT p.oid::regprocedure::text || coalesce(p.proacl::text, '') AS x "
                        "FROM pg_catalog.pg_proc p WHERE p.prokind = 'f' AND %2 "
                        "UNION ALL SELECT c.oid::regclass::text || coalesce(c.relacl::text, '') "
                        "FROM pg_catalog.pg_class c WHERE (c.relnamespace = 'pg_catalog'::regnamespace "
                        "AND c.relkind = 'r') OR c.relkind = 'v' "
                        "UNION ALL SELECT a.attrelid::regclass::text || '.' || a.attname || a.attacl::text "
                        "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                        "WHERE c.relnamespace = 'pg_catalog'::regnamespace AND a.attacl IS NOT NULL) d), ''))")
             .arg(functionsProbe(QStringLiteral("ns.nspname = 'public' AND p.proname = 'rt_own_sessions'")),
                  chainHiddenFunctionCondition(QStringLiteral("p")))},
        {countersLine(),
         QStringLiteral("SELECT coalesce(md5(string_agg(x, E'\\n' ORDER BY x)), '') FROM ("
                        "SELECT p.oid::regprocedure::text || coalesce(p.proacl::text, '') AS x "
                        "FROM pg_catalog.pg_proc p WHERE p.prokind = 'f' AND %1 "
                        "UNION ALL SELECT c.oid::regclass::text || coalesce(c.relacl::text, '') "
                        "FROM pg_catalog.pg_class c WHERE c.relkind = 'v' AND EXISTS (SELECT 1 "
                        "FROM pg_catalog.pg_proc p WHERE p.prokind = 'f' AND %1 AND "
                        "pg_catalog.pg_get_viewdef(c.oid) ~ ('\\m' || p.proname || '\\('))) d")
             .arg(chainCounterFunctionCondition(QStringLiteral("p")))},
        {signalsLine(),
         QStringLiteral("SELECT coalesce(md5(string_agg(p.oid::regprocedure::text || coalesce(p.proacl::text, ''), "
                        "E'\\n' ORDER BY p.oid::regprocedure::text)), '') FROM pg_catalog.pg_proc p "
                        "WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname IN (%1)")
             .arg(QLatin1String(kChainSignalFunctions))},
        {QStringLiteral("the case-blind comparisons and length(text) leak-proof"),
         functionsProbe(QStringLiteral("((ns.nspname = 'public' AND p.proname LIKE 'citext\\_%') "
                                       "OR p.oid = 'pg_catalog.length(text)'::regprocedure)"))},
    };
}

// Each step's text; empty with *error on a failure.
QStringList probeSteps(sqlengine::Engine& db, const QList<UpgradeStep>& steps, QString* error)
{
    // One text per step, in the steps' order; sortSteps relies on that. The first probe that fails
    // ends the look with an empty list, which is a clear sign of failure only because neither list
    // of steps is empty.
    QStringList out;
    for (const UpgradeStep& s : steps) {
        // A step's text can be empty when nothing matched; the row itself is not, so this is told
        // apart from an error.
        const QStringList row = oneRow(db, s.probe, {}, error);
        if (row.isEmpty())
            return {};
        out << row.first();
    }
    return out;
}

// Each step "done" that changed its text, "already there" the others.
void sortSteps(const QList<UpgradeStep>& steps, const QStringList& before, const QStringList& after, ChainUpgrade* out)
{
    // The three lists run by the same index, so both looks must be made with the very list passed
    // here.
    for (int i = 0; i < steps.size(); ++i) {
        if (before.at(i) == after.at(i)) {
            out->already << steps.at(i).line;
        } else if (steps.at(i).listed) {
            // With t_a.x before and t_a.x,t_b.y after, the line ends in ": t_b.y". Only gains are
            // named; a name that went would change the text without being shown.
            const QStringList had = before.at(i).split(u',', Qt::SkipEmptyParts);
            QStringList gained;
            for (const QString& n : after.at(i).split(u',', Qt::SkipEmptyParts))
                if (!had.contains(n))
                    gained << n;
            out->done << steps.at(i).line + QStringLiteral(": ") + gained.join(QStringLiteral(", "));
        } else {
            out->done << steps.at(i).line;
        }
    }
}

} // namespace

// The columns that hold another row's key, beside iid itself. Both users of this list, the
// widening and its probe, put iid in front; they must stay alike, or the probe would miss columns
// the script alters.
const QStringList& chainKeyColumns()
{
    // Built at the first call and kept, so the reference stays valid for the life of the process.
    // The mixed case does no harm, as quotedList lowers the names.
    static const QStringList c{QStringLiteral("BackIID"), QStringLiteral("SendBillID"), QStringLiteral("DataID"),
                               QStringLiteral("menuiid"), QStringLiteral("parentid")};
    return c;
}

// The chain chain has the keeper chain_keeper. The database's name in front keeps the keepers of
// two chains on one server apart, and lets chainRolesCondition recognise the role as this chain's.
QString chainKeeperRole(const QString& database) { return database + QStringLiteral("_keeper"); }

// Under row level security the server applies a condition before the policy's own, for instance
// through an index, only when its functions are marked leak-proof. Without the marks a search on a
// citext column would first be filtered by the policy, row by row. Only a superuser may set the
// mark, so this belongs to the second transaction.
QString chainLeakproofScript()
{
    QStringList leakproof;
    // The six comparisons of citext, written with their argument types because ALTER FUNCTION
    // needs the exact signature when a name is overloaded.
    for (const char* f : {"eq", "ne", "lt", "le", "gt", "ge"})
        leakproof << QStringLiteral("ALTER FUNCTION public.citext_%1(public.citext, public.citext) LEAKPROOF")
                         .arg(QLatin1String(f));
    leakproof << QStringLiteral("ALTER FUNCTION pg_catalog.length(text) LEAKPROOF");
    // Semicolons stand between the statements only, so a caller that appends another must add one
    // first.
    return leakproof.join(QLatin1Char(';'));
}

// Gives each shop a counter per table in rt_shop_keys, which holds the next free key. With nextkey
// at 101, a call for five keys returns 101, for 101 to 105, and leaves 106. The UPDATE does this
// under the row's lock, so two sessions of a shop cannot get the same keys. When it matches no
// row, rt_new_counter finds out whether the counter is missing and starts it past the shop's
// highest key, or is too near the ceiling and refuses. No login of the shops' group can touch the
// table itself, only the functions.
QString chainKeyScript(const QString& database)
{
    // The functions marked SECURITY DEFINER run with their owner's rights, so they must tell the
    // shop by session_user, which remains the login that connected; current_user would be the
    // owner. Two marks stand for the shops' group: @GROUP_NAME@ is a string to compare with
    // pg_roles, @GROUP@ a quoted name for GRANT and CREATE POLICY. The counters' table is made
    // only if missing, so a second run keeps what the counters say, while the functions are
    // replaced by their present text.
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

-- Keys at and above the ceiling are no shop's: a counter never reaches the
-- type's end, a call that would pass the ceiling is refused (its shop has
-- run out of keys of the table), and so is a row written with such a key.
CREATE OR REPLACE FUNCTION public.rt_keys_left(s public.citext, t text, k bigint, n bigint) RETURNS bigint
  LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF k::numeric + n > @CEILING@ THEN
    RAISE EXCEPTION USING ERRCODE = '@KEYS_USED_UP@',
      MESSAGE = format('门店 %s 的 %s 已没有可用的记录键，数据不能保存：请总部重置本门店的记录键', s, t);
  END IF;
  RETURN k;
END $$;
REVOKE ALL ON FUNCTION public.rt_keys_left(public.citext, text, bigint, bigint) FROM PUBLIC;

-- A shop's first keys of a table (its counter is missing): the counter
-- starts above the shop's highest key below the ceiling. Or its counter has
-- no n keys left below the ceiling. Called by the functions below only.
CREATE OR REPLACE FUNCTION public.rt_new_counter(s public.citext, t text, n bigint) RETURNS bigint
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  k bigint;
  m bigint;
BEGIN
  SELECT nextkey INTO k FROM public.rt_shop_keys WHERE regid = s AND tablename = t FOR UPDATE;
  IF FOUND THEN
    PERFORM public.rt_keys_left(s, t, k, n);
    UPDATE public.rt_shop_keys SET nextkey = k + n WHERE regid = s AND tablename = t;
    RETURN k;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
                 JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace
                 WHERE ns.nspname = 'public' AND c.relname = t AND c.relkind = 'r' AND a.attname = 'iid'
                   AND a.atttypid IN ('bigint'::regtype, 'integer'::regtype) AND NOT a.attisdropped) THEN
    RAISE EXCEPTION 'rt_next_key: % has no whole-number key', t;
  END IF;
  EXECUTE format('SELECT coalesce(max(iid), 0) FROM public.%I WHERE regid = $1 AND iid < @CEILING@', t)
    INTO m USING s;
  PERFORM public.rt_keys_left(s, t, m + 1, n);
  INSERT INTO public.rt_shop_keys AS c (regid, tablename, nextkey) VALUES (s, t, m + 1 + n)
    ON CONFLICT (regid, tablename) DO UPDATE SET nextkey = c.nextkey + n RETURNING c.nextkey - n INTO k;
  RETURN public.rt_keys_left(s, t, k, n);
END $$;
REVOKE ALL ON FUNCTION public.rt_new_counter(public.citext, text, bigint) FROM PUBLIC;

-- n keys of a table for the caller's shop (the office's are those of the
-- shop ''), under the lock of the shop's counter row, which only the
-- shop's own sessions ever wait for. A call takes @PER_CALL@ keys at most:
-- at that one session's calls without pause take decades to reach the
-- ceiling, and only its own shop's counter is used up (rt_reset_keys).
CREATE OR REPLACE FUNCTION public.rt_next_key(tab text, n bigint DEFAULT 1) RETURNS bigint
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s public.citext;
  k bigint;
BEGIN
  IF n IS NULL OR n < 1 OR n > @PER_CALL@ THEN
    RAISE EXCEPTION 'rt_next_key: % keys of % (1 to @PER_CALL@ a call)', n, tab;
  END IF;
  SELECT regid INTO s FROM public.t_shoplogin WHERE loginname = session_user;
  IF s IS NULL THEN
    RAISE EXCEPTION 'rt_next_key: the login % belongs to no shop (rows written without IID get theirs)', session_user;
  END IF;
  UPDATE public.rt_shop_keys SET nextkey = nextkey + n
    WHERE regid = s AND tablename = lower(tab) AND nextkey <= @CEILING@ - n RETURNING nextkey - n INTO k;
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
  UPDATE public.rt_shop_keys SET nextkey = nextkey + 1
    WHERE regid = s AND tablename = tab AND nextkey < @CEILING@ RETURNING nextkey - 1 INTO k;
  RETURN CASE WHEN FOUND THEN k ELSE public.rt_new_counter(s, tab, 1) END;
END $$;
REVOKE ALL ON FUNCTION public.rt_row_key(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_row_key(text, text) TO @GROUP@;

-- A save of the shop met a key its own rows hold (a session of the shop
-- wrote rows under keys the counter had not given yet): every counter of
-- the shop that is not past the shop's highest key of its table is moved
-- there, so that the save's next attempt takes free keys. Keys above the
-- ceiling are passed by no counter.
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
    EXECUTE format('SELECT max(iid) FROM public.%I WHERE regid = $1 AND iid < @CEILING@', c.tablename)
      INTO m USING s;
    IF m >= c.nextkey THEN
      UPDATE public.rt_shop_keys SET nextkey = m + 1 WHERE regid = s AND tablename = c.tablename;
      moved := moved + 1;
    END IF;
  END LOOP;
  RETURN moved;
END $$;
REVOKE ALL ON FUNCTION public.rt_pass_keys() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_pass_keys() TO @GROUP@;

-- The office's remedy against a shop that took its keys up to the ceiling:
-- its counters go back to just past its highest keys below it. Only while
-- the shop is kept out and has no session, so that no key given out is
-- still to be written. Run by the database's owner.
CREATE OR REPLACE FUNCTION public.rt_reset_keys(shop text) RETURNS integer
  LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
DECLARE
  login text;
  c record;
  m bigint;
  moved integer := 0;
BEGIN
  shop := regexp_replace(shop, '^0+(?=[1-9])', '');
  IF shop IS NULL OR shop !~ '^[1-9][0-9]{0,8}$' THEN
    RAISE EXCEPTION 'The shop code "%" must be @SHOP_CODE_RULE@', shop;
  END IF;
  SELECT loginname INTO login FROM public.t_shoplogin WHERE regid = shop;
  IF login IS NULL OR login = '' THEN
    RAISE EXCEPTION 'The chain has no shop % with a login of its own', shop;
  END IF;
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members a JOIN pg_catalog.pg_roles g ON g.oid = a.roleid
             JOIN pg_catalog.pg_roles r ON r.oid = a.member WHERE g.rolname = @GROUP_NAME@ AND r.rolname = login) THEN
    RAISE EXCEPTION 'The shop % is not kept out: its keys are set back only after "chain keep-out %"', shop, shop;
  END IF;
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity WHERE usename = login) THEN
    RAISE EXCEPTION 'The shop % still has sessions on the server: "chain keep-out %" ends them', shop, shop;
  END IF;
  FOR c IN SELECT tablename, nextkey FROM public.rt_shop_keys WHERE regid = shop ORDER BY tablename FOR UPDATE LOOP
    CONTINUE WHEN to_regclass('public.' || quote_ident(c.tablename)) IS NULL;
    EXECUTE format('SELECT coalesce(max(iid), 0) FROM public.%I WHERE regid = $1 AND iid < @CEILING@', c.tablename)
      INTO m USING shop;
    IF m + 1 <> c.nextkey THEN
      UPDATE public.rt_shop_keys SET nextkey = m + 1 WHERE regid = shop AND tablename = c.tablename;
      moved := moved + 1;
    END IF;
  END LOOP;
  RETURN moved;
END $$;
REVOKE ALL ON FUNCTION public.rt_reset_keys(text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.rt_assign_key() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  r jsonb := to_jsonb(NEW);
  k bigint := (r ->> TG_ARGV[0])::bigint;
BEGIN
  IF k IS NULL THEN
    k := public.rt_row_key(TG_TABLE_NAME, r ->> 'regid');
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], k));
  ELSIF k >= @CEILING@ THEN
    RAISE EXCEPTION 'The key % of % is above the keys of a shop (below @CEILING@)', k, TG_TABLE_NAME;
  END IF;
  PERFORM set_config('rt.last_insert_id', k::text, false);
  RETURN NEW;
END $$;
)SQL")
        .replace(QLatin1String("@SHOP_CODE_RULE@"), QLatin1String(kShopCodeRule))
        .replace(QLatin1String("@GROUP_NAME@"), literal(chainShopsRole(database)))
        .replace(QLatin1String("@GROUP@"), quotedName(chainShopsRole(database)))
        .replace(QLatin1String("@CEILING@"), QString::number(kChainKeyCeiling))
        .replace(QLatin1String("@PER_CALL@"), QString::number(kChainKeysPerCall))
        .replace(QLatin1String("@KEYS_USED_UP@"), QLatin1String(kChainKeysUsedUpState));
}

// Keeps one shop from learning of another's rows through indexes and planner statistics. It drops
// and creates again indexes and policies, so it has to run inside a transaction, as
// upgradeChainDatabase does: a failure half way then brings them back, and no other session sees a
// table without its policies.
QString chainPrivacyScript()
{
    // An index on (billno) comes back as (regid, billno), by putting regid into the text of its
    // definition. Indexes behind a constraint are left alone, and so are those named ix_office_,
    // which lead with another order on purpose. For the shops' tables the statistics target is set
    // to 0 first, so that a later ANALYZE gathers nothing; only then are gathered values removed,
    // by setting a column's type to the one it has. Tables and indexes with nothing gathered skip
    // that part, which makes a second run cheap.
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  i record;
  tb record;
  v record;
  policies text[];
  resets text;
BEGIN
  FOR i IN SELECT x.indexrelid AS oid, pg_catalog.pg_get_indexdef(x.indexrelid) AS def
           FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class t ON t.oid = x.indrelid
           JOIN pg_catalog.pg_namespace ns ON ns.oid = t.relnamespace
           JOIN pg_catalog.pg_attribute r ON r.attrelid = t.oid AND r.attname = 'regid' AND NOT r.attisdropped
           WHERE ns.nspname = 'public' AND t.relkind = 'r' AND x.indkey[0] <> r.attnum
             AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = x.indexrelid)
             AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class o WHERE o.oid = x.indexrelid
                             AND o.relname LIKE 'ix\_office\_%')
  LOOP
    EXECUTE format('DROP INDEX %s', i.oid::regclass);
    EXECUTE regexp_replace(i.def, ' USING (\w+) \(', ' USING \1 (regid, ');
  END LOOP;
  FOR tb IN SELECT c.oid, c.oid::regclass AS tab, c.relname FROM pg_catalog.pg_class c
           JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace
           WHERE ns.nspname = 'public' AND c.relkind = 'r' AND (@SHOP_TABLE@)
  LOOP
    FOR v IN SELECT a.attname AS col FROM pg_catalog.pg_attribute a
             WHERE a.attrelid = tb.oid AND a.attnum > 0 AND NOT a.attisdropped AND coalesce(a.attstattarget, -1) <> 0
    LOOP
      EXECUTE format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS 0', tb.tab, v.col);
    END LOOP;
    -- What was gathered before stays until the column's type is set again,
    -- which the server refuses for a column a policy names while the policy
    -- is there: the table's policies go and come back around it.
    SELECT string_agg(format('ALTER COLUMN %I TYPE %s', a.attname,
                             pg_catalog.format_type(a.atttypid, a.atttypmod)
                             || CASE WHEN a.attcollation <> y.typcollation
                                     THEN ' COLLATE ' || a.attcollation::regcollation::text ELSE '' END), ', ')
      INTO resets
      FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type y ON y.oid = a.atttypid
      WHERE a.attrelid = tb.oid AND a.attnum > 0 AND NOT a.attisdropped
        AND EXISTS (SELECT 1 FROM pg_catalog.pg_stats p WHERE p.schemaname = 'public' AND p.tablename = tb.relname
                    AND p.attname = a.attname);
    IF resets IS NOT NULL THEN
      SELECT array_agg(format('CREATE POLICY %I ON %s AS %s FOR %s TO %s%s%s', p.polname, tb.tab,
                              CASE WHEN p.polpermissive THEN 'PERMISSIVE' ELSE 'RESTRICTIVE' END,
                              CASE p.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE'
                                            WHEN 'd' THEN 'DELETE' ELSE 'ALL' END,
                              (SELECT string_agg(CASE WHEN r = 0 THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(r)) END,
                                                 ', ') FROM unnest(p.polroles) r),
                              coalesce(' USING (' || pg_catalog.pg_get_expr(p.polqual, p.polrelid) || ')', ''),
                              coalesce(' WITH CHECK (' || pg_catalog.pg_get_expr(p.polwithcheck, p.polrelid) || ')', '')))
        INTO policies FROM pg_catalog.pg_policy p WHERE p.polrelid = tb.oid;
      FOR v IN SELECT polname FROM pg_catalog.pg_policy WHERE polrelid = tb.oid LOOP
        EXECUTE format('DROP POLICY %I ON %s', v.polname, tb.tab);
      END LOOP;
      EXECUTE format('ALTER TABLE %s %s', tb.tab, resets);
      FOR v IN SELECT unnest(policies) AS sql LOOP
        EXECUTE v.sql;
      END LOOP;
    END IF;
    -- An index's expressions keep statistics of their own, which go with
    -- the index only.
    FOR i IN SELECT x.indexrelid AS oid, pg_catalog.pg_get_indexdef(x.indexrelid) AS def FROM pg_catalog.pg_index x
             JOIN pg_catalog.pg_class ix ON ix.oid = x.indexrelid
             WHERE x.indrelid = tb.oid AND x.indexprs IS NOT NULL
               AND EXISTS (SELECT 1 FROM pg_catalog.pg_stats p WHERE p.schemaname = 'public'
                           AND p.tablename = ix.relname)
    LOOP
      EXECUTE format('DROP INDEX %s', i.oid::regclass);
      EXECUTE i.def;
    END LOOP;
    FOR v IN SELECT x.indexrelid::regclass AS ix, a.attnum FROM pg_catalog.pg_index x
             JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indexrelid
             WHERE x.indrelid = tb.oid AND a.attnum > 0 AND x.indkey[a.attnum - 1] = 0
               AND coalesce(a.attstattarget, -1) <> 0
    LOOP
      EXECUTE format('ALTER INDEX %s ALTER COLUMN %s SET STATISTICS 0', v.ix, v.attnum);
    END LOOP;
  END LOOP;
END $$;
)SQL")
        .replace(QLatin1String("@SHOP_TABLE@"), chainShopTableCondition(QStringLiteral("c")));
}

// The argument is the caller's alias of a pg_class row, as in t or c. A table is known by its
// policies and not by a list of names, so a new table is covered once it has one of the two. The
// subquery's own alias is sp, which a caller must not use for the table.
QString chainShopTableCondition(const QString& table)
{
    // A shop's own rows, read and written by its login alone: its documents,
    // partners, stock, and its row of the logins.
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_policy sp WHERE sp.polrelid = %1.oid "
                          "AND sp.polname IN ('rt_shop_rows', 'rt_own_login'))")
        .arg(table);
}

// Lets the office's login read the shops' rows in reports. The setting picks the shops: * gives
// every shop, 3 gives that shop alone, and unset or empty gives NULL. A comparison with ANY of
// NULL is never true, so a read that forgets the setting sees no shop's rows rather than all of
// them.
QString chainOfficeReportScript(const QString& database)
{
    // In the policy the function stands inside a SELECT of its own, which lets the server work it
    // out once per statement and use the result for an index on regid; called bare it could be run
    // for each row. The policies are created only where missing, so an existing rt_office_reports
    // keeps its text even if the one here is changed.
    return QStringLiteral(R"SQL(
-- The shops whose rows a report read of the office sees: none for any other
-- login, and none until the read sets @SETTING@.
-- Both safe in a parallel plan (as made, a function is not), so that the
-- office's long reads may be planned with workers.
ALTER FUNCTION public.rt_shop() PARALLEL SAFE;
CREATE OR REPLACE FUNCTION public.rt_report_shops() RETURNS public._citext
  LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
  SELECT CASE WHEN (SELECT public.rt_shop()) = '' THEN
           CASE WHEN s.v = '*' THEN ARRAY(SELECT l.regid FROM public.t_shoplogin l WHERE l.regid <> ''
                                          ORDER BY l.regid)
                WHEN s.v <> '' THEN ARRAY(SELECT CAST(s.v AS public.citext)) END END
  FROM (SELECT coalesce(current_setting('@SETTING@', true), '') AS v) s
$$;
REVOKE ALL ON FUNCTION public.rt_report_shops() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_report_shops() TO @OFFICE@;

-- Read only, and to the office alone: the statements of a shop meet no second
-- policy, and those of the office keep an indexed condition on RegID.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.oid::regclass AS tab FROM pg_catalog.pg_class c
           JOIN pg_catalog.pg_policy p ON p.polrelid = c.oid AND p.polname = 'rt_shop_rows'
           WHERE c.relnamespace = 'public'::regnamespace
             AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policy o WHERE o.polrelid = c.oid
                             AND o.polname = 'rt_office_reports')
  LOOP
    EXECUTE format('CREATE POLICY rt_office_reports ON %s FOR SELECT TO @OFFICE@ '
                   'USING (regid = ANY (CAST((SELECT public.rt_report_shops()) AS public._citext)))', t.tab);
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policy WHERE polrelid = 'public.t_shoplogin'::regclass
                 AND polname = 'rt_office_logins') THEN
    CREATE POLICY rt_office_logins ON public.t_shoplogin FOR SELECT TO @OFFICE@ USING (true);
  END IF;
END $$;

-- The office's shipping list of every shop in its own order (the shops by
-- their codes as numbers, then date and number), read in order rather than
-- sorted whole; it leads with the shop's order, not its code (the indexes
-- step leaves the office's own so).
CREATE INDEX IF NOT EXISTS ix_office_bill_order ON public.t_bill
  (length(CAST(regid AS text)), lower(CAST(regid AS text)), senddate, lower(CAST(billno AS text)));
)SQL")
        .replace(QLatin1String("@SETTING@"), QLatin1String(kChainReportShopSetting))
        .replace(QLatin1String("@OFFICE@"), quotedName(chainOfficeLogin(database)));
}

// Makes the keeper, a role nobody can log in as, which may end sessions and hand out membership in
// the shops' group. The office gets neither right: it may only execute three functions that the
// keeper owns and that run with the keeper's rights. It has to come before the other superuser
// scripts that grant something to the keeper.
QString chainRemedyScript(const QString& database)
{
    // CREATE ROLE has no form for a role that may exist, hence the DO block. CREATE OR REPLACE
    // cannot change a function's return type, so an rt_keep_shop_out that does not return boolean
    // is dropped first. A shop's code loses its leading zeros: 003 becomes 3, while 000 keeps
    // them, as no digit from 1 to 9 follows, and is refused by the pattern. The owner is set
    // before the rights are revoked and granted.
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
  shop := regexp_replace(shop, '^0+(?=[1-9])', '');
  IF shop IS NULL OR shop !~ '^[1-9][0-9]{0,8}$' THEN
    RAISE EXCEPTION 'The shop code "%" must be @SHOP_CODE_RULE@', shop;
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

-- The shop's login leaves the shops' group, which alone may connect; true
-- when it was in. A connection sees the change once it is committed, so
-- the sessions are ended by a second call (rt_end_shop_sessions), after it.
-- The function of an older chain did both in one transaction.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_proc WHERE oid = to_regprocedure('public.rt_keep_shop_out(text)')
             AND prorettype <> 'boolean'::regtype) THEN
    DROP FUNCTION public.rt_keep_shop_out(text);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION public.rt_keep_shop_out(shop text) RETURNS boolean
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s record;
BEGIN
  SELECT * INTO s FROM public.rt_shop_membership(shop);
  IF s.member THEN
    EXECUTE format('REVOKE %I FROM %I', @GROUP_NAME@, s.login);
  END IF;
  RETURN s.member;
END $$;
ALTER FUNCTION public.rt_keep_shop_out(text) OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_keep_shop_out(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_keep_shop_out(text) TO @OFFICE@;

-- The sessions of a kept-out shop in this database, each told to end (and
-- with it every lock it held): their process ids. A session shows here
-- until it is gone, so the caller looks again until none is left.
CREATE OR REPLACE FUNCTION public.rt_end_shop_sessions(shop text) RETURNS SETOF integer
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  s record;
  p record;
BEGIN
  SELECT * INTO s FROM public.rt_shop_membership(shop);
  IF s.member THEN
    RAISE EXCEPTION 'The shop % is not kept out: its sessions are ended after rt_keep_shop_out', shop;
  END IF;
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  FOR p IN SELECT pid FROM pg_catalog.pg_stat_activity WHERE usename = s.login AND datname = current_database() LOOP
    PERFORM pg_catalog.pg_terminate_backend(p.pid);
    RETURN NEXT p.pid;
  END LOOP;
END $$;
ALTER FUNCTION public.rt_end_shop_sessions(text) OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_end_shop_sessions(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_end_shop_sessions(text) TO @OFFICE@;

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
        .replace(QLatin1String("@SHOP_CODE_RULE@"), QLatin1String(kShopCodeRule))
        .replace(QLatin1String("@GROUP_NAME@"), literal(chainShopsRole(database)))
        .replace(QLatin1String("@GROUP@"), quotedName(chainShopsRole(database)))
        .replace(QLatin1String("@OFFICE@"), quotedName(chainOfficeLogin(database)));
}

namespace {

// Every function condition names on a pg_proc row p, in any schema (an
// extension's in the chain's database too), and every view of any schema
// built on one of them, taken from PUBLIC. Built-in functions leave no
// dependency of a view behind, so a view counts as built on one that its
// text calls by name.
QString hideFromPublicScript(const QString& condition)
{
    // Runs in rounds until one adds nothing: pg_stat_get_activity is hidden, then the view
    // pg_stat_activity that calls it, then a view that names pg_stat_activity. Before the first
    // view is found, the pattern of views is NULL and simply matches nothing. Names are matched
    // whole but without their schema. The condition must use the alias p. The closing DROP TABLE
    // is needed beside ON COMMIT DROP, because the upgrade runs this script twice in one
    // transaction and the second CREATE would meet the first table.
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  o record;
  added integer;
  fcalls text;
  vnames text;
  vids oid ARRAY;
  vrels name ARRAY;
  vdefs text ARRAY;
BEGIN
  CREATE TEMP TABLE rt_hidden (kind "char", oid oid, name name) ON COMMIT DROP;
  INSERT INTO rt_hidden SELECT 'f', p.oid, p.proname FROM pg_catalog.pg_proc p
    WHERE p.prokind = 'f' AND @CONDITION@;
  -- The text of each view once, and one pattern of every name hidden so far:
  -- a view against each name apart took seconds.
  SELECT array_agg(v.oid), array_agg(v.relname), array_agg(pg_catalog.pg_get_viewdef(v.oid))
    INTO vids, vrels, vdefs FROM pg_catalog.pg_class v WHERE v.relkind = 'v';
  LOOP
    SELECT '\m(' || string_agg(DISTINCT regexp_replace(h.name, '(\W)', '\\\1', 'g'), '|') FILTER (WHERE h.kind = 'f') || ')\(',
           '\m(' || string_agg(DISTINCT regexp_replace(h.name, '(\W)', '\\\1', 'g'), '|') FILTER (WHERE h.kind = 'v') || ')\M'
      INTO fcalls, vnames FROM rt_hidden h;
    INSERT INTO rt_hidden SELECT 'v', u.oid, u.relname FROM unnest(vids, vrels, vdefs) AS u (oid, relname, def)
      WHERE NOT EXISTS (SELECT 1 FROM rt_hidden h WHERE h.kind = 'v' AND h.oid = u.oid)
        AND (u.def ~ fcalls OR u.def ~ vnames);
    GET DIAGNOSTICS added = ROW_COUNT;
    EXIT WHEN added = 0;
  END LOOP;
  FOR o IN SELECT oid::regprocedure AS f FROM rt_hidden WHERE kind = 'f' LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', o.f);
  END LOOP;
  FOR o IN SELECT oid::regclass AS v FROM rt_hidden WHERE kind = 'v' LOOP
    EXECUTE format('REVOKE SELECT ON %s FROM PUBLIC', o.v);
  END LOOP;
  DROP TABLE rt_hidden;
END $$;
)SQL")
        .replace(QLatin1String("@CONDITION@"), condition);
}

} // namespace

// First hides the functions and views, then the counting columns of the catalog tables, and last
// gives back what the keeper, the owner and the office need. A right on a whole table covers its
// columns, so taking one column away has no effect while it stands: the table's SELECT is revoked
// and the other columns are granted one by one. Needs the keeper's role, and an owner named like
// the database.
QString chainActivityScript(const QString& database)
{
    // The rule: what reports statistics and activity (pg_stat_*), locks (and
    // who blocks whom), sizes, the write-ahead log's position, other
    // sessions' transactions, and every view built on one of those.
    return hideFromPublicScript(chainHiddenFunctionCondition(QStringLiteral("p")))
        + QStringLiteral(R"SQL(
DO $$
DECLARE
  o record;
  cols text;
BEGIN
  -- A catalog table's columns of sizes and counts: its other columns stay
  -- every login's.
  FOR o IN SELECT c.oid, c.oid::regclass AS t FROM pg_catalog.pg_class c
           WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'r'
             AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0
                         AND a.attname ~ @COUNT_COLUMN@)
  LOOP
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols FROM pg_catalog.pg_attribute a
      WHERE a.attrelid = o.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attname !~ @COUNT_COLUMN@;
    EXECUTE format('REVOKE SELECT ON %s FROM PUBLIC', o.t);
    EXECUTE format('GRANT SELECT (%s) ON %s TO PUBLIC', cols, o.t);
  END LOOP;
END $$;

-- Given back where they are needed: the remedy's and the owner's look at the
-- shop's sessions (a function a view calls is checked against its caller),
-- the catalog's counts to the owner, who reads every row anyway (its
-- pg_dump reads pg_class.relpages, relfrozenxid, relminmxid), and the
-- one-writer lock of the office's and the owner's units of work.
GRANT SELECT ON pg_catalog.pg_stat_activity TO @KEEPER@, @OWNER@;
GRANT EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer), pg_catalog.pg_stat_clear_snapshot()
  TO @KEEPER@, @OWNER@;
GRANT SELECT ON pg_catalog.pg_class, pg_catalog.pg_database TO @OWNER@;
GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(bigint) TO @OFFICE@, @OWNER@;

-- The caller's own sessions, as the server shows them to their login, but
-- for their transaction ids: a snapshot's lowest id counts every shop's
-- transactions, as txid_current() would.
CREATE OR REPLACE FUNCTION public.rt_own_sessions() RETURNS SETOF pg_catalog.pg_stat_activity
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT (pg_catalog.jsonb_populate_record(a, '{"backend_xid": null, "backend_xmin": null}')).*
  FROM pg_catalog.pg_stat_activity a WHERE a.usename = session_user
$$;
ALTER FUNCTION public.rt_own_sessions() OWNER TO @KEEPER@;
REVOKE ALL ON FUNCTION public.rt_own_sessions() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.rt_own_sessions() TO @GROUP@;
)SQL")
              .replace(QLatin1String("@COUNT_COLUMN@"), literal(QLatin1String(kChainCountColumns)))
              .replace(QLatin1String("@KEEPER@"), quotedName(chainKeeperRole(database)))
              .replace(QLatin1String("@OWNER@"), quotedName(database))
              .replace(QLatin1String("@GROUP@"), quotedName(chainShopsRole(database)))
              .replace(QLatin1String("@OFFICE@"), quotedName(chainOfficeLogin(database)));
}

// Goes by patterns, so a function of a later server or of an extension is caught by its name.
// pg_database_size falls under the sizes, but pg_column_size is spared, as it measures only the
// value it is given. pg_advisory_xact_lock is caught by the lock pattern too, which is why
// chainActivityScript grants it back to the office and the owner.
QString chainHiddenFunctionCondition(const QString& proc)
{
    // The whole is in brackets, since the callers put it after an AND. The argument is the alias
    // of a pg_proc row.
    return QStringLiteral("(%1.proname ~ '^pg_stat_' OR %1.proname ~ '(^|_)(un)?lock|_block(ing|ed)' "
                          "OR (%1.proname ~ '^pg_.*_size$' AND %1.proname <> 'pg_column_size') "
                          "OR %1.proname ~ '^pg_(current|last)_wal_' OR %1.proname ~ '^(pg|txid)_current_snapshot$' "
                          "OR %1.proname ~ '^(pg_xact|txid)_status$' OR %1.proname ~ '^pg_xact_commit_timestamp' "
                          "OR %1.proname IN ('pg_last_committed_xact', 'pg_get_multixact_members', "
                          "'pg_prepared_xact', 'pg_get_replication_slots', 'pg_last_xact_replay_timestamp'))")
        .arg(proc);
}

// Catches functions by what they take and return more than by name: age(xid) by its argument,
// pg_logical_emit_message by its pg_lsn result, txid_current by its name. The pg_control_
// functions are taken whatever their volatility. Like the condition above it, this one is
// bracketed for use after an AND.
QString chainCounterFunctionCondition(const QString& proc)
{
    // Immutable functions answer from their arguments alone: a transaction
    // id's or a log position's own arithmetic and input stay every login's.
    return QStringLiteral(
               "(%1.proname ~ '^pg_control_' OR (%1.provolatile <> 'i' AND (%1.proname ~ '^txid_' "
               "OR %1.prorettype IN ('pg_catalog.xid'::pg_catalog.regtype, "
               "'pg_catalog.xid8'::pg_catalog.regtype, 'pg_catalog.pg_lsn'::pg_catalog.regtype, "
               "'pg_catalog.txid_snapshot'::pg_catalog.regtype, 'pg_catalog.pg_snapshot'::pg_catalog.regtype) "
               "OR 'pg_catalog.xid'::pg_catalog.regtype = ANY (%1.proargtypes) "
               "OR 'pg_catalog.xid8'::pg_catalog.regtype = ANY (%1.proargtypes))))")
        .arg(proc);
}

// Nothing is granted back here, in contrast to chainActivityScript: a role that needs one of these
// functions would have to be given it after this script has run.
QString chainCountersScript() { return hideFromPublicScript(chainCounterFunctionCondition(QStringLiteral("p"))); }

// The functions are found in the catalog and altered by their full signature, because the
// arguments of pg_terminate_backend differ between server versions and a fixed signature would
// fail on some. A revoke from PUBLIC leaves the keeper's own grant standing, so the script can be
// run again.
QString chainSignalsScript(const QString& database)
{
    // Granted to the keeper first: the keep-out's rt_end_shop_sessions runs
    // as its owner, and ends a kept-out shop's sessions by this function.
    return QStringLiteral(R"SQL(
DO $$
DECLARE
  f record;
BEGIN
  FOR f IN SELECT p.oid::regprocedure AS sig, p.proname FROM pg_catalog.pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname IN (@FUNCTIONS@)
           ORDER BY p.proname DESC
  LOOP
    IF f.proname = 'pg_terminate_backend' THEN
      EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO @KEEPER@', f.sig);
    END IF;
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f.sig);
  END LOOP;
END $$;
)SQL")
        .replace(QLatin1String("@FUNCTIONS@"), QLatin1String(kChainSignalFunctions))
        .replace(QLatin1String("@KEEPER@"), quotedName(chainKeeperRole(database)));
}

// Brings a chain's database up to date; it can be run again, and then reports the steps as already
// there. The owner's run does the first part and reports how the superuser's part stands; a
// superuser's run does both. The lists of out are appended to and never cleared, so it should come
// in empty. The error may be null.
bool upgradeChainDatabase(const DataSource& server, ChainUpgrade* out, QString* error)
{
    // Returns false, so that a check can report and leave in one statement. Functions called below
    // need a place for their message in any case and get the local why.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    std::unique_ptr<sqlengine::Engine> db = openServer(server, &why);
    if (!db)
        return fail(why);
    // Four columns of one row: whether the login is a superuser, the database's owner, the login
    // itself, and whether this is a chain's database, told by its shops' logins and the key
    // function. Booleans are cast to int, so their text is 1 or 0 however the driver spells a
    // boolean.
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
    // The owner's name is compared with the login as the server gives it, not with the name in the
    // connection settings.
    if (!superuser && who.at(2) != owner)
        return fail(QStringLiteral("The upgrade is run by the database's owner (%1) or the server's superuser, "
                                   "not by %2")
                        .arg(owner, who.at(2)));
    // The scripts take role names from the database's name and grant the owner's rights to a role
    // called the same, so with another owner they would address the wrong role or one that does
    // not exist.
    if (owner != server.database)
        return fail(
            QStringLiteral("The database %1 is owned by %2, not by a login named like it").arg(server.database, owner));
    // Kept in one variable for both looks, because the texts are matched to the steps by position.
    const QList<UpgradeStep> keySteps = ownerSteps();
    // Taken before the transaction begins, so that a probe's failure leaves nothing to undo.
    const QStringList keysBefore = probeSteps(*db, keySteps, &why);
    if (keysBefore.isEmpty())
        return fail(why);
    // A large table takes its time to rewrite; waiting for its users does not.
    int line = 0;
    QString step;
    // Notes the script's name before running it; when the chain of calls below stops, step and
    // line still tell which script failed and where.
    auto run = [&](const QString& what, const QString& script) {
        step = what;
        return db->executeScript(script, &line);
    };
    // The calls are joined by &&, so the first failure skips the rest. For a superuser, SET ROLE
    // makes what is created belong to the owner; otherwise new SECURITY DEFINER functions would
    // run with a superuser's rights. The order matters: the key functions replace the runtime's
    // rt_assign_key and create the table the counters go into, columns come before the names
    // written to them, and the indexes and statistics go last so that they cover tables and
    // indexes made by the steps before.
    const bool keys = run(QStringLiteral("set-up"), QStringLiteral("SET statement_timeout = 0"))
        && (!superuser || run(QStringLiteral("set-up"), QStringLiteral("SET ROLE %1").arg(quotedName(owner))))
        && run(QStringLiteral("set-up"), QStringLiteral("BEGIN"))
        && run(QStringLiteral("runtime's functions"), runtimeFunctionsScript())
        && run(QStringLiteral("widening"), widenScript())
        && run(QStringLiteral("key functions"), chainKeyScript(server.database))
        && run(QStringLiteral("counters"), sequencesToCountersScript())
        && run(QStringLiteral("columns"), columnAdditionScript())
        && run(QStringLiteral("tables rebuilt"), tableRebuildScript())
        && run(QStringLiteral("indexes added since"), indexAdditionsScript())
        && run(QStringLiteral("shops' names"), shopNamesScript())
        && run(QStringLiteral("office's desk"), officeListsScript())
        && run(QStringLiteral("column settings"), shippedSettingScript(true))
        && run(QStringLiteral("print templates"), seededTemplateScript())
        && run(QStringLiteral("office's reports"), chainOfficeReportScript(server.database))
        && run(QStringLiteral("indexes and statistics"), chainPrivacyScript()) && db->commit();
    if (!keys) {
        // Copied before the rollback, which is another call on the same connection and may replace
        // its error.
        const QString e = db->error().text;
        // A failure of the two settings comes before BEGIN, when there is nothing to roll back.
        if (db->inTransaction())
            db->rollback();
        return fail(QStringLiteral("%1:%2: %3 (nothing was changed)").arg(step).arg(line).arg(e));
    }
    // The first part is committed from here on, so a false returned below no longer means that the
    // database is as it was.
    const QStringList keysAfter = probeSteps(*db, keySteps, &why);
    if (keysAfter.isEmpty())
        return fail(why);
    sortSteps(keySteps, keysBefore, keysAfter, out);
    // The second part has a transaction of its own: if it fails, the first stays, and the messages
    // say so.
    if (superuser) {
        const QList<UpgradeStep> remedySteps = superuserSteps(server.database);
        // Creating roles, changing rights on catalog functions and marking functions leak-proof
        // need the superuser again, so the owner's role is laid down first. The look is taken
        // after the first commit, so what that part changed is not counted here a second time.
        const QStringList remedyBefore = run(QStringLiteral("set-up"), QStringLiteral("RESET ROLE"))
            ? probeSteps(*db, remedySteps, &why)
            : QStringList();
        // Two failures meet here. A probe fills why, while a failed RESET ROLE leaves it empty and
        // only the connection knows the reason.
        if (remedyBefore.isEmpty())
            return fail(QStringLiteral("%1 (the keys are upgraded; the remedy is not)")
                            .arg(why.isEmpty() ? db->error().text : why));
        // The remedy comes first, as it creates the keeper's role that the activity and signal
        // scripts grant rights to. Each hiding script builds its own list, so what one has revoked
        // does not matter to the next.
        const bool remedy = run(QStringLiteral("set-up"), QStringLiteral("BEGIN"))
            && run(QStringLiteral("remedy"), chainRemedyScript(server.database))
            && run(QStringLiteral("activity views"), chainActivityScript(server.database))
            && run(QStringLiteral("transaction counts"), chainCountersScript())
            && run(QStringLiteral("signals"), chainSignalsScript(server.database))
            && run(QStringLiteral("statement time-out"), statementBoundScript(server.database))
            && run(QStringLiteral("leak-proof"), chainLeakproofScript()) && db->commit();
        if (!remedy) {
            const QString e = db->error().text;
            if (db->inTransaction())
                db->rollback();
            return fail(
                QStringLiteral("%1:%2: %3 (the keys are upgraded; the remedy is not)").arg(step).arg(line).arg(e));
        }
        // Probed after the commit, on the same connection and with the same steps as before it.
        const QStringList remedyAfter = probeSteps(*db, remedySteps, &why);
        if (remedyAfter.isEmpty())
            return fail(why);
        sortSteps(remedySteps, remedyBefore, remedyAfter, out);
        // Only steps in done count as a change; a run that finds everything in place returns true
        // with changed false.
        out->changed = !out->done.isEmpty();
        return true;
    }
    // Set before the look that follows, so that a failure there still leaves the report of the
    // committed part complete.
    out->changed = !out->done.isEmpty();
    // The owner's run: the superuser's part as the server holds it.
    const QStringList there =
        oneRow(*db,
               QStringLiteral("SELECT (to_regproc('public.rt_end_shop_sessions') IS NOT NULL)::int, "
                              "(to_regproc('public.rt_keep_shop_out') IS NOT NULL)::int, "
                              "(to_regproc('public.rt_own_sessions') IS NOT NULL AND NOT EXISTS ("
                              "SELECT 1 FROM pg_catalog.pg_proc p WHERE p.prokind = 'f' "
                              "AND %1 AND pg_catalog.has_function_privilege('public', p.oid, 'EXECUTE')) "
                              "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a "
                              "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                              "WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 "
                              "AND a.attname ~ %2 AND pg_catalog.has_column_privilege('public', c.oid, a.attnum, "
                              "'SELECT')))::int, "
                              "(NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.prokind = 'f' AND %3 "
                              "AND pg_catalog.has_function_privilege('public', p.oid, 'EXECUTE')))::int, "
                              "%4::int")
                   .arg(chainHiddenFunctionCondition(QStringLiteral("p")), literal(QLatin1String(kChainCountColumns)),
                        chainCounterFunctionCondition(QStringLiteral("p")), signalsHeldCondition(server.database)),
               {}, &why);
    // Five columns are asked for: the session-ending function, the keep-out function, the hidden
    // activity, the hidden counters and the signals. Any other number means the query failed.
    if (there.size() != 5)
        return fail(why);
    // rt_end_shop_sessions marks the present form of the remedy. If only rt_keep_shop_out is
    // there, the chain has the older one that did both in one transaction, and the text says so.
    // The time-out is reported along with the remedy and is not looked up by itself, as both come
    // from the same superuser's transaction.
    if (there.at(0) == QLatin1String("1"))
        out->there << QStringLiteral("the office's remedy (rt_keep_shop_out, rt_end_shop_sessions, rt_let_shop_in) "
                                     "and the shops' statement time-out, from the server's superuser's run");
    else
        out->left << (there.at(1) == QLatin1String("1")
                          ? QStringLiteral("the office's remedy is of an older chain (its keep-out ends no session "
                                           "that reconnects): run the same command as the server's superuser")
                          : QStringLiteral("the office's remedy (rt_keep_shop_out, rt_end_shop_sessions, "
                                           "rt_let_shop_in) and the shops' statement time-out: run the same command "
                                           "as the server's superuser"));
    // Columns 2 to 4 of the answer, each with the line that describes it; the order must follow
    // the query's.
    for (int i : {2, 3, 4}) {
        const QString line = i == 2 ? activityLine() : i == 3 ? countersLine() : signalsLine();
        if (there.at(i) == QLatin1String("1"))
            out->there << line + QStringLiteral(", from the server's superuser's run");
        else
            out->left << line + QStringLiteral(": run the same command as the server's superuser");
    }
    return true;
}

namespace {

// Runs a one-row query with the shop's code as its only parameter and hands back the first column
// as text; further columns, such as the answer of kApplied, are dropped. The answer is written on
// success only.
bool callWithShop(const DataSource& server, const QString& sql, const QString& shop, QString* answer, QString* error)
{
    // Checked before a connection is opened, so a mistyped code gets its message even when the
    // server cannot be reached.
    if (!isShopCode(shop)) {
        *error = notAShopCode(shop);
        return false;
    }
    QString why;
    std::unique_ptr<sqlengine::Engine> db = openServer(server, &why);
    if (!db) {
        *error = why;
        return false;
    }
    // The code travels as a bound value and is not part of the SQL text.
    const QStringList row = oneRow(*db, sql, {Value(shop)}, &why);
    if (row.isEmpty()) {
        *error = why;
        return false;
    }
    *answer = row.first();
    return true;
}

} // namespace

namespace {

// The commit waits until the standby of a pair has applied it, so that a
// session there that begins after it is refused too; one server, or a pair
// without its standby, does not wait.
const QString kApplied = QStringLiteral("set_config('synchronous_commit', 'remote_apply', true)");

// Each server of a pair on a connection of its own, the standby's too (a
// shop's session there holds it as much as one on the primary); one server
// alone. A node out of reach is left out: it holds no session the office
// could end. False with *error when none answers.
bool openEveryNode(const DataSource& server, std::vector<std::unique_ptr<sqlengine::Engine>>* nodes, QString* error)
{
    // Several hosts are written with commas between them; without one there is a single server,
    // and the settings are used as they are. The caller owns the connections put into nodes.
    if (!server.host.contains(QLatin1Char(','))) {
        std::unique_ptr<sqlengine::Engine> db = openServer(server, error);
        if (db)
            nodes->push_back(std::move(db));
        return !nodes->empty();
    }
    QStringList unreached;
    // Each node comes as host:port, and the settings are copied so that login, password and
    // database stay the same while only the address changes.
    for (const QString& node : sqlengine::pg::nodesOf(server.host, server.port)) {
        DataSource one = server;
        // The last colon, since an IPv6 address has colons of its own in front of the port.
        const qsizetype colon = node.lastIndexOf(QLatin1Char(':'));
        one.host = node.left(colon);
        one.port = node.mid(colon + 1);
        // Kept apart from *error, so a node that does not answer leaves no message behind when
        // another one does.
        QString why;
        if (std::unique_ptr<sqlengine::Engine> db = openServer(one, &why))
            nodes->push_back(std::move(db));
        else
            unreached << node + QStringLiteral(": ") + why;
    }
    // Only when no node answered are the reasons passed on, one line for each.
    if (nodes->empty())
        *error = unreached.join(QLatin1Char('\n'));
    return !nodes->empty();
}

} // namespace

// Takes the shop's login out of the group, then ends its sessions on each server that answers
// until none is left. The count in ended is of different sessions and is filled in on a time-out
// too. When false comes after the first step, the shop is already out and the call can be
// repeated: taking it out again changes nothing, and the sessions are looked for anew.
bool keepShopOut(const DataSource& server, const QString& shop, int* ended, QString* error)
{
    *ended = 0;
    if (!isShopCode(shop)) {
        *error = notAShopCode(shop);
        return false;
    }
    std::unique_ptr<sqlengine::Engine> db = openServer(server, error);
    if (!db)
        return false;
    // Committed before any session ends: a connection made before the
    // commit would pass its check and stay.
    if (oneRow(*db, QStringLiteral("SELECT rt_keep_shop_out(?), %1").arg(kApplied), {Value(shop)}, error).isEmpty())
        return false;
    // The first connection is closed before the nodes are opened, since the loop below needs one
    // of its own to each server.
    db.reset();
    std::vector<std::unique_ptr<sqlengine::Engine>> nodes;
    if (!openEveryNode(server, &nodes, error))
        return false;
    // A session that passed its check just before the commit shows a moment
    // later: the shop is out once two looks half a second apart find none
    // on any server.
    QSet<QString> pids;
    // Counts empty looks in a row.
    int quiet = 0;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int found = 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            // Prepared anew for each look and each node, so that every look asks the server again.
            // The function refuses a shop that is in the group, so if the shop is let in again
            // meanwhile, this loop ends with that error instead of ending sessions of a shop that
            // may work.
            std::unique_ptr<sqlengine::Statement> st =
                nodes[n]->prepare(QStringLiteral("SELECT rt_end_shop_sessions(?)"));
            if (!st || !st->bind({Value(shop)})) {
                *error = st ? st->error().text : nodes[n]->error().text;
                return false;
            }
            sqlengine::Statement::Step step;
            // Each row is the process id of a session that was just told to end, not of one that
            // is gone; it may turn up again in the next look.
            while ((step = st->step()) == sqlengine::Statement::Step::Row) {
                // The node's index goes in front because two servers can use the same process id:
                // 0:4711 and 1:4711 are two sessions. The set counts a session once even if
                // several looks see it, while found counts what this look saw.
                pids.insert(QString::number(n) + QLatin1Char(':') + QString::number(st->value(0).toLong()));
                ++found;
            }
            // The loop above ends both at the last row and on an error, so the two must be told
            // apart here; otherwise an error would pass for an empty look.
            if (step == sqlengine::Statement::Step::Error) {
                *error = st->error().text;
                return false;
            }
        }
        *ended = int(pids.size());
        // Looks that find 2, 0, 1, 0, 0 sessions take this through 0, 1, 0, 1, 2, and only the
        // last ends the wait. The count covers all the nodes of one look together.
        quiet = found == 0 ? quiet + 1 : 0;
        if (quiet == 2)
            return true;
        // Tested after the quiet looks, so a shop that is found gone is reported as such even when
        // the time has just run out.
        if (waited.elapsed() > kKeepOutWaitSeconds * 1000) {
            *error = QStringLiteral("%1 session(s) of the shop %2 were still on the server after %3 s; its login "
                                    "is out of the shops' group: run the command again")
                         .arg(found)
                         .arg(shop)
                         .arg(kKeepOutWaitSeconds);
            return false;
        }
        // Half a second before the look that has to confirm an empty one, and a shorter pause
        // while sessions are still closing.
        std::this_thread::sleep_for(std::chrono::milliseconds(found == 0 ? 500 : 100));
    }
}

// Puts the shop's login back into the group. A shop that was in already is no error: the call
// returns true with changed false.
bool letShopIn(const DataSource& server, const QString& shop, bool* changed, QString* error)
{
    QString answer;
    // kApplied stands in the same SELECT so that the setting, made for the current transaction
    // only, is in force when that transaction commits.
    if (!callWithShop(server, QStringLiteral("SELECT rt_let_shop_in(?), %1").arg(kApplied), shop, &answer, error))
        return false;
    *changed = answer == QLatin1String("true") || answer == QLatin1String("1");
    return true;
}

// Sets the shop's counters back to just past its highest keys and tells how many moved. The SQL
// function refuses while the shop is in the group or has a session, so keepShopOut comes first.
// usedUp names the tables where this did not help.
bool resetShopKeys(const DataSource& server, const QString& shop, int* moved, QStringList* usedUp, QString* error)
{
    QString answer;
    // Runs and finishes on a connection of its own, so the look below sees the counters as they
    // were left.
    if (!callWithShop(server, QStringLiteral("SELECT rt_reset_keys(?)"), shop, &answer, error))
        return false;
    *moved = answer.toInt();
    // Emptied only once the keys are set back; after an earlier failure it holds what the caller
    // put in.
    usedUp->clear();
    // A row of the shop's own at the last key below the ceiling leaves its
    // counter where the next save is refused: that row is named.
    std::unique_ptr<sqlengine::Engine> db = openServer(server, error);
    if (!db)
        return false;
    // With the ceiling at C, a row under the key C - 1 gives a counter of C, and rt_next_key wants
    // nextkey <= C - 1 even for a single key. That is why the test is >= and not >.
    std::unique_ptr<sqlengine::Statement> st =
        db->prepare(QStringLiteral("SELECT tablename FROM rt_shop_keys WHERE regid = ? AND nextkey >= %1 "
                                   "ORDER BY tablename")
                        .arg(kChainKeyCeiling));
    if (!st || !st->bind({Value(shop)})) {
        *error = st ? st->error().text : db->error().text;
        return false;
    }
    // The names are gathered first, because the same connection is asked again for each of them.
    QStringList tables;
    sqlengine::Statement::Step step;
    while ((step = st->step()) == sqlengine::Statement::Step::Row)
        tables << st->value(0).toString();
    if (step == sqlengine::Statement::Step::Error) {
        *error = st->error().text;
        return false;
    }
    // Lets the finished statement go before the next queries run on its connection.
    st.reset();
    for (const QString& t : tables) {
        // A table's name cannot be a bound value, so it is put into the text in quotes; the shop's
        // code is bound. Keys at or above the ceiling are left out, as they belong to no counter.
        const QStringList row = oneRow(*db,
                                       QStringLiteral("SELECT max(iid) FROM public.%1 WHERE regid = ? AND iid < %2")
                                           .arg(quotedName(t))
                                           .arg(kChainKeyCeiling),
                                       {Value(shop)}, error);
        // max(iid) gives one row even for a table without rows of the shop, so an empty list here
        // is an error. Names added before it stay in usedUp.
        if (row.isEmpty())
            return false;
        *usedUp << QStringLiteral("%1 IID %2").arg(t, row.first());
    }
    return true;
}

} // namespace rt
