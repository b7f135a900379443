#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// A temporary program folder for one test: made the current folder (the
// runtime takes the current folder as the program folder), with a
// "System.ini" and its own per-user registry file. Everything returns to how
// it was when the object goes out of scope.
class ProgramFolder {
public:
    // iniText is written to "System.ini" as UTF-8; an empty text writes the
    // [Server] section of a local installation.
    explicit ProgramFolder(const QString& iniText = {});
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;
    // Writes a file below the folder, creating folders on the way.
    bool writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    QString registryPath() const;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QByteArray m_previousRegistry;
    bool m_hadRegistry = false;
};

// The source tree, for fixtures that ship with the tests.
QString sourcePath(const QString& relative);

// Where tests save their screenshots: "screens" in the build folder, made
// when missing; with TARVO_RENEW_SCREENS=1 the source tree's docs/screens,
// whose pictures are renewed only so.
QString screensFolder();
QString screenPath(const QString& name);

} // namespace tarvo::test
