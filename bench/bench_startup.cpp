// Start-up of the client host to its first window, against a bare Qt
// program that opens one window with the login's texts. Goal: tarvo takes
// at most 1.2 times that floor, wall and processor (the child's), in the
// pairs of bench_ab.h (BM_FirstWindowVsFloor).
//
// The floor is this benchmark started again with --bare-texts: Qt Widgets
// alone (the linker drops the runtime it uses nothing of), a window carrying
// the login's texts in the login's faces and sizes on the same kinds of
// widgets, exiting once it has painted. Font loading and shaping (the font
// engines, their fontconfig matches, Chinese text in CJK faces) are the same
// for any program that shows those texts; they alone take about twice the
// empty window (--bare-window, BM_FloorVsBareQtWindow). What the client adds
// beyond the floor: the runtime's libraries loaded and relocated, the
// application library (the others load once the login has painted), the
// connect, the settings and the login's user list. Both run
// offscreen and exit once painted. TARVO_STARTUP_TRACE=1 makes the client
// print where its time goes.

#include "bench/bench_ab.h"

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

// A folder with the database the client connects to before its first
// window; "" when it could not be made.
bool makeDatabase(const QTemporaryDir& folder)
{
    const QString console = QFileInfo(g_tarvo).absolutePath() + QStringLiteral("/tarvo-dw");
    // The schema comes from the project's folder, wherever the build folder lies.
    const QString source = qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                                         : QStringLiteral(TARVO_SOURCE_DIR);
    return QProcess::execute(console, {QStringLiteral("newdb"), folder.path(), QStringLiteral("--source"), source})
        == 0;
}

// One start of the program in folder to its first window.
benchab::Side firstWindow(const QString& program, const QStringList& args, const QTemporaryDir& folder)
{
    benchab::Side s;
    s.round = [program, args, &folder] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setWorkingDirectory(folder.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            ? QString()
            : QStringLiteral("%1 did not reach its first window").arg(QFileInfo(program).fileName());
    };
    return s;
}

// A: the client to its painted login; B: the floor, the bare window with the
// login's texts in the login's faces.
void BM_FirstWindowVsFloor(benchmark::State& state)
{
    QTemporaryDir folder;
    if (!makeDatabase(folder)) {
        state.SkipWithError("tarvo-dw newdb failed");
        return;
    }
    benchab::compare(state, "BM_FirstWindowVsFloor", firstWindow(g_tarvo, {"--quit-after-first-window"}, folder),
                     firstWindow(g_self, {"--bare-texts"}, folder));
}

// The empty window, for reference: what the login's texts cost the floor.
void BM_FloorVsBareQtWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    benchab::compare(state, "BM_FloorVsBareQtWindow", firstWindow(g_self, {"--bare-texts"}, folder),
                     firstWindow(g_self, {"--bare-window"}, folder));
}

BENCHMARK(BM_FirstWindowVsFloor)->Apply(benchab::pairs);
BENCHMARK(BM_FloorVsBareQtWindow)->Apply(benchab::pairs);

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
