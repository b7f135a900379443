#include "runtime/ui/fontpreload.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace rt {

FontListPreload::FontListPreload()
{
    // Without an application object Qt has no platform to ask for fonts.
    if (!qGuiApp)
        return;
    m_thread = std::thread([] { QFontDatabase::families(); });
}

FontListPreload::~FontListPreload() { wait(); }

void FontListPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace rt
