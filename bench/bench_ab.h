#pragma once

// A ratio of two pieces of work taken so that a loaded machine moves both
// alike: A and B run alternately (A B A B ...) in one process, after a
// warm-up, and what is reported is the median of the pairs' ratios, for
// wall and for processor time, with the medians of each side and the syncs
// and commits each side made per round. A bench registers with
//
//   BENCHMARK(BM_SaveVsRaw)->Arg(10000)->Arg(1000000)->Apply(benchab::pairs);
//
// and calls benchab::compare(state, "BM_SaveVsRaw", a, b) once. Where a
// name runs at several sizes, the later report growth_x and growth_cpu_x:
// how much more A's wall and processor time grew from the first size than
// B's did (1.0: alike).

#include <benchmark/benchmark.h>

#include <QString>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace benchab {

// Counted in sync_counts.cpp.
long long syncsSoFar();
long long commitsSoFar();

struct Side {
    std::function<void()> prepare;    // untimed, before each round
    std::function<QString()> round;   // timed; a failure's text, "" when it went well
    std::function<QString()> release; // untimed, after each round; a failure's text or ""
};

// A side whose work needs things made untimed before it and let go of
// untimed after it (an editor's lines and head, which outlive its save):
// `ready` makes them and hands back the work over them.
inline Side madeSide(std::function<std::function<QString()>()> ready)
{
    auto work = std::make_shared<std::function<QString()>>();
    Side s;
    s.prepare = [ready, work] { *work = ready(); };
    s.round = [work] { return (*work)(); };
    s.release = [work] {
        *work = nullptr;
        return QString();
    };
    return s;
}

struct Options {
    int warmup = 2;
    int pairs = 15;
};

inline void pairs(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// This process's and its waited-for children's (a program the bench starts).
inline double processorSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) * 1e-6; };
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 + seconds(children.ru_utime) + seconds(children.ru_stime);
}

struct Round {
    double wall = 0, cpu = 0;
    long long syncs = 0, commits = 0;
};

// Each side's round in a function of its own, which a profile tells apart
// from the other's: under callgrind, with
//   --instr-atstart=no --collect-atstart=no
//   --toggle-collect='benchab::roundOfA*' --toggle-collect='benchab::roundOfB*'
// only the pairs are instrumented (not the making of their database), each
// benchmark's pairs after the warm-up go to a dump of their own (named by the benchmark and
// its place in the run), and the inclusive counts of the two functions are
// the two sides' work.
[[gnu::noinline]] inline QString roundOfA(const Side& s) { return s.round(); }
[[gnu::noinline]] inline QString roundOfB(const Side& s) { return s.round(); }

inline QString timed(const Side& s, Round& out, QString (*round)(const Side&))
{
    if (s.prepare)
        s.prepare();
    const long long syncs = syncsSoFar(), commits = commitsSoFar();
    const double cpu = processorSeconds();
    const auto wall = std::chrono::steady_clock::now();
    const QString failure = round(s);
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    out.cpu = processorSeconds() - cpu;
    out.syncs = syncsSoFar() - syncs;
    out.commits = commitsSoFar() - commits;
    const QString after = s.release ? s.release() : QString();
    return failure.isEmpty() ? after : failure;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    double aWall = 0, bWall = 0, aCpu = 0, bCpu = 0;
};

// The medians of the first size each bench name ran at, for growth_*.
inline std::map<std::string, Medians>& firstSize()
{
    static std::map<std::string, Medians> m;
    return m;
}

inline void compare(benchmark::State& state, const std::string& name, const Side& a, const Side& b, Options o = {})
{
    std::vector<double> wallRatio, cpuRatio, aWall, bWall, aCpu, bCpu, aSyncs, bSyncs, aCommits, bCommits;
    static int run = 0;
    const std::string dump = name + " #" + std::to_string(++run);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) {
        for (int i = 0; i < o.warmup + o.pairs; ++i) {
            Round ra, rb;
            QString failure = timed(a, ra, roundOfA);
            if (failure.isEmpty())
                failure = timed(b, rb, roundOfB);
            if (!failure.isEmpty()) {
                CALLGRIND_DUMP_STATS_AT(dump.c_str());
                CALLGRIND_STOP_INSTRUMENTATION;
                state.SkipWithError(failure.toUtf8().constData());
                return;
            }
            if (i < o.warmup) {
                if (i + 1 == o.warmup)
                    CALLGRIND_ZERO_STATS; // the counts are the pairs', as the ratios are
                continue;
            }
            wallRatio.push_back(ra.wall / rb.wall);
            cpuRatio.push_back(rb.cpu > 0 ? ra.cpu / rb.cpu : 0);
            aWall.push_back(ra.wall);
            bWall.push_back(rb.wall);
            aCpu.push_back(ra.cpu);
            bCpu.push_back(rb.cpu);
            aSyncs.push_back(double(ra.syncs));
            bSyncs.push_back(double(rb.syncs));
            aCommits.push_back(double(ra.commits));
            bCommits.push_back(double(rb.commits));
        }
        state.SetIterationTime(median(aWall));
    }
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
    const double ms = 1000;
    state.counters["wall_x"] = median(wallRatio);
    state.counters["cpu_x"] = median(cpuRatio);
    state.counters["A_ms"] = median(aWall) * ms;
    state.counters["B_ms"] = median(bWall) * ms;
    state.counters["A_cpu_ms"] = median(aCpu) * ms;
    state.counters["B_cpu_ms"] = median(bCpu) * ms;
    state.counters["A_syncs"] = median(aSyncs);
    state.counters["B_syncs"] = median(bSyncs);
    state.counters["A_commits"] = median(aCommits);
    state.counters["B_commits"] = median(bCommits);
    auto& first = firstSize();
    const auto at = first.find(name);
    if (at == first.end())
        first[name] = {median(aWall), median(bWall), median(aCpu), median(bCpu)};
    else {
        auto growth = [](double a, double a0, double b, double b0) {
            return a0 > 0 && b0 > 0 && b > 0 ? (a / a0) / (b / b0) : 0;
        };
        const Medians& f = at->second;
        state.counters["growth_x"] = growth(median(aWall), f.aWall, median(bWall), f.bWall);
        state.counters["growth_cpu_x"] = growth(median(aCpu), f.aCpu, median(bCpu), f.bCpu);
    }
}

} // namespace benchab
