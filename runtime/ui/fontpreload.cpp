#include "runtime/ui/fontpreload.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <fontconfig/fontconfig.h>

#include <system_error>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace rt {

namespace {

// A new thread starts on the processor of the thread that made it, and the
// kernel may leave it there while both run: they then share that processor
// for the whole read, each at about half speed, while others stand idle.
// work runs on a thread that keeps off its maker's processor (when the
// process may use another one).
template <typename F>
std::thread elsewhere(F work)
{
#ifdef __linux__
    const int maker = sched_getcpu();
    return std::thread([maker, work = std::move(work)]() mutable {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (maker >= 0 && maker < CPU_SETSIZE && pthread_getaffinity_np(pthread_self(), sizeof set, &set) == 0
            && CPU_ISSET(maker, &set) && CPU_COUNT(&set) > 1) {
            CPU_CLR(maker, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        work();
    });
#else
    return std::thread(std::move(work));
#endif
}

struct Faces {
    QMutex mutex;
    QWaitCondition changed;
    QStringList queued;
    QStringList current; // taken from the queue, being resolved
    QHash<QString, QString> resolved;
    int resolvers = 0; // threads (the configuration's, the preload's) that still take queued faces
    bool configAhead = false; // the configuration is read by the thread started ahead
    bool configured = false;  // which has read it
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

// The thread started ahead of the application object: it reads the
// configuration, then resolves the faces named meanwhile, beside Qt's list
// that the preload reads from that configuration. Joined by the preload's
// wait, or at exit when no preload came.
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
    faces(); // made first, so gone last: the thread uses it to its end
    static ConfigRead r;
    return r;
}

// The configuration, read by this thread or waited for from the one
// started ahead.
void readConfig(Faces& f)
{
    QMutexLocker lock(&f.mutex);
    if (!f.configAhead) {
        lock.unlock();
        FcInit();
        return;
    }
    while (!f.configured)
        f.changed.wait(&f.mutex);
}

} // namespace

void startFontConfigRead()
{
    ConfigRead& r = configRead();
    Faces& f = faces();
    {
        QMutexLocker lock(&f.mutex);
        if (f.configAhead)
            return;
        f.configAhead = true;
        ++f.resolvers;
    }
    try {
        r.thread = elsewhere([&f] {
            FcInit();
            {
                QMutexLocker lock(&f.mutex);
                f.configured = true;
                f.changed.wakeAll();
            }
            drain(f);
        });
    } catch (const std::system_error&) {
        // Read by the preload instead.
        QMutexLocker lock(&f.mutex);
        f.configAhead = false;
        --f.resolvers;
        f.changed.wakeAll();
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
        ++f.resolvers;
    }
    auto run = [&f] {
        // The configuration first, as Qt's list would read it.
        readConfig(f);
        QFontDatabase::families();
        // Faces named while the list was read (all of them when nothing
        // was started ahead).
        drain(f);
    };
    try {
        m_thread = elsewhere(run);
    } catch (const std::system_error&) {
        // No preload: Qt reads the list at the first text, faces stay as named.
        QMutexLocker lock(&f.mutex);
        --f.resolvers;
        f.changed.wakeAll();
    }
}

FontListPreload::~FontListPreload() { wait(); }

void FontListPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (ConfigRead& r = configRead(); r.thread.joinable())
        r.thread.join();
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
