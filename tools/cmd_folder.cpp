// A user's program folder made from the shipped files: the client writes
// into the folder it starts in (System.ini, held sales, backups), so each
// user of an installed program has a folder of their own.

#include "tools/command.h"
#include "tools/installed_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

const char* kFolderUsage = "folder <program-folder> [--source <project dir>]";

// The [Server] lines every client's System.ini has; a database's own lines
// (DbServer, DbUser, …) are the set-up's.
const char* kSystemIni = "[Server]\r\nServer=localhost\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\n";

int cmdFolder(const QStringList& args)
{
    QString folder, source = tarvo::dw::sourceFolder();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--source") && i + 1 < args.size()) {
            source = args.at(++i);
        } else if (folder.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            folder = a;
        } else {
            err(QStringLiteral("usage: %1").arg(QLatin1String(kFolderUsage)));
            return 2;
        }
    }
    if (folder.isEmpty()) {
        err(QStringLiteral("usage: %1").arg(QLatin1String(kFolderUsage)));
        return 2;
    }
    const QString shipped = QDir(source).absoluteFilePath(QStringLiteral("program"));
    if (!QFileInfo(shipped).isDir()) {
        err(QStringLiteral("no program/ below %1 (give the project folder with --source)")
                .arg(QDir::cleanPath(source)));
        return 1;
    }
    const QString target = QDir(folder).absolutePath();
    // A folder in use keeps the user's own copies and settings.
    if (!QDir().mkpath(target) || !tarvo::dw::copyFolder(shipped, target, true)) {
        err(QStringLiteral("the shipped files could not be copied into %1").arg(target));
        return 1;
    }
    QFile ini(QDir(target).filePath(QStringLiteral("System.ini")));
    if (!ini.exists() && (!ini.open(QIODevice::WriteOnly) || ini.write(kSystemIni) < 0 || !ini.flush())) {
        err(QStringLiteral("%1 could not be written").arg(ini.fileName()));
        return 1;
    }
    out(QDir::cleanPath(target));
    return 0;
}

} // namespace

TARVO_DW_COMMAND("folder", kFolderUsage, cmdFolder);
