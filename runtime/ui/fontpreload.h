#pragma once

#include <thread>

namespace rt {

// Reads the system's font configuration and Qt's list of installed fonts on
// a thread of its own, so that the first text a window lays out does not
// wait for them: about five milliseconds at every start, which the main
// thread spends meanwhile on loading libraries and connecting. Qt guards
// its font list with a lock of its own, so a font used before the list is
// read waits for it or reads it itself; nothing else changes. Start it once
// the application object exists; it is waited for when it goes, which must
// be before the application object goes.
class FontListPreload {
public:
    FontListPreload();
    ~FontListPreload();
    FontListPreload(const FontListPreload&) = delete;
    FontListPreload& operator=(const FontListPreload&) = delete;

    // Waits until the list is read; again is a no-op.
    void wait();

private:
    std::thread m_thread;
};

} // namespace rt
