// The tutorial index and player: each topic's video from the program
// folder's "wmv", a missing one said, the installation topic without one,
// a file that cannot be played named.

#include "pos/checkout/w_spys.h"
#include "pos/checkout/w_wav.h"
#include "runtime/ui/controls.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QDir>
#include <QMediaPlayer>

using namespace postest;
using tarvo::test::inModal;

class TestCheckoutTutorials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void topics_data();
    void topics();
    void missingVideoClosesThePlayer();
    void unplayableVideoIsNamed();

private:
    Fixture fx;
};

void TestCheckoutTutorials::topics_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("present"); // a video file in "wmv", or ""
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a video there") << "st_18" << "xsmxcx.wmv" << "" << "w_wav";
    QTest::newRow("another topic's video only") << "st_1" << "xsmxcx.wmv" << "系统找不到相关视频，请联系管理员！" << "";
    QTest::newRow("no folder") << "st_13" << "" << "系统找不到相关视频，请联系管理员！" << "";
    QTest::newRow("installation has none") << "st_20" << "mdsz.wmv"
                                           << "系统安设置装不需要演示，请直接点击【门店设置】进行演示！" << "";
}

void TestCheckoutTutorials::topics()
{
    QFETCH(QString, topic);
    QFETCH(QString, present);
    QFETCH(QString, said);
    QFETCH(QString, opened);
    if (!present.isEmpty())
        QVERIFY(fx.folder->writeFile(QStringLiteral("wmv/") + present, "not a video"));
    QStringList windows;
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_spys*>(m);
        QVERIFY(w);
        if (topic == QLatin1String("st_18"))
            w->grab().save(QStringLiteral(TARVO_SOURCE_DIR "/docs/screens/w_spys.png"));
        if (!opened.isEmpty())
            tarvo::test::closeNextModal(&windows);
        auto* link = w->findChild<rt::StaticText*>(topic);
        QVERIFY(link);
        link->onClicked();
        QApplication::processEvents();
        w->QWidget::close();
    });
    rt::openWithParm(QStringLiteral("pos::w_spys"), rt::Value());
    // (The player itself may name the stand-in file it cannot play.)
    if (opened.isEmpty())
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{said});
    else
        QVERIFY(!fx.dialogs->messages().texts().contains(QStringLiteral("系统找不到相关视频，请联系管理员！")));
    QCOMPARE(windows, opened.isEmpty() ? QStringList{} : QStringList{opened});
}

void TestCheckoutTutorials::missingVideoClosesThePlayer()
{
    rt::openWithParm(QStringLiteral("pos::w_wav"), rt::Value(QStringLiteral("没有.wmv")));
    QVERIFY(fx.dialogs->messages().texts().isEmpty());
}

void TestCheckoutTutorials::unplayableVideoIsNamed()
{
    QVERIFY(fx.folder->writeFile(QStringLiteral("wmv/spxs.wmv"), QByteArray(4096, 'x')));
    bool playing = false;
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_wav*>(m);
        QVERIFY(w);
        playing = w->player->source().isLocalFile();
        QTRY_VERIFY_WITH_TIMEOUT(!fx.dialogs->messages().texts().isEmpty(), 20000);
        w->QWidget::close();
    });
    rt::openWithParm(QStringLiteral("pos::w_wav"), rt::Value(QStringLiteral("spxs.wmv")));
    QVERIFY(playing);
    const QStringList said = fx.dialogs->messages().texts();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("视频无法播放：spxs.wmv")), qPrintable(said.first()));
}

QTEST_MAIN(TestCheckoutTutorials)
#include "test_checkout_tutorials.moc"
