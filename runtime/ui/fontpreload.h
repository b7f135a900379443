#pragma once

#include <QString>
#include <QStringList>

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
//
// Then it resolves the faces named by resolveFacesAhead() (see there).
//
// The configuration itself needs no application object: startFontConfigRead()
// at the top of main starts reading it while the application object is made
// (some two milliseconds) and then resolves the faces named by then, beside
// the list, which the preload reads from that configuration.
void startFontConfigRead();

class FontListPreload {
public:
    FontListPreload();
    ~FontListPreload();
    FontListPreload(const FontListPreload&) = delete;
    FontListPreload& operator=(const FontListPreload&) = delete;

    // Waits until the list is read and the faces are resolved; again is a no-op.
    void wait();

private:
    std::thread m_thread;
};

// A face that no installed font carries under its name ("Arial", "宋体" on
// a system without them) costs Qt, at its first use on a thread, a sort of
// every installed font per face and script to find what fontconfig maps it
// to: milliseconds at the first window. A window that knows its faces
// names them here, before the preload has ended; the preload resolves each
// on its thread to the installed family fontconfig would give for it.
void resolveFacesAhead(const QStringList& faces);

// The installed family fontconfig gives for face, as resolved ahead; face
// itself when it is installed under its name, was not named ahead in time
// or maps to no family Qt lists. Waits for the preload while it still
// resolves face.
QString installedFace(const QString& face);

} // namespace rt
