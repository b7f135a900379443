#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <cstdio>

// The client host: loads the client libraries of the search list by name,
// from the folder of this program, in order.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList searchList = {"delivo", "frame", "brix_public", "bizcore", "pos", "repdesign"};
    const QString binDir = QCoreApplication::applicationDirPath();
    int missing = 0;
    for (const QString& name : searchList) {
        QLibrary lib(QDir(binDir).filePath("lib" + name));
        if (!lib.load()) {
            std::fprintf(stderr, "tarvo: library %s could not be loaded: %s\n", qPrintable(name),
                         qPrintable(lib.errorString()));
            ++missing;
        }
    }
    return missing ? 1 : 0;
}
