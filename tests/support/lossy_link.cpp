/*
 * Relays PostgreSQL connections between a Unix socket of its own and the server's, and cuts them
 * around a COMMIT when armed. One thread accepts clients, and each client gets a relay thread with
 * its own connection to the server. The threads poll with a 50 ms limit so that they notice
 * m_stop. The test sets the faults through atomics and a hook under a mutex, which all relays
 * share.
 */
#include "tests/support/lossy_link.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvo::test {

namespace {

sockaddr_un address(const QString& path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    // At most the array less one byte is copied, so the zeroed struct keeps a terminator.
    std::memcpy(a.sun_path, p.constData(), std::min(size_t(p.size()), sizeof a.sun_path - 1));
    return a;
}

bool writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        // A server whose session was ended has closed its end: no SIGPIPE.
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

// The accept thread is joined first, since it adds to m_relays; after that the list no longer
// changes.
LossyLink::~LossyLink()
{
    m_stop = true;
    if (m_accept.joinable())
        m_accept.join();
    for (std::thread& t : m_relays)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LossyLink::start(const QString& serverDir, const QString& port)
{
    m_server = serverDir + QStringLiteral("/.s.PGSQL.") + port;
    // libpq looks for this file name in a folder given as host: port 5432 means ".s.PGSQL.5432".
    const QString at = m_dir.filePath(QStringLiteral(".s.PGSQL.") + port);
    m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = address(at);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0
        || ::listen(m_listen, 8) != 0)
        return false;
    m_accept = std::thread([this] { acceptAll(); });
    return true;
}

QString LossyLink::through(const QString& dbParm)
{
    const QRegularExpression server(QStringLiteral("Server=([^;']*)")), port(QStringLiteral("Port=([^;']*)"));
    const QString folder = server.match(dbParm).captured(1);
    if (!folder.startsWith(QLatin1Char('/')) || !start(folder, port.match(dbParm).captured(1)))
        return {};
    // Only the folder changes; the port stays, as the link's socket file carries the same number.
    QString viaLink = dbParm;
    viaLink.replace(server, QStringLiteral("Server=") + m_dir.path());
    return viaLink;
}

void LossyLink::acceptAll()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un a = address(m_server);
        if (client < 0 || server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        m_relays.emplace_back([this, client, server] { relay(client, server); });
    }
}

void LossyLink::relay(int client, int server)
{
    char buffer[65536];
    bool open = true;
    while (open && !m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                open = false;
                break;
            }
            if (i == 0) {
                std::function<void()> before;
                {
                    const std::lock_guard<std::mutex> hold(m_beforeMutex);
                    // beforeSend(3, f, 2) lets sends 1 and 2 count m_sendsLeft down from 3 to 1;
                    // sends 3 and 4 then run f and use up m_beforeTimes.
                    if (m_sendsLeft > 1)
                        --m_sendsLeft;
                    else if (m_sendsLeft == 1 && m_beforeTimes > 0 && m_before) {
                        // Copied here and run after the lock is released, so that it can itself
                        // use a connection through this link, whose relay needs the same mutex.
                        before = m_before;
                        --m_beforeTimes;
                    }
                }
                if (before) {
                    before();
                    m_beforeRan = true;
                }
            }
            const bool commit = i == 0 && m_armed
                && QByteArray::fromRawData(buffer, qsizetype(n)).contains(QByteArrayLiteral("COMMIT"));
            // Cut before the write: the server never gets these bytes.
            if (commit && !m_deliver) {
                m_lost = true;
                m_armed = false;
                open = false;
                break;
            }
            open = writeAll(i == 0 ? server : client, buffer, n);
            if (commit) {
                // The server's answer is read and dropped: the commit is done there.
                pollfd answer{server, POLLIN, 0};
                // Waits up to 10 s for the answer; m_lost is set only once something was read, so
                // lost() stays false when the server said nothing.
                if (::poll(&answer, 1, 10000) > 0 && ::read(server, buffer, sizeof buffer) > 0)
                    m_lost = true;
                m_armed = false;
                open = false;
            }
        }
    }
    ::close(client);
    ::close(server);
}

} // namespace tarvo::test
