#pragma once

#include "tests/support/http_server.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/publish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace updtest {

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below folder with its content, for "nothing changed".
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& fi :
             QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
            if (fi.isDir() && !fi.isSymLink()) {
                files.insert(root.relativeFilePath(fi.filePath()) + u'/', {});
                walk(fi.filePath());
            } else {
                files.insert(root.relativeFilePath(fi.filePath()),
                             fi.isSymLink() ? fi.symLinkTarget().toUtf8() : readBytes(fi.filePath()));
            }
        }
    };
    walk(folder);
    return files;
}

inline QString listLine(const upd::PackageRow& r)
{
    return r.url + u'\t' + r.fileName + u'\t' + r.filePath + u'\t' + r.ver + QStringLiteral("\r\n");
}

// A package as the publisher makes it: files in a folder of their own,
// file.txt, and the signed manifest, with a fresh key pair.
struct Package {
    QTemporaryDir dir;
    upd::KeyPair key = upd::generateKeyPair();
    QList<upd::PackageRow> rows;
    QMap<QString, QByteArray> content;

    void add(const QString& name, const QString& path, const QByteArray& bytes,
             const QString& ver = QStringLiteral("1.0"))
    {
        rows.append({QString(), name, path, ver});
        content.insert(name, bytes);
        writeBytes(dir.path() + u'/' + name, bytes);
    }
    // The updater the package ships (fetched only when one is installed).
    void addUpdater(const QByteArray& bytes)
    {
        content.insert(QStringLiteral("upgrade"), bytes);
        writeBytes(dir.path() + QStringLiteral("/upgrade"), bytes);
    }
    // Signs what the folder holds now, with key (the package's own by default).
    bool sign(const QByteArray& secret = {})
    {
        const auto m = upd::manifestForFolder(dir.path(), rows);
        return m && upd::writeSignedManifest(dir.path(), *m, secret.isEmpty() ? key.secretKey : secret);
    }
    QByteArray manifest() const { return readBytes(dir.path() + u'/' + QLatin1String(upd::ManifestName)); }
    QByteArray signature() const { return readBytes(dir.path() + u'/' + QLatin1String(upd::SignatureName)); }

    // "file.txt" with every row's Url set to url.
    QByteArray fileTxt(const QString& url) const
    {
        QString text;
        for (upd::PackageRow r : rows) {
            r.url = url;
            text += listLine(r);
        }
        return text.toUtf8();
    }
    // Routes every file, the manifest and its signature below prefix ("/pkg/").
    void serve(tarvo::test::HttpServer& server, const QString& prefix) const
    {
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            server.route(prefix + it.key(), tarvo::test::HttpReply::ok(it.value()));
        server.route(prefix + QLatin1String(upd::ManifestName), tarvo::test::HttpReply::ok(manifest()));
        server.route(prefix + QLatin1String(upd::SignatureName), tarvo::test::HttpReply::ok(signature()));
    }
    // What the downloader leaves in "UpGrade\" of programFolder for a
    // complete package: the files, the manifest, its signature and
    // "upgrade.txt" closed by the "end" row (or, given, these rows instead).
    void placeDownloaded(const QString& programFolder, const QStringList& extraRows = {}) const
    {
        const QString up = programFolder + QStringLiteral("/UpGrade/");
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            if (it.key() != u"upgrade")
                writeBytes(up + it.key(), it.value());
        writeBytes(up + QLatin1String(upd::ManifestName), manifest());
        writeBytes(up + QLatin1String(upd::SignatureName), signature());
        QString text;
        for (const upd::PackageRow& r : rows)
            text += listLine(r);
        text += QStringLiteral("\tend\t\t\r\n");
        if (!extraRows.isEmpty())
            text = extraRows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        writeBytes(up + QStringLiteral("upgrade.txt"), text.toUtf8());
    }
};

} // namespace updtest
