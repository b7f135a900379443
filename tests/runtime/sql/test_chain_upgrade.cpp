// A chain's database made before the shops' key counters and the office's
// remedy: 32-bit keys from one chain-wide sequence per table, near their
// end. The console's upgrade, run by the owner or by the superuser, widens
// the keys and gives every shop counters of its own above both its highest
// key and the sequence; the superuser's run adds the remedy and the shops'
// statement time-out. Run again, it changes nothing.

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/chain_database.h"
#include "tests/support/database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <libpq-fe.h>

#include <atomic>
#include <thread>

namespace {

// Statements through bare libpq; the first value of the last one's first row,
// or "ERROR: …".
QString psql(const QString& info, const QStringList& statements)
{
    // The connection is not checked here: on one that failed, PQexec gives a null result, which
    // libpq reports as a fatal error, so the caller gets a text beginning with "ERROR: " all the
    // same.
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    QString out;
    // The statements share one session, so a SET ROLE or a BEGIN holds for those after it in the
    // same call and is gone by the next call, which connects anew.
    for (const QString& sql : statements) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        // Success without a row gives an empty text, and so does a null value, since PQgetvalue
        // answers null with an empty string. Callers rely on this: an aggregate over no rows
        // compares equal to QString().
        out = st == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
            : st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK
            ? QString()
            : QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        // Stopping here keeps the first error as the answer; a later statement would overwrite it.
        if (out.startsWith(QLatin1String("ERROR")))
            break;
    }
    // Closing the session rolls back a transaction the statements left open.
    PQfinish(c);
    return out;
}

// The chain as one made before looked, as its superuser makes it so.
QStringList madeBefore(const tarvo::test::ChainDatabase& chain)
{
    // The owner's role bears the name of the database, so this one name serves for SET ROLE below
    // and for the owner's login in the tests.
    const QString db = chain.database();
    const QString keeper = rt::chainKeeperRole(db), group = rt::chainShopsRole(db);
    // The order matters. Under SET ROLE the sequences and functions made here belong to the
    // chain's owner, as an upgrade by the owner needs. The sequences take their start from
    // rt_shop_keys, so that table is dropped only after them. ANALYZE follows the return of the
    // columns' statistics targets to -1 and the fifty bills, else nothing would be gathered. The
    // keeper role and the logins' settings are the superuser's, hence RESET ROLE before them. The
    // setval comes last because its answer, 2147483600, tells the caller that all before it
    // succeeded.
    return {
        "SET ROLE " + db,
        // The documents' heads without their change stamps.
        R"SQL(DO $$ DECLARE t record; BEGIN
  FOR t IN SELECT table_name AS name FROM information_schema.columns WHERE table_schema = 'public'
           AND column_name = 'editstamp' LOOP
    EXECUTE format('ALTER TABLE %I DROP COLUMN editstamp', t.name);
  END LOOP; END $$)SQL",
        R"SQL(DO $$ DECLARE t record; BEGIN
  FOR t IN SELECT c.table_name AS name, string_agg(format('ALTER COLUMN %I TYPE integer', c.column_name), ', ') AS a
           FROM information_schema.columns c JOIN information_schema.tables b ON b.table_name = c.table_name
           AND b.table_schema = c.table_schema WHERE c.table_schema = 'public' AND b.table_type = 'BASE TABLE'
           AND c.column_name IN ('iid', 'backiid', 'sendbillid', 'dataid', 'menuiid', 'parentid')
           AND c.data_type = 'bigint' GROUP BY c.table_name LOOP
    EXECUTE format('ALTER TABLE %I %s', t.name, t.a);
    IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_name = t.name AND column_name = 'iid') THEN
      EXECUTE format('CREATE SEQUENCE %I AS bigint START WITH %s', 'rt_key_' || t.name,
                     (SELECT coalesce(max(nextkey), 1) FROM rt_shop_keys WHERE tablename = t.name));
    END IF;
  END LOOP; END $$)SQL",
        R"SQL(CREATE OR REPLACE FUNCTION rt_next_key(tab text, n bigint DEFAULT 1) RETURNS bigint LANGUAGE plpgsql
  VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE s regclass := to_regclass('public.' || quote_ident('rt_key_' || lower(tab))); k bigint;
BEGIN k := nextval(s); IF n > 1 THEN PERFORM setval(s, k + n - 1); END IF; RETURN k; END $$)SQL",
        R"SQL(CREATE OR REPLACE FUNCTION rt_assign_key() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE k bigint;
BEGIN
  k := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;
  IF k IS NULL THEN
    k := rt_next_key(TG_TABLE_NAME);
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], k));
  END IF;
  PERFORM set_config('rt.last_insert_id', k::text, false);
  RETURN NEW;
