// Backing up and restoring a database of about 500 MB against copies of its
// file made durable (copied, then synced to disk), the fair limit: a backup
// and a restore are synced too. Goals, in the pairs of bench_ab.h: the
// backup (the file copied under a read lock into a new file, synced) takes
// at most 1.1 times one synced copy (BM_BackupVsSyncedCopy); a restore (the
// file checked while the pre-restore backup is made, then the copy into the
// live file, all synced, every page different) at most 1.2 times the synced
// copies its steps must make (BM_RestoreVsSyncedCopies), and no copy more.
// Those are three: the safety copy of the live file, which the user keeps;
// the rollback journal of the old pages, without which a crash midway would
// leave any client a torn live file (the safety copy cannot stand in: a
// connection recovers only from a hot journal, and the file is written in
// place because clients stay connected to it); and the restored file.
// BM_RestoreVsTwoCopies shows the restore against the first and last alone.
// BM_PlainCopy (not synced), BM_SyncedCopy and the restore's parts are shown
// for reference. Wall-clock times count: a sync waits for the disk without
// using the processor.

#include "client/backup.h"
#include "frame/w_backup.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "bench/bench_ab.h"

#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMegabytes = 500;

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

// A database of the tables a restore looks for, filled to the size with
// random rows: two of them differ in every page.
QString makeDatabase(const QString& name)
{
    const QString file = dir().filePath(name);
    QFile(file).open(QIODevice::WriteOnly);
    rt::Transaction t;
    t.connect(file);
    t.executeScript(
        QStringLiteral(
            "CREATE TABLE T_User (IID TEXT); CREATE TABLE T_Sys_Option (IID TEXT); CREATE TABLE T_Menu (IID INTEGER);"
            "CREATE TABLE T_BillDetail (IID INTEGER PRIMARY KEY, Payload TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO T_BillDetail SELECT i, hex(randomblob(480)) FROM n")
            .arg(kMegabytes * 1024));
    t.commit();
    t.disconnect();
    return file;
}

const QString& database()
{
    static const QString file = makeDatabase(QStringLiteral("live.mdb"));
    return file;
}

// The backups a restore takes turns with: each differs from the live file
// in every page, so that every page is journalled and written.
const QString& chosenFile(int turn)
{
    static const QString files[2] = {makeDatabase(QStringLiteral("chosen1.mdb")),
                                     makeDatabase(QStringLiteral("chosen2.mdb"))};
    return files[turn % 2];
}

int g_serial = 0;
QString nextName(const char* stem)
{
    return dir().filePath(QStringLiteral("%1%2.mdb").arg(QLatin1String(stem)).arg(++g_serial));
}

