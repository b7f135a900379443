#include "updater/core/install.h"

#include "runtime/dw/datastore.h"
#include "updater/core/package_list.h"
#include "updater/core/path_rule.h"
#include "updater/core/replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace upd {

namespace {

const QString kTitle = QStringLiteral("系统升级");
const QString kClient = QStringLiteral("tarvo");

struct Step {
    PackageRow row;
    QString source;
    QString target;
    QStringList missing;
    const ManifestEntry* entry = nullptr;
    LinkHints hints;
    bool staged = false;
};

} // namespace

QStringList parseClientNames(const QString& setting)
{
    QStringList names;
    for (const QString& part : setting.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const QString n = part.trimmed();
        if (!n.isEmpty() && fileNameFault(n).isEmpty() && !names.contains(n))
            names.append(n);
    }
    return names;
}

PackageInstall::PackageInstall(const QString& programFolder, const QByteArray& publicKey, rt::DataStore& list,
                               InstallView view)
    : m_gv(programFolder), m_key(publicKey), m_list(list), m_view(std::move(view))
{
}

bool PackageInstall::refuse(const QString& file, const QString& reason)
{
    const QString text = QStringLiteral("升级包校验没有通过：") + file + QStringLiteral("，") + reason;
    if (m_view.setFileText)
        m_view.setFileText(text);
    if (m_view.message)
        m_view.message(kTitle, text);
    return false;
}

bool PackageInstall::isProgram(const QString& name) const
{
    return name == kClient || name == u"upgrade" || m_clientNames.contains(name);
}

