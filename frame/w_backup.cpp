#include "frame/w_backup.h"

#include "client/backup.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "client/startup.h"
#include "frame/list_nav.h"
#include "frame/w_frame.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/files.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>

#include <sqlite3.h>
#include <thread>

std::function<bool()> w_backup_re::copyStepHook;

namespace frame {

namespace {

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

QString errorOf(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

// A server's database is no file of this client: copying a file here would
// back up or overwrite something that is not the data.
bool databaseOnServer()
{
    const rt::Transaction& t = rt::sqlca();
    return !startup::databaseServer().isEmpty() || (t.isConnected() && t.databasePath().isEmpty());
}

} // namespace

BackupPaths backupPaths(const QDateTime& moment)
{
    const QString server = rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Server"),
                                             QStringLiteral("Server"), QStringLiteral("localhost"));
    const backup::Files files = backup::backupFiles(server, rt::currentDirectory(), moment);
    BackupPaths p;
    p.database = rt::resolvePath(files.source);
    p.backup = rt::resolvePath(files.target);
    p.folder = QFileInfo(p.backup).absolutePath();
    return p;
}

QString checkRestoreFile(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件不存在");
    Db d;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return errorOf(d.db);
    // Read through a mapping of the file rather than a read call per page:
    // half the time of the check, which walks every page. The file is a
    // backup nobody writes; SQLite maps no more than the file holds.
    sqlite3_exec(d.db, qPrintable(QStringLiteral("PRAGMA mmap_size = %1").arg(QFileInfo(file).size())), nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
        return errorOf(d.db);
    QString verdict;
    if (sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        verdict = errorOf(d.db);
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok"))
        return verdict.isEmpty() ? QStringLiteral("不是数据库文件") : verdict;
    // The file's own schema, asked through SQLite's API (table names match
    // without regard to case there).
    for (const char* table : {"T_User", "T_Sys_Option", "T_Menu"}) {
        if (sqlite3_table_column_metadata(d.db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return QStringLiteral("不是本系统的数据库（缺少 %1）").arg(QLatin1String(table));
    }
    return QString();
}

RestoreStart checkAndBackUp(const QString& chosen, const QString& live, const QString& before)
{
    RestoreStart r;
    std::thread check([&] { r.refused = checkRestoreFile(chosen); });
    QString error;
    const bool backedUp = backup::backupDatabase(live, before, &error);
    check.join();
    if (!backedUp)
        r.backupFailed = error.isEmpty() ? QStringLiteral("备份失败") : error;
    else if (!r.refused.isEmpty())
        QFile::remove(before);
    return r;
}

bool copyInto(const QString& source, const QString& target, QString* error, const std::function<bool()>& afterStep)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // In place behind a journal of our own writing where the file allows
    // it: about a copy of the old file into the journal and one of the new
    // into the file, where SQLite's online backup takes several passes
    // through its page cache for every page.
    switch (backup::overwriteDatabase(source, target, error, afterStep)) {
    case backup::Overwrite::Done: return true;
    case backup::Overwrite::Failed: return false;
    case backup::Overwrite::NotPossible: break;
    }
    Db src, dst;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(errorOf(src.db));
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(errorOf(dst.db));
    sqlite3_busy_timeout(dst.db, 10000);
    // Set here rather than left to the library's build: the copy rewrites
    // every page, so a failure or a power cut midway must find the old pages
    // in a rollback journal synced before the file is touched (a WAL
    // database keeps its own mode, which is as safe). The larger cache
    // holds more of the copy between the journal's syncs, which are then
    // fewer; it is given back when the connection closes.
    if (sqlite3_exec(dst.db, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return fail(errorOf(dst.db));
    {
        sqlite3_stmt* st = nullptr;
        QString mode;
        if (sqlite3_prepare_v2(dst.db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
        sqlite3_finalize(st);
        if (mode != QLatin1String("wal") && mode != QLatin1String("delete")
            && sqlite3_exec(dst.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(errorOf(dst.db));
    }
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b)
        return fail(errorOf(dst.db));
    // The destination's write transaction spans every step; finishing before
    // the last one rolls it back.
    int rc;
    int waits = 0;
    bool abandoned = false;
    do {
        rc = sqlite3_backup_step(b, afterStep ? 8 : -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
        if (rc == SQLITE_OK && afterStep && !afterStep()) {
            abandoned = true;
            break;
        }
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 200));
    sqlite3_backup_finish(b);
    if (abandoned)
        return fail(QStringLiteral("复制中断"));
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

} // namespace frame

// --- w_backup ---------------------------------------------------------------

w_backup::w_backup()
{
    setTitle(QStringLiteral("数据备份"));
    setFixedSizeUnits(2619, 700);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 55, 48, 2514, 332, 0, KeepFont},    {Progress, "hpb_1", "", 101, 136, 2414, 192},
        {Button, "cb_backup", "数据备份", 1102, 468, 457, 128}, {Button, "cb_restore", "数据恢复", 1591, 468, 457, 128},
        {Button, "cb_close", "关闭", 2080, 468, 457, 128},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("hpb_1", hpb_1)
        .bind("cb_backup", cb_backup)
        .bind("cb_restore", cb_restore)
        .bind("cb_close", cb_close);
    cb_backup->onClicked = [this] { fu_backup(); };
    cb_restore->onClicked = [] { rt::open(QStringLiteral("w_backup_re")); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_backup::open()
{
    setTitle(f_lang(title()));
    cb_backup->setText(f_lang(cb_backup->text()));
    cb_restore->setText(f_lang(cb_restore->text()));
}

int w_backup::fu_backup()
{
    if (frame::databaseOnServer()) {
        frame::inform(QStringLiteral(
            "数据库备份没有成功！数据库在数据库服务器上，不是本机的文件，请在服务器上用 pg_dump 备份。"));
        return 1;
    }
    if (gv_dbver != QLatin1String("1")) {
        frame::inform(
            QStringLiteral("数据库备份没有成功！本机设置 DbVer 为 %1，只有 1 时备份数据库文件。").arg(gv_dbver));
        return 1;
    }
    const frame::BackupPaths p = frame::backupPaths(rt::now());
    QString error;
    if (!backup::backupDatabase(p.database, p.backup, &error)) {
        frame::inform(QStringLiteral("数据库备份没有成功！") + error);
        return 1;
    }
    hpb_1->setMaxPosition(100);
    hpb_1->setPosition(0);
    hpb_1->show();
    for (int i = 1; i <= 100; ++i)
        hpb_1->setPosition(i);
    frame::inform(QStringLiteral("数据备份成功！"));
    rt::close(this);
    return 1;
}

// --- w_backup_re ------------------------------------------------------------

w_backup_re::w_backup_re()
{
    setTitle(QStringLiteral("数据还原"));
    setFixedSizeUnits(2619, 1424);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 50, 20, 2514, 1072, 0, KeepFont}, {Text, "st_1", "请选择要还原的文件：", 101, 96, 745, 72},
        {Grid, "dw_file", "dw_file", 101, 188, 2409, 864},    {Button, "cb_restore", "数据恢复", 878, 1152, 457, 128},
        {Button, "cb_close", "关闭", 1367, 1152, 457, 128},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("dw_file", dw_file)
        .bind("cb_restore", cb_restore)
        .bind("cb_close", cb_close);
    frame::useListGridRules(*dw_file);
    cb_restore->onClicked = [this] { cb_restore_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_backup_re::open()
{
    setTitle(f_lang(title()));
    cb_restore->setText(f_lang(cb_restore->text()));
    cb_close->setText(f_lang(cb_close->text()));
    fu_loadfile();
}

int w_backup_re::fu_loadfile()
{
    dw_file->reset();
    const QDir folder(frame::backupPaths(rt::now()).folder);
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (!f.fileName().endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
            continue;
        const int row = dw_file->insertRow(0);
        dw_file->setItem(row, QStringLiteral("BackFile"), rt::Value(f.fileName()));
    }
    dw_file->setSort(QStringLiteral("BackFile D"));
    dw_file->sort();
    dw_file->resetUpdate();
    if (dw_file->rowCount() > 0)
        frame::highlightOnly(*dw_file, 1);
    dw_file->setFocus(Qt::OtherFocusReason);
    return 1;
}

void w_backup_re::cb_restore_clicked()
{
    if (frame::databaseOnServer()) {
        frame::inform(QStringLiteral(
            "数据还原没有成功！数据库在数据库服务器上，不能用本机的备份文件还原，请在服务器上用它的工具还原。"));
        return;
    }
    const int row = dw_file->getRow();
    if (row < 1 || row > dw_file->rowCount())
        return;
    if (rt::messageBox(gs_msgtitle,
                       QStringLiteral("数据恢复是非常危险的操作，会导致当前系统的数据被覆盖，您确定要恢复吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 1)
        != 1)
        return;
    const QDateTime moment = rt::now();
    const frame::BackupPaths p = frame::backupPaths(moment);
    const QString name = dw_file->getItemString(row, QStringLiteral("backfile")).trimmed();
    const QString chosen = QDir(p.folder).filePath(name);
    // Only a file of the folder itself: a name is no path.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || QFileInfo(chosen).absolutePath() != p.folder) {
        frame::inform(QStringLiteral("数据还原没有成功！无效的文件名：%1").arg(name));
        return;
    }
    rt::Transaction& t = rt::sqlca();
    if (t.inUnitOfWork()) {
        frame::inform(QStringLiteral("数据还原没有成功！数据库正在保存数据，请稍后再试。"));
        return;
    }
    const QString live = t.isConnected() ? t.databasePath() : p.database;
    const QString before = p.folder + QStringLiteral("/DB") + moment.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral("恢复前备份.mdb");
    const frame::RestoreStart start = frame::checkAndBackUp(chosen, live, before);
    if (!start.refused.isEmpty()) {
        frame::inform(QStringLiteral("数据还原没有成功！%1：%2").arg(name, start.refused));
        return;
    }
    if (!start.backupFailed.isEmpty()) {
        frame::inform(QStringLiteral("数据还原没有成功！无法保存还原前的备份：") + start.backupFailed);
        return;
    }
    QString error;
    t.disconnect();
    const bool copied = frame::copyInto(chosen, live, &error, copyStepHook);
    if (t.connect() != 0) {
        frame::inform(QStringLiteral("数据库无法重新连接，程序将退出。还原前的数据保存在：%1").arg(before));
        rt::halt();
    }
    if (!copied) {
        frame::inform(QStringLiteral("数据还原没有成功！") + error);
        return;
    }
    QList<rt::Value> users;
    if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE LoginID = ?"), {rt::Value(gs_userid)}, users)
        != 0) {
        frame::inform(QStringLiteral("数据库无法读取，程序将退出。还原前的数据保存在：%1").arg(before));
        rt::halt();
    }
    frame::inform(QStringLiteral("数据还原成功！"));
    // Menus and rights come from the restored data, as after a new login.
    if (auto* desk = qobject_cast<w_frame*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_frame")))) {
        desk->fu_loadmenu();
        if (desk->dw_menu->rowCount() >= 1)
            desk->fu_setdesk(1);
    }
}
