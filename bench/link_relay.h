#pragma once

// A link to the database server as a shop has it across the internet: a
// relay on loopback that holds every piece of data a set time in each
// direction before passing it on (these machines' kernels have no delay
// queue of their own). Clients connect to 127.0.0.1:port(); the relay
// connects each to the server's TCP port or Unix socket. What it carries it
// leaves as it is, so TLS runs through it end to end.
//
// It also counts the round trips it sees: each time a client sends after
// an answer has reached it (or first), one (with TARVO_LINK_TRACE set,
// each told on stderr with the first bytes sent).
//
// Made silent, it stands for a host that is gone: it accepts and forwards
// nothing. The kernel still completes a client's connect (as a listening
// socket's queue does) and acknowledges what a client sends, which a host
// that is gone would not: a client's own TCP would end its connection after
// its keepalives or user time-out; the relay resets each connection after
// that long itself (endAfterMs).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchlink {

class LinkRelay {
public:
    LinkRelay() = default;
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;
    ~LinkRelay() { stop(); }

    // host: an address to reach over TCP, or a folder holding the server's
    // Unix socket (".s.PGSQL.<port>"), as libpq reads its host. delayMs: the
    // time each direction holds the data. False when it cannot listen.
    bool start(const std::string& host, int port, int delayMs)
    {
        m_host = host;
        m_port = port;
        m_delayNs = static_cast<long long>(delayMs) * 1000000LL;
        m_trace = std::getenv("TARVO_LINK_TRACE") != nullptr;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 512) != 0)
            return false;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_listenPort = ntohs(a.sin_port);
        nonBlocking(m_listen);
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        m_thread = std::thread([this] { loop(); });
        return true;
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
        for (auto& p : m_pairs) {
            closeFd(p->client);
            closeFd(p->server);
        }
        m_pairs.clear();
        closeFd(m_listen);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
    }

    int port() const { return m_listenPort; }
    void setSilent(bool silent, int endAfterMs = 0)
    {
        m_endAfterNs = static_cast<long long>(endAfterMs) * 1000000LL;
        m_silentSince = silent ? nowNs() : 0;
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
    long long roundTrips() const { return m_trips.load(); }
    void resetRoundTrips() { m_trips = 0; }

private:
    struct Chunk {
        long long due = 0;
        std::string bytes;
        size_t sent = 0;
    };
    struct Pair {
        int client = -1, server = -1;
        std::deque<Chunk> toServer, toClient;
        bool answered = true; // an answer reached the client since it last spoke
        bool clientEof = false, serverEof = false;
    };

    static long long nowNs()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    }
    static void nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int connectServer() const
    {
        int fd = -1;
        if (!m_host.empty() && m_host[0] == '/') {
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            const std::string path = m_host + "/.s.PGSQL." + std::to_string(m_port);
            std::strncpy(u.sun_path, path.c_str(), sizeof u.sun_path - 1);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0)
                closeFd(fd);
        } else {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(m_port));
            ::inet_pton(AF_INET, m_host == "localhost" || m_host.empty() ? "127.0.0.1" : m_host.c_str(), &a.sin_addr);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                closeFd(fd);
            const int one = 1;
            if (fd >= 0)
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        if (fd >= 0)
            nonBlocking(fd);
        return fd;
    }

    void accept()
    {
        for (;;) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c < 0)
                return;
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto p = std::make_unique<Pair>();
            p->client = c;
            p->server = connectServer();
            if (p->server < 0) {
                ::close(c);
                continue;
            }
            m_pairs.push_back(std::move(p));
        }
    }

    // Reads what fd has into the queue, due after the delay; false at its end.
    bool take(int fd, std::deque<Chunk>& queue)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                queue.push_back({nowNs() + m_delayNs, std::string(buf, size_t(n)), 0});
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return true;
            return false;
        }
    }

    // Writes what is due; false when the peer is gone.
    static bool give(int fd, std::deque<Chunk>& queue, long long now)
    {
        while (!queue.empty() && queue.front().due <= now) {
            Chunk& c = queue.front();
            const ssize_t n = ::write(fd, c.bytes.data() + c.sent, c.bytes.size() - c.sent);
            if (n < 0)
                return errno == EAGAIN || errno == EINTR;
            c.sent += size_t(n);
            if (c.sent < c.bytes.size())
                return true;
            queue.pop_front();
        }
        return true;
    }

    // What the client sent, a trip when it comes after an answer reached it.
    void takeClient(Pair& p, size_t i)
    {
        const size_t before = p.toServer.size();
        p.clientEof = !take(p.client, p.toServer);
        if (p.toServer.size() == before || !p.answered)
            return;
        p.answered = false;
        ++m_trips;
        if (m_trace) {
            std::string t;
            for (char ch : p.toServer.back().bytes.substr(0, 400))
                t += (static_cast<unsigned char>(ch) >= 32) ? ch : '.';
            std::fprintf(stderr, "TRIP %lld pair %zu: %s\n", m_trips.load(), i, t.c_str());
        }
    }

    // Silent: no fd but the wake-up's watched; the connections reset once
    // the clients' TCP would have given them up.
    void quiet()
    {
        const long long since = m_silentSince;
        const long long left = since + m_endAfterNs - nowNs();
        if (left <= 0 && !m_pairs.empty()) {
            for (auto& p : m_pairs) {
                const linger hard{1, 0};
                ::setsockopt(p->client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                closeFd(p->client);
                closeFd(p->server);
            }
            m_pairs.clear();
        }
        pollfd wake{m_wake[0], POLLIN, 0};
        timespec wait{0, 50000000};
        if (left > 0 && left < 50000000)
            wait.tv_nsec = long(left);
        if (::ppoll(&wake, 1, &wait, nullptr) > 0) {
            char c[16];
            while (::read(m_wake[0], c, sizeof c) > 0) {}
        }
    }

    void loop()
    {
        std::vector<pollfd> fds;
        while (!m_stop) {
            if (m_silentSince != 0) {
                quiet();
                continue;
            }
            const long long now = nowNs();
            long long next = -1;
            fds.clear();
            fds.push_back({m_wake[0], POLLIN, 0});
            fds.push_back({m_listen, POLLIN, 0});
            for (auto& p : m_pairs) {
                short cEv = p->clientEof ? 0 : POLLIN, sEv = p->serverEof ? 0 : POLLIN;
                for (auto* q : {&p->toServer, &p->toClient}) {
                    if (q->empty())
                        continue;
                    const long long due = q->front().due;
                    if (due <= now)
                        (q == &p->toServer ? sEv : cEv) |= POLLOUT;
                    else if (next < 0 || due < next)
                        next = due;
                }
                fds.push_back({p->client, cEv, 0});
                fds.push_back({p->server, sEv, 0});
            }
            timespec wait{};
            timespec* w = nullptr;
            if (next >= 0) {
                const long long d = std::max(0LL, next - now);
                wait.tv_sec = time_t(d / 1000000000LL);
                wait.tv_nsec = long(d % 1000000000LL);
                w = &wait;
            }
            if (::ppoll(fds.data(), fds.size(), w, nullptr) < 0 && errno != EINTR)
                break;
            if (fds[0].revents) {
                char c[16];
                while (::read(m_wake[0], c, sizeof c) > 0) {}
            }
            if (fds[1].revents)
                accept();
            const long long t = nowNs();
            for (size_t i = 0, f = 2; i < m_pairs.size(); ++i, f += 2) {
                Pair& p = *m_pairs[i];
                if (f + 1 < fds.size() && (fds[f].revents & (POLLIN | POLLHUP | POLLERR)))
                    takeClient(p, i);
                if (f + 1 < fds.size() && (fds[f + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                    p.serverEof = !take(p.server, p.toClient);
                // An answer counts once the client could have read it: what
                // the client sent before it is taken first, in the same trip
                // (a loaded client's second segment of one send is no trip).
                const bool answerDue = !p.toClient.empty() && p.toClient.front().due <= t;
                if (answerDue && !p.clientEof)
                    takeClient(p, i);
                const size_t waiting = answerDue ? p.toClient.size() : 0;
                const size_t sentOfFirst = answerDue ? p.toClient.front().sent : 0;
                const bool ok = give(p.server, p.toServer, t) && give(p.client, p.toClient, t);
                if (answerDue
                    && (p.toClient.size() < waiting || (!p.toClient.empty() && p.toClient.front().sent > sentOfFirst)))
                    p.answered = true;
                // An end passes on once what came before it has.
                if (p.clientEof && p.toServer.empty())
                    ::shutdown(p.server, SHUT_WR);
                if (p.serverEof && p.toClient.empty())
                    ::shutdown(p.client, SHUT_WR);
                if (!ok || (p.clientEof && p.serverEof && p.toServer.empty() && p.toClient.empty())) {
                    closeFd(p.client);
                    closeFd(p.server);
                }
            }
            std::erase_if(m_pairs, [](const std::unique_ptr<Pair>& p) { return p->client < 0; });
        }
    }

    std::string m_host;
    int m_port = 0;
    long long m_delayNs = 0;
    bool m_trace = false; // TARVO_LINK_TRACE: each trip's first bytes on stderr
    int m_listen = -1;
    int m_listenPort = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_trips{0};
    std::atomic<long long> m_silentSince{0}; // 0: forwarding
    std::atomic<long long> m_endAfterNs{0};
    std::thread m_thread;
    std::vector<std::unique_ptr<Pair>> m_pairs;
};

} // namespace benchlink
