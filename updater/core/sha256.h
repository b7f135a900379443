#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace upd {

// SHA-256 fed in pieces (OpenSSL's, which uses the processor's SHA
// instructions where there are any).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(QByteArrayView bytes);
    // The 32-byte digest; the object is spent afterwards.
    QByteArray result();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The same, worked in a thread of its own, so that a fetch hashes its body
// while the next piece arrives. The pieces are shared, not copied.
class BackgroundSha256 {
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;
    void add(const QByteArray& piece);
    // Waits for the pieces given so far; the object is spent afterwards.
    QByteArray result();

private:
    void work();

    Sha256 m_hash;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_pieces;
    bool m_closing = false;
    std::thread m_thread;
};

} // namespace upd
