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
//
// BM_BareQtWindowWithLoginTexts is the floor below the client's figure: the
// bare program again (--bare-texts), its window carrying the login's texts
// in the login's faces and sizes on the same kinds of widgets, exiting once
// it has painted. The goal is still measured against the empty window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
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
void BM_BareQtWindowWithLoginTexts(benchmark::State& state) { runToFirstWindow(state, g_self, {"--bare-texts"}); }
void BM_TarvoFirstWindow(benchmark::State& state) { runToFirstWindow(state, g_tarvo, {"--quit-after-first-window"}); }

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQtWindowWithLoginTexts)->Unit(benchmark::kMillisecond)->UseRealTime();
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

QFont face(const char* family, int points, bool bold = false)
{
    QFont f(QString::fromUtf8(family));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Exits once it has painted, as the client does with its login.
class PaintedExit : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_painted)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        m_painted = true;
    }

private:
    bool m_painted = false;
};

int bareTexts(int argc, char** argv)
{
    QApplication app(argc, argv);
    PaintedExit w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(379, 261);
    auto label = [&w](const char* text, const QFont& f, int x, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), &w);
        l->setFont(f);
        l->move(x, y);
    };
    label("Kelmora送货单管理系统", face("Arial", 16, true), 80, 20);
    label("brixsoft", face("华文彩云", 18), 260, 45);
    label("用户账号", face("宋体", 12), 20, 120);
    label("密码", face("宋体", 12), 200, 120);
    label("初始账号admin", face("宋体", 10), 10, 210);
    auto* users = new QComboBox(&w);
    users->setFont(face("Tahoma", 12));
    users->setGeometry(90, 115, 110, 22);
    auto* password = new QLineEdit(&w);
    password->setFont(face("宋体", 12));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(250, 115, 100, 22);
    auto* remember = new QCheckBox(QString::fromUtf8("记住密码"), &w);
    remember->setFont(face("Tahoma", 12));
    remember->move(240, 155);
    auto* ok = new QPushButton(QString::fromUtf8("确定 "), &w);
    ok->setFont(face("Arial", 12));
    ok->setGeometry(165, 200, 100, 26);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), &w);
    cancel->setFont(face("Arial", 12));
    cancel->setGeometry(268, 200, 100, 26);
    w.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--bare-window") == 0)
            return bareWindow(argc, argv);
        if (qstrcmp(argv[i], "--bare-texts") == 0)
            return bareTexts(argc, argv);
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    g_tarvo = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
