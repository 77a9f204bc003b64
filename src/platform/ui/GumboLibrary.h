#pragma once

#include <string>

#include <gumbo.h>

namespace ui {

// gumbo, opened when the first page is parsed rather than linked: the start of the program,
// which shows no web page on its first screen, then neither loads nor relocates it.
//
// The members are gumbo's functions by their names without the "gumbo_" prefix, with its own
// types (GumboLibrary::get()->parse_with_options(...)), and its default options.
#define LIRVANE_GUMBO_FUNCTIONS(X) \
    X(destroy_output)              \
    X(get_attribute)               \
    X(parse_with_options)

struct GumboLibrary {
#define LIRVANE_GUMBO_MEMBER(name) decltype(&::gumbo_##name) name = nullptr;
    LIRVANE_GUMBO_FUNCTIONS(LIRVANE_GUMBO_MEMBER)
#undef LIRVANE_GUMBO_MEMBER
    const GumboOptions* defaultOptions = nullptr;  // kGumboDefaultOptions

    // The library, opened on the first call (from any thread; later calls only read); nullptr
    // when it cannot be opened or lacks a function, with the reason in `error`. It stays open to
    // the end of the process.
    static const GumboLibrary* get(std::string* error = nullptr);

    // Opens the library of run-time name `soname` and fills `library`; false with the reason in
    // `error` when it cannot be opened or lacks a function.
    static bool load(const char* soname, GumboLibrary* library, std::string* error);
};

}  // namespace ui
