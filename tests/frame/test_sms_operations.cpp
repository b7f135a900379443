// The gateway client's calls besides the balance and the send, against a
// stand-in gateway on the loopback: what each request carries, the reply
// handed on as it came, and an HTTP error and a refused certificate told
// with their reason.

#include "client/globals.h"
#include "frame/n_cst_sms.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "tests/frame/users_fixture.h"
#include "tests/support/http_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;
using userstest::Installation;

namespace {

// Swaps the process-wide gateway for the length of a test. The destructor puts the previous one
// back even when a failed QVERIFY or QCOMPARE returns early. Declare it after the gateway it
// points to: locals are destroyed in reverse order, so the instance is restored before that
// gateway is gone.
struct GatewayScope {
    explicit GatewayScope(rt::SmsGateway* g) : previous(rt::SmsGateway::setInstance(g)) {}
    ~GatewayScope() { rt::SmsGateway::setInstance(previous); }
    rt::SmsGateway* previous;
};

// An UPDATE adds no row, so the option must already exist in the installation's table for the
// address to take effect.
bool gatewayAt(Installation& db, const QString& address)
{
    return db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE KeyName = '短信网关地址'", {rt::Value(address)});
}

// The test send's settings.
void testAccount()
{
    rt::Registry& r = rt::Registry::user();
    r.setString(gs_key, n_cst_sms::kTestUser, QStringLiteral("test 1"));
    // The password is stored protected, yet the JSON request is expected to carry t%26p%3D1, so
    // the client has to recover the plain text before encoding it.
    r.setString(gs_key, n_cst_sms::kTestPwd, rt::protectText(QStringLiteral("t&p=1")));
    r.setString(gs_key, n_cst_sms::kTestMobile, QStringLiteral("10000000001"));
    // The quotes make JSON escaping matter: each must become \" before the whole array is
    // percent-encoded.
    r.setString(gs_key, n_cst_sms::kTestText, QStringLiteral("测试\"一\""));
    r.setString(gs_key, n_cst_sms::kTestExpand, QStringLiteral("123456"));
}

// Maps an operation name to its method. The arguments hold spaces, & and =, which would split or
// alter the form fields if sent unencoded. A name not listed here falls through to of_sendbyjson,
// which takes no arguments and relies on what testAccount stored.
n_cst_sms::Answer call(n_cst_sms& sms, const QString& op)
{
    if (op == u"replies")
        return sms.of_getbackcontent(QStringLiteral("a b&c"), QStringLiteral("p&=w"), QStringLiteral("1"),
                                     QStringLiteral("2026-04-10 08:00:00"));
    if (op == u"city")
        return sms.of_getmobilecity(QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("10000000001"));
    if (op == u"password")
        return sms.of_modifypassword(QStringLiteral("shop"), QStringLiteral("old&1"), QStringLiteral("new=2"));
    return sms.of_sendbyjson();
}

// The names must match those tested in call(); "json" gets there by the fall-through.
const char* const kOps[] = {"replies", "city", "password", "json"};

} // namespace

class TestSmsOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    // Qt Test runs init and cleanup around each data row as well, so no row inherits the session
    // of the one before.
    void init() { clienttest::resetSession(nullptr); }
    void cleanup() { clienttest::resetSession(nullptr); }

    void requests_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentName"); // is_username afterwards
        // A space is expected as %20, not as +, and is_username is left holding the encoded form:
        // "a b&c" becomes a%20b%26c.
        QTest::newRow("replies") << "replies"
                                 << "/smspost/getbackcontent_byid.aspx"
                                 << QByteArray("username=a%20b%26c&password=p%26%3Dw&type=1"
                                               "&begintime=2026-04-10%2008%3A00%3A00")
                                 << "a%20b%26c";
        // Text is encoded from its UTF-8 bytes, three for each of these characters: 张 gives
        // %E5%BC%A0.
        QTest::newRow("region") << "city"
                                << "/smspost_utf8/getMobilecity.aspx"
                                << QByteArray("username=%E5%BC%A0%E4%B8%89&password=pw&mobile=10000000001")
                                << "%E5%BC%A0%E4%B8%89";
        QTest::newRow("password") << "password"
                                  << "/smspost_utf8/changePwd.aspx"
                                  << QByteArray("username=shop&oldpassword=old%261&NewPassword=new%3D2") << "shop";
        // The expected value is built with rt::smsEncode itself, so comparing bodies cannot show a
        // mistake in the encoder; requests() therefore also decodes it with Qt. This call leaves
        // is_username empty.
        QTest::newRow("json") << "json"
                              << "/smspost_utf8/sendbyjson.aspx"
                              << ("username=test%201&password=t%26p%3D1&json="
                                  + rt::smsEncode(QStringLiteral("[{\"mobile\":\"10000000001\",\"content\":"
                                                                 "\"测试\\\"一\\\"\",\"sendtime\":\"\",\"expand\":"
                                                                 "\"123456\"}]")))
                              << "";
    }
    // Each request's fields, percent-encoded once; the reply as it came.
    void requests()
    {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentName);
        Installation db;
        QVERIFY(db.ok);
        testAccount();
        HttpServer server;
        // The comma, line break, leading space and non-ASCII text would reveal any trimming,
        // splitting or wrong decoding of the reply.
        const QByteArray reply = "0,已收到\r\n 2026-04-10|回复";
        server.route(path, HttpReply::ok(reply));
        QVERIFY(gatewayAt(db, server.url("/")));
        rt::HttpSmsGateway gateway(5000);
        GatewayScope scope(&gateway);
        n_cst_sms sms;
        QCOMPARE(sms.is_server, QStringLiteral("www"));
        const n_cst_sms::Answer a = call(sms, op);
        QVERIFY2(a.reply.ok, qPrintable(a.reply.error));
        QCOMPARE(a.reply.text, QString::fromUtf8(reply));
        QVERIFY(!a.balance);
        // Checked before first(), which needs a non-empty list; it also rules out a repeated
        // request.
        QCOMPARE(server.requests().size(), 1);
        const tarvo::test::HttpRequest r = server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, path);
        QCOMPARE(r.body, body);
        QCOMPARE(sms.is_username, sentName);
        // The JSON value decodes to the array as written.
        if (op == u"json")
            QCOMPARE(QUrl::fromPercentEncoding(body.mid(body.indexOf("&json=") + 6)),
                     QStringLiteral("[{\"mobile\":\"10000000001\",\"content\":\"测试\\\"一\\\"\",\"sendtime\":\"\","
                                    "\"expand\":\"123456\"}]"));
    }

    // A 500 of the gateway and a certificate that does not verify come back
    // as failures that say why, for every call; no password in them.
    void failuresSayWhy()
    {
        Installation db;
        QVERIFY(db.ok);
        testAccount();
        HttpServer server;
        // The handler ignores the path, so all four operations meet the same 500.
        server.setHandler([](const tarvo::test::HttpRequest&) { return HttpReply::text(500, "busy"); });
        QVERIFY(gatewayAt(db, server.url("/")));
        rt::HttpSmsGateway gateway(5000);
        GatewayScope scope(&gateway);
        n_cst_sms sms;
        for (const char* op : kOps) {
            const n_cst_sms::Answer a = call(sms, QString::fromLatin1(op));
            QVERIFY2(!a.reply.ok && a.reply.status == 500, op);
            QVERIFY2(a.reply.error.contains(QStringLiteral("短信网关答复500")), qPrintable(a.reply.error));
        }

        QTemporaryDir dir;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out",
                                  "cert.pem", "-days", "1", "-subj", "/CN=gateway.invalid"});
        if (!openssl.waitForStarted())
            QSKIP("openssl is not installed");
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile key(dir.filePath("key.pem"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // value(0) yields a null certificate instead of reading out of range if the file held
        // none.
        tls.setLocalCertificate(QSslCertificate::fromPath(dir.filePath("cert.pem")).value(0));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        // The server asks for no client certificate, so a refusal can come only from the client's
        // check.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer tlsServer;
        tlsServer.setSslConfiguration(tls);
        QVERIFY(tlsServer.listen(QHostAddress::LocalHost));
        int established = 0;
        // QSslServer signals a pending connection only after the TLS handshake has completed, so
        // the count stays zero while the client refuses.
        connect(&tlsServer, &QTcpServer::pendingConnectionAvailable, this, [&] { ++established; });
        // The same sms object is used again, so the new address must be read at call time and not
        // kept from the first loop.
        QVERIFY(gatewayAt(db, QStringLiteral("https://127.0.0.1:%1/").arg(tlsServer.serverPort())));
        for (const char* op : kOps) {
            const n_cst_sms::Answer a = call(sms, QString::fromLatin1(op));
            // Status 0 means no HTTP reply arrived, unlike the 500 above.
            QVERIFY2(!a.reply.ok && a.reply.status == 0, op);
            QVERIFY2(a.reply.error.startsWith(QStringLiteral("短信网关的证书校验没有通过：")), qPrintable(a.reply.error));
            for (const char* secret : {"p&=w", "old&1", "new=2", "t&p=1"})
                QVERIFY(!a.reply.error.contains(QString::fromLatin1(secret)));
        }
        QCOMPARE(established, 0);
    }

    // No gateway address: nothing is sent, and the call says so.
    void noGatewayNoRequest()
    {
        // gatewayAt is not called here, so the address stays as the installation sets it up.
        Installation db;
        QVERIFY(db.ok);
        rt::FakeSmsGateway fake;
        GatewayScope scope(&fake);
        n_cst_sms sms;
        for (const char* op : kOps) {
            const n_cst_sms::Answer a = call(sms, QString::fromLatin1(op));
            QVERIFY(a.noGateway);
            QCOMPARE(a.reply.error, n_cst_sms::kNoGateway);
        }
        QVERIFY(fake.requests.isEmpty());
    }
};

// The test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestSmsOperations)
#include "test_sms_operations.moc"
