// tarvo-dw upgrade: the publisher's keys and the signed manifest of a package.

#include "tools/command.h"

#include "runtime/dw/datastore.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/publish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

// Shown with exit code 2 when the arguments fit no form. The registration at the end repeats the
// forms without the "usage: tarvo-dw" prefix, so a new form goes into both.
const char kUsage[] = "usage: tarvo-dw upgrade keygen DIR | sign DIR --key SECRETFILE | verify DIR [--pub PUBFILE]";

// Gives nullopt when the file can't be opened, is larger than 4096 bytes or doesn't decode for the
// given size. The length is tested before readAll, so a wrong path to a huge file isn't pulled
// into memory.
std::optional<QByteArray> readKeyFile(const QString& path, int size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return std::nullopt;
    const QByteArray key = upd::decodeKey(f.readAll(), size);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

int keygen(const QString& dir)
{
    const QString pub = dir + QStringLiteral("/publisher.pub");
    const QString sec = dir + QStringLiteral("/publisher.key");
    // One half is enough to refuse: a new pair beside an old half would leave a public and a
    // secret key that don't belong together.
    if (QFileInfo::exists(pub) || QFileInfo::exists(sec)) {
        err(QStringLiteral("upgrade keygen: %1 holds a key already; nothing written").arg(dir));
        return 1;
    }
    if (!QDir().mkpath(dir)) {
        err(QStringLiteral("upgrade keygen: cannot make %1").arg(dir));
        return 1;
    }
    const upd::KeyPair k = upd::generateKeyPair();
    // NewOnly makes open fail if the file has turned up since the exists test, so no key is
    // overwritten. write may only fill QFile's buffer; flush brings a full disk to light before
    // the public key is written.
    QFile s(sec);
    // The secret key is never readable by others, not even for a moment.
    if (k.secretKey.isEmpty()
        || !s.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || s.write(upd::encodeKey(k.secretKey) + '\n') < 0 || !s.flush()) {
        err(QStringLiteral("upgrade keygen: cannot write %1").arg(sec));
        return 1;
    }
    s.close();
    QFile p(pub);
    if (!p.open(QIODevice::WriteOnly | QIODevice::NewOnly) || p.write(upd::encodeKey(k.publicKey) + '\n') < 0) {
        err(QStringLiteral("upgrade keygen: cannot write %1").arg(pub));
        return 1;
    }
    out(QStringLiteral("public key: %1").arg(pub));
    out(QStringLiteral("secret key: %1 (keep it out of every repository)").arg(sec));
    return 0;
}

// *ok tells a failed load from an empty list: 0 from loadList still counts as read, a negative
// result doesn't. The layout is registered and set before the load that fills the store.
QList<upd::PackageRow> listRows(const QString& dir, bool* ok)
{
    upd::registerLayouts();
    rt::DataStore list;
    list.setDataObject(QStringLiteral("dw_upgrade"));
    *ok = upd::loadList(list, dir + QStringLiteral("/file.txt")) >= 0;
    return upd::packageRows(list);
}

// Goes from key to list to manifest and returns 1 at the first failure, so writeSignedManifest
// runs only with all three at hand.
int signDir(const QString& dir, const QString& keyFile)
{
    const auto key = readKeyFile(keyFile, upd::SecretKeyBytes);
    if (!key) {
        err(QStringLiteral("upgrade sign: %1 holds no secret key").arg(keyFile));
        return 1;
    }
    bool ok = false;
    const QList<upd::PackageRow> rows = listRows(dir, &ok);
    if (!ok) {
        err(QStringLiteral("upgrade sign: %1/file.txt cannot be read").arg(dir));
        return 1;
    }
    QString error;
    const auto m = upd::manifestForFolder(dir, rows, &error);
    if (!m) {
        err(QStringLiteral("upgrade sign: ") + error);
        return 1;
    }
    if (!upd::writeSignedManifest(dir, *m, *key, &error)) {
        err(QStringLiteral("upgrade sign: ") + error);
        return 1;
    }
    for (const upd::ManifestEntry& e : m->entries)
        out(e.fileName + u'\t' + e.filePath + u'\t' + e.ver + u'\t' + QString::number(e.size) + u'\t'
            + QString::fromLatin1(e.sha256.toHex()));
    out(QStringLiteral("signed: %1 files").arg(m->entries.size()));
    return 0;
}

int verifyDir(const QString& dir, const QString& pubFile)
{
    // The default key; a --pub file replaces it, and one that can't be used ends the command
    // instead of falling back to this.
    QByteArray key = upd::publisherKey();
    if (!pubFile.isEmpty()) {
        const auto k = readKeyFile(pubFile, upd::PublicKeyBytes);
        if (!k) {
            err(QStringLiteral("upgrade verify: %1 holds no public key").arg(pubFile));
            return 1;
        }
        key = *k;
    }
    const auto manifest = upd::readManifestFile(dir + u'/' + QLatin1String(upd::ManifestName));
    const auto signature = upd::readManifestFile(dir + u'/' + QLatin1String(upd::SignatureName));
    if (!manifest || !signature) {
        err(QStringLiteral("upgrade verify: no manifest and signature in %1").arg(dir));
        return 1;
    }
    QString error;
    const auto m = upd::verifiedManifest(*manifest, *signature, key, &error);
    if (!m) {
        err(QStringLiteral("upgrade verify: ") + error);
        return 1;
    }
    // Counts faults from both directions: files that fail their entry, then list rows without one.
    // One altered file and one unknown row give bad = 2 and exit code 1.
    int bad = 0;
    for (const upd::ManifestEntry& e : m->entries) {
        const QString fault = upd::checkFile(dir + u'/' + e.fileName, e);
        out(e.fileName + u'\t' + (fault.isEmpty() ? QStringLiteral("ok") : fault));
        bad += fault.isEmpty() ? 0 : 1;
    }
    bool ok = false;
    // The end marker row isn't looked up. Other rows must match an entry in name, path and version
    // together, so a row with only its version edited is a fault.
    for (const upd::PackageRow& r : listRows(dir, &ok)) {
        if (r.fileName != QLatin1String(upd::EndMarker) && !m->find(r.fileName, r.filePath, r.ver)) {
            out(r.fileName + QStringLiteral("\tnot in the manifest"));
            ++bad;
        }
    }
    out(bad ? QStringLiteral("not verified: %1 faults").arg(bad) : QStringLiteral("verified"));
    return bad ? 1 : 0;
}

int cmdUpgrade(const QStringList& a)
{
    if (a.size() < 2) {
        err(QString::fromLatin1(kUsage));
        return 2;
    }
    const QString what = a.at(0), dir = a.at(1);
    QString key;
    // Walks option and value pairs: for "sign D --key F" the size is 4, i is 2 and key becomes F.
    // Both options share this variable; the tests on a[2] below tie each to its verb, so "sign D
    // --pub F" ends at the usage text.
    for (int i = 2; i + 1 < a.size(); i += 2)
        if (a[i] == u"--key" || a[i] == u"--pub")
            key = a[i + 1];
    if (what == u"keygen" && a.size() == 2)
        return keygen(dir);
    if (what == u"sign" && a.size() == 4 && a[2] == u"--key")
        return signDir(dir, key);
    if (what == u"verify" && (a.size() == 2 || (a.size() == 4 && a[2] == u"--pub")))
        return verifyDir(dir, key);
    err(QString::fromLatin1(kUsage));
    return 2;
}

} // namespace

TARVO_DW_COMMAND("upgrade", "upgrade keygen DIR | sign DIR --key SECRETFILE | verify DIR [--pub PUBFILE]", cmdUpgrade);
