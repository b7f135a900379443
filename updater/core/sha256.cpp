#include "updater/core/sha256.h"

#include <openssl/evp.h>

namespace upd {

struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : m(std::make_unique<State>()) { EVP_DigestInit_ex(m->ctx, EVP_sha256(), nullptr); }

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes) { EVP_DigestUpdate(m->ctx, bytes.data(), size_t(bytes.size())); }

QByteArray Sha256::result()
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(m->ctx, out, &n);
    return QByteArray(reinterpret_cast<const char*>(out), int(n));
}

BackgroundSha256::BackgroundSha256() : m_thread([this] { work(); }) {}

BackgroundSha256::~BackgroundSha256()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundSha256::add(const QByteArray& piece)
{
    {
        std::lock_guard lock(m_mutex);
        m_pieces.push_back(piece);
    }
    m_wake.notify_one();
}

void BackgroundSha256::work()
{
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_pieces.empty(); });
            if (m_pieces.empty())
                return;
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
        }
        m_hash.add(piece);
    }
}

QByteArray BackgroundSha256::result()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    return m_hash.result();
}

} // namespace upd
