#include "runtime/ui/fontpreload.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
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

// A line of text as a window paints it.
QImage drawn(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 2 + metrics.ascent(), text);
    p.end();
    return image;
}

} // namespace

class TestFontPreload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first test of the program: the font list has not been read yet,
    // and the configuration's read has started ahead, as the client's start
    // does it, for the preload to go on from.
    void fontsUsedWhileTheListIsReadMatchThoseAfter()
    {
        // Named ahead of the configuration, as the client's application
        // library names its login's faces: the thread started ahead resolves it.
        rt::resolveFacesAhead({QStringLiteral("楷体_GB2312")});
        rt::startFontConfigRead();
        rt::startFontConfigRead(); // a second call is the same read
        rt::FontListPreload preload;
        // At once, while the other thread reads the list (or waits for it).
        const QStringList during = resolvedAll();
        const QStringList familiesDuring = QFontDatabase::families();
        const QString kai = rt::installedFace(QStringLiteral("楷体_GB2312"));
        preload.wait();
        QVERIFY2(kai != QLatin1String("楷体_GB2312") && familiesDuring.contains(kai), qPrintable(kai));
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

    // A face named ahead resolves to a family that draws its texts exactly
    // as the face itself does: not installed under its name, installed, and
    // unknown to the font configuration.
    void facesResolvedAheadDrawAsTheFace_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        for (const Face& f : kFaces)
            QTest::addRow("%s %d", f.family, f.points) << QString::fromUtf8(f.family) << f.points << f.bold << QString::fromUtf8(f.text);
        QTest::newRow("installed") << QStringLiteral("DejaVu Sans") << 12 << false << QStringLiteral("密码 Ab1");
        QTest::newRow("unknown") << QStringLiteral("No Such Face 9z") << 12 << false << QStringLiteral("初始账号admin");
    }

    void facesResolvedAheadDrawAsTheFace()
    {
        QFETCH(QString, face);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        rt::resolveFacesAhead({face});
        QString family;
        {
            rt::FontListPreload preload;
            // At once: waits for the preload to resolve it.
            family = rt::installedFace(face);
        }
        QCOMPARE(rt::installedFace(face), family);
        QFont asked(face);
        QFont resolved(family);
        for (QFont* f : {&asked, &resolved}) {
            f->setPointSize(points);
            f->setBold(bold);
        }
        QCOMPARE(QFontInfo(resolved).family(), QFontInfo(asked).family());
        QCOMPARE(drawn(resolved, text), drawn(asked, text));
    }

    // Faces not named ahead, or named once no preload runs, stay as they are.
    void facesNotResolvedAheadStay()
    {
        QCOMPARE(rt::installedFace(QStringLiteral("楷体")), QStringLiteral("楷体"));
        {
            rt::FontListPreload preload;
            preload.wait();
        }
        rt::resolveFacesAhead({QStringLiteral("黑体")});
        QCOMPARE(rt::installedFace(QStringLiteral("黑体")), QStringLiteral("黑体"));
        // A later preload takes what was named meanwhile.
        {
            rt::FontListPreload preload;
            preload.wait();
        }
        QCOMPARE(rt::installedFace(QStringLiteral("黑体")), QStringLiteral("Noto Sans CJK SC"));
    }
};

QTEST_MAIN(TestFontPreload)
#include "test_fontpreload.moc"
