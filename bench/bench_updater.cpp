// The downloader and the updater against their bare operations.
// Goals: fetching a 200 MB file over loopback and checking it (streamed to a
// temporary file, hashed on the way, size and digest compared) takes at most
// 1.3 times the bare fetch of the same file into a file; installing a
// package of 2,000 small files (signature, the rule and digest of every
// row, two passes) takes at most 2 times copying the 2,000 files.

#include "runtime/dw/datastore.h"
#include "tests/support/http_server.h"
#include "updater/core/fetch.h"
#include "updater/core/install.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/publish.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Pairs each updater operation with a plain one over the same data: a fetch from a local HTTP
// server, and the placing of 2,000 files in a program folder. The server, the signed package and
// the temporary folder are built once on first use and shared by the benchmarks. The program
// folder is rebuilt before every iteration while the clock is stopped. Each benchmark checks its
// result and reports an error when the work was not done in full.
constexpr int kFetchBytes = 200 * 1024 * 1024;
constexpr int kFiles = 2000;
constexpr int kFileBytes = 4096;

QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application, hence the statics.
    static int argc = 1;
    static char name[] = "bench_updater";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

tarvo::test::HttpServer& server()
{
    static tarvo::test::HttpServer s(true);
    // The static's initialiser runs once, so the 200 MB body is built and routed on the first call
    // only.
    static bool routed = [] {
        // One byte in each 4096 is set, so every such block is written to; the value wraps, block
        // 256 getting 0 again. The other bytes are left as they were, so the digest can't be known
        // in advance.
        QByteArray body(kFetchBytes, Qt::Uninitialized);
        for (int i = 0; i < body.size(); i += 4096)
            body[i] = char(i / 4096);
        s.route(QStringLiteral("/big.bin"), tarvo::test::HttpReply::ok(body));
        return true;
    }();
    (void)routed;
    return s;
}

