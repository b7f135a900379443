// Stands in for the main window until the real w_frame is built here: it
// lets the client show a window after the login. Delete this file together
// with its registration when w_frame arrives.
#include "client/globals.h"

#include "frame/frame_register.h"
#include "runtime/app/classregistry.h"
#include "runtime/ui/window.h"

namespace {

class w_frame_placeholder : public rt::MainWindow {
public:
    w_frame_placeholder()
    {
        resizeUnits(4110, 2400);
        setCentered(true);
    }
    void open() override
    {
        setTitle(rt::callGlobalFunction(QStringLiteral("f_lang"), {rt::Value(gs_msgtitle)}).toString());
    }
};

} // namespace

void frame::registerMainWindow(rt::Registrar& r)
{
    r.window<w_frame_placeholder>(QStringLiteral("w_frame"));
}