END $$)SQL",
        // The office's desk before its group of the shops' lists.
        "DELETE FROM t_menu WHERE iid IN (81, 8101, 8102, 8103)",
        "DELETE FROM t_sys_right WHERE rightid IN ('810101', '810201', '810301')",
        "DELETE FROM t_sys_lang WHERE iid BETWEEN 69880 AND 69883",
        "DROP FUNCTION rt_pass_keys()",
        "DROP FUNCTION rt_reset_keys(text)",
        "DROP FUNCTION rt_row_key(text, text)",
        "DROP FUNCTION rt_new_counter(citext, text, bigint)",
        "DROP FUNCTION rt_keys_left(citext, text, bigint, bigint)",
        // An index of a shop's table without the shop, and the planner's
        // statistics of every column.
        "DROP INDEX ix_customer_tel",
        "CREATE INDEX ix_customer_tel ON t_customer (tel)",
        // The stock rows before their unique key, a row of one key written twice.
        "DROP INDEX ux_store_key",
        "INSERT INTO t_store (iid, regid, ck, pid, amount) VALUES (7001, '1', 'S', 'P', 3), (7002, '1', 'S', 'P', 3), "
        "(7003, '2', 'S', 'P', 5)",
        R"SQL(DO $$ DECLARE a record; BEGIN
  FOR a IN SELECT attrelid::regclass AS t, attname FROM pg_attribute WHERE attstattarget = 0 AND attnum > 0 AND NOT attisdropped
           AND attrelid IN (SELECT oid FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r') LOOP
    EXECUTE format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS -1', a.t, a.attname);
  END LOOP;
  FOR a IN SELECT attrelid::regclass AS t, attnum FROM pg_attribute WHERE attstattarget = 0 AND attnum > 0
           AND attrelid IN (SELECT oid FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'i') LOOP
    EXECUTE format('ALTER INDEX %s ALTER COLUMN %s SET STATISTICS -1', a.t, a.attnum);
  END LOOP; END $$)SQL",
        "DROP TABLE rt_shop_keys",
        // The office read no shop's rows.
        R"SQL(DO $$ DECLARE p record; BEGIN
  FOR p IN SELECT polrelid::regclass AS t, polname FROM pg_policy WHERE polname IN ('rt_office_reports',
           'rt_office_logins') LOOP
    EXECUTE format('DROP POLICY %I ON %s', p.polname, p.t);
  END LOOP; END $$)SQL",
        "DROP FUNCTION rt_report_shops()",
        // The shops without names.
        "ALTER TABLE t_shoplogin DROP COLUMN shopname",
        // Loss lines without their size.
        "ALTER TABLE t_billsydetail DROP COLUMN size",
        // The log keyed by its second, its rows written out of that order.
        "ALTER TABLE t_sys_log DROP COLUMN rowkey",
        "ALTER TABLE t_sys_log ADD PRIMARY KEY (regid, iid)",
        "INSERT INTO t_sys_log (regid, iid, ndate, log) VALUES ('1', '20240105100002', '2024-01-05 10:00:02', 'c'), "
        "('1', '20240105100000', '2024-01-05 10:00:00', 'a'), ('2', '20240105100001', '2024-01-05 10:00:01', 'b')",
        // A date's day as the runtime's functions answered it.
        "CREATE OR REPLACE FUNCTION day(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT extract(day FROM t)::int $$",
        // What the planner gathered of every shop's rows, an index's
        // expression among them.
        "INSERT INTO t_bill (iid, regid, billno) SELECT g, '1', '2026' || g FROM generate_series(1, 50) g",
        "ANALYZE",
        "RESET ROLE",
        tarvo::test::chainViewsAsMadeBefore(),
        "DROP FUNCTION rt_keep_shop_out(text)",
        "DROP FUNCTION rt_let_shop_in(text)",
        "DROP FUNCTION rt_end_shop_sessions(text)",
        "DROP FUNCTION rt_shop_membership(text)",
        "DROP POLICY rt_keeper_logins ON t_shoplogin",
        "REVOKE SELECT ON t_shoplogin FROM " + keeper,
        "DROP OWNED BY " + keeper,
        "DROP ROLE " + keeper,
        "ALTER ROLE " + chain.shopLogin("1") + " RESET statement_timeout",
        "ALTER ROLE " + chain.shopLogin("2") + " RESET statement_timeout",
        "ALTER ROLE " + chain.officeLogin() + " RESET statement_timeout",
        // About 2,145 calls of a million keys by one shop, as the fault was met.
        "SELECT setval('rt_key_t_bill', 2147483600)",
    };
}

} // namespace

