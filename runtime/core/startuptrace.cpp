#include "runtime/core/startuptrace.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rt {

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace

void startupMark(const char* what)
{
    static const bool on = qEnvironmentVariableIsSet("TARVO_STARTUP_TRACE");
    if (!on)
        return;
    static const double origin = [] {
        // Registered first, so run among the last at exit.
        std::atexit([] { startupMark("exit"); });
        return nowMs();
    }();
    static double last = origin;
    const double t = nowMs();
    std::fprintf(stderr, "startup %8.2f ms (+%7.2f) %s\n", t - origin, t - last, what);
    last = t;
}

} // namespace rt
