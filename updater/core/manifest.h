#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <optional>

namespace upd {

// The signed list of a package: "upgrade.manifest", beside it its detached
// Ed25519 signature "upgrade.manifest.sig" (Base64). Both are published at
// the last list row's Url, and the downloader keeps them in "UpGrade\" for
// the updater. The manifest is UTF-8 text: a first line naming the format,
// then one line per file, tab-separated: FileName, FilePath, Ver, size in
// bytes, SHA-256 in hexadecimal.
inline constexpr char ManifestName[] = "upgrade.manifest";
inline constexpr char SignatureName[] = "upgrade.manifest.sig";
inline constexpr char ManifestHeader[] = "tarvo-upgrade-manifest 1";
// A manifest or signature larger than this is refused unread.
inline constexpr qint64 MaxManifestBytes = 4 * 1024 * 1024;

// The bytes of a manifest or signature file; nullopt when it is missing,
// unreadable or larger than MaxManifestBytes.
std::optional<QByteArray> readManifestFile(const QString& path);

struct ManifestEntry {
    QString fileName;
    QString filePath; // "" and "\" are the same folder; kept as written
    QString ver;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

class Manifest {
public:
    QList<ManifestEntry> entries;

    // The entry of a package row: the same FileName and Ver, and the same
    // FilePath ("" and "\" alike); nullptr when the manifest lacks it.
    const ManifestEntry* find(const QString& fileName, const QString& filePath, const QString& ver) const;
    // The entry of a program in the program folder, whatever its Ver.
    const ManifestEntry* findProgram(const QString& fileName) const;

    QByteArray toBytes() const;
    // nullopt with the reason when the text is no manifest.
    static std::optional<Manifest> parse(const QByteArray& bytes, QString* error = nullptr);

private:
    // Entries by name, made on the first look-up after entries changed.
    const QMultiHash<QString, qsizetype>& index() const;
    mutable QMultiHash<QString, qsizetype> m_index;
    mutable qsizetype m_indexed = -1;
};

// Keys are Base64 text of libsodium's Ed25519 keys: 32 bytes public,
// 64 bytes secret.
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
KeyPair generateKeyPair();
// The raw key from its Base64 text (blanks and line ends ignored); empty when
// it is not a key of that size.
QByteArray decodeKey(const QByteArray& text, int size);
QByteArray encodeKey(const QByteArray& key);
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SecretKeyBytes = 64;

// The signature file's text for bytes.
QByteArray sign(const QByteArray& bytes, const QByteArray& secretKey);
// Whether signatureText (Base64 of a 64-byte detached signature) signs bytes
// under publicKey.
bool verify(const QByteArray& bytes, const QByteArray& signatureText, const QByteArray& publicKey);

// The manifest of bytes whose signature verifies; nullopt with the reason
// otherwise (a bad signature and a damaged manifest both refuse).
std::optional<Manifest> verifiedManifest(const QByteArray& manifestBytes, const QByteArray& signatureText,
                                         const QByteArray& publicKey, QString* error = nullptr);

// Size and SHA-256 of a file, read in pieces; nullopt when it cannot be read.
struct FileDigest {
    qint64 size = 0;
    QByteArray sha256;
    unsigned mode = 0; // permission bits
};
std::optional<FileDigest> digestFile(const QString& path);
// "" when the file at path has the entry's size and digest, else the reason.
QString checkFile(const QString& path, const ManifestEntry& entry);
// The same for a digest made already (nullopt: the file could not be read).
QString checkDigest(const std::optional<FileDigest>& digest, const ManifestEntry& entry);

// The compiled-in public key of the publisher (updater/keys/publisher.pub),
// raw bytes. Each program links the one key object it trusts.
QByteArray publisherKey();

} // namespace upd
