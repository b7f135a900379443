#include "runtime/core/startuptrace.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rt {

namespace {

double ms(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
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
        return ms(CLOCK_MONOTONIC);
    }();
    // Processor time counts from the process's start, before the first mark:
    // the whole process's (its threads' too) and this thread's.
    static double last = origin, lastCpu = 0, lastOwn = 0;
    const double t = ms(CLOCK_MONOTONIC), cpu = ms(CLOCK_PROCESS_CPUTIME_ID), own = ms(CLOCK_THREAD_CPUTIME_ID);
    std::fprintf(stderr, "startup %8.2f ms (+%7.2f) cpu %8.2f (+%7.2f, this thread +%7.2f) %s\n", t - origin, t - last,
                 cpu, cpu - lastCpu, own - lastOwn, what);
    last = t;
    lastCpu = cpu;
    lastOwn = own;
}

} // namespace rt
