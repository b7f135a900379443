#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace upd {

// SHA-256 fed in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    void add(QByteArrayView bytes);
    // The 32-byte digest; the object is spent afterwards.
    QByteArray result();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace upd
