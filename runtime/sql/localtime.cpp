// Local time without a file read per conversion.
//
// With TZ unset, glibc's mktime() and Qt's local-time conversions re-check
// /etc/localtime on every call (a stat, and a re-read when it looks
// changed); every local QDateTime the runtime builds, 100,000 of them for a
// retrieve of a datetime column, paid for it. TZ=":/etc/localtime" names the
// same zone, which glibc then loads once and keeps. Set while the rt library
// loads, before any thread runs, so every program that links rt gets it.
// A TZ that is set, even to "", is left as it is; so is a system without
// /etc/localtime (both forms mean UTC there).

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

[[maybe_unused]] const bool localTimeFixed = [] {
    if (std::getenv("TZ") == nullptr && ::access("/etc/localtime", R_OK) == 0) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
    return true;
}();

} // namespace