InstallEnd PackageInstall::run()
{
    m_started.clear();
    auto fileText = [this](const QString& t) {
        if (m_view.setFileText)
            m_view.setFileText(t);
    };
    const QString folder = entryPath(m_gv, QStringLiteral("UpGrade"));
    if (!QFileInfo(folder).isDir())
        return InstallEnd::NoPackageFolder;
    const QString listPath = entryPath(folder, QStringLiteral("upgrade.txt"));
    m_list.reset();
    if (QFileInfo(listPath).isFile())
        loadList(m_list, listPath);
    if (m_list.rowCount() == 0)
        return InstallEnd::NoList;
    const int endRow = findFileName(m_list, QLatin1String(EndMarker));
    if (endRow <= 0)
        return InstallEnd::Incomplete;
    m_list.deleteRow(endRow);

    // Check the whole package before anything is touched.
    const QString manifestPath = entryPath(folder, QLatin1String(ManifestName));
    const QString sigPath = entryPath(folder, QLatin1String(SignatureName));
    const auto bytes = readManifestFile(manifestPath);
    const auto sig = readManifestFile(sigPath);
    if (!bytes || !sig) {
        refuse(QLatin1String(ManifestName), QStringLiteral("签名清单缺失"));
        return InstallEnd::Refused;
    }
    QString error;
    const std::optional<Manifest> manifest = verifiedManifest(*bytes, *sig, m_key, &error);
    if (!manifest) {
        refuse(QLatin1String(ManifestName), error);
        return InstallEnd::Refused;
    }
    QList<Step> steps;
    FolderLookup lookup;
    for (const PackageRow& row : packageRows(m_list)) {
        Step s;
        s.row = row;
        const QString& name = row.fileName;
        QString fault = fileNameFault(name);
        if (fault.isEmpty())
            fault = filePathFault(row.filePath);
        Target t;
        if (fault.isEmpty()) {
            t = resolveTarget(m_gv, row.filePath, name, &lookup);
            fault = t.fault;
        }
        if (fault.isEmpty()) {
            s.entry = manifest->find(name, row.filePath, row.ver);
            if (!s.entry)
                fault = QStringLiteral("签名清单中没有此文件");
        }
        if (fault.isEmpty()) {
            s.source = folder + u'/' + name;
            const auto digest = digestFile(s.source);
            fault = checkDigest(digest, *s.entry);
            if (digest)
                s.hints.sourceMode = digest->mode;
        }
        if (!fault.isEmpty()) {
            refuse(name, fault);
            return InstallEnd::Refused;
        }
        s.target = t.path;
        s.missing = t.missing;
        s.hints.targetMissing = !t.exists;
        steps.append(s);
    }

    const int rows = int(steps.size());
    if (m_view.setProgress)
        m_view.setProgress(rows * 10, 10);

    // Pass 1: every copy beside its target, checked.
    QStringList madeFolders;
    QSet<QString> stagedTargets;
    auto undo = [&] {
        for (Step& s : steps)
            if (s.staged)
                QFile::remove(stagedPath(s.target));
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it)
            QDir().rmdir(*it);
    };
    for (int i = 0; i < rows; ++i) {
        Step& s = steps[i];
        fileText(QStringLiteral("正在升级文件：") + s.row.fileName);
        QString fault;
        for (const QString& dir : s.missing) {
            if (QFileInfo(dir).isDir())
                continue;
            if (!QDir().mkdir(dir)) {
                fault = QStringLiteral("不能建立文件夹%1").arg(QDir(m_gv).relativeFilePath(dir));
                break;
            }
            madeFolders.append(dir);
        }
        if (fault.isEmpty() && !stagedTargets.contains(s.target)) {
            const bool program = isProgram(s.row.fileName);
            // The package file itself by a second name where one file system
            // holds both (it is the file just checked), else a checked copy.
            if (!stageLink(s.source, s.target, program, s.hints))
                fault = stageFile(s.source, s.target, s.entry, program);
            s.staged = fault.isEmpty();
            if (s.staged)
                stagedTargets.insert(s.target);
        }
        if (!fault.isEmpty()) {
            undo();
            const QString text = QStringLiteral("文件[") + s.row.fileName + QStringLiteral("]升级没有成功：") + fault;
            fileText(text);
            if (m_view.message)
                m_view.message(kTitle, text);
            return InstallEnd::CopyFailed;
        }
        if (m_view.setProgress)
            m_view.setProgress(rows * 10, (i + 1) * 10);
    }

    // Pass 2: into place.
    for (int i = 0; i < rows; ++i) {
        Step& s = steps[i];
        if (!s.staged)
            continue;
        const QString fault = commitStaged(s.target);
        if (!fault.isEmpty()) {
            for (int j = i; j < rows; ++j)
                if (steps[j].staged)
                    QFile::remove(stagedPath(steps[j].target));
            if (m_view.message)
                m_view.message(kTitle,
                               QStringLiteral("文件[") + s.row.fileName
                                   + QStringLiteral("]正在使用中，请退出所有应用程序后再行进升级！"));
            return InstallEnd::InUse;
        }
        s.staged = false;
    }
    fileText(QStringLiteral("升级成功！"));

    for (const Step& s : steps)
        QFile::remove(s.source);
    QFile::remove(listPath);
    QFile::remove(manifestPath);
    QFile::remove(sigPath);

    // The installed client names take the delivered client.
    const ManifestEntry* clientEntry = manifest->findProgram(kClient);
    const QString client = entryPath(m_gv, kClient);
    QString runName = kClient;
    for (const QString& name : m_clientNames) {
        const QString installed = entryPath(m_gv, name);
        if (!QFileInfo(installed).isFile())
            continue;
        runName = name;
        if (QFileInfo(client).isFile())
            replaceFile(client, installed, clientEntry, true);
    }

    // Only a program that is what the package delivered, or one it did not
    // deliver at all, is started.
    const QString program = entryPath(m_gv, runName);
    const ManifestEntry* entry = manifest->findProgram(runName);
    if (!entry && runName != kClient)
        entry = clientEntry;
    if (QFileInfo(program).isFile() && (!entry || checkFile(program, *entry).isEmpty()) && m_view.start
        && m_view.start(program, m_gv))
        m_started = program;
    return InstallEnd::Installed;
}

} // namespace upd
