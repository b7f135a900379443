#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo::test {

// A client's way to the server through a socket of its own, which can lose
// the answer to a commit: the commit reaches the server and is carried out
// there, then the link is cut before its answer comes back; or the link is
// cut as the commit is sent, and the server never sees it.
class LossyLink {
public:
    LossyLink() = default;
    LossyLink(const LossyLink&) = delete;
    LossyLink& operator=(const LossyLink&) = delete;
    ~LossyLink();

    // Listens where a server of that socket folder and port would.
    bool start(const QString& serverDir, const QString& port);
    // Started before the server of the connect string: the same string
    // through the link; "" where that server is reached over TCP (the link
    // stands in for its socket) or the link could not start.
    QString through(const QString& dbParm);
    QString folder() const { return m_dir.path(); }
    void loseNextCommitAnswer(bool delivered = true)
    {
        m_deliver = delivered;
        m_armed = true;
    }
    bool lost() const { return m_lost; }
    // At the n-th (from 1) of the client's sends from now on (a round trip's
    // statements go in one) and the times - 1 after it, before runs first (a
    // test ends the server's session from another connection), then the
    // send is passed on: the trip meets whatever before left of the
    // connection.
    void beforeSend(int n, std::function<void()> before, int times = 1)
    {
        const std::lock_guard<std::mutex> hold(m_beforeMutex);
        m_before = std::move(before);
        m_sendsLeft = n;
        m_beforeTimes = times;
        m_beforeRan = false;
    }
    // Whether the send of beforeSend came (and before ran).
    bool beforeRan() const { return m_beforeRan; }

private:
    void acceptAll();
    void relay(int client, int server);

    QTemporaryDir m_dir;
    QString m_server;
    int m_listen = -1;
    std::thread m_accept;
    std::vector<std::thread> m_relays;
    std::atomic<bool> m_stop{false}, m_armed{false}, m_lost{false}, m_deliver{true}, m_beforeRan{false};
    std::mutex m_beforeMutex;
    std::function<void()> m_before;
    int m_sendsLeft = 0, m_beforeTimes = 0;
};

} // namespace tarvo::test
