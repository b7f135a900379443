// The HTTP SMS gateway against the loopback server: what goes out (method,
// address, type, body as given) and how each kind of answer comes back.

#include "runtime/platform/sms/sms_gateway.h"
#include "tests/support/http_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;

// The tests share no fields. Each one that needs a server builds its own, so routes and recorded
// requests cannot leak from one test or data row into the next.
class TestSmsGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postsTheFormBodyOnce()
    {
        HttpServer server;
        QVERIFY(server.isListening());
        server.route("/gw/smspost_utf8/sendbyid.aspx", HttpReply::ok("1"));
        rt::HttpSmsGateway gateway;
        // The body is already percent-encoded: p%26%3D stands for "p&=" and %E4%BD%A0 for 你. The
        // gateway must pass these bytes through as they are. Encoding them again would turn %20
        // into %2520, and decoding them would let the & inside the password split the field.
        const QByteArray body = "username=a%20b&password=p%26%3D&mobile=1,2&content=%E4%BD%A0";
        const rt::SmsReply r = gateway.post(server.url("/gw"), "smspost_utf8/sendbyid.aspx", body);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.text, QStringLiteral("1"));
        const QList<tarvo::test::HttpRequest> seen = server.requests();
        // One request exactly: a repeated post could send the message twice. The check also guards
        // the first() calls below, which need a non-empty list.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, QByteArray("POST"));
        QCOMPARE(seen.first().path, QStringLiteral("/gw/smspost_utf8/sendbyid.aspx"));
        // The fields travel in the body alone, so nothing of them may turn up in the address.
        QCOMPARE(seen.first().query, QByteArray());
        QCOMPARE(seen.first().body, body);
        QVERIFY(seen.first().header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    }

    // In these rows status 0 means that no HTTP answer came at all, and an empty errorPart means
    // that the error itself must be empty. Text is expected only from a complete 200 reply; an
    // error page's body is not handed on.
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("a reply in Chinese") << "ok" << true << 200 << "发送成功"
                                            << "";
        QTest::newRow("an empty reply") << "empty" << true << 200 << ""
                                        << "";
        QTest::newRow("HTTP 500") << "500" << false << 500 << ""
                                  << "500";
        QTest::newRow("a redirect is not followed") << "302" << false << 302 << ""
                                                    << "302";
        // The status line arrives before the break, so 200 is kept although the call fails.
        // Callers must therefore judge by ok and not by the status.
        QTest::newRow("dropped mid-reply") << "drop" << false << 200 << ""
                                           << "不完整";
        QTest::newRow("no answer in time") << "slow" << false << 0 << ""
                                           << "秒内没有收到";
        QTest::newRow("connection refused") << "refused" << false << 0 << ""
                                            << "拒绝连接";
        QTest::newRow("not a web address") << "ftp" << false << 0 << ""
                                           << "http或https";
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, errorPart);
        HttpServer server;
        HttpReply reply = HttpReply::ok("发送成功");
        if (kind == "empty")
            reply = HttpReply::ok("");
        else if (kind == "500")
            reply = HttpReply::text(500, "server error page");
        else if (kind == "302")
            reply = HttpReply::redirect(server.url("/elsewhere"));
        else if (kind == "drop") {
            // The expected text for this row is empty: a piece of the nine digits must not pass
            // for the gateway's whole answer.
            reply = HttpReply::ok("123456789");
            reply.dropAfter = 3;
        } else if (kind == "slow")
            reply.delayMs = 1500;
        server.route("/smspost_utf8/havenum.aspx", reply);
        QString address = server.url("/");
        // The server named gone is destroyed at the end of this block, so its port no longer
        // listens when post() runs. The address is a copied string and outlives it.
        if (kind == "refused") {
            HttpServer gone;
            address = gone.url("/");
        } else if (kind == "ftp")
            address = QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port());
        // The limit of 300 lies well below the 1500 ms the slow reply is held back, so that row
        // runs out of time. The other rows have to finish within the same limit.
        rt::HttpSmsGateway gateway(300);
        const rt::SmsReply r = gateway.post(address, "smspost_utf8/havenum.aspx", "username=a&password=b");
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.text, text);
        // A success must leave the error empty, while a failure must name its cause. Only a part
        // is compared, so the rest of the wording can change.
        QVERIFY2(errorPart.isEmpty() ? r.error.isEmpty() : r.error.contains(errorPart), qPrintable(r.error));
        // The ftp address carries this server's own port, so a request sent in spite of the scheme
        // would be recorded here.
        if (kind == "ftp")
            QCOMPARE(server.requests().size(), 0);
    }

    // An empty url column means the address is refused: the test maps an invalid QUrl to an empty
    // string before comparing.
    void requestAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("host only") << "http://sms.invalid"
                                   << "http://sms.invalid/p/x.aspx";
        QTest::newRow("with a slash") << "https://sms.invalid/"
                                      << "https://sms.invalid/p/x.aspx";
        QTest::newRow("below a folder") << " https://sms.invalid/api "
                                        << "https://sms.invalid/api/p/x.aspx";
        QTest::newRow("no scheme") << "sms.invalid"
                                   << "";
        QTest::newRow("a file") << "file:///etc/"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void requestAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        const QUrl u = rt::smsRequestUrl(address, "p/x.aspx");
        QCOMPARE(u.isValid() ? u.toString() : QString(), url);
    }

    // While a request waits, a click or a close box of the user is dropped,
    // not delivered once the answer is in.
    void inputWhileWaitingIsDropped()
    {
        HttpServer server;
        HttpReply slow = HttpReply::ok("1");
        slow.delayMs = 200;
        server.route("/smspost_utf8/sendbyid.aspx", slow);
        int seen = 0;
        // Counts key presses at delivery, not at posting, so a press that is thrown away on its
        // way leaves the count alone.
        struct Counter : QObject {
            int* n;
            explicit Counter(int* c) : n(c) {}
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++*n;
                return QObject::event(e);
            }
        } counter(&seen);
        // The key is posted at about 50 ms, while the reply is held back for 200 ms, so it falls
        // inside the wait. The timer can fire there only because post() keeps events running on
        // this thread.
        QTimer::singleShot(50, &counter, [&counter] {
            QCoreApplication::postEvent(&counter, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        });
        rt::HttpSmsGateway gateway(5000);
        QVERIFY(gateway.post(server.url("/"), "smspost_utf8/sendbyid.aspx", "x=1").ok);
        // Gives a press that was merely put off the chance to arrive. Without this pass the count
        // would be 0 even if the key were still queued.
        QCoreApplication::processEvents();
        QCOMPARE(seen, 0);
        // Afterwards input arrives again.
        QCoreApplication::postEvent(&counter, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        // The count must be 1: 0 would mean that input is still blocked after the request, and 2
        // that the earlier press had only been delayed.
        QCoreApplication::processEvents();
        QCOMPARE(seen, 1);
    }

    // A gateway whose certificate does not verify (self-signed, for another
    // name) is refused before anything is sent, with the reason.
    void certificateThatDoesNotVerifyIsRefused()
    {
        QTemporaryDir dir;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        // The certificate fails on two counts, being signed by itself and issued for
        // gateway.invalid while the request goes to 127.0.0.1. With -nodes the key file has no
        // passphrase, so QSslKey can read it directly.
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
                       "-days", "1", "-subj", "/CN=gateway.invalid"});
        // Only a program that cannot be started skips the test; one that starts and then fails is
        // a test failure.
        if (!openssl.waitForStarted())
            QSKIP("openssl is not installed");
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile key(dir.filePath("key.pem"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(dir.filePath("cert.pem")).value(0));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        // The server asks the client for no certificate, so a refusal can only come from the
        // gateway's check of the server.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int handshakes = 0, established = 0;
        // The two counters tell a handshake that was begun from a connection that became usable.
        // Expected are 1 and 0: the gateway did reach the server, but gave up before any request
        // could pass.
        connect(&server, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] { ++established; });

        rt::HttpSmsGateway gateway(5000);
        const rt::SmsReply r = gateway.post(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort()),
                                            "smspost_utf8/havenum.aspx", "username=a&password=s3cret");
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 0);
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.error.startsWith(QStringLiteral("短信网关的证书校验没有通过：")), qPrintable(r.error));
        // Both reasons must be in the message, not just the first one found.
        QVERIFY2(r.error.contains("self-signed") && r.error.contains("host name"), qPrintable(r.error));
        // The error may be shown or logged, so the password from the body must not appear in it.
        QVERIFY(!r.error.contains("s3cret"));
        QCOMPARE(handshakes, 1);
        QCOMPARE(established, 0);
    }

    void webAddressesOnly()
    {
        QList<QUrl> opened;
        rt::setWebOpener([&opened](const QUrl& u) {
            opened << u;
            return true;
        });
        QVERIFY(rt::openWebAddress(QUrl("https://pay.invalid/top-up")));
        QVERIFY(!rt::openWebAddress(QUrl("file:///etc/passwd")));
        QVERIFY(!rt::openWebAddress(QUrl("javascript:alert(1)")));
        QVERIFY(!rt::openWebAddress(QUrl()));
        rt::setWebOpener({});
        // Checks more than the return values: the refused addresses must never have reached the
        // opener at all.
        QCOMPARE(opened, QList<QUrl>{QUrl("https://pay.invalid/top-up")});
    }
};

QTEST_MAIN(TestSmsGateway)
#include "test_sms_gateway.moc"
