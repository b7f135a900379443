#pragma once

#include "updater/core/manifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace rt {
class DataStore;
}

namespace upd {

// What the installer shows and starts, given by its window.
struct InstallView {
    std::function<void(const QString&)> setFileText;
    std::function<void(int maximum, int position)> setProgress;
    std::function<void(const QString& title, const QString& text)> message;
    // Starts a program detached in folder; whether it started.
    std::function<bool(const QString& program, const QString& folder)> start;
};

enum class InstallEnd {
    NoPackageFolder,
    NoList,     // no list, or an empty one
    Incomplete, // no "end" row
    Refused,    // the signature, a row, the rule or a digest failed: nothing changed
    CopyFailed, // pass 1 failed: nothing changed
    InUse,      // a target could not be replaced: the rows before it are installed
    Installed,
};

// The updater's installation of a package the downloader completed. The
// whole package is checked first (signature, every row against the
// manifest and the path rule, every file's digest); then pass 1 copies each
// file beside its target under a temporary name and checks the copy, and
// only when every copy is there pass 2 renames them into place. A failure
// before pass 2 changes nothing.
class PackageInstall {
public:
    PackageInstall(const QString& programFolder, const QByteArray& publicKey, rt::DataStore& list, InstallView view);

    // The installed client names, in order ("System.ini" [Upgrade]
    // "ClientNames"): each is replaced from the delivered client "tarvo".
    void setClientNames(const QStringList& names) { m_clientNames = names; }

    InstallEnd run();

    // What the last run started ("" when nothing).
    QString started() const { return m_started; }

private:
    bool refuse(const QString& file, const QString& reason);
    bool isProgram(const QString& name) const;

    QString m_gv;
    QByteArray m_key;
    rt::DataStore& m_list;
    InstallView m_view;
    QStringList m_clientNames;
    QString m_started;
};

// The client names of a "ClientNames" setting: separated by "," or ";",
// trimmed; names that are no bare file name are left out.
QStringList parseClientNames(const QString& setting);

} // namespace upd
