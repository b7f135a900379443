/*
 * Plays one tutorial video in a maximised window. w_wav::open turns the file name it was opened
 * with into a path and hands it to TutorialPlayer, which joins a QMediaPlayer to a picture, a
 * button, a slider and a time label. The player's signals drive the display: duration and position
 * move the slider and the text, status and state pick the button's icon. User actions go the other
 * way, to the player. m_ended links the two: once the media has run out, the next press starts it
 * over.
 */
#include "pos/checkout/w_wav.h"

#include "client/globals.h"
#include "pos/checkout/w_spys.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/ui/stockpictures.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QResizeEvent>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoWidget>
#include <algorithm>
#include <limits>

namespace pos {

namespace {

// Window units convert differently along each axis, so widths go through px and heights through
// py.
int px(int units) { return rt::unitsToPixels(units, rt::Axis::X); }
int py(int units) { return rt::unitsToPixels(units, rt::Axis::Y); }

// Whole seconds, rounded down, with a negative time taken as zero. Minutes do not roll over into
// hours: 75400 ms gives "01:15" and 3725000 ms gives "62:05".
QString clockText(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TutorialPlayer::TutorialPlayer(QWidget* parent) : QWidget(parent)
{
    video = new QVideoWidget(this);
    video->setObjectName(QStringLiteral("video"));
    pb_play = new QToolButton(this);
    pb_play->setObjectName(QStringLiteral("pb_play"));
    pb_play->setAutoRaise(true);
    sl_position = new QSlider(Qt::Horizontal, this);
    sl_position->setObjectName(QStringLiteral("sl_position"));
    // The slider counts in milliseconds, so the steps below are one and ten seconds. The empty
    // range holds the handle at the start until durationChanged brings the real length.
    sl_position->setRange(0, 0);
    sl_position->setSingleStep(1000);
    sl_position->setPageStep(10000);
    st_time = new QLabel(this);
    st_time->setObjectName(QStringLiteral("st_time"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pb_play);
    row->addWidget(sl_position, 1);
    row->addWidget(st_time);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(video, 1);
    column->addLayout(row);

    player = new QMediaPlayer(this);
    // Without a sound device the player is given no output: the picture
    // plays all the same, where an output without a device would fail.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = new QAudioOutput(this);
        m_audio->setVolume(1.0f);
        player->setAudioOutput(m_audio);
    }
    player->setVideoOutput(video);

    connect(pb_play, &QToolButton::clicked, this, &TutorialPlayer::playOrPause);
    // Dragged, clicked beside the handle or moved by key: the video follows.
    connect(sl_position, &QSlider::actionTriggered, this,
            [this](int) { player->setPosition(sl_position->sliderPosition()); });
    connect(player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // The duration is 64-bit but a slider takes int, so a longer value is capped instead of
        // wrapping to a negative range.
        sl_position->setRange(0, int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
        showTime();
    });
    connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // A handle held by the mouse is left alone, or playback would pull it away. setValue does
        // not emit actionTriggered, so this update never comes back as a seek.
        if (!sl_position->isSliderDown())
            sl_position->setValue(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
        showTime();
    });
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia)
            m_ended = true;
        else if (s == QMediaPlayer::LoadingMedia)
            m_ended = false;
        // m_ended is settled first, because showState reads it: the play icon then appears even if
        // the end is reported while the state still says playing.
        showState();
    });
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this] { showState(); });
    // No signal has come yet, so these two calls give the button its first icon and the label
    // "00:00 / 00:00".
    showState();
    showTime();
}

void TutorialPlayer::play(const QString& path)
{
    m_ended = false;
    // fromLocalFile keeps characters such as # or % in a path from being read as URL syntax.
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

void TutorialPlayer::stop() { player->stop(); }

void TutorialPlayer::playOrPause()
{
    if (player->playbackState() == QMediaPlayer::PlayingState && !m_ended) {
        player->pause();
        return;
    }
    // Played through: again from the start.
    if (m_ended) {
        // Cleared before play() so that the state change shows the pause icon.
        m_ended = false;
        player->setPosition(0);
    }
    player->play();
}

void TutorialPlayer::showState()
{
    const bool playing = player->playbackState() == QMediaPlayer::PlayingState && !m_ended;
    pb_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void TutorialPlayer::showTime()
{
    st_time->setText(clockText(player->position()) + QStringLiteral(" / ") + clockText(player->duration()));
}

// The backend variable must be set before TutorialPlayer creates its QMediaPlayer, since Qt
// Multimedia reads it when loading the backend. A value already in the environment wins.
w_wav::w_wav()
{
    // The tutorials are Windows Media files, which FFmpeg decodes as it
    // comes; the other backend needs plugins an installation may lack.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    setTitle(QStringLiteral("教学视频"));
    resizeUnits(3337, 1968);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(palette().color(QPalette::Button));
    // The player is the window's one control; it follows the window's size
    // (resizeEvent) from the first show on.
    ole_wav = new TutorialPlayer(client());
    ole_wav->setObjectName(QStringLiteral("ole_wav"));
    player = ole_wav->player;
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& why) {
        if (e == QMediaPlayer::NoError)
            return;
        player->stop();
        rt::messageBox(gs_msgtitle,
                       QStringLiteral("视频无法播放：") + QFileInfo(is_file).fileName()
                           + (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")));
    });
}

w_wav::~w_wav() = default;

void w_wav::open()
{
    const rt::Value parm = rt::message().stringParm;
    // With a null parameter the path is the folder itself, which is not a file, so the window
    // closes as it does for a missing video.
    is_file = w_spys::videoFolder() + (parm.isNull() ? QString() : parm.toString());
    if (!QFileInfo(is_file).isFile()) {
        QPointer<w_wav> self(this);
        // The close waits for the next turn of the event loop, so the window is not closed while
        // open() is still running on it.
        QTimer::singleShot(0, this, [self] {
            if (self)
                rt::close(self.data());
        });
        return;
    }
    showMaximized();
    ole_wav->play(is_file);
}

// Also reached when open() found no file; stopping a player that never started changes nothing.
void w_wav::close() { ole_wav->stop(); }

// ole_wav is used without a null check: Qt holds back a hidden widget's resize event until it is
// shown, and by then the constructor has made the player.
void w_wav::resizeEvent(QResizeEvent* event)
{
    rt::ResponseWindow::resizeEvent(event);
    // The player fills the window less a margin.
    const int margin = px(100);
    // The 100 units split into 18 left and 82 right, and 20 above and 80 below. qMax keeps a very
    // small window from giving a negative size.
    ole_wav->setGeometry(px(18), py(20), qMax(0, client()->width() - margin), qMax(0, client()->height() - py(100)));
}

} // namespace pos
