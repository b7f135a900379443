#include "tests/support/database.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtDebug>

namespace tarvo::test {

namespace {

// The built databases of this process, one without and one with the demo firm.
QString builtDatabase(bool demo)
{
    static QTemporaryDir dir;
    static QString built[2];
    QString& path = built[demo ? 1 : 0];
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    const QString file = dir.filePath(demo ? QStringLiteral("demo.db") : QStringLiteral("plain.db"));
    QFile::remove(file);
    const QString db = QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/db");
    QString error;
    if (!rt::createDatabase(file, rt::databaseScripts(db, demo), &error)) {
        qWarning().noquote() << "freshDatabase:" << error;
        return {};
    }
    path = file;
    return path;
}

} // namespace

bool freshDatabase(const QString& file, bool demo)
{
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected())
        t.disconnect();
    const QString source = builtDatabase(demo);
    if (source.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    if (!QFile::copy(source, file)) {
        qWarning().noquote() << "freshDatabase: cannot copy the database to" << file;
        return false;
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (t.connect(QFileInfo(file).absoluteFilePath()) != 0) {
        qWarning().noquote() << "freshDatabase: connect failed:" << t.sqlErrText();
        return false;
    }
    return true;
}

} // namespace tarvo::test
