#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/webbrowser.h"
#include "runtime/ui/window.h"

// The user manual "help.mht" of the program folder in a browser control.
class w_help : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_help();

    void open() override;

    void ole_web_downloadbegin();
    void ole_web_downloadcomplete();

    // The address the open event navigates to.
    static QString helpAddress();

    rt::StaticText* st_1 = nullptr;
    rt::WebBrowser* ole_web = nullptr;
};
