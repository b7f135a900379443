#pragma once

#include "runtime/ui/window.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace pos {

// The media player control of the tutorials: the video over its own row of
// controls, as a player control comes: one button that plays, pauses and,
// once the video has played through, plays it again from the start; the
// position, to drag or click to seek; the time played of the whole.
class TutorialPlayer : public QWidget {
    Q_OBJECT
public:
    explicit TutorialPlayer(QWidget* parent = nullptr);

    // Plays the file at once.
    void play(const QString& path);
    void stop();
    // What the play button does.
    void playOrPause();

    QMediaPlayer* player = nullptr;
    QVideoWidget* video = nullptr;
    QToolButton* pb_play = nullptr;
    QSlider* sl_position = nullptr;
    QLabel* st_time = nullptr;

private:
    void showState();
    void showTime();

    QAudioOutput* m_audio = nullptr;
    bool m_ended = false;
};

// One tutorial video, played from the program folder's "wmv" by the file
// name it is opened with; a missing file closes it at once, a file that
// cannot be played is named.
class w_wav : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_wav();
    ~w_wav() override;

    void open() override;
    void close() override;

    QString is_file; // the video's path
    TutorialPlayer* ole_wav = nullptr;
    QMediaPlayer* player = nullptr; // ole_wav's

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace pos
