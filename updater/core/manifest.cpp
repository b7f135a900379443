#include "updater/core/manifest.h"

#include "updater/core/sha256.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {

namespace {

bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool samePath(const QString& a, const QString& b)
{
    auto norm = [](const QString& p) { return p.isEmpty() ? QStringLiteral("\\") : p; };
    return norm(a) == norm(b);
}

} // namespace

std::optional<QByteArray> readManifestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxManifestBytes)
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

const QMultiHash<QString, qsizetype>& Manifest::index() const
{
    if (m_indexed != entries.size()) {
        m_index.clear();
        for (qsizetype i = entries.size() - 1; i >= 0; --i)
            m_index.insert(entries.at(i).fileName, i);
        m_indexed = entries.size();
    }
    return m_index;
}

const ManifestEntry* Manifest::find(const QString& fileName, const QString& filePath, const QString& ver) const
{
    const ManifestEntry* found = nullptr;
    for (auto it = index().constFind(fileName); it != index().cend() && it.key() == fileName; ++it) {
        const ManifestEntry& e = entries.at(*it);
        if (e.ver == ver && samePath(e.filePath, filePath) && (!found || &e < found))
            found = &e;
    }
    return found;
}

const ManifestEntry* Manifest::findProgram(const QString& fileName) const
{
    const ManifestEntry* found = nullptr;
    for (auto it = index().constFind(fileName); it != index().cend() && it.key() == fileName; ++it) {
        const ManifestEntry& e = entries.at(*it);
        if (samePath(e.filePath, QString()) && (!found || &e < found))
            found = &e;
    }
    return found;
}

QByteArray Manifest::toBytes() const
{
    QByteArray out = QByteArray(ManifestHeader) + '\n';
    for (const ManifestEntry& e : entries)
        out += e.fileName.toUtf8() + '\t' + e.filePath.toUtf8() + '\t' + e.ver.toUtf8() + '\t'
            + QByteArray::number(e.size) + '\t' + e.sha256.toHex() + '\n';
    return out;
}

std::optional<Manifest> Manifest::parse(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Manifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != ManifestHeader)
        return fail(QStringLiteral("清单格式不对"));
    Manifest m;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        bool sizeOk = false;
        ManifestEntry e;
        if (f.size() == 5) {
            e.fileName = QString::fromUtf8(f.at(0));
            e.filePath = QString::fromUtf8(f.at(1));
            e.ver = QString::fromUtf8(f.at(2));
            e.size = f.at(3).toLongLong(&sizeOk);
            e.sha256 = QByteArray::fromHex(f.at(4));
        }
        if (!sizeOk || e.size < 0 || e.sha256.size() != 32 || f.at(4).size() != 64)
            return fail(QStringLiteral("清单第%1行格式不对").arg(i + 1));
        m.entries.append(e);
    }
    return m;
}

KeyPair generateKeyPair()
{
    KeyPair k;
    if (!sodiumReady())
        return k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

QByteArray decodeKey(const QByteArray& text, int size)
{
    QByteArray compact = text;
    compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return {};
    return decoded.decoded;
}

QByteArray encodeKey(const QByteArray& key) { return key.toBase64(); }

QByteArray sign(const QByteArray& bytes, const QByteArray& secretKey)
{
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char*>(sig), crypto_sign_BYTES).toBase64() + '\n';
}

bool verify(const QByteArray& bytes, const QByteArray& signatureText, const QByteArray& publicKey)
{
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const QByteArray sig = decodeKey(signatureText, crypto_sign_BYTES);
    if (sig.isEmpty())
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

std::optional<Manifest> verifiedManifest(const QByteArray& manifestBytes, const QByteArray& signatureText,
                                         const QByteArray& publicKey, QString* error)
{
    if (!verify(manifestBytes, signatureText, publicKey)) {
        if (error)
            *error = QStringLiteral("签名校验没有通过");
        return std::nullopt;
    }
    return Manifest::parse(manifestBytes, error);
}

std::optional<FileDigest> digestFile(const QString& path)
{
    // Plain system calls: a package holds thousands of small files, and each
    // is read here at least once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    FileDigest d;
    d.mode = st.st_mode & 07777;
    Sha256 hash;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        hash.add(QByteArrayView(buf, n));
        d.size += n;
    }
    ::close(fd);
    d.sha256 = hash.result();
    return d;
}

QString checkFile(const QString& path, const ManifestEntry& entry) { return checkDigest(digestFile(path), entry); }

QString checkDigest(const std::optional<FileDigest>& d, const ManifestEntry& entry)
{
    if (!d)
        return QStringLiteral("文件缺失或不能读");
    if (d->size != entry.size)
        return QStringLiteral("大小不符（应为%1字节，实为%2字节）").arg(entry.size).arg(d->size);
    if (d->sha256 != entry.sha256)
        return QStringLiteral("校验值不符");
    return {};
}

} // namespace upd
