/*
 * Serves scripted HTTP replies to tests over a loopback socket. A listener living in the serving
 * thread gives each accepted socket a connection object, which gathers one request, records it,
 * asks the server for its reply and writes that out as the socket drains. Routes, handler and
 * recorded requests are shared between the test and the serving thread under one mutex. A
 * connection works on its own copy of the reply, so changing a route does not touch an answer
 * already under way.
 */
#include "tests/support/http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace tarvo::test {

HttpReply HttpReply::text(int status, const QByteArray& body)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    r.contentType = "text/html; charset=utf-8";
    return r;
}

HttpReply HttpReply::redirect(const QString& location, int status)
{
    HttpReply r;
    r.status = status;
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

// A header that did not come gives an empty value, which readMore() turns into a Content-Length of
// 0.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// One connection: reads a request, then sends the scripted reply.
class HttpConnection : public QObject {
public:
    // The socket owns this object: when it disconnects, its deleteLater takes the connection and
    // the timer along.
    HttpConnection(QTcpSocket* socket, HttpServer* server) : QObject(socket), m_socket(socket), m_server(server)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { sendMore(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_timer.setSingleShot(true);
        // One timer serves two waits, the delay before the head and the pause between chunks;
        // m_headSent tells which one has ended.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_waiting = false;
            if (!m_headSent)
                sendHead();
            else
                sendMore();
        });
    }

private:
    // Runs for each piece that arrives and parses the buffer from its start again until the head
    // and the whole body are there.
    void readMore()
    {
        // One request per connection: whatever comes after it stays unread.
        if (m_replying)
            return;
        m_in += m_socket->readAll();
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = m_in.left(end).split('\n');
        HttpRequest req;
        // "GET /a?x=1 HTTP/1.1" gives method GET and target /a?x=1; value() leaves missing parts
        // empty. Trimming takes off the \r that the split at \n leaves.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // With the blank line found at 100, the body starts at 104; a Content-Length of 20 then
        // waits for 124 bytes in the buffer.
        const qint64 length = req.header("Content-Length").toLongLong();
        if (m_in.size() - (end + 4) < length)
            return;
        req.body = m_in.mid(end + 4, length);
        const qsizetype q = req.target.indexOf('?');
        // The query is cut off before decoding, so an encoded question mark stays in the path:
        // "/a%3Fb?x=1" gives path "/a?b" and query "x=1".
        req.path = QUrl::fromPercentEncoding(q < 0 ? req.target : req.target.left(q));
        req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
        // Recorded before the reply is chosen: a handler sees its own request in the records, and
        // a client holding its reply finds it counted.
        m_server->record(req);
        m_reply = m_server->replyFor(req);
        m_replying = true;
        if (m_reply.delayMs > 0) {
            m_waiting = true;
            m_timer.start(m_reply.delayMs);
        } else {
            sendHead();
        }
    }

    void sendHead()
    {
        const qint64 length = m_reply.contentLength >= 0 ? m_reply.contentLength : m_reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' ' + reasonPhrase(m_reply.status)
            + "\r\nContent-Type: " + m_reply.contentType + "\r\nContent-Length: " + QByteArray::number(length)
            + "\r\nConnection: close\r\n";
        for (const auto& h : m_reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "\r\n";
        m_headSent = true;
        m_socket->write(head);
        // Called even for an empty body: the closing steps at the end of sendMore() are what ends
        // the connection.
        sendMore();
    }

    // Entered from the head, the timer and bytesWritten, and goes on from m_sent each time.
    // Without the m_waiting check, a bytesWritten during a pause would send the next chunk early.
    void sendMore()
    {
        if (!m_headSent || m_waiting || m_done)
            return;
        const qint64 size = m_reply.body.size();
        // The smallest bound wins: a body of 1000 with dropAfter 300 and stallAfter 500 stops at
        // 300.
        qint64 limit = size;
        if (m_reply.dropAfter >= 0)
            limit = std::min(limit, m_reply.dropAfter);
        if (m_reply.stallAfter >= 0)
            limit = std::min(limit, m_reply.stallAfter);
        // Keep a little in flight, so a large body never sits whole in the buffer.
        while (m_sent < limit && m_socket->bytesToWrite() < 1024 * 1024) {
            qint64 n = std::min<qint64>(limit - m_sent, 256 * 1024);
            if (m_reply.chunkBytes > 0)
                n = std::min<qint64>(n, m_reply.chunkBytes);
            m_socket->write(m_reply.body.constData() + m_sent, n);
            m_sent += n;
            // No pause follows the last piece, so the close is not held up by an interval.
            if (m_reply.chunkBytes > 0 && m_reply.chunkIntervalMs > 0 && m_sent < limit) {
                m_waiting = true;
                m_timer.start(m_reply.chunkIntervalMs);
                return;
            }
        }
        if (m_sent < limit)
            return;
        // The stall counts only if it is reached no later than the drop; at equal values the
        // connection stays open.
        if (m_reply.stallAfter >= 0 && m_reply.stallAfter < size
            && (m_reply.dropAfter < 0 || m_reply.stallAfter <= m_reply.dropAfter)) {
            m_done = true; // nothing more, connection left open
            return;
        }
        // abort() throws away what is still buffered, so even a drop first waits until the bytes
        // before it have left the buffer.
        if (m_socket->bytesToWrite() > 0)
            return; // bytesWritten comes back here
        m_done = true;
        if (m_reply.dropAfter >= 0 && m_reply.dropAfter < size)
            m_socket->abort();
        else
            m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    HttpServer* m_server;
    QByteArray m_in;
    HttpReply m_reply;
    QTimer m_timer;
    qint64 m_sent = 0;
    bool m_replying = false;
    bool m_headSent = false;
    bool m_waiting = false;
    bool m_done = false;
};

// The QTcpServer is made in listen(), which runs in the serving thread, so its notifications and
// its sockets belong to that thread's event loop.
class HttpListener : public QObject {
public:
    explicit HttpListener(HttpServer* server) : m_server(server) {}

    quint16 listen()
    {
        m_tcp = new QTcpServer(this);
        connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_tcp->nextPendingConnection())
                new HttpConnection(s, m_server);
        });
        // Port 0 lets the system pick a free one; a returned 0 means that listening failed, as
        // isListening() reads it.
        return m_tcp->listen(QHostAddress::LocalHost, 0) ? m_tcp->serverPort() : 0;
    }

