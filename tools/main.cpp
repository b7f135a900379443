#include "tools/command.h"

#include "runtime/app/libraries.h"
#include "runtime/core/libraryfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <cstdio>
#include <vector>

namespace tarvo::dw {

namespace {
struct Entry {
    const char* usage;
    CommandFn fn;
};
QMap<QString, Entry>& commands()
{
    static QMap<QString, Entry> m;
    return m;
}
} // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFn fn)
{
    commands().insert(QString::fromUtf8(name), {usage, fn});
}

void out(const QString& line)
{
    const QByteArray b = line.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), stdout);
    std::fputc('\n', stdout);
}

void err(const QString& line)
{
    const QByteArray b = line.toUtf8();
    std::fwrite(b.constData(), 1, b.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace tarvo::dw

int main(int argc, char** argv)
{
    using namespace tarvo::dw;
    // Layout work measures text and shot draws a widget, so a widget
    // application is needed; offscreen is enough.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would take "--style IID" (print) as its widget style: the
    // commands get the arguments as given, Qt gets them without that pair.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::vector<char*> qtArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if ((a == "--style" || a == "-style") && i + 1 < argc)
            ++i;
        else
            qtArgv.push_back(argv[i]);
    }
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    if (args.isEmpty() || !commands().contains(args.first())) {
        err("usage: tarvo-dw <command> ...");
        for (auto it = commands().cbegin(); it != commands().cend(); ++it)
            err("  tarvo-dw " + QString::fromUtf8(it->usage));
        return 2;
    }
    // Client libraries built beside the console make their global functions
    // and layouts reachable by name, as in the client.
    const QString binDir = QCoreApplication::applicationDirPath();
    for (const QString& name : rt::clientSearchList()) {
        if (QFile::exists(binDir + u'/' + rt::libraryFile(name)))
            rt::loadLibrary(name, binDir);
    }
    const Entry e = commands().value(args.takeFirst());
    return e.fn(args);
}
