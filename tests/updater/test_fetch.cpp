/*
 * Downloads one file at a time from a local HTTP server into a temporary path and checks the
 * result. A table picks the server's reply, the address and the limits; then one call to the
 * fetcher must either give size, SHA-256 and file content, or an error text and no file. Two
 * further tests cover the test server itself, its record of requests and its work in a separate
 * thread.
 */
#include "tests/support/http_server.h"
#include "updater/core/fetch.h"
#include "updater/core/sha256.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;

namespace {

// The pattern repeats after 23 bytes, so index 22 gives w and index 23 gives a again. As 23
// divides no power of two, a block of such a size lost or doubled in transit shifts the letters
// and shows up.
QByteArray body(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char('a' + i % 23);
    return b;
}

QByteArray digest(const QByteArray& b)
{
    upd::Sha256 h;
    h.add(b);
    return h.result();
}

} // namespace

class TestFetch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fetches_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("200") << "ok" << true << "";
        QTest::newRow("404") << "404" << false << "404";
        QTest::newRow("500") << "500" << false << "500";
        QTest::newRow("an html page with 404") << "html404" << false << "404";
        QTest::newRow("drop mid-body") << "drop" << false << "";
        QTest::newRow("larger than the manifest says") << "large" << false << "大";
        QTest::newRow("announced larger") << "announced" << false << "大";
        QTest::newRow("stall") << "stall" << false << "没有收到数据";
        QTest::newRow("slow but moving") << "slow" << true << "";
        QTest::newRow("redirect to http") << "redirect" << true << "";
        // A redirect is followed to http but not to file or ftp. The error names the refused
        // scheme.
        QTest::newRow("redirect to file") << "redirectFile" << false << "file:";
        QTest::newRow("redirect to ftp") << "redirectFtp" << false << "ftp:";
        QTest::newRow("file url") << "fileUrl" << false << "http";
    }
    void fetches()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, errorPart);
        HttpServer server;
        QVERIFY(server.isListening());
        const QByteArray b = body(300000);
        HttpReply reply = HttpReply::ok(b);
        upd::FetchLimits limits;
        // Exactly the body's size: a body that reaches the limit is allowed, while the large row
        // sets the limit to 299999 and must fail.
        limits.maxBytes = b.size();
        limits.stallMs = 400;
        QString url = server.url(QStringLiteral("/f.bin"));
        if (kind == u"404")
            reply = HttpReply::text(404, "nope");
        else if (kind == u"500")
            reply = HttpReply::text(500, "broken");
        else if (kind == u"html404")
            reply = HttpReply::text(404, "<html><body>not here</body></html>");
        else if (kind == u"drop")
            reply.dropAfter = 100000;
        else if (kind == u"large")
            limits.maxBytes = b.size() - 1;
        else if (kind == u"announced") {
            // The header announces 300010 bytes against a limit of 300000 and no body follows, so
            // the refusal has to come from the announced length alone.
            reply.contentLength = b.size() + 10;
            reply.dropAfter = 0;
        } else if (kind == u"stall")
            reply.stallAfter = 5000;
        else if (kind == u"slow") {
            // Five chunks of 60000 bytes. The wider stall limit leaves room for delays on a busy
            // machine.
            reply.chunkBytes = 60000;
            reply.chunkIntervalMs = 100; // each pause well below the stall limit
            limits.stallMs = 3000;
        } else if (kind == u"redirect") {
            server.route(QStringLiteral("/moved.bin"), HttpReply::ok(b));
            reply = HttpReply::redirect(server.url(QStringLiteral("/moved.bin")));
        } else if (kind == u"redirectFile")
            reply = HttpReply::redirect(QStringLiteral("file:///etc/passwd"));
        else if (kind == u"redirectFtp")
            reply = HttpReply::redirect(QStringLiteral("ftp://127.0.0.1/f.bin"));
        else if (kind == u"fileUrl")
            url = QStringLiteral("file:///etc/passwd");
        server.route(QStringLiteral("/f.bin"), reply);

        QTemporaryDir d;
        const QString temp = d.path() + QStringLiteral("/f.part");
        upd::Fetcher fetcher;
        // The server lives in this same thread, so fetch() has to keep the event loop running
        // while it waits or the server could not answer.
        const upd::FetchResult r = fetcher.fetch(QUrl(url), temp, limits);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QCOMPARE(r.bytes, qint64(b.size()));
            QCOMPARE(r.sha256, digest(b));
            QFile f(temp);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), b);
        } else {
            QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
            QVERIFY2(!QFileInfo::exists(temp), "a failed fetch leaves no file");
        }
    }

    void theServerRecordsRequestsWithTheirBodies()
    {
        HttpServer server;
        server.route(QStringLiteral("/send"), HttpReply::ok("accepted"));
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.url(QStringLiteral("/send?user=a%20b"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("X-Test", "1");
        QNetworkReply* reply = nam.post(request, QByteArrayLiteral("phone=1&text=%E4%BD%A0"));
        // Runs the event loop while it waits, which the server in this thread needs in order to
        // answer.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray("accepted"));
        reply->deleteLater();
        const QList<tarvo::test::HttpRequest> seen = server.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, QByteArray("POST"));
        QCOMPARE(seen.first().path, QStringLiteral("/send"));
        // Kept as sent, still percent-encoded, and apart from the path, which is why count() below
        // is asked without the query.
        QCOMPARE(seen.first().query, QByteArray("user=a%20b"));
        QCOMPARE(seen.first().header("x-test"), QByteArray("1"));
        QCOMPARE(seen.first().body, QByteArray("phone=1&text=%E4%BD%A0"));
        QCOMPARE(server.count(QStringLiteral("/send")), 1);
    }

    void theServerWorksInAThreadOfItsOwn()
    {
        // true gives the server its own thread, so it can answer even while the calling thread is
        // blocked.
        HttpServer server(true);
        server.route(QStringLiteral("/x"), HttpReply::ok("threaded"));
        QTemporaryDir d;
        upd::Fetcher fetcher;
        const upd::FetchResult r =
            fetcher.fetch(QUrl(server.url(QStringLiteral("/x"))), d.path() + QStringLiteral("/x"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.bytes, 8);
    }
};

QTEST_GUILESS_MAIN(TestFetch)
#include "test_fetch.moc"