void BM_BareFetch(benchmark::State& state)
{
    // Called before server(), so the application is built first and, statics being destroyed in
    // reverse, outlives the server.
    app();
    const QUrl url(server().url(QStringLiteral("/big.bin")));
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    for (auto _ : state) {
        QFile out(dir().path() + QStringLiteral("/bare.bin"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QNetworkReply* reply = nam.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { out.write(reply->readAll()); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Takes whatever is still buffered after the last readyRead, before the size is checked.
        out.write(reply->readAll());
        out.close();
        reply->deleteLater();
        if (out.size() != kFetchBytes)
            state.SkipWithError("short fetch");
    }
    // iterations() is 64 bits wide, which the product needs: 11 fetches already make 2,306,867,200
    // bytes, past a 32-bit int.
    state.SetBytesProcessed(state.iterations() * kFetchBytes);
}
// Wall time is used because a fetch mostly waits, which CPU time would leave out. The minimum of
// three seconds lets the large fetch repeat.
BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_CheckedFetch(benchmark::State& state)
{
    app();
    const QUrl url(server().url(QStringLiteral("/big.bin")));
    upd::Fetcher fetcher;
    upd::FetchLimits limits;
    // The limit is exactly the body's size, so the fetch runs right at its bound.
    limits.maxBytes = kFetchBytes;
    QByteArray expected;
    for (auto _ : state) {
        const QString temp = dir().path() + QStringLiteral("/.big.bin.tarvo-part");
        const upd::FetchResult r = fetcher.fetch(url, temp, limits);
        // The first fetch supplies the digest and later ones must match it; the first is judged by
        // ok and its byte count.
        if (expected.isEmpty())
            expected = r.sha256;
        if (!r.ok || r.bytes != kFetchBytes || r.sha256 != expected)
            state.SkipWithError("fetch failed");
        // QFile::rename won't replace an existing file, so the last iteration's result has to go
        // first.
        QFile::remove(dir().path() + QStringLiteral("/checked.bin"));
        QFile::rename(temp, dir().path() + QStringLiteral("/checked.bin"));
    }
    state.SetBytesProcessed(state.iterations() * kFetchBytes);
}
BENCHMARK(BM_CheckedFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

QByteArray fileBytes(int n)
{
    QByteArray b(kFileBytes, char('a' + n % 26));
    // Eight bytes replace eight, so the size stays 4096 while every file differs: n = 27 is filled
    // with 'b' and starts with 00000027.
    b.replace(0, 8, QByteArray::number(n).rightJustified(8, '0'));
    return b;
}

// The package as the downloader leaves it; once.
struct Package {
    QString source;
    // Initialised before the constructor body runs, so the key is ready for signing there;
    // BM_Install passes the public half of the same pair.
    upd::KeyPair key = upd::generateKeyPair();
    Package()
    {
        source = dir().path() + QStringLiteral("/package");
        QDir().mkpath(source);
        QList<upd::PackageRow> rows;
        QString list;
        for (int n = 0; n < kFiles; ++n) {
            const QString name = QStringLiteral("f%1.dat").arg(n);
            // Odd files go to the data folder and even ones to the program folder itself, 1,000
            // each. BM_BareCopies repeats this split and must change with it.
            const QString path = n % 2 ? QStringLiteral("\\data\\") : QString();
            QFile f(source + u'/' + name);
            f.open(QIODevice::WriteOnly);
            f.write(fileBytes(n));
            rows.append({QString(), name, path, QStringLiteral("1")});
            // Carries the same four columns as the row above, the first empty: n = 3 gives tab,
            // f3.dat, tab, \data\, tab, 1.
            list += QStringLiteral("\t%1\t%2\t1\r\n").arg(name, path);
        }
        list += QStringLiteral("\tend\t\t\r\n");
        // Each data file was closed at the end of its round, so its bytes are on disk by now. The
        // list file is written only afterwards.
        const auto m = upd::manifestForFolder(source, rows);
        upd::writeSignedManifest(source, *m, key.secretKey);
        QFile f(source + QStringLiteral("/upgrade.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(list.toUtf8());
    }
};

Package& package()
{
    static Package p;
    return p;
}

// A program folder whose UpGrade folder holds the package again.
QString freshProgramFolder(bool withPackage)
{
    const QString prog = dir().path() + QStringLiteral("/prog");
    QDir(prog).removeRecursively();
    // Opening a file for writing doesn't create its folder, so data must exist before the bare
    // copies write there.
    QDir().mkpath(prog + QStringLiteral("/data"));
    if (withPackage) {
        QDir().mkpath(prog + QStringLiteral("/UpGrade"));
        // Takes every file listed in the source folder, so upgrade.txt comes along with the data
        // files.
        for (const QString& f : QDir(package().source).entryList(QDir::Files)) {
            QFile in(package().source + u'/' + f);
            QFile out(prog + QStringLiteral("/UpGrade/") + f);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                out.write(in.readAll());
        }
    }
    return prog;
}

void BM_BareCopies(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString prog = freshProgramFolder(false);
        state.ResumeTiming();
        for (int n = 0; n < kFiles; ++n) {
            const QString name = QStringLiteral("f%1.dat").arg(n);
            QFile in(package().source + u'/' + name);
            QFile out(prog + (n % 2 ? QStringLiteral("/data/") : QStringLiteral("/")) + name);
            // Checked left to right: the output is opened only once the input is, and a short
            // write counts as a failure too.
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
                || out.write(in.readAll()) != kFileBytes)
                state.SkipWithError("copy failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BareCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Install(benchmark::State& state)
{
    // Runs ahead of setDataObject, which picks its layout by name, and stays outside the timed
    // loop.
    upd::registerLayouts();
    for (auto _ : state) {
        state.PauseTiming();
        const QString prog = freshProgramFolder(true);
        rt::DataStore list;
        list.setDataObject(QStringLiteral("dw_upgrade"));
        // Built while the clock is stopped, as is the package copy, so neither counts towards the
        // install time.
        upd::PackageInstall install(prog, package().key.publicKey, list, {});
        state.ResumeTiming();
        if (install.run() != upd::InstallEnd::Installed)
            state.SkipWithError("not installed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
