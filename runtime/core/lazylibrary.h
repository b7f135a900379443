#pragma once

#include <dlfcn.h>

#include <utility>

namespace rt {

// Opens a system library at its first use, for good (it is never unloaded),
// and resolves the named functions into their slots, all or none: false,
// with every slot null, when the file or any of the functions is missing.
//   loadFunctions("libz.so.1", std::pair{"crc32", &lib.crc32}, ...)
template <typename... Fn> bool loadFunctions(const char* file, std::pair<const char*, Fn**>... functions)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    const bool all = ((*functions.second = reinterpret_cast<Fn*>(dlsym(handle, functions.first))) && ...);
    if (!all)
        ((*functions.second = nullptr), ...);
    return all;
}

} // namespace rt
