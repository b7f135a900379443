// The tutorial index and player: each topic's video from the program
// folder's "wmv", a missing one said, the installation topic without one,
// a file that cannot be played named.

#include "pos/checkout/w_spys.h"
#include "pos/checkout/w_wav.h"
#include "runtime/ui/controls.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>

using namespace postest;
using tarvo::test::inModal;

namespace {

// Two seconds of silence as a wave file: something the player loads and
// can pause and seek in.
QByteArray silence()
{
    // Builds the 44-byte header and then the samples. With rate 8000 and 2 bytes a sample, 16000
    // samples make 32000 data bytes, the RIFF size is 36 + 32000 = 32036, and 32000 / 16000 bytes
    // a second gives the 2000 ms that playersOwnControls() expects as the bar's maximum.
    QByteArray bytes;
    QDataStream d(&bytes, QIODevice::WriteOnly);
    // RIFF numbers are little-endian while QDataStream writes big-endian by default. The chunk
    // names go through writeRawData because streaming a char pointer would put a length in front
    // of them.
    d.setByteOrder(QDataStream::LittleEndian);
    constexpr quint32 rate = 8000, samples = 2 * rate;
    d.writeRawData("RIFF", 4);
    d << quint32(36 + samples * 2);
    d.writeRawData("WAVEfmt ", 8);
    d << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    d.writeRawData("data", 4);
    d << quint32(samples * 2);
    bytes.append(QByteArray(int(samples * 2), '\0'));
    return bytes;
}

} // namespace

class TestCheckoutTutorials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    // Runs before each test function and each data row, so a file written into "wmv" by one row is
    // not there for the next.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void topics_data();
    void topics();
    void missingVideoClosesThePlayer();
    void unplayableVideoIsNamed();
    void playersOwnControls();

private:
    Fixture fx;
};

void TestCheckoutTutorials::topics_data()
{
    QTest::addColumn<QString>("topic");
    // Name of the one file put in "wmv" before the index opens. Its content is not a video, so the
    // rows turn on whether the file is there, not on whether it plays.
    QTest::addColumn<QString>("present"); // a video file in "wmv", or ""
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a video there") << "st_18"
                                   << "xsmxcx.wmv"
                                   << ""
                                   << "w_wav";
    QTest::newRow("another topic's video only") << "st_1"
                                                << "xsmxcx.wmv"
                                                << "系统找不到相关视频，请联系管理员！"
                                                << "";
    QTest::newRow("no folder") << "st_13"
                               << ""
                               << "系统找不到相关视频，请联系管理员！"
                               << "";
    QTest::newRow("installation has none") << "st_20"
                                           << "mdsz.wmv"
                                           << "系统安设置装不需要演示，请直接点击【门店设置】进行演示！"
                                           << "";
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
    // The lambda has to be handed over before openWithParm() below, because that call comes back
    // only once the window has closed. Whatever the test wants to know is therefore collected in
    // here and compared afterwards.
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_spys*>(m);
        QVERIFY(w);
        if (topic == QLatin1String("st_18"))
            w->grab().save(tarvo::test::screenPath(QStringLiteral("w_spys.png")));
        // Armed before the click, since the click itself opens the player as a second modal window
        // and would otherwise not return. The closed window's name lands in windows.
        if (!opened.isEmpty())
            tarvo::test::closeNextModal(&windows);
        // The index's links carry the topic as their object name, so a row's "st_18" finds the
        // link directly.
        auto* link = w->findChild<rt::StaticText*>(topic);
        QVERIFY(link);
        link->onClicked();
        QApplication::processEvents();
        // The qualified call takes QWidget's close, whatever the window class declares under that
        // name.
        w->QWidget::close();
    });
    rt::openWithParm(QStringLiteral("pos::w_spys"), rt::Value());
    // (The player itself may name the stand-in file it cannot play.)
    if (opened.isEmpty())
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{said});
    else
        QVERIFY(!fx.dialogs->messages().texts().contains(QStringLiteral("系统找不到相关视频，请联系管理员！")));
    // An exact list: "w_wav" once for the topic whose video is there, and no window at all for the
    // other rows.
    QCOMPARE(windows, opened.isEmpty() ? QStringList{} : QStringList{opened});
}

