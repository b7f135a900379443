#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace tarvo::test {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the server answers to one path.
struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    HttpHeaders headers; // more headers, sent as given
    // Waits this long before the status line.
    int delayMs = 0;
    // Sends the body in pieces of chunkBytes, one every chunkIntervalMs (a
    // slow server); 0: as fast as the connection takes it.
    int chunkBytes = 0;
    int chunkIntervalMs = 0;
    // After this many body bytes: close the connection (dropAfter), or send
    // nothing more and keep it open (stallAfter). The Content-Length header
    // still announces the whole body. -1: not.
    qint64 dropAfter = -1;
    qint64 stallAfter = -1;
    // Announce this length instead of the body's (-1: the body's).
    qint64 contentLength = -1;

    static HttpReply ok(const QByteArray& body)
    {
        HttpReply r;
        r.body = body;
        return r;
    }
    static HttpReply text(int status, const QByteArray& body);
    // A 3xx to location.
    static HttpReply redirect(const QString& location, int status = 302);
};

// One request as it arrived.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent, percent-encoded, with the query
    QString path;      // decoded, without the query
    QByteArray query;
    HttpHeaders headers;
    QByteArray body;
    // The first header of that name (case-insensitive); "" when none.
    QByteArray header(const QByteArray& name) const;
};

class HttpListener;
class HttpConnection;

// An HTTP/1.1 server on 127.0.0.1 at a free port, for tests: it answers
// each path as scripted (status and body, a delay, a slow, dropped or
// stalled body, redirects) and records every request with its method, path,
// headers and body (POST bodies by Content-Length). Each reply closes its
// connection. Nothing here listens beyond the loopback address.
//
// It works in the thread that makes it, served by that thread's event loop
// (a blocking fetch that runs a local loop serves it too), or with
// ownThread in a thread of its own (benchmarks, a client that blocks
// without a loop). Routes and records may be used from any thread.
class HttpServer {
public:
    explicit HttpServer(bool ownThread = false);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path ("/pkg/").
    QString url(const QString& path = QStringLiteral("/")) const;

    // The reply to a decoded path ("/pkg/文件.txt"); a later call replaces it.
    void route(const QString& path, const HttpReply& reply);
    // Answers every request no route names (by default a 404).
    void setHandler(std::function<HttpReply(const HttpRequest&)> handler);
    void clearRoutes();

    QList<HttpRequest> requests() const;
    // How many requests asked for path.
    int count(const QString& path) const;
    void clearRequests();

private:
    friend class HttpListener;
    friend class HttpConnection;
    class HttpConnection;
    HttpReply replyFor(const HttpRequest& request);
    void record(const HttpRequest& request);

    mutable QMutex m_mutex;
    QList<QPair<QString, HttpReply>> m_routes;
    std::function<HttpReply(const HttpRequest&)> m_handler;
    QList<HttpRequest> m_requests;
    std::unique_ptr<QThread> m_thread;
    HttpListener* m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace tarvo::test
