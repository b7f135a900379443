#include "updater/core/publish.h"

#include "updater/core/path_rule.h"

#include <QFileInfo>
#include <QSaveFile>

namespace upd {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

std::optional<Manifest> manifestForFolder(const QString& folder, const QList<PackageRow>& rows, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Manifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (const QString twice = repeatedFileName(rows); !twice.isEmpty())
        return fail(twice);
    Manifest m;
    auto add = [&](const QString& name, const QString& path, const QString& ver) -> bool {
        const auto d = digestFile(folder + u'/' + name);
        if (!d)
            return false;
        m.entries.append({name, path, ver, d->size, d->sha256});
        return true;
    };
    bool hasUpdater = false;
    for (const PackageRow& r : rows) {
        QString fault = fileNameFault(r.fileName);
        if (fault.isEmpty())
            fault = filePathFault(r.filePath);
        if (!fault.isEmpty())
            return fail(r.fileName + QStringLiteral("：") + fault);
        if (!add(r.fileName, r.filePath, r.ver))
            return fail(r.fileName + QStringLiteral("：文件缺失或不能读"));
        hasUpdater = hasUpdater || (r.fileName == u"upgrade" && (r.filePath.isEmpty() || r.filePath == u"\\"));
    }
    if (!hasUpdater && QFileInfo(folder + QStringLiteral("/upgrade")).isFile())
        add(QStringLiteral("upgrade"), QStringLiteral("\\"), QString());
    return m;
}

bool writeSignedManifest(const QString& folder, const Manifest& manifest, const QByteArray& secretKey, QString* error)
{
    const QByteArray bytes = manifest.toBytes();
    const QByteArray sig = sign(bytes, secretKey);
    if (sig.isEmpty()) {
        if (error)
            *error = QStringLiteral("the secret key is no Ed25519 key");
        return false;
    }
    if (!writeFile(folder + u'/' + QLatin1String(ManifestName), bytes)
        || !writeFile(folder + u'/' + QLatin1String(SignatureName), sig)) {
        if (error)
            *error = QStringLiteral("cannot write into %1").arg(folder);
        return false;
    }
    return true;
}

} // namespace upd
