#pragma once

#include "runtime/ui/window.h"

namespace pos {

// The tutorial index: nineteen topics in the order of learning, each
// playing its video from the program folder's "wmv".
class w_spys : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_spys();

    // What clicking the topic does: opens the player on its video, or says
    // why there is none. The topics by name ("st_1" … "st_20").
    void topicClicked(const QString& topic);

    // The video of a topic ("" for none) and the folder of the videos.
    static QString videoOf(const QString& topic);
    static QString videoFolder();
};

} // namespace pos
