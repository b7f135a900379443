// Start-up of the client host to its first window, against a bare Qt
// program that opens one window. Goal: tarvo takes at most 1.5 times the
// bare program's time.
//
// The bare program is this benchmark started again with --bare-window: Qt
// Widgets alone (the linker drops the runtime it uses nothing of), an empty
// window that draws no text. The difference is all the client adds: the
// runtime's libraries (SQL, printing, sealing; text conversion, barcodes
// and .xls reading load at their first use) loaded and relocated, the
// client libraries, the connect, the settings, the fonts of the login's
// texts and its paint. Those texts alone, in the login's faces, take a bare
// program about twice as long as the empty window: the font engines, their
// fontconfig matches and the shaping of Chinese text in CJK faces. Both run offscreen and exit
// as soon as their window shows (the client once the login has painted).
// TARVO_STARTUP_TRACE=1 makes the client print where its time goes. Both
// load fontconfig's configuration (the bare program only while Qt's font
// database ends, at its exit).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

QString g_self;
QString g_tarvo; // beside this program: every executable is built into one folder

void runToFirstWindow(benchmark::State& state, const QString& program, const QStringList& args)
{
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The client connects before its first window: give it a database.
    if (program == g_tarvo) {
        const QString console = QFileInfo(g_tarvo).absolutePath() + QStringLiteral("/tarvo-dw");
        // The schema comes from the project's folder, wherever the build folder lies.
        const QString source = qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                                           : QStringLiteral(TARVO_SOURCE_DIR);
        if (QProcess::execute(console, {QStringLiteral("newdb"), folder.path(), QStringLiteral("--source"), source})
            != 0) {
            state.SkipWithError("tarvo-dw newdb failed");
            return;
        }
    }
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(folder.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("the program did not reach its first window");
            return;
        }
    }
}

void BM_BareQtWindow(benchmark::State& state) { runToFirstWindow(state, g_self, {"--bare-window"}); }
void BM_TarvoFirstWindow(benchmark::State& state) { runToFirstWindow(state, g_tarvo, {"--quit-after-first-window"}); }

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarvoFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(900, 600);
    w.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--bare-window") == 0)
            return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    g_tarvo = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