// These tests run the built console as a process of its own and judge it by its exit code, its
// printed lines and what the database then holds. The SQL checks go through psql() under the login
// whose view is in question, since row policies give the owner, the office and a shop different
// answers to the same query.
class TestChainUpgrade : public QObject {
    Q_OBJECT

private slots:
    // A QSKIP in initTestCase skips the whole class, so the tests below may take the server and
    // the tool for granted.
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a chain's server database (TARVO_TEST_PG)");
        // The tool is started by its path and not linked in, so a build of this test alone does
        // not bring it.
        if (!QFileInfo::exists(tool()))
            QSKIP("tarvo-dw is not built");
    }

    void upgradesAChainMadeBefore_data()
    {
        // The flag chooses the login of the upgrade and with it the expected exit code, the "done"
        // or "not done" lines and the rights left to PUBLIC.
        QTest::addColumn<bool>("asSuperuser");
        QTest::newRow("as the owner") << false;
        QTest::newRow("as the superuser") << true;
    }
    // The stages build on one another: a new chain is noted down and then aged, shop 1 runs into
    // the end of 32-bit keys, the upgrade runs and its results are checked, and a second run must
    // leave the counters alone. Later checks count on rows written by earlier ones, such as the
    // fifty bills, shop 2's customer 900000 and the log's a, b and c.
    void upgradesAChainMadeBefore()
    {
        QFETCH(bool, asSuperuser);
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        // The name is cut out of the connection string: "host=h user=postgres dbname=d" gives
        // "postgres dbname=d" after "user=", then "postgres" up to the first blank.
        const QString superuser = qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0);
        const QString asSuper = chain.libpqInfo(superuser);
        // A target of 0 means that ANALYZE gathers nothing for the column. Dropped columns keep a
        // row in pg_attribute, so they are left out by name, and the fixed order lets two answers
        // be compared as text.
        const QString noStatistics = "SELECT string_agg(attrelid::regclass::text || '.' || attname, ',' "
                                     "ORDER BY attrelid::regclass::text, attname) "
                                     "FROM pg_attribute WHERE attstattarget = 0 AND attnum > 0 AND NOT attisdropped "
                                     "AND attrelid IN (SELECT oid FROM pg_class WHERE relnamespace = "
                                     "'public'::regnamespace AND relkind = 'r')";
        // This must be read before madeBefore() sets the targets back to -1; it is the measure for
        // the upgraded chain further down.
        const QString asMadeNow = psql(asSuper, {noStatistics});
        // Statistics of a shop's table, and of its indexes' expressions.
        const QString gathered = "SELECT string_agg(s.tablename || '.' || s.attname, ',' ORDER BY s.tablename, "
                                 "s.attname) FROM pg_stats s JOIN pg_class r ON r.relname = s.tablename "
                                 "AND r.relnamespace = 'public'::regnamespace LEFT JOIN pg_index x "
                                 "ON x.indexrelid = r.oid JOIN pg_class c ON c.oid = coalesce(x.indrelid, r.oid) "
                                 "WHERE s.schemaname = 'public' AND EXISTS (SELECT 1 FROM pg_policy p "
                                 "WHERE p.polrelid = c.oid AND p.polname IN ('rt_shop_rows', 'rt_own_login'))";
        // The value is the answer of the last statement, the setval; had one before it failed, its
        // error text would stand here instead.
        QCOMPARE(psql(asSuper, madeBefore(chain)), QString("2147483600"));
        const QString gatheredBefore = psql(asSuper, {gathered});
        // Without statistics present now, their absence after the upgrade would prove nothing. The
        // last name is an index's expression, which has to be cleared apart from its table's
        // columns.
        for (const char* column : {"t_bill.regid", "t_bill.billno", "t_shoplogin.regid", "ix_bill_serial.length"})
            QVERIFY2(gatheredBefore.split(',').contains(QLatin1String(column)), column);
        const QString shop1 = chain.libpqInfo(chain.shopLogin("1"));
        // The fault as it was met: shop 1's saves fail once the sequence passes 32 bits.
        QVERIFY(psql(shop1, {"SELECT rt_next_key('T_Bill', 1000)"}).toLongLong() > 0);
        // The setval left 2147483600 as used, so the thousand keys just taken are 2147483601 to
        // 2147484600. This insert's trigger draws 2147484601, above 2147483647, the most a 32-bit
        // iid holds. A sequence does not go back with a failed statement, so that number stays
        // spent and the shops' new counters have to begin above it.
        QVERIFY2(psql(shop1, {"INSERT INTO t_bill (regid, billno) VALUES ('1', 'BEFORE') RETURNING iid"})
                     .contains("out of range"),
                 "the chain is not as one made before");
        // Shop 2's rows ahead of the sequence: its counter must start above them.
        QCOMPARE(psql(chain.libpqInfo(chain.shopLogin("2")),
                      {"INSERT INTO t_customer (iid, regid, custid) VALUES (900000, '2', 'AHEAD') RETURNING iid"}),
                 QString("900000"));

        // Both targets name the same database; only the login differs.
        const QString target = asSuperuser ? ownerParmAs(chain, superuser) : chain.ownerParm();
        QString out;
        // The owner's run leaves the superuser's steps, says so, and fails.
        QCOMPARE(console({"chain", "upgrade", "--server", target}, &out), asSuperuser ? 0 : 1);
        QVERIFY2(out.contains("done: key columns 64-bit"), qPrintable(out));
        // The line break at the end makes the list exact: a further column after
        // t_shoplogin.shopname would break the match.
        QVERIFY2(out.contains("done: the columns added since: t_bill.editstamp, t_bill_bj.editstamp, "
                              "t_bill_dd.editstamp, t_bill_style.editstamp, t_bill_wx.editstamp, t_billdb.editstamp, "
                              "t_billin.editstamp, "
                              "t_billpd.editstamp, t_billsy.editstamp, t_billsydetail.size, t_shoplogin.shopname\n"),
                 qPrintable(out));
        // This line and the five after it answer to things madeBefore() took away or set back: the
        // statistics targets, the report policies, the shops' names, the log's rowkey, the text of
        // day() and the desk's menu rows.
        QVERIFY2(out.contains("done: no value statistics of a shop's rows"), qPrintable(out));
        QVERIFY2(out.contains("done: the office's reports read the shops' rows"), qPrintable(out));
        QVERIFY2(out.contains("done: each shop's name"), qPrintable(out));
        QVERIFY2(out.contains("done: each log row under a key of its own"), qPrintable(out));
        QVERIFY2(out.contains("done: the runtime's SQL functions as made now"), qPrintable(out));
        QVERIFY2(out.contains("done: the office's desk group of the shops' lists"), qPrintable(out));
        // The step is left only in the owner's run, so the text must be there for the owner and
        // missing for the superuser.
        QCOMPARE(out.contains("not done: the office's remedy"), !asSuperuser);
        // The anchor at the line's start is what tells the two outcomes apart, for "not done: x"
        // contains "done: x" as well. The argument is empty for the superuser and "not " for the
        // owner.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("^%1done: no shop reads the server's views of other "
                                                                "sessions' work")
                                                     .arg(asSuperuser ? "" : "not "),
                                                 QRegularExpression::MultilineOption)),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("^%1done: no shop reads the server's transaction "
                                                                "count, log position or control file")
                                                     .arg(asSuperuser ? "" : "not "),
                                                 QRegularExpression::MultilineOption)),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(
                     QStringLiteral("^%1done: no shop signals other logins' sessions").arg(asSuperuser ? "" : "not "),
                     QRegularExpression::MultilineOption)),
                 qPrintable(out));
        // "there:" is what a run says of a superuser's step that it finds made already. On a chain
        // just aged no such step is made, whoever runs the upgrade. The anchor keeps lines that
        // begin "already there:" out of this.
        QVERIFY2(!out.contains(QRegularExpression("^there:", QRegularExpression::MultilineOption)), qPrintable(out));
        // Only the superuser takes the transaction count from PUBLIC.
        QCOMPARE(psql(shop1,
                      {"SELECT has_function_privilege('age(xid)', 'EXECUTE')::text || "
                       "has_function_privilege('pg_control_checkpoint()', 'EXECUTE')::text"}),
                 QString(asSuperuser ? "falsefalse" : "truetrue"));

        const QString owner = chain.libpqInfo(chain.database());
        // The query does not ask for base tables only, so a view that still showed one of these
        // columns as 32-bit would be counted too.
        QCOMPARE(psql(owner,
                      {"SELECT count(*) FROM information_schema.columns WHERE table_schema = 'public' AND "
                       "column_name IN ('iid', 'backiid', 'sendbillid', 'dataid', 'menuiid', 'parentid') "
                       "AND data_type IN ('integer', 'smallint')"}),
                 QString("0"));
        // The backslashes make the underscores literal; bare ones would match any character in
        // LIKE. The counters now stand as rows of rt_shop_keys, so no sequence of the old kind may
        // remain beside them.
        QCOMPARE(psql(owner, {"SELECT count(*) FROM pg_class WHERE relkind = 'S' AND relname LIKE 'rt\\_key\\_%'"}),
                 QString("0"));
        // These are the nine tables whose editstamp the upgrade reported as added; here the
        // catalogue itself is asked.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.columns "
                       "WHERE table_schema = 'public' AND column_name = 'editstamp'"}),
                 QString("t_bill,t_bill_bj,t_bill_dd,t_bill_style,t_bill_wx,t_billdb,t_billin,t_billpd,t_billsy"));
        // Every index leads with the shop but the office's order of the
        // shops' notes, which leads with the shops' order; people's
        // telephones keep no statistics.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(i.relname, ',') FROM pg_index x JOIN pg_class i ON i.oid = "
                       "x.indexrelid JOIN pg_class t ON t.oid = x.indrelid WHERE t.relnamespace = "
                       "'public'::regnamespace AND lower(pg_get_indexdef(x.indexrelid, 1, false)) <> 'regid'"}),
                 QString("ix_office_bill_order"));
        // The stock rows' unique key, by shop, the copy gone and no other shop's row.
        QCOMPARE(psql(owner, {"SELECT string_agg(iid::text, ',' ORDER BY iid) FROM t_store WHERE iid > 7000"}),
                 QString("7001,7003"));
        // Rows 7001 and 7002 shared shop 1, S and P, so the unique key could be made only after
        // one of them went; 7003 has the same S and P under shop 2 and had to stay. The text is
        // left open after pid, so further columns of the index do not matter here.
        QVERIFY(psql(owner, {"SELECT pg_get_indexdef('ux_store_key'::regclass)"}).contains("(regid, ck, pid"));
        // madeBefore() had set every column with a target of 0 back to -1 and rebuilt this
        // column's index without the shop.
        QCOMPARE(psql(owner,
                      {"SELECT attstattarget FROM pg_attribute WHERE attrelid = 't_customer'::regclass "
                       "AND attname = 'tel'"}),
                 QString("0"));
        // The columns without statistics are those of a chain made now.
        QVERIFY(asMadeNow.contains("t_customer.birthday"));
        // The check for t_customer.birthday above keeps this from passing on two empty lists.
        QCOMPARE(psql(owner, {noStatistics}), asMadeNow);
        // A target of 0 only stops later gathering and leaves what ANALYZE stored before, so the
        // upgrade has to remove those rows itself. None left makes string_agg null, which psql()
        // gives as an empty text.
        QCOMPARE(psql(asSuper, {gathered}), QString());
        // The first entry is the row with an empty regid and an empty name. Were its name null,
        // the joined text would be null and string_agg would leave the row out, so the lone "="
        // shows that the column is filled there as well.
        QCOMPARE(psql(owner, {"SELECT string_agg(regid || '=' || shopname, ',' ORDER BY regid) FROM t_shoplogin"}),
                 QString("=,1=1店,2=2店"));
        // The date functions as a chain made now has them, their answers the same.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(p.proname || ':' || (p.prosrc LIKE '%date_part%')::text, ',' "
                       "ORDER BY p.proname) FROM pg_proc p WHERE p.proname IN ('year', 'month', 'day') "
                       "AND p.proargtypes = '1114'"}),
                 QString("day:true,month:true,year:true"));
        // The last second of a day shows a function that rounds up to the next one. The answers
        // are integers, so the month and the day come without leading zeros.
        QCOMPARE(psql(owner, {"SELECT concat_ws('-', year(timestamp '2026-03-02 23:59:59'), "
                              "month(timestamp '2026-03-02 23:59:59'), day(timestamp '2026-03-02 23:59:59'))"}),
                 QString("2026-3-2"));
        // The office's desk group as a chain made now has it.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(concat_ws('|', m.iid, m.parentid, m.menuname, m.imagename, m.windowname, "
                       "m.sortid, m.systype1, r.rightid, l.en), ',' ORDER BY m.iid) FROM t_menu m "
                       "LEFT JOIN t_sys_right r ON r.menuiid = m.iid LEFT JOIN t_sys_lang l ON l.cn = m.menuname "
                       "WHERE m.iid = 81 OR m.parentid = 81"}),
                 QString("81|0|门店查询|g80.png|8|0|Shop Lists,"
                         "8101|81|销售单据查询|m4001.png|pos::w_pos_paylist|1|0|810101|Sales Records,"
                         "8102|81|结账记录查询|m4017.png|pos::w_pos_accend_rpt|2|0|810201|Handover Records,"
                         "8103|81|维修统计|m8002.png|pos::w_bill_wx_tj|3|0|810301|Repair statistics"));
        // The office's reports see the shops' rows; a shop still sees its own only.
        QCOMPARE(psql(chain.libpqInfo(chain.officeLogin()),
                      {"BEGIN", "SET LOCAL rt.report_shop = '1'", "SELECT count(*) FROM t_bill"}),
                 QString("50"));
        // A new session has no rt.report_shop, so the office sees no bill until it names a shop.
        // The query above opens a transaction first because SET LOCAL has no effect outside one.
        QCOMPARE(psql(chain.libpqInfo(chain.officeLogin()), {"SELECT count(*) FROM t_bill"}), QString("0"));
        // The shop's own rows are as they were, under their policy.
        QCOMPARE(psql(shop1, {"SELECT count(*) FROM t_bill"}), QString("50"));
        // The fifty bills are all shop 1's, so shop 2 must count none of them.
        QCOMPARE(psql(chain.libpqInfo(chain.shopLogin("2")), {"SELECT count(*) FROM t_bill"}), QString("0"));
        // Every shop's counter of the table is above what the sequence gave out;
        // shop 2's of its customers above its own row ahead of it.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(regid || ':' || (nextkey > 2147484600)::text, ',' ORDER BY regid) "
                       "FROM rt_shop_keys WHERE tablename = 't_bill'"}),
                 QString(":true,1:true,2:true"));
        // Shop 2's own row at 900000 lies ahead of what the table's sequence gave out, so the row
        // decides and the counter stands one above it.
        QCOMPARE(psql(owner, {"SELECT nextkey FROM rt_shop_keys WHERE regid = '2' AND tablename = 't_customer'"})
                     .toLongLong(),
                 qint64(900001));

        // The log's rows under keys of their own in the order of their
        // seconds; shop 1 writes two of one second, their keys given by the
        // server (no trip for them), and sees its own rows only.
        QCOMPARE(psql(owner,
                      {"SELECT string_agg(regid || ':' || log, ',' ORDER BY rowkey) FROM t_sys_log "
                       "WHERE log IN ('a', 'b', 'c')"}),
                 QString("1:a,2:b,1:c"));
        // Both rows have the shop and the second of the row c, which the former primary key of
        // regid and iid would have refused. The three older rows were given keys at the upgrade,
        // so a new key must be above 3; an error text would read as 0 and fail as well.
        QVERIFY(psql(shop1,
                     {"INSERT INTO t_sys_log (regid, iid, ndate, log) VALUES "
                      "('1', '20240105100002', now(), 'd'), ('1', '20240105100002', now(), 'e') RETURNING rowkey"})
                    .toLongLong()
                > 3);
        // The length keeps out log rows of other origin. Shop 2's b is missing because of the
        // policy, and d and e follow c by their later keys although all three share one second.
        QCOMPARE(psql(shop1, {"SELECT string_agg(log, ',' ORDER BY rowkey) FROM t_sys_log WHERE length(log) = 1"}),
                 QString("a,c,d,e"));

        // Shop 1 saves again, past 32 bits, through the trigger and as the client takes keys.
        const qint64 assigned =
            psql(shop1, {"INSERT INTO t_bill (regid, billno) VALUES ('1', 'AFTER') RETURNING iid"}).toLongLong();
        // 2147484600 was the last of the thousand keys shop 1 took before the upgrade, so a
        // greater one repeats none of them. An insert that failed would read as 0 here.
        QVERIFY2(assigned > 2147484600, qPrintable(QString::number(assigned)));
        rt::Transaction t;
        QCOMPARE(t.connect(chain.shopParm("1")), 0);
        {
            // The block ends the unit before shop 1 goes on through bare libpq below.
            rt::UnitOfWork unit(t);
            const qint64 key = t.nextKey("T_BillDetail", 30);
            QVERIFY(key > 0);
            // The detail's BackIID takes the bill's key, which is past 32 bits, so this insert
            // needs the link column widened and not just the tables' own iid.
            QCOMPARE(t.execute("INSERT INTO T_BillDetail (IID, RegID, BillNO, BackIID) VALUES (?, '1', 'AFTER', ?)",
                               {rt::Value(key), rt::Value(assigned)}),
                     0);
            QVERIFY(unit.commit());
        }
        // The detail's thirty keys came from another table's counter, so the bills' counter has
        // moved by nothing since the insert above and gives the very next number.
        QCOMPARE(psql(shop1, {"SELECT rt_next_key('T_Bill')"}).toLongLong(), assigned + 1);

        // The superuser's run: the remedy and each shop's bound on a statement.
        QCOMPARE(psql(owner, {"SELECT count(*) FROM pg_proc WHERE proname IN ('rt_keep_shop_out', 'rt_let_shop_in')"}),
                 QString(asSuperuser ? "2" : "0"));
        // SHOW writes sixty seconds as "1min" and no bound as "0". A role's settings take hold at
        // login, and psql() connects anew, so the upgrade's change is seen at once.
        QCOMPARE(psql(shop1, {"SHOW statement_timeout"}), QString(asSuperuser ? "1min" : "0"));
        // Here the bare boolean comes back as "f" or "t"; the checks above cast to text and so
        // read "true" or "false".
        QCOMPARE(psql(shop1, {"SELECT has_function_privilege('pg_terminate_backend(integer, bigint)', 'EXECUTE')"}),
                 QString(asSuperuser ? "f" : "t"));
        // After the owner's run the keep-out functions are not there, so this part is for the
        // superuser's row only.
        if (asSuperuser) {
            // The keep-out ends a session of the shop by the right the keeper
            // was given before PUBLIC lost it.
            rt::DataSource office;
            QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &office, &why));
            // The server's connection string supplies the address, and the office's login takes
            // the place of the user in it, as the office is the one to keep a shop out.
            office.user = chain.officeLogin();
            // This session is held open so that the keep-out has one to end. The sessions of
            // psql() are closed again by each call, which is why exactly one is expected.
            PGconn* shop2 = PQconnectdb(chain.libpqInfo(chain.shopLogin("2")).toUtf8().constData());
            // A failed QVERIFY returns from the test at once; the guard closes the connection on
            // that way out too.
            const auto closed = qScopeGuard([&] { PQfinish(shop2); });
            QVERIFY(PQstatus(shop2) == CONNECTION_OK);
            int ended = 0;
            QVERIFY2(rt::keepShopOut(office, "2", &ended, &why), qPrintable(why));
            QCOMPARE(ended, 1);
            bool changed = false;
            // Shop 2 is let in again before the second upgrade, which is meant to find nothing to
            // do. The flag must be true because the shop was out until now.
            QVERIFY2(rt::letShopIn(office, "2", &changed, &why), qPrintable(why));
            QVERIFY(changed);
        }

        // Again: nothing more changes, while roles of the server that are not
        // this chain's come and go all through the run (another chain made
        // or changed meanwhile).
        std::atomic<bool> stop{false};
        // The thread makes its own connections through psql() and shares only the stop flag and
        // names that nobody changes while it runs. Roles belong to the whole server, so the
        // upgrade can see these come and go although they are of no concern to its chain.
        std::thread others([&] {
            // The process number keeps two runs of this test on one server from using the same
            // role names.
            const QString other = QStringLiteral("tarvo_other_%1").arg(QCoreApplication::applicationPid());
            const QString info = chain.libpqInfo(superuser);
            while (!stop) {
                psql(info,
                     {QStringLiteral("CREATE ROLE %1_shops NOLOGIN").arg(other),
                      QStringLiteral("CREATE ROLE %1_shop1 LOGIN IN ROLE %1_shops").arg(other),
                      QStringLiteral("ALTER ROLE %1_shop1 SET statement_timeout = '60s'").arg(other)});
                // The drops are a call of their own because psql() stops at the first error: a
                // CREATE that failed would otherwise keep them from running. The flag is read only
                // at the loop's top, so the last turn still drops its roles.
                psql(info,
                     {QStringLiteral("DROP ROLE IF EXISTS %1_shop1").arg(other),
                      QStringLiteral("DROP ROLE IF EXISTS %1_shops").arg(other)});
            }
        });
        // A std::thread destroyed while joinable ends the program, and a failed check below
        // returns early, so the joining is left to a guard. Declared after the thread, the flag
        // and the chain, it runs before any of them is destroyed.
        const auto others_end = qScopeGuard([&] {
            stop = true;
            others.join();
        });
        // One text of all the counters shows any that the second run moved, added or removed.
        const QString counters = "SELECT string_agg(regid || tablename || nextkey, ',' ORDER BY regid, tablename) "
                                 "FROM rt_shop_keys";
        const QString before = psql(owner, {counters});
        // The owner's second run fails like the first, since the superuser's steps are still open;
        // finding nothing to do is no success while these remain.
        QCOMPARE(console({"chain", "upgrade", "--server", target}, &out), asSuperuser ? 0 : 1);
        QCOMPARE(psql(owner, {counters}), before);
        QVERIFY2(!out.contains("upgraded")
                     && !out.contains(QRegularExpression("^done: ", QRegularExpression::MultilineOption)),
                 qPrintable(out));
        // Run again as the owner, it still says what is left, as the first run did.
        QVERIFY2(out.contains(asSuperuser ? "nothing was to be done" : "is not up to date: nothing more was done by"),
                 qPrintable(out));
        // The four were looked for one by one after the first run: the remedy, the views of
        // others' work, the transaction count and the signals. Each line is a string of its own
        // after the split, so the anchor needs no multiline option.
        QCOMPARE(out.split('\n').filter(QRegularExpression("^not done: ")).size(), asSuperuser ? 0 : 4);
        // The owner after the superuser: the remedy is there.
        if (asSuperuser) {
            // The same login that was told "not done" in the other row succeeds here, because it
            // finds the superuser's steps made and has none left to name.
            QCOMPARE(console({"chain", "upgrade", "--server", chain.ownerParm()}, &out), 0);
            QVERIFY2(out.contains("nothing was to be done") && out.contains("there: the office's remedy")
                         && out.contains("there: no shop reads the server's transaction count")
                         && !out.contains("not done"),
                     qPrintable(out));
        }
    }

    // On a chain of the present kind with one part of it changed, the upgrade
    // says "done" for that step only and "already there" for every other.
    void upgradeSaysOnlyWhatItDid_data()
    {
        // A row gives the login of the upgrade, the statements that set one thing back, and the
        // beginning of the one "done" line expected; an empty text there means that no step may
        // claim any work.
        QTest::addColumn<bool>("asSuperuser");
        QTest::addColumn<QStringList>("change"); // as the superuser
        QTest::addColumn<QString>("done");
        QTest::newRow("nothing") << false << QStringList() << QString();
        QTest::newRow("nothing, as the superuser") << true << QStringList() << QString();
        QTest::newRow("a column's statistics")
            << false << QStringList{"ALTER TABLE t_bill ALTER COLUMN ndate SET STATISTICS -1"}
            << "no value statistics of a shop's rows";
        // The target is lifted only for the ANALYZE and then put back to 0, so the column looks
        // right in pg_attribute and just the stored statistics differ. A step that looked at the
        // targets alone would miss them.
        QTest::newRow("statistics gathered")
            << false
            << QStringList{"INSERT INTO t_customer (iid, regid, custid) VALUES (5, '1', 'C5')",
                           "ALTER TABLE t_customer ALTER COLUMN regid SET STATISTICS -1", "ANALYZE t_customer",
                           "ALTER TABLE t_customer ALTER COLUMN regid SET STATISTICS 0"}
            << "no value statistics of a shop's rows";
        QTest::newRow("a column added") << false << QStringList{"ALTER TABLE t_store DROP COLUMN price2"}
                                        << "the columns added since: t_store.price2";
        // The function keeps its name and arguments and has another body, so asking whether it
        // exists is not enough to find the change.
        QTest::newRow("a key function's text")
            << false
            << QStringList{"CREATE OR REPLACE FUNCTION rt_pass_keys() RETURNS integer LANGUAGE sql AS 'SELECT 0'"}
            << "the key functions";
        QTest::newRow("a remedy function's text")
            << true
            << QStringList{"CREATE OR REPLACE FUNCTION rt_let_shop_in(shop text) RETURNS boolean LANGUAGE sql "
                           "AS 'SELECT false'"}
            << "the office's remedy";
        // The policy is taken from one table and stays on the others, so the step has to look at
        // every table for itself.
        QTest::newRow("the office's report policy of a table")
            << false << QStringList{"DROP POLICY rt_office_reports ON t_bill"}
            << "the office's reports read the shops' rows";
        // Only the menu rows go here, while madeBefore() also removes their rights and
        // translations; a part of the group missing must be enough to set the step off.
        QTest::newRow("the office's desk without the shops' lists")
            << false << QStringList{"DELETE FROM t_menu WHERE iid IN (81, 8101, 8102, 8103)"}
            << "the office's desk group of the shops' lists";
        QTest::newRow("a mask as seeded before")
            << false
            << QStringList{"UPDATE t_bill_col SET showformat = '#,##0.00' WHERE regid = '' AND tableflag = '2' "
                           "AND colname = 'Price'"}
            << "the line columns' masks and widths as shipped now";
        QTest::newRow("a receipt as shipped before")
            << false << QStringList{"UPDATE t_bill_style SET dwsyntax = %receipt WHERE reportdw = '收银小票'"}
            << "the print templates as shipped now";
        QTest::newRow("the log keyed by its second")
            << false
            << QStringList{"ALTER TABLE t_sys_log DROP COLUMN rowkey",
                           "ALTER TABLE t_sys_log ADD PRIMARY KEY (regid, iid)"}
            << "each log row under a key of its own";
        QTest::newRow("a shop without a name")
            << false << QStringList{"UPDATE t_shoplogin SET shopname = '' WHERE regid = '2'"} << "each shop's name";
        // This body answers as the present one does, and its text alone differs. The step goes by
        // the text, just as it does for day() in the test above.
        QTest::newRow("a runtime function's text")
            << false
            << QStringList{"CREATE OR REPLACE FUNCTION year(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
                           "STRICT AS $$ SELECT extract(year FROM t)::int $$"}
            << "the runtime's SQL functions as made now";
        // One shop's login loses its bound while the other keeps it, so a look at a single login
        // would not do.
        QTest::newRow("one shop's time-out")
            << true << QStringList{"ALTER ROLE %shop1 RESET statement_timeout"} << "each shop's statement time-out";
        // Rights on the objects of pg_catalog are kept in each database, so this grant opens the
        // view in this chain's database and in no other.
        QTest::newRow("a view open to every login")
            << true << QStringList{"GRANT SELECT ON pg_catalog.pg_locks TO PUBLIC"}
            << "no shop reads the server's views of other sessions' work";
        QTest::newRow("a transaction count open to every login")
            << true << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.age(xid) TO PUBLIC"}
            << "no shop reads the server's transaction count, log position or control file";
        // The same step as in the row before is expected for a function that writes to the log
        // instead of reading its position.
        QTest::newRow("the log written by every login")
            << true
            << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.pg_logical_emit_message(boolean, text, bytea) TO PUBLIC"}
            << "no shop reads the server's transaction count, log position or control file";
        QTest::newRow("a session signalled by every login")
            << true << QStringList{"GRANT EXECUTE ON FUNCTION pg_catalog.pg_cancel_backend(integer) TO PUBLIC"}
            << "no shop signals other logins' sessions";
        // No shop gains anything by this change. The step also answers for the keeper's own right,
        // without which the keep-out could not end a shop's sessions.
        QTest::newRow("the keeper without its right to end sessions")
            << true
            << QStringList{"REVOKE EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint) FROM %keeper"}
            << "no shop signals other logins' sessions";
        // The extension brings views that were not there when the chain was brought up to date, so
        // the step has to find them anew. A server without the extension's files fails this row at
        // the change itself.
        QTest::newRow("an extension's views")
            << true << QStringList{"CREATE EXTENSION IF NOT EXISTS pg_stat_statements"}
            << "no shop reads the server's views of other sessions' work";
    }
    // Each row goes the same way: the superuser's upgrade makes everything present, one change is
    // put in, the row's login upgrades, and the printed lines must name that change and no other.
    void upgradeSaysOnlyWhatItDid()
    {
        QFETCH(bool, asSuperuser);
        QFETCH(QStringList, change);
        QFETCH(QString, done);
        // One chain serves all the rows, which saves making it for each. This holds only because
        // each row begins with a full upgrade, which clears what an earlier row may have left.
        static tarvo::test::ChainDatabase chain;
        // Making the chain runs once, and its reason for failing is kept, so that every row
        // reports it and not just the first.
        static const QString made = [] {
            QString why;
            return chain.create(false, &why) ? QString() : why;
        }();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString superuser = qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0);
        const QString target = asSuperuser ? ownerParmAs(chain, superuser) : chain.ownerParm();
        QString out;
        // Brought up to the present first, as the superuser: then every part is there.
        QCOMPARE(console({"chain", "upgrade", "--server", ownerParmAs(chain, superuser)}, &out), 0);
        // The rows' data is written before the chain is made, so the names of its roles stand
        // there as marks and are filled in here.
        change.replaceInStrings("%shop1", chain.shopLogin("1"));
        change.replaceInStrings("%keeper", rt::chainKeeperRole(chain.database()));
        if (change.join(' ').contains("%receipt")) {
            QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/sql/fixtures/chain_receipt_as_shipped_before.txt"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The layout goes into the statement as an SQL literal, in which a single quote is
            // written twice.
            change.replaceInStrings("%receipt", "'" + QString::fromUtf8(f.readAll()).replace('\'', "''") + "'");
        }
        // None of the changes answers with a row, so an empty text means that all of them ran; an
        // error would show here and not as a puzzling result of the upgrade.
        if (!change.isEmpty())
            QCOMPARE(psql(chain.libpqInfo(superuser), change), QString());
        // The owner succeeds too, as the superuser's steps were made by the run above.
        QCOMPARE(console({"chain", "upgrade", "--server", target}, &out), 0);
        const QStringList said = out.split('\n', Qt::SkipEmptyParts);
        // The number of these lines also enters the count below. A superuser's run names 19 steps
        // and an owner's 13, so with one done 18 or 12 must be already there. A step added to the
        // upgrade changes these totals.
        const QStringList doneLines = said.filter(QRegularExpression("^done: "));
        if (done.isEmpty()) {
            QVERIFY2(doneLines.isEmpty() && out.contains("nothing was to be done"), qPrintable(out));
        } else {
            // Only the beginning is compared, as a line may go on after the step's name.
            QVERIFY2(doneLines.size() == 1 && doneLines.first().startsWith("done: " + done), qPrintable(out));
            QVERIFY2(out.contains(" upgraded"), qPrintable(out));
        }
        // Every other step of the run is there already.
        QCOMPARE(said.filter(QRegularExpression("^already there: ")).size(),
                 (asSuperuser ? 19 : 13) - doneLines.size());
        // The owner's run finds the superuser's part on the server.
        QCOMPARE(out.contains(QRegularExpression("^there: no shop reads the server's views of other sessions' work",
                                                 QRegularExpression::MultilineOption)),
                 !asSuperuser);
    }

    // The chain's receipt as it was shipped held no price of 99,999.99 on
    // its roll: the upgrade gives the chain's row and a shop's copy still as
    // shipped the present layout, and leaves a receipt a shop designed.
    void aReceiptAsShippedTakesThePresentOne()
    {
        // A file that cannot be read gives an empty text, which the check of "release 1;" then
        // catches.
        auto read = [](const char* path) {
            QFile f(QStringLiteral(TARVO_SOURCE_DIR "/") + QLatin1String(path));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString before = read("tests/runtime/sql/fixtures/chain_receipt_as_shipped_before.txt");
        const QString now = read("pos/checkout/layouts/dw_pos_bill.dwo");
        // The two layouts must differ, or the upgrade would have nothing to replace and the test
        // no way to see it.
        QVERIFY(before.startsWith("release 1;") && now.startsWith("release 1;") && before != now);
        // The text is taken by value because replace() changes it in place.
        auto quoted = [](QString t) { return "'" + t.replace('\'', "''") + "'"; };
        // The shop's design is the shipped layout with a single text added, so a near match must
        // not be taken for a receipt still as shipped.
        const QString designed = before + "text(name=t_own band=summary text=\"本店\" x=\"23\" y=\"4\")\n";
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        const QString owner = chain.libpqInfo(chain.database());
        // The rows with an empty regid and with shop 1 get the former layout, shop 2's the
        // designed one. The SELECT at the end makes sure that all three rows exist, since an
        // UPDATE that meets no row succeeds as well.
        QCOMPARE(psql(owner,
                      {"UPDATE t_bill_style SET dwsyntax = " + quoted(before)
                           + " WHERE reportdw = '收银小票' AND regid IN ('', '1')",
                       "UPDATE t_bill_style SET dwsyntax = " + quoted(designed)
                           + " WHERE reportdw = '收银小票' AND regid = '2'",
                       "SELECT string_agg(regid, ',' ORDER BY regid) FROM t_bill_style "
                       "WHERE reportdw = '收银小票'"}),
                 QString(",1,2"));
        QString out;
        QCOMPARE(console({"chain", "upgrade", "--server", chain.ownerParm()}, &out), 0);
        QVERIFY2(out.contains("done: the print templates as shipped now"), qPrintable(out));
        // Each row answers twice: whether it equals the present layout, then whether it equals the
        // shop's design. "1:truefalse" is shop 1 with the present receipt, "2:falsetrue" shop 2
        // with its own.
        const QString is = "SELECT string_agg(regid || ':' || (dwsyntax = %1)::text || (dwsyntax = %2)::text, ',' "
                           "ORDER BY regid) FROM t_bill_style WHERE reportdw = '收银小票'";
        // Both texts go in through one call of arg(), which fills the marks in a single pass; with
        // two calls, a percent sign and digit inside the first layout could be taken for a mark.
        QCOMPARE(psql(owner, {is.arg(quoted(now), quoted(designed))}), QString(":truefalse,1:truefalse,2:falsetrue"));
    }

    // Only a chain's owner or the superuser upgrades it, and only a chain's.
    void upgradeIsRefused()
    {
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        QString out;
        // The logins of a shop and of the office reach the chain's database, but neither owns it,
        // so both get exit code 1 and not the tool's failure to finish, which is -1.
        QCOMPARE(console({"chain", "upgrade", "--server", chain.shopParm("1")}, &out), 1);
        QCOMPARE(console({"chain", "upgrade", "--server", chain.officeParm()}, &out), 1);
        QCOMPARE(console({"chain", "keep-out", "2", "--server", chain.shopParm("1")}, &out), 1);
        // The office is allowed to keep shops out, as the next calls show, so this refusal is due
        // to the code that is no number.
        QCOMPARE(console({"chain", "keep-out", "abc", "--server", chain.officeParm()}, &out), 1);
        // The server's own check says the rule as the console's does.
        QVERIFY2(psql(chain.libpqInfo(chain.database()), {"SELECT rt_reset_keys('1234567890')"})
                     .contains("must be a whole number from 1 to 999999999 (at most 9 digits"),
                 "the server's check of a shop code");
        // The code is read as a number, so "02" means shop 2 and the answer names it without the
        // zero.
        QCOMPARE(console({"chain", "keep-out", "02", "--server", chain.officeParm()}, &out), 0);
        QVERIFY2(out.contains("shop 2 is kept out"), qPrintable(out));
        // Letting the shop in takes the plain code and must reach the same shop that "02" kept
        // out.
        QCOMPARE(console({"chain", "let-in", "2", "--server", chain.officeParm()}, &out), 0);
        QVERIFY2(out.contains("shop 2 may connect"), qPrintable(out));
    }

private:
    static QString tool() { return QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw"; }
    // Gives the owner's connection parameters with another user's name; all the rest of them
    // stays. It relies on the owner being named like the database, as the text it replaces is
    // "UID=" followed by that name.
    static QString ownerParmAs(const tarvo::test::ChainDatabase& chain, const QString& user)
    {
        QString parm = chain.ownerParm();
        return parm.replace("UID=" + chain.database(), "UID=" + user);
    }
    // Runs the tool to its end and gives its exit code, with its standard output in out. A tool
    // that does not start or is not finished after five minutes gives -1, which no test expects,
    // and leaves out as it was.
    int console(const QStringList& args, QString* out)
    {
        QProcess p;
        p.start(tool(), args);
        if (!p.waitForFinished(300000))
            return -1;
        *out = QString::fromUtf8(p.readAllStandardOutput());
        // Errors go to the test's log only, so a text looked for in out must come from the tool's
        // standard output. The refusals that tests expect are logged here as well.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() != 0)
            qInfo().noquote() << err;
        return p.exitCode();
    }
};

// This main makes a QCoreApplication, which gives the process number used above, and needs no
// display.
QTEST_GUILESS_MAIN(TestChainUpgrade)
#include "test_chain_upgrade.moc"