void BM_PlainCopy(benchmark::State& state)
{
    const QString source = database();
    for (auto _ : state) {
        const QString target = nextName("copy");
        benchmark::DoNotOptimize(QFile::copy(source, target));
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

void BM_SyncedCopy(benchmark::State& state)
{
    const QString source = database();
    for (auto _ : state) {
        const QString target = nextName("synced");
        QFile::copy(source, target);
        QFile f(target);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) {
            state.SkipWithError("the copy could not be synced");
            break;
        }
        f.close();
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

// One synced copy of source into a new file, gone again untimed.
benchab::Side syncedCopy(const QString& source)
{
    auto target = std::make_shared<QString>();
    benchab::Side s;
    s.prepare = [target] { *target = nextName("synced"); };
    s.round = [source, target] {
        QFile::copy(source, *target);
        QFile f(*target);
        return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0
            ? QString()
            : QStringLiteral("the copy could not be synced");
    };
    s.release = [target] {
        QFile::remove(*target);
        return QString();
    };
    return s;
}

// A: the backup; B: one synced copy of the same file.
void BM_BackupVsSyncedCopy(benchmark::State& state)
{
    const QString source = database();
    auto target = std::make_shared<QString>();
    benchab::Side b;
    b.prepare = [target] { *target = nextName("backup"); };
    b.round = [source, target] {
        QString error;
        return backup::backupDatabase(source, *target, &error)
            ? QString()
            : (error.isEmpty() ? QStringLiteral("no backup") : error);
    };
    b.release = [target] {
        QFile::remove(*target);
        return QString();
    };
    benchab::compare(state, "BM_BackupVsSyncedCopy", b, syncedCopy(source), {1, 15});
}

// The restore of a file differing in every page, taking turns between the
// two chosen files.
benchab::Side restoreSide(const QString& live)
{
    auto turn = std::make_shared<int>(0);
    auto before = std::make_shared<QString>();
    benchab::Side restore;
    restore.prepare = [before] { *before = nextName("before"); };
    restore.round = [live, turn, before] {
        const QString chosen = chosenFile((*turn)++);
        const frame::RestoreStart start = frame::checkAndBackUp(chosen, live, *before);
        QString error = start.refused + start.backupFailed;
        if (error.isEmpty() && !frame::copyInto(chosen, live, &error) && error.isEmpty())
            error = QStringLiteral("the restore failed");
        return error;
    };
    restore.release = [before] {
        QFile::remove(*before);
        return QString();
    };
    return restore;
}

// Synced copies made one after another, as one side.
benchab::Side inTurn(const QList<benchab::Side>& sides)
{
    benchab::Side all;
    all.prepare = [sides] {
        for (const benchab::Side& s : sides)
            s.prepare();
    };
    all.round = [sides] {
        for (const benchab::Side& s : sides)
            if (QString e = s.round(); !e.isEmpty())
                return e;
        return QString();
    };
    all.release = [sides] {
        QString e;
        for (const benchab::Side& s : sides)
            e += s.release();
        return e;
    };
    return all;
}

// A: the restore; B: the synced copies its steps must make, the safety copy
// of the live file, the journal of its old pages and the restored file.
void BM_RestoreVsSyncedCopies(benchmark::State& state)
{
    const QString live = database();
    benchab::compare(state, "BM_RestoreVsSyncedCopies", restoreSide(live),
                     inTurn({syncedCopy(live), syncedCopy(live), syncedCopy(chosenFile(0))}), {1, 15});
}

// For reference: the restore against the safety copy and the restored file
// alone, without the journal.
void BM_RestoreVsTwoCopies(benchmark::State& state)
{
    const QString live = database();
    benchab::compare(state, "BM_RestoreVsTwoCopies", restoreSide(live),
                     inTurn({syncedCopy(live), syncedCopy(chosenFile(0))}), {1, 15});
}

// The restore's parts, to see where its time goes.
void BM_Check(benchmark::State& state)
{
    const QString live = database();
    for (auto _ : state)
        benchmark::DoNotOptimize(frame::checkRestoreFile(live));
}

void BM_CheckAndBackUp(benchmark::State& state)
{
    const QString live = database();
    const QString chosen = chosenFile(0);
    for (auto _ : state) {
        const QString before = nextName("before");
        const frame::RestoreStart start = frame::checkAndBackUp(chosen, live, before);
        if (!start.refused.isEmpty() || !start.backupFailed.isEmpty()) {
            state.SkipWithError((start.refused + start.backupFailed).toUtf8().constData());
            break;
        }
        state.PauseTiming();
        QFile::remove(before);
        state.ResumeTiming();
    }
}

void BM_CopyInto(benchmark::State& state)
{
    const QString live = database();
    int turn = 0;
    chosenFile(0);
    for (auto _ : state) {
        QString error;
        if (!frame::copyInto(chosenFile(turn++), live, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_Check)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckAndBackUp)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyInto)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyncedCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupVsSyncedCopy)->Apply(benchab::pairs);
BENCHMARK(BM_RestoreVsSyncedCopies)->Apply(benchab::pairs);
BENCHMARK(BM_RestoreVsTwoCopies)->Apply(benchab::pairs);