void TestCheckoutTutorials::missingVideoClosesThePlayer()
{
    // No inModal() here: nothing in the test closes the player, so this call returns only because
    // the window ends by itself when the file is not in the folder. It does so silently, as the
    // message about a missing video comes from the index.
    rt::openWithParm(QStringLiteral("pos::w_wav"), rt::Value(QStringLiteral("没有.wmv")));
    QVERIFY(fx.dialogs->messages().texts().isEmpty());
}

void TestCheckoutTutorials::unplayableVideoIsNamed()
{
    // 4096 letters are no media format, so the file is found and handed to the player but cannot
    // be decoded.
    QVERIFY(fx.folder->writeFile(QStringLiteral("wmv/spxs.wmv"), QByteArray(4096, 'x')));
    bool playing = false;
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_wav*>(m);
        QVERIFY(w);
        playing = w->player->source().isLocalFile();
        // The player reports a file it cannot play some time after it was given the source, so the
        // check keeps the event loop running until a message appears, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.dialogs->messages().texts().isEmpty(), 20000);
        w->QWidget::close();
    });
    rt::openWithParm(QStringLiteral("pos::w_wav"), rt::Value(QStringLiteral("spxs.wmv")));
    QVERIFY(playing);
    const QStringList said = fx.dialogs->messages().texts();
    QCOMPARE(said.size(), 1);
    // Only the start is compared; what follows the file name is left open.
    QVERIFY2(said.first().startsWith(QStringLiteral("视频无法播放：spxs.wmv")), qPrintable(said.first()));
}

// The player's own row: the button pauses and plays on, the position bar
// seeks, and a video played through plays again from the start; the window
// adds no control of its own.
void TestCheckoutTutorials::playersOwnControls()
{
    QVERIFY(fx.folder->writeFile(QStringLiteral("wmv/spxs.wmv"), silence()));
    QStringList controls;
    QList<QMediaPlayer::PlaybackState> states;
    qint64 sought = -1, replayedFrom = -1;
    int length = 0;
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_wav*>(m);
        QVERIFY(w);
        // Direct children only: the button and the bar belong to ole_wav and must not count as
        // controls of the window.
        for (QWidget* c : w->client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            controls << c->objectName();
        pos::TutorialPlayer* p = w->ole_wav;
        // The bar's maximum is the length in milliseconds and is known only once the file has
        // loaded, so everything below waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(p->sl_position->maximum(), 2000, 20000);
        QVERIFY(p->pb_play->isVisible() && p->sl_position->isVisible());
        length = p->sl_position->maximum();
        states << w->player->playbackState();
        QTest::mouseClick(p->pb_play, Qt::LeftButton);
        states << w->player->playbackState();
        // A step along the bar by key, as a drag or a click beside the handle moves it.
        p->sl_position->setFocus(Qt::TabFocusReason);
        // The player is paused at this point, so the position stands still and the difference
        // taken below is the key step alone: 1000 ms for one press.
        const qint64 before = w->player->position();
        QTest::keyClick(p->sl_position, Qt::Key_Right);
        QTRY_VERIFY(w->player->position() >= 1000);
        sought = w->player->position() - before;
        QTest::mouseClick(p->pb_play, Qt::LeftButton);
        states << w->player->playbackState();
        // The backend says the video has played through.
        emit w->player->mediaStatusChanged(QMediaPlayer::EndOfMedia);
        // The emitted signal leaves the player itself in PlayingState. A button that looked at
        // that state alone would pause here; having noted the end, it starts again from 0 and the
        // last state is Playing once more.
        QTest::mouseClick(p->pb_play, Qt::LeftButton);
        QTRY_COMPARE(w->player->position(), qint64(0));
        replayedFrom = w->player->position();
        states << w->player->playbackState();
        w->QWidget::close();
    });
    rt::openWithParm(QStringLiteral("pos::w_wav"), rt::Value(QStringLiteral("spxs.wmv")));
    QCOMPARE(controls, QStringList{"ole_wav"});
    QCOMPARE(length, 2000);
    QCOMPARE(states,
             (QList<QMediaPlayer::PlaybackState>{QMediaPlayer::PlayingState, QMediaPlayer::PausedState,
                                                 QMediaPlayer::PlayingState, QMediaPlayer::PlayingState}));
    QCOMPARE(sought, qint64(1000)); // one step along the bar
    QCOMPARE(replayedFrom, qint64(0));
    QCOMPARE(fx.dialogs->messages().texts(), QStringList());
}

QTEST_MAIN(TestCheckoutTutorials)
#include "test_checkout_tutorials.moc"
