// Backing up and restoring a database of about 500 MB against a copy of its
// file made durable (copied, then synced to disk), the fair limit: a backup
// and a restore are synced too. Goals: the backup (the file copied under a
// read lock into a new file, synced) takes at most 1.5 times the synced copy
// (BM_SyncedCopy); a restore (the file checked while the pre-restore backup
// is made, then the copy into the live file under its journal, all synced,
// every page different) at most 4 times. BM_PlainCopy (not synced) and the
// restore's parts are shown for reference. Wall-clock times: a sync waits
// for the disk without using the processor.

#include "client/backup.h"
#include "frame/w_backup.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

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

void BM_Backup(benchmark::State& state)
{
    const QString source = database();
    for (auto _ : state) {
        const QString target = nextName("backup");
        QString error;
        if (!backup::backupDatabase(source, target, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

void BM_Restore(benchmark::State& state)
{
    const QString live = database();
    int turn = 0;
    chosenFile(0);
    for (auto _ : state) {
        const QString chosen = chosenFile(turn++);
        const QString before = nextName("before");
        QString error;
        const frame::RestoreStart start = frame::checkAndBackUp(chosen, live, before);
        error = start.refused + start.backupFailed;
        const bool ok = error.isEmpty() && frame::copyInto(chosen, live, &error);
        if (!ok) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        state.PauseTiming();
        QFile::remove(before);
        state.ResumeTiming();
    }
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
BENCHMARK(BM_Backup)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
