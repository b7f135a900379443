// A hostile shop reads what the server tells of other sessions' work: every
// view and catalog column it may read, and every catalog function whose name
// speaks of statistics, activity, locks or sizes. None of it may move by
// another shop's sales: shop 4 looks before and after shop 3 sells, and
// before and after a run in which shop 3 sells nothing, and the two changes
// must be alike.

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "tests/support/chain_database.h"
#include "tests/support/database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

namespace {

class Session {
public:
    explicit Session(const QString& info) : m_conn(PQconnectdb(info.toUtf8().constData())) {}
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
    // Every view and catalog table, by the columns the shop may read. Left
    // out: clocks (they move in any run), and the server's logins and
    // databases (its shared catalogs and the views over them), which no sale
    // touches and the tests' other databases on the server change meanwhile.
    const QStringList relations = shop.lines(QStringLiteral(R"SQL(
SELECT n.nspname || '.' || c.relname, string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid
WHERE n.nspname IN ('pg_catalog', 'information_schema') AND c.relkind IN ('r', 'v') AND a.attnum > 0
  AND NOT a.attisdropped AND has_column_privilege(c.oid, a.attnum, 'SELECT') AND NOT c.relisshared
  AND NOT (c.relkind = 'v' AND EXISTS (SELECT 1 FROM pg_class s WHERE (s.relisshared AND s.relkind = 'r'
           OR s.relname IN ('pg_roles', 'pg_user', 'pg_group', 'pg_shadow')) AND pg_get_viewdef(c.oid) ~ ('\m' || s.relname || '\M')))
  AND a.atttypid NOT IN ('timestamptz'::regtype, 'timestamp'::regtype, 'interval'::regtype)
GROUP BY 1 ORDER BY 1)SQL"));
    for (const QString& r : relations) {
        const QString name = r.section(u'|', 0, 0);
        looks << Look{name, QStringLiteral("SELECT %1 FROM %2").arg(r.section(u'|', 1), name)};
    }
    // The functions whose names speak of statistics, activity, sessions,
    // locks, sizes, snapshots and transactions, called with the shops'
    // tables where an object is asked and with shop 3's session where a
    // process is.
    const QStringList tables = shop.lines(QStringLiteral(
        "SELECT c.oid FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'i') "
        "AND c.relname ~ '^(t_bill|t_billdetail|t_billoutpay|t_store|t_shoplogin)$|^(pk|ix|ux)_(bill|store)'"));
    const QMap<QString, QStringList> arguments{
        {"oid", tables},
        {"regclass", tables},
        {"integer", {QString::number(otherPid), "1", "2", "3"}},
        {"text", {"'VACUUM'", "'ANALYZE'"}},
        {"name", {"current_database()"}},
    };
    // Left out: what waits or takes a lock (pg_sleep, the advisory locks),
    // ends or cancels a session, changes a setting, sends a notice, takes a
    // transaction id (whose counter the shop's own rows' xmin shows anyway),
    // or names the shop's own session's snapshot.
    static const QRegularExpression notCalled(
        "^(pg_sleep.*|pg_(try_)?advisory.*|pg_terminate_backend|pg_cancel_backend|set_config|pg_notify|txid_current|"
        "pg_current_xact_id|pg_export_snapshot)$");
    const QStringList functions = shop.lines(QStringLiteral(R"SQL(
SELECT p.proname, coalesce(array_to_string(array(SELECT format_type(t, NULL) FROM unnest(p.proargtypes) t), ','), '')
FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.prokind = 'f'
  AND p.proname ~ '(stat|activity|backend|session|lock|size|snapshot|xact|txid|wal|progress|slot|prepared)'
  AND p.prorettype NOT IN ('timestamptz'::regtype, 'internal'::regtype, 'trigger'::regtype)
ORDER BY 1, 2)SQL"));
    for (const QString& f : functions) {
        const QString name = f.section(u'|', 0, 0);
        const QStringList types = f.section(u'|', 1).split(u',', Qt::SkipEmptyParts);
        if (notCalled.match(name).hasMatch()) {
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
            continue; // a value's own function (cstring, pg_lsn, a snapshot's text): no object of another shop
        for (const QStringList& c : calls) {
            const QString call = QStringLiteral("pg_catalog.%1(%2)").arg(name, c.join(", "));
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

// The figures that moved by the sales: a change over the selling run that
// the idle run does not show alike (the same text, or the same shape with
// the same differences of its numbers).
QStringList movedBySales(const QList<Look>& looks, const QStringList& before, const QStringList& sold,
                         const QStringList& idleBefore, const QStringList& idleAfter)
{
    QStringList moved;
    for (int i = 0; i < looks.size(); ++i) {
        if (before.at(i) == sold.at(i))
            continue;
        const QString s = shape(before.at(i));
        if (s == shape(sold.at(i)) && s == shape(idleBefore.at(i)) && s == shape(idleAfter.at(i))) {
            const QList<double> a = numbers(before.at(i)), b = numbers(sold.at(i)), c = numbers(idleBefore.at(i)),
                                d = numbers(idleAfter.at(i));
            bool alike = true;
            for (int k = 0; k < a.size() && alike; ++k)
                alike = b.at(k) - a.at(k) == d.at(k) - c.at(k);
            if (alike)
                continue;
        }
        auto shown = [](const QString& figure) {
            return QString(figure).replace(u'\n', QLatin1String(" / ")).left(300);
        };
        moved << QStringLiteral("%1: %2 -> %3 (idle: %4 -> %5)")
                     .arg(looks.at(i).what, shown(before.at(i)), shown(sold.at(i)), shown(idleBefore.at(i)),
                          shown(idleAfter.at(i)));
    }
    return moved;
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

    // Shop 4's look over a selling run of shop 3 and over an idle one: what moved.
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
        auto sell = [&](int sales) {
            for (int n = 0; n < sales; ++n) {
                const QString no = QStringLiteral("'3SK%1'").arg(++sold);
                const QString sale =
                    QStringLiteral("BEGIN; SELECT 1 FROM t_shoplogin WHERE loginname = session_user FOR UPDATE; "
                                   "INSERT INTO t_bill (regid, billno, billmoney) VALUES ('3', %1, 30); "
                                   "INSERT INTO t_billdetail (regid, billno, productid) SELECT '3', %1, 'P1' "
                                   "FROM generate_series(1, 3); "
                                   "INSERT INTO t_billoutpay (regid, billno) VALUES ('3', %1); "
                                   "UPDATE t_store SET amount = amount - 3 WHERE regid = '3' AND pid = 'P1'; COMMIT")
                        .arg(no);
                const QString answer = seller.rows(sale);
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
        return movedBySales(looks, before, afterSales, idleBefore, idleAfter);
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
        const QStringList moved = hostileLook(chain);
        QVERIFY2(moved.isEmpty(), qPrintable(QString::number(moved.size()) + " moved:\n" + moved.join('\n')));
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
        for (const char* view :
             {"pg_catalog.pg_stat_user_tables", "pg_catalog.pg_class", "pg_catalog.pg_relation_size"})
            QVERIFY2(!told.filter(QRegularExpression(QStringLiteral("^%1[:(]").arg(QRegularExpression::escape(view))))
                          .isEmpty(),
                     qPrintable(view + ("\n" + told.join('\n'))));

        rt::DataSource server;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &server, &why));
        rt::ChainUpgrade out;
        QVERIFY2(rt::upgradeChainDatabase(server, &out, &why), qPrintable(why));
        QVERIFY2(out.done.contains("no shop reads the server's views of other sessions' work (activity, locks, sizes)"),
                 qPrintable(out.done.join('\n')));
        const QStringList moved = hostileLook(chain);
        QVERIFY2(moved.isEmpty(), qPrintable(QString::number(moved.size()) + " moved:\n" + moved.join('\n')));
        rt::ChainUpgrade again;
        QVERIFY2(rt::upgradeChainDatabase(server, &again, &why), qPrintable(why));
        QVERIFY2(!again.changed, qPrintable(again.done.join('\n')));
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
};

QTEST_GUILESS_MAIN(TestChainActivity)
#include "test_chain_activity.moc"
