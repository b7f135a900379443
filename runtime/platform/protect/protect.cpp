/*
 * Seals texts with a per-user key and checks login passwords, both through libsodium. protectText
 * and unprotectText take their key from boxKey, which derives it again on every call from the key
 * file and the machine id. Sealing may create the key file, while opening a sealed value only
 * reads it. The marker in front decides whether unprotectText opens a value or hands it back as it
 * is. The password functions don't use this key: what verification needs is inside the hash
 * string.
 */
#include "runtime/platform/protect/protect.h"

#include "runtime/core/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

const QString kMarker = QStringLiteral("tarvo-protect1:");

bool sodiumReady()
{
    // sodium_init gives 0 on first success, 1 when already initialised and a negative number on
    // failure. The static keeps the outcome, failure included, for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString keyFilePath() { return QFileInfo(Registry::user().filePath()).absolutePath() + QStringLiteral("/protect.key"); }

QByteArray machineId()
{
    // The first file that opens decides, and trimming drops its final newline. With neither, the
    // id is empty and boxKey works from the key file alone.
    for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(p));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed();
    }
    return {};
}

bool readKeyFile(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    // A key file of another length is refused, and fileKey doesn't replace it, because O_EXCL
    // fails on a name that exists.
    if (out.size() != crypto_secretbox_KEYBYTES)
        return false;
    // A key that others can read protects nothing; take it back.
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    return true;
}

// The user's key file, made on first use. O_EXCL: when two processes start
// at once, the one that loses reads the winner's key.
bool fileKey(QByteArray& out, bool create)
{
    const QString path = keyFilePath();
    if (readKeyFile(path, out))
        return true;
    if (!create)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return readKeyFile(path, out);
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    ::close(fd);
    // A partly written file would be refused by readKeyFile and would block O_EXCL in later calls,
    // so it is removed and the next call can start afresh.
    if (!written) {
        ::unlink(native.constData());
        return false;
    }
    out = key;
    return true;
}

// The box key: the file key bound to this machine.
bool boxKey(unsigned char* key, bool create)
{
    if (!sodiumReady())
        return false;
    QByteArray file;
    if (!fileKey(file, create))
        return false;
    const QByteArray machine = machineId();
    crypto_generichash_state state;
    // The file's bytes are the hash key and the machine id is the message. If either changes, or
    // they swap roles, the result is another key and texts sealed earlier no longer open.
    crypto_generichash_init(&state, reinterpret_cast<const unsigned char*>(file.constData()), size_t(file.size()),
                            crypto_secretbox_KEYBYTES);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(machine.constData()),
                              size_t(machine.size()));
    crypto_generichash_final(&state, key, crypto_secretbox_KEYBYTES);
    sodium_memzero(file.data(), size_t(file.size()));
    return true;
}

} // namespace

QString protectText(const QString& text)
{
    if (text.isEmpty())
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!boxKey(key, true))
        return {};
    const QByteArray plain = text.toUtf8();
    // Nonce first, then MAC and ciphertext. With 24 and 16 bytes for the first two, "abc" takes 43
    // bytes, or 60 Base64 characters.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key. Being random, it also makes two calls with the same
    // text give different values, so protected values can't be compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return kMarker + QString::fromLatin1(out.toBase64());
}

bool isProtectedText(const QString& value) { return value.startsWith(kMarker); }

QString unprotectText(const QString& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (!isProtectedText(value))
        return value;
    auto fail = [&] {
        if (ok)
            *ok = false;
        return QString();
    };
    // Without the abort option the decoder would skip characters that aren't Base64 and decode the
    // rest.
    const auto result =
        QByteArray::fromBase64Encoding(value.mid(kMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = &result.decoded;
    // Anything shorter than nonce plus MAC, 40 bytes, would make the sizes computed below
    // negative. The cast keeps the comparison signed.
    if (!result || decoded->size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return fail();
    unsigned char key[crypto_secretbox_KEYBYTES];
    // No key file is made here: a new random key could not open a value sealed with an earlier
    // one.
    if (!boxKey(key, false))
        return fail();
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded->constData());
    const qsizetype boxSize = decoded->size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(boxSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The MAC is checked with the key, so a different key or a single changed byte gives a nonzero
    // result.
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                                  nonce + crypto_secretbox_NONCEBYTES, size_t(boxSize), nonce, key);
    sodium_memzero(key, sizeof key);
    if (opened != 0)
        return fail();
    return QString::fromUtf8(plain);
}

QString hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The string holds algorithm, cost and a random salt, so two hashes of one password differ.
    // Callers must check for the empty string returned on failure before storing it: checkPassword
    // accepts an empty entry against it.
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool verifyPassword(const QString& hash, const QString& password)
{
    if (!sodiumReady() || !isPasswordHash(hash))
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), size_t(pw.size())) == 0;
}

bool checkPassword(const QString& stored, const QString& entered)
{
    // Hashes are handled first. If they reached the comparison at the end, the hash string itself
    // would be accepted as the password.
    if (isPasswordHash(stored))
        return verifyPassword(stored, entered);
    if (stored.isEmpty())
        return entered.isEmpty();
    return stored == entered;
}

} // namespace rt
