#include "runtime/ui/fontpreload.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace rt {

namespace {

struct Faces {
    QMutex mutex;
    QWaitCondition changed;
    QStringList queued;
    QStringList current; // taken from the queue, being resolved
    QHash<QString, QString> resolved;
    int resolvers = 0; // threads of a preload that still take queued faces
};

Faces& faces()
{
    static Faces f;
    return f;
}

// What Qt itself ends with for a face it does not list: the first family
// of fontconfig's answer for the face alone (fontconfig's best match); a
// face installed under its name answers itself.
QString lookUp(const QString& face)
{
    if (face.isEmpty())
        return face;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return face;
    const QByteArray name = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
        family = QString::fromUtf8(reinterpret_cast<const char*>(value));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family.isEmpty() ? face : family;
}

// Resolves queued faces until none is left, then leaves the queue.
void drain(Faces& f)
{
    QMutexLocker lock(&f.mutex);
    while (!f.queued.isEmpty()) {
        const QString face = f.queued.takeFirst();
        f.current.append(face);
        lock.unlock();
        const QString family = lookUp(face);
        lock.relock();
        f.resolved.insert(face, family);
        f.current.removeOne(face);
        f.changed.wakeAll();
    }
    --f.resolvers;
    f.changed.wakeAll();
}

// The configuration's read started ahead of the application object; joined
// by the preload that goes on from it, or at exit when none did.
struct ConfigRead {
    std::thread thread;
    ~ConfigRead()
    {
        if (thread.joinable())
            thread.join();
    }
};

ConfigRead& configRead()
{
    static ConfigRead r;
    return r;
}

// The configuration read, by the thread started ahead when there is one.
void readConfig()
{
    ConfigRead& r = configRead();
    if (r.thread.joinable())
        r.thread.join();
    else
        FcInit();
}

} // namespace

void startFontConfigRead()
{
    ConfigRead& r = configRead();
    if (r.thread.joinable())
        return;
    try {
        r.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Read by the preload instead.
    }
}

FontListPreload::FontListPreload()
{
    // Without an application object Qt has no platform to ask for fonts.
    if (!qGuiApp)
        return;
    Faces& f = faces();
    {
        QMutexLocker lock(&f.mutex);
        f.resolvers += 2;
    }
    auto run = [this, &f] {
        // The configuration first, as Qt's list would read it: the faces
        // resolve beside the list, on a thread of their own.
        readConfig();
        try {
            m_faces = std::thread([&f] { drain(f); });
        } catch (const std::system_error&) {
            drain(f); // no second thread: this one resolves them first
        }
        QFontDatabase::families();
        // Faces named while the list was read.
        drain(f);
    };
    try {
        m_thread = std::thread(run);
    } catch (const std::system_error&) {
        // No preload: Qt reads the list at the first text, faces stay as named.
        QMutexLocker lock(&f.mutex);
        f.resolvers -= 2;
        f.changed.wakeAll();
    }
}

FontListPreload::~FontListPreload() { wait(); }

void FontListPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_faces.joinable())
        m_faces.join();
}

void resolveFacesAhead(const QStringList& names)
{
    Faces& f = faces();
    QMutexLocker lock(&f.mutex);
    for (const QString& face : names) {
        if (!f.resolved.contains(face) && !f.queued.contains(face) && !f.current.contains(face))
            f.queued.append(face);
    }
}

QString installedFace(const QString& face)
{
    Faces& f = faces();
    QMutexLocker lock(&f.mutex);
    for (;;) {
        if (const auto it = f.resolved.constFind(face); it != f.resolved.cend())
            return *it;
        if (f.resolvers <= 0 || (!f.current.contains(face) && !f.queued.contains(face)))
            return face;
        f.changed.wait(&f.mutex);
    }
}

} // namespace rt
