#pragma once

#include <source_location>

namespace rt {

// Marks the file that defines a name registered elsewhere (a function
// written in its own file and registered in the library's register.cpp):
// the names index then gives this file. Written at namespace scope:
//   TARVO_DEFINES(f_store);
struct SourceAnchor {
    explicit SourceAnchor(const char* name, std::source_location where = std::source_location::current());
};

} // namespace rt

#define TARVO_DEFINES_CAT2(a, b) a##b
#define TARVO_DEFINES_CAT(a, b)  TARVO_DEFINES_CAT2(a, b)
#define TARVO_DEFINES(name)      static const ::rt::SourceAnchor TARVO_DEFINES_CAT(tarvo_defines_, __LINE__)(#name)
