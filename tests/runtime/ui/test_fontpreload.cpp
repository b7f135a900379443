#include "runtime/ui/fontpreload.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QThread>
#include <QtTest>

namespace {

struct Face {
    const char* family;
    int points;
    bool bold;
    const char* text;
};

// Faces a first window asks for: none of them installed under that name,
// Chinese text in Latin faces, so each goes through the font configuration's
// substitutes and fallbacks.
const Face kFaces[] = {
    {"Arial", 16, true, "Kelmora送货单管理系统"},
    {"华文彩云", 18, false, "brixsoft"},
    {"宋体", 12, false, "用户账号"},
    {"Tahoma", 12, false, "记住密码"},
    {"Arial", 12, false, "确定 取消"},
};

QString resolved(const Face& face)
{
    QFont font(QString::fromUtf8(face.family));
    font.setPointSize(face.points);
    font.setBold(face.bold);
    const QFontMetrics metrics(font);
    return QFontInfo(font).family() + QLatin1Char('/')
        + QString::number(metrics.horizontalAdvance(QString::fromUtf8(face.text)));
}

QStringList resolvedAll()
{
    QStringList out;
    for (const Face& face : kFaces)
        out << resolved(face);
    return out;
}

} // namespace

class TestFontPreload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first test of the program: the font list has not been read yet.
    void fontsUsedWhileTheListIsReadMatchThoseAfter()
    {
        rt::FontListPreload preload;
        // At once, while the other thread reads the list (or waits for it).
        const QStringList during = resolvedAll();
        const QStringList familiesDuring = QFontDatabase::families();
        preload.wait();
        preload.wait();

        // Resolved again from nothing: a thread has fonts of its own.
        QStringList after;
        QThread* fresh = QThread::create([&after] { after = resolvedAll(); });
        fresh->start();
        QVERIFY(fresh->wait(30000));
        delete fresh;

        QCOMPARE(during, after);
        QCOMPARE(familiesDuring, QFontDatabase::families());
        QVERIFY(familiesDuring.size() > 0);
        for (const QString& r : during)
            QVERIFY2(!r.endsWith(QLatin1String("/0")), qPrintable(r));
    }

    // Once the list is there, another preload has nothing to wait for.
    void preloadAfterTheListIsRead()
    {
        const QStringList before = QFontDatabase::families();
        {
            rt::FontListPreload preload;
        }
        QCOMPARE(QFontDatabase::families(), before);
    }
};

QTEST_MAIN(TestFontPreload)
#include "test_fontpreload.moc"
