#pragma once

#include "runtime/ui/window.h"

class QMediaPlayer;
class QVideoWidget;
class QAudioOutput;

namespace rt {
class CommandButton;
}

namespace pos {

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
    QMediaPlayer* player = nullptr;
    QVideoWidget* ole_wav = nullptr;
    rt::CommandButton *cb_play = nullptr, *cb_stop = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAudioOutput* m_audio = nullptr;
};

} // namespace pos
