#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QDateTime>
#include <functional>

class QGroupBox;
class QLabel;

namespace frame {

// The database file of the connection and the backup file of a moment, as
// the backup on exit names them for the "Server" setting.
struct BackupPaths {
    QString database; // resolved
    QString backup;   // resolved
    QString folder;   // the "Backup" folder, resolved
};
BackupPaths backupPaths(const QDateTime& moment);

// Whether file is an SQLite database that passes quick_check and holds the
// tables every installation has; "" or why not.
QString checkRestoreFile(const QString& file);

// Before a restore: chosen checked (checkRestoreFile) while live is backed
// up to the new file before, at the same time, as the check mostly
// computes and the backup mostly waits for the disk. Neither touches live.
// A refused file takes the backup away again. refused and backupFailed say
// why; both empty when the restore may go on.
struct RestoreStart {
    QString refused;
    QString backupFailed;
};
RestoreStart checkAndBackUp(const QString& chosen, const QString& live, const QString& before);

// Copies source into the live database file target in place behind a
// rollback journal (backup::overwriteDatabase), or where that cannot be
// done with SQLite's online backup as one write transaction: either way a
// failure leaves the old content, and the file is never deleted or renamed.
// afterStep (tests) runs between steps; false from it abandons the copy.
bool copyInto(const QString& source, const QString& target, QString* error,
              const std::function<bool()>& afterStep = {});

} // namespace frame

// Backs the database file up on demand, as the client does when it ends;
// a server's database is backed up with the server's tools instead.
class w_backup : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_backup();

    void open() override;
    int fu_backup();

    QGroupBox* gb_1 = nullptr;
    rt::ProgressBar* hpb_1 = nullptr;
    rt::CommandButton* cb_backup = nullptr;
    rt::CommandButton* cb_restore = nullptr;
    rt::CommandButton* cb_close = nullptr;
};

// Restores a backup of the connected database's "Backup" folder into the
// database file; with a server it copies nothing and says so.
class w_backup_re : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_backup_re();

    void open() override;
    int fu_loadfile();
    void cb_restore_clicked();

    QGroupBox* gb_1 = nullptr;
    QLabel* st_1 = nullptr;
    rt::DataWindow* dw_file = nullptr;
    rt::CommandButton* cb_restore = nullptr;
    rt::CommandButton* cb_close = nullptr;

    // Tests: runs between the steps of the copy; false abandons it.
    static std::function<bool()> copyStepHook;
};