private:
    HttpServer* m_server;
    QTcpServer* m_tcp = nullptr;
};

HttpServer::HttpServer(bool ownThread)
{
    m_listener = new HttpListener(this);
    if (ownThread) {
        m_thread = std::make_unique<QThread>();
        m_listener->moveToThread(m_thread.get());
        m_thread->start();
        // Blocks until the listener has its port, so url() and port() hold as soon as the
        // constructor returns.
        QMetaObject::invokeMethod(
            m_listener, [this] { m_port = m_listener->listen(); }, Qt::BlockingQueuedConnection);
    } else {
        m_port = m_listener->listen();
    }
}

// The listener and its sockets are deleted in the thread they live in, before that thread's loop
// ends. With ownThread, destroying the server from a handler would block forever, since the call
// would wait for its own thread.
HttpServer::~HttpServer()
{
    if (m_thread) {
        QMetaObject::invokeMethod(
            m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    } else {
        delete m_listener;
    }
}

QString HttpServer::url(const QString& path) const
{
    // The path goes in with the last arg(), so a "%20" in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void HttpServer::route(const QString& path, const HttpReply& reply)
{
    QMutexLocker lock(&m_mutex);
    for (auto& r : m_routes)
        if (r.first == path) {
            r.second = reply;
            return;
        }
    m_routes.append({path, reply});
}

void HttpServer::setHandler(std::function<HttpReply(const HttpRequest&)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void HttpServer::clearRoutes()
{
    QMutexLocker lock(&m_mutex);
    m_routes.clear();
}

QList<HttpRequest> HttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Compares decoded paths without the query: requests for "/a?x=1" and "/a?x=2" both count for
// "/a".
int HttpServer::count(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const HttpRequest& r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void HttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

HttpReply HttpServer::replyFor(const HttpRequest& request)
{
    QMutexLocker lock(&m_mutex);
    for (const auto& r : m_routes)
        if (r.first == request.path)
            return r.second;
    if (m_handler) {
        // The handler is copied and run without the lock, because the mutex is not recursive: a
        // handler calling route() or count() would otherwise deadlock.
        auto handler = m_handler;
        lock.unlock();
        return handler(request);
    }
    return HttpReply::text(404, "<html><body>Not Found</body></html>");
}

void HttpServer::record(const HttpRequest& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

} // namespace tarvo::test
