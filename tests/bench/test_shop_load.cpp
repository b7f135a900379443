// The chain's load bench against a server as shops meet it: TLS only on its
// port, every login asked for its password. The bench makes the chain's
// logins with passwords of its own and must sign its tills in with them.

#include "tests/support/pg_server.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestShopLoad : public QObject {
    Q_OBJECT

private slots:
    void runsAgainstAServerThatAsksForPasswords()
    {
        const QString bench = QStringLiteral(TARVO_BINARY_DIR "/bin/bench_shop_load");
        if (!QFileInfo::exists(bench))
            QSKIP("the benchmarks are not built (-DTARVO_BENCH=ON)");
        tarvo::test::TestServer server;
        QString why;
        bool missing = false;
        if (!server.start(true, true, &why, &missing)) {
            if (missing)
                QSKIP("no PostgreSQL server packages");
            QFAIL(qPrintable(why));
        }
        QVERIFY2(server.admin("CREATE ROLE bench_admin LOGIN SUPERUSER PASSWORD 'Bench-pw-1'", &why), qPrintable(why));
        const rt::DataSource tcp = server.overTcp("localhost", "postgres", "bench_admin", "Bench-pw-1", "verify-full");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PGPASSWORD");
        env.insert("TARVO_BENCH_PG",
                   QStringLiteral("host=localhost port=%1 user=bench_admin password=Bench-pw-1 "
                                  "sslmode=verify-full sslrootcert=%2")
                       .arg(tcp.port, server.caFile()));
        p.setProcessEnvironment(env);
        p.start(bench, {"2", "1", "2"});
        QVERIFY(p.waitForFinished(180000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(out.contains("every sale once: yes") && out.contains("stock equal to sales: yes"), qPrintable(out));
        // Both sides sold.
        QVERIFY2(!out.contains("service: 0 sales") && !out.contains("bare libpq: 0 sales"), qPrintable(out));
        QVERIFY2(!err.contains("Bench-pw-1") && !out.contains("Bench-pw-1"), "the password shown");
    }
};

QTEST_GUILESS_MAIN(TestShopLoad)
#include "test_shop_load.moc"
