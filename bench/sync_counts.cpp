// The syncs and the commits a process makes, counted where they reach the
// system: fsync and fdatasync as called (by SQLite, by a backup's copy), and
// a commit as SQLite ends it in its journal mode, by removing the journal.
// Linked into every bench; each call is passed on unchanged.

#include "bench/bench_ab.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<long long> g_syncs{0};
std::atomic<long long> g_commits{0};

template <typename F> F next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

bool isJournal(const char* path)
{
    static const char kTail[] = "-journal";
    const size_t n = path ? std::strlen(path) : 0;
    return n >= sizeof kTail - 1 && std::strcmp(path + n - (sizeof kTail - 1), kTail) == 0;
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    ++g_syncs;
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    ++g_syncs;
    return real(fd);
}

extern "C" int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    const int rc = real(path);
    if (rc == 0 && isJournal(path))
        ++g_commits;
    return rc;
}

long long benchab::syncsSoFar() { return g_syncs.load(); }
long long benchab::commitsSoFar() { return g_commits.load(); }
