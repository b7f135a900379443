#include "pos/checkout/w_wav.h"

#include "client/globals.h"
#include "pos/checkout/w_spys.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/stockpictures.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace pos {

namespace {

int px(int units) { return rt::unitsToPixels(units, rt::Axis::X); }
int py(int units) { return rt::unitsToPixels(units, rt::Axis::Y); }

} // namespace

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
    QWidget* c = client();
    ole_wav = new QVideoWidget(c);
    ole_wav->setObjectName(QStringLiteral("ole_wav"));
    // The picture and the buttons under it follow the window's size
    // (resizeEvent), from the first show on.
    // The player's own row of controls.
    cb_play = new rt::CommandButton(QStringLiteral("播放/暂停"), c);
    cb_play->setObjectName(QStringLiteral("cb_play"));
    cb_stop = new rt::CommandButton(QStringLiteral("停止"), c);
    cb_stop->setObjectName(QStringLiteral("cb_stop"));
    player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_audio->setVolume(1.0f);
    player->setAudioOutput(m_audio);
    player->setVideoOutput(ole_wav);
    cb_play->onClicked = [this] {
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
        else
            player->play();
    };
    cb_stop->onClicked = [this] { player->stop(); };
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& why) {
        if (e == QMediaPlayer::NoError)
            return;
        player->stop();
        rt::messageBox(gs_msgtitle, QStringLiteral("视频无法播放：") + QFileInfo(is_file).fileName()
                                        + (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")));
    });
}

w_wav::~w_wav() = default;

void w_wav::open()
{
    const rt::Value parm = rt::message().stringParm;
    is_file = w_spys::videoFolder() + (parm.isNull() ? QString() : parm.toString());
    if (!QFileInfo(is_file).isFile()) {
        QPointer<w_wav> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                rt::close(self.data());
        });
        return;
    }
    showMaximized();
    player->setSource(QUrl::fromLocalFile(is_file));
    player->play();
}

void w_wav::close() { player->stop(); }

void w_wav::resizeEvent(QResizeEvent* event)
{
    rt::ResponseWindow::resizeEvent(event);
    // The video fills the window less a margin, its buttons below it.
    const int margin = px(100);
    const int w = qMax(0, client()->width() - margin);
    const int h = qMax(0, client()->height() - margin - py(120));
    ole_wav->setGeometry(px(18), py(20), w, h);
    const int y = ole_wav->geometry().bottom() + py(10);
    cb_play->setGeometry(ole_wav->x(), y, px(400), py(100));
    cb_stop->setGeometry(cb_play->geometry().right() + px(20), y, px(300),
                         py(100));
}

} // namespace pos
