#pragma once

#include "updater/core/fetch.h"
#include "updater/core/manifest.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace rt {
class DataStore;
}

namespace upd {

// The downloader's run: fetches every file "UpGrade\file.txt" lists into
// "UpGrade\", records each in "UpGrade\upgrade.txt" and closes that list
// with the "end" row once every file is there. Nothing is fetched before
// the package's signed manifest has verified; each file goes to a
// temporary file, is checked against the manifest, and only then takes its
// name and its record. A run cut short resumes at the next start; recorded
// files are checked again. The updater in the program folder is refreshed
// only against its manifest entry, and the old one stays until the new one
// has been checked.
class PackageDownload {
public:
    // list: the grid of the list to fetch (dw_file); fetched: the grid of
    // the list fetched (dw_upgrade); both of layout dw_upgrade. progress
    // gets each progress line.
    PackageDownload(const QString& programFolder, const QByteArray& publicKey, rt::DataStore& list,
                    rt::DataStore& fetched, std::function<void(const QString&)> progress);

    // Tests shorten the wait for a stalled server.
    void setStallMs(int ms) { m_stallMs = ms; }

    // 0 when there was nothing to do or the package is not complete yet,
    // 1 when the run ended with the package marked complete.
    int run();

private:
    void say(const QString& line);
    bool fetchManifest(const QString& folder, const QString& base);
    bool fetchRow(const QString& folder, int row);
    void refreshUpdater(const QString& folder, const QString& base);
    QString fetchChecked(const QString& url, const QString& temp, const ManifestEntry& entry);

    QString m_gv;
    QByteArray m_key;
    rt::DataStore& m_list;
    rt::DataStore& m_fetched;
    std::function<void(const QString&)> m_progress;
    int m_stallMs = 30000;
    Fetcher m_fetcher;
    Manifest m_manifest;
};

// "hh:mm:ss" of the runtime's clock.
QString clockTime();

} // namespace upd
