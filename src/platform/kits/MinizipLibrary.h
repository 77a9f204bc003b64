#pragma once

#include <string>

#include <unzip.h>

namespace kits {

// minizip, opened when the first archive is unpacked rather than linked: the start of the
// program, which unpacks nothing before its first screen, then neither loads nor relocates it.
//
// The members are minizip's reading functions by their names without the "unz" prefix, with its
// own types (MinizipLibrary::get()->Open64(...)).
#define LIRVANE_MINIZIP_FUNCTIONS(X) \
    X(Close)                         \
    X(CloseCurrentFile)              \
    X(GetCurrentFileInfo64)          \
    X(GetGlobalInfo64)               \
    X(GoToFirstFile)                 \
    X(GoToNextFile)                  \
    X(Open64)                        \
    X(OpenCurrentFile)               \
    X(ReadCurrentFile)

struct MinizipLibrary {
#define LIRVANE_MINIZIP_MEMBER(name) decltype(&::unz##name) name = nullptr;
    LIRVANE_MINIZIP_FUNCTIONS(LIRVANE_MINIZIP_MEMBER)
#undef LIRVANE_MINIZIP_MEMBER

    // The library, opened on the first call (from any thread; later calls only read); nullptr
    // when it cannot be opened or lacks a function, with the reason in `error`. It stays open to
    // the end of the process.
    static const MinizipLibrary* get(std::string* error = nullptr);

    // Opens the library of run-time name `soname` and fills `library`; false with the reason in
    // `error` when it cannot be opened or lacks a function.
    static bool load(const char* soname, MinizipLibrary* library, std::string* error);
};

}  // namespace kits
