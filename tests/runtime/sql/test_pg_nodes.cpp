// The order in which a connection tries a pair's servers.

#include "runtime/sql/pg_nodes.h"

#include <QtTest>

using rt::sqlengine::pg::NodeMemory;

// Checks three things a multi-server connection relies on: splitting host and port lists into
// "host:port" nodes, turning libpq's refusal text into one short line that names each node, and
// ordering nodes by what they last did. Qt Test runs a slot that has a matching _data slot once
// per row, and QFETCH reads that row's columns by name and type. The ordering rows replay events
// into a NodeMemory of their own. The last test goes through the free functions instead, whose
// memory belongs to the process and outlives the test.
class TestPgNodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nodesOfHostAndPortLists_data()
    {
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("ports");
        QTest::addColumn<QStringList>("nodes");
        // Ports pair with hosts by position: the second host takes the second port.
        QTest::newRow("each its port") << "a,b"
                                       << "5432,5433" << QStringList{"a:5432", "b:5433"};
        QTest::newRow("one port for all") << "a,b"
                                          << "6432" << QStringList{"a:6432", "b:6432"};
        // An empty port list falls back to 5432, PostgreSQL's default, for both hosts.
        QTest::newRow("none") << "a,b"
                              << "" << QStringList{"a:5432", "b:5432"};
        // A socket folder goes through the same pairing as a host name; its slashes stay part of
        // the node's name.
        QTest::newRow("sockets") << "/run/a,/run/b"
                                 << "5432,5433" << QStringList{"/run/a:5432", "/run/b:5433"};
    }
    void nodesOfHostAndPortLists()
    {
        QFETCH(QString, hosts);
        QFETCH(QString, ports);
        QFETCH(QStringList, nodes);
        QCOMPARE(rt::sqlengine::pg::nodesOf(hosts, ports), nodes);
    }

    // libpq's text of a pair refused (each node named again for every pass
    // and retry, in English): the system's words, each node once.
    void refusalNamesEachNodeOnce_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("told");
        // chain-a fails twice in the text but is told once. The tab-indented hint under a failure
        // belongs to the failure above it and is left out of the result.
        QTest::newRow("lost primary, standby read-only")
            << "connection to server at \"chain-a\" (10.0.0.1), port 5432 failed: Connection refused\n"
               "\tIs the server running on that host and accepting TCP/IP connections?\n"
               "connection to server at \"chain-b\" (10.0.0.2), port 5432 failed: session is read-only\n"
               "connection to server at \"chain-a\" (10.0.0.1), port 5432 failed: Connection refused\n"
               "\tIs the server running on that host and accepting TCP/IP connections?"
            << "没有连上数据库服务器：chain-a:5432 拒绝连接；chain-b:5432 是只读的备用服务器";
        // The text names chain-b first, yet chain-a is told first: the result follows the node
        // list handed to pairRefusal, not the order of the failures. These lines also lack the
        // address in brackets, so the name has to be found without it.
        QTest::newRow("hung, then broken")
            << "connection to server at \"chain-b\", port 5432 failed: timeout expired\n"
               "connection to server at \"chain-a\", port 5432 failed: server closed the connection "
               "unexpectedly\n\tThis probably means the server terminated abnormally"
            << "没有连上数据库服务器：chain-a:5432 连接中断；chain-b:5432 没有答复";
        // A FATAL message passes through in the server's own words, down to the two spaces after
        // the colon, while the start-up message is translated.
        QTest::newRow("a login's own fault")
            << "connection to server at \"chain-a\" (10.0.0.1), port 5432 failed: FATAL:  password "
               "authentication failed for user \"shop_3\"\n"
               "connection to server at \"chain-b\" (10.0.0.2), port 5432 failed: the database system is "
               "starting up"
            << "没有连上数据库服务器：chain-a:5432 FATAL:  password authentication failed for user \"shop_3\"；"
               "chain-b:5432 正在启动或停止";
        // The DETAIL line follows without a tab and is kept, joined to its FATAL line by a space,
        // unlike the hint under chain-b's refusal.
        QTest::newRow("a login's own fault, with the server's detail")
            << "connection to server at \"chain-a\" (10.0.0.1), port 5432 failed: FATAL:  permission denied for "
               "database \"chain\"\nDETAIL:  User does not have CONNECT privilege.\n"
               "connection to server at \"chain-b\" (10.0.0.2), port 5432 failed: Connection refused\n"
               "\tIs the server running on that host and accepting TCP/IP connections?"
            << "没有连上数据库服务器：chain-a:5432 FATAL:  permission denied for database \"chain\" DETAIL:  User does "
               "not have CONNECT privilege.；chain-b:5432 拒绝连接";
    }
    // What a failover's pair may meet at TLS, in the system's words: the
    // promoted standby's certificate made out to another name, one that does
    // not verify, the root certificate missing on the till, no TLS there.
    void refusalOfTlsInOwnWords_data()
    {
        // The column names must stay those of the other refusal table, because both tables feed
        // the same test body.
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("told");
        // chain-b's failure quotes "chain-a" as well. The node has to be taken from the
        // "connection to server at" prefix, or this failure would be put down to the wrong server.
        QTest::newRow("certificate of another name")
            << "connection to server at \"chain-a\" (10.0.0.1), port 5432 failed: Connection refused\n"
               "\tIs the server running on that host and accepting TCP/IP connections?\n"
               "connection to server at \"chain-b\" (10.0.0.2), port 5432 failed: server certificate for "
               "\"chain-a\" does not match host name \"chain-b\""
            << "没有连上数据库服务器：chain-a:5432 拒绝连接；chain-b:5432 服务器证书上的名字与这台服务器不符";
        // The "(and 2 other names)" part sits in the middle of the sentence, so a match on the
        // whole wording with a single name would miss it.
        QTest::newRow("certificate of other names")
            << "connection to server at \"chain-a\", port 5432 failed: server certificate for \"x\" (and 2 other "
               "names) does not match host name \"chain-a\"\n"
               "connection to server at \"chain-b\", port 5432 failed: SSL error: certificate verify failed"
            << "没有连上数据库服务器：chain-a:5432 服务器证书上的名字与这台服务器不符；chain-b:5432 服务器证书没有通过验证";
        // The advice after the line break has no tab, yet it is dropped too; compare the DETAIL
        // line, which is kept.
        QTest::newRow("root certificate missing")
            << "connection to server at \"chain-a\", port 5432 failed: root certificate file \"/x/ca.crt\" does "
               "not exist\nEither provide the file or change sslmode to disable server certificate verification.\n"
               "connection to server at \"chain-b\", port 5432 failed: root certificate file \"/x/ca.crt\" does "
               "not exist\nEither provide the file or change sslmode to disable server certificate verification."
            << "没有连上数据库服务器：chain-a:5432 本机的根证书文件缺失或无法读取；chain-b:5432 本机的根证书文件缺失或无法读取";
        // An "SSL error:" with no wording of its own gets the general text. The failed certificate
        // check above has the same prefix but a more specific answer, so that case must be told
        // apart first.
        QTest::newRow("no TLS on the server")
            << "connection to server at \"chain-a\", port 5432 failed: server does not support SSL, but SSL was "
               "required\n"
               "connection to server at \"chain-b\", port 5432 failed: SSL error: unexpected eof while reading"
            << "没有连上数据库服务器：chain-a:5432 服务器不接受加密连接；chain-b:5432 加密连接没有建立";
    }
    // QFETCH reads the row of the test now running, so the shared body sees this test's table, not
    // its own.
    void refusalOfTlsInOwnWords() { refusalNamesEachNodeOnce(); }

    // A node on a socket folder is named by its folder and port, as a host;
    // a server of its own too.
    void refusalOfANodeOnASocket()
    {
        // The node's name has to be rebuilt from the socket's path: "/run/pg/.s.PGSQL.5433" gives
        // folder /run/pg and port 5433, hence "/run/pg:5433".
        const QString said = "connection to server at \"10.0.0.1\", port 5432 failed: Connection refused\n"
                             "\tIs the server running on that host and accepting TCP/IP connections?\n"
                             "connection to server on socket \"/run/pg/.s.PGSQL.5433\" failed: session is read-only";
        QCOMPARE(rt::sqlengine::pg::pairRefusal({"10.0.0.1:5432", "/run/pg:5433"}, said),
                 QStringLiteral("没有连上数据库服务器：10.0.0.1:5432 拒绝连接；/run/pg:5433 是只读的备用服务器"));
        // A folder naming one server alone, its socket missing.
        QCOMPARE(rt::sqlengine::pg::pairRefusal(
                     {"/run/pg:5433"},
                     "connection to server on socket \"/run/pg/.s.PGSQL.5433\" failed: No such file "
                     "or directory\n\tIs the server running locally and accepting connections on "
                     "that socket?"),
                 QStringLiteral("没有连上数据库服务器：/run/pg:5433 服务器没有运行"));
    }

    // Rows of both tables must use these two names and port 5432, since the node list is fixed
    // here.
    void refusalNamesEachNodeOnce()
    {
        QFETCH(QString, said);
        QFETCH(QString, told);
        QCOMPARE(rt::sqlengine::pg::pairRefusal({"chain-a:5432", "chain-b:5432"}, said), told);
    }

    // Each row: what the connections met, one event a word ("a" answered,
    // "a!" left an answer past its deadline), then the order of the next
    // connect.
    void orderFollowsWhatAnswered_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("order");
        // Must equal the list passed to order() in the test body, or the rows expecting the given
        // order fail.
        const QStringList given{"a", "b", "c"};
        QTest::newRow("nothing known: as given") << QStringList{} << given;
        QTest::newRow("the primary answered") << QStringList{"a"} << given;
        // The latest answer alone moves to the front; a and c keep their given order behind it.
        QTest::newRow("the other answered last") << QStringList{"a", "b"} << QStringList{"b", "a", "c"};
        QTest::newRow("the last of three answered") << QStringList{"c"} << QStringList{"c", "a", "b"};
        // A timeout outweighs the same node's earlier answer: a goes from first to last.
        QTest::newRow("the primary timed out") << QStringList{"a", "a!"} << QStringList{"b", "c", "a"};
        // b timed out before a, but the nodes at the back stand in the given order, not the order
        // of their timeouts.
        QTest::newRow("two timed out, in the given order") << QStringList{"b!", "a!"} << QStringList{"c", "a", "b"};
        // No node is ever dropped: with all three marked, the list comes back whole and as given.
        QTest::newRow("all timed out") << QStringList{"a!", "b!", "c!"} << given;
        // A node that cannot commit keeps taking connections: it answers the
        // connect, and is left again by the next commit's deadline.
        QTest::newRow("timed out, then answered") << QStringList{"a!", "a"} << given;
        QTest::newRow("answered, other timed out") << QStringList{"b", "a!"} << QStringList{"b", "c", "a"};
        // b's answer does not clear a's mark. After all four events a and b are both at the back,
        // leaving c first; had a been cleared, the order would be a, c, b.
        QTest::newRow("timed out node not answering again")
            << QStringList{"a", "a!", "b", "b!"} << QStringList{"c", "a", "b"};
    }
    void orderFollowsWhatAnswered()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, order);
        // A new memory for each row, so no row depends on those run before it.
        NodeMemory memory;
        for (const QString& e : events) {
            // The mark is cut off before the name is recorded, so "a!" reports node a.
            if (e.endsWith('!'))
                memory.timedOut(e.chopped(1));
            else
                memory.answered(e);
        }
        QCOMPARE(memory.order({"a", "b", "c"}), order);
    }

    // One memory a host list, shared by every connection of the process.
    void memoryIsTheHostLists()
    {
        using namespace rt::sqlengine::pg;
        // Node names used by no other test here, since what is recorded under them stays for the
        // life of the process.
        const QStringList pair{"p:1", "q:1"};
        const QStringList other{"q:1", "p:1"};
        nodeTimedOut(pair, "p:1");
        // The brackets around the list keep the macro from splitting it at its comma.
        QCOMPARE(orderedNodes(pair), (QStringList{"q:1", "p:1"}));
        QCOMPARE(orderedNodes(other), other);
        // The answer lifts p's timeout and puts it first again, which is the given order.
        nodeAnswered(pair, "p:1");
        QCOMPARE(orderedNodes(pair), pair);
    }
};

// Runs the tests on a QCoreApplication, with no display needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPgNodes)
#include "test_pg_nodes.moc"
