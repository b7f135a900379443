#include "updater/core/sha256.h"

#include <sodium.h>

namespace upd {

struct Sha256::State {
    crypto_hash_sha256_state st;
};

Sha256::Sha256() : m(std::make_unique<State>())
{
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    crypto_hash_sha256_init(&m->st);
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    crypto_hash_sha256_update(&m->st, reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
}

QByteArray Sha256::result()
{
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&m->st, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

} // namespace upd
