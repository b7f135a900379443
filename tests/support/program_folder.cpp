/*
 * Puts the whole process into a temporary program folder and back again. The current folder and
 * TARVO_REGISTRY belong to the process, not to the object, so the constructor saves both and the
 * destructor restores them; objects alive together must therefore go in the reverse order of their
 * making. The user registry is reloaded after each change of the variable.
 */
#include "tests/support/program_folder.h"

#include "runtime/core/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo::test {

namespace {
const char* kDefaultIni = "[Server]\r\n"
                          "Server=localhost\r\n"
                          "DbVer=0\r\n"
                          "Lang=1\r\n"
                          "SysType=1\r\n"
                          "ReadCard=0\r\n";
}

ProgramFolder::ProgramFolder(const QString& iniText)
{
    m_previousDir = QDir::currentPath();
    // Kept apart from the value, since qgetenv gives the same empty bytes for a variable that is
    // unset and one set to nothing.
    m_hadRegistry = qEnvironmentVariableIsSet("TARVO_REGISTRY");
    m_previousRegistry = qgetenv("TARVO_REGISTRY");
    writeFile("System.ini", iniText.isEmpty() ? QByteArray(kDefaultIni) : iniText.toUtf8());
    QDir::setCurrent(m_dir.path());
    qputenv("TARVO_REGISTRY", registryPath().toLocal8Bit());
    rt::Registry::user().reload();
}

ProgramFolder::~ProgramFolder()
{
    // The folder is removed with m_dir after this body, so the process leaves it first.
    QDir::setCurrent(m_previousDir);
    if (m_hadRegistry)
        qputenv("TARVO_REGISTRY", m_previousRegistry);
    else
        qunsetenv("TARVO_REGISTRY");
    rt::Registry::user().reload();
}

QString ProgramFolder::filePath(const QString& relative) const { return m_dir.filePath(relative); }

QString ProgramFolder::registryPath() const { return m_dir.filePath(".registry/registry.ini"); }

bool ProgramFolder::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString full = filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A write cut short counts as a failure too.
    return f.write(bytes) == bytes.size();
}

QByteArray ProgramFolder::readFile(const QString& relative) const
{
    QFile f(filePath(relative));
    // A missing file and an empty one look the same to the caller.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString sourcePath(const QString& relative) { return QString::fromUtf8(TARVO_SOURCE_DIR) + "/" + relative; }

QString screensFolder()
{
    const QString folder = qEnvironmentVariable("TARVO_RENEW_SCREENS") == u"1"
        ? sourcePath(QStringLiteral("docs/screens"))
        : QString::fromUtf8(TARVO_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(folder);
    return folder;
}

QString screenPath(const QString& name) { return screensFolder() + u'/' + name; }

} // namespace tarvo::test
