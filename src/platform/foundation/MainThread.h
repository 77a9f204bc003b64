#pragma once

#include <source_location>

namespace foundation::dispatch {

// Checks that an entry point documented as main-thread only is called there. On in builds
// with assertions (the development and sanitizer builds), compiled out in release. A call
// from another thread is a threading fault: it goes to the violation handler, which by
// default names the entry point on the error stream and aborts.
#ifdef NDEBUG
inline void assertMainThread(std::source_location = std::source_location::current()) {}
#else
void assertMainThread(std::source_location where = std::source_location::current());
#endif

// What a violation does instead of aborting (tests); nullptr restores the default. Returns
// the previous handler. The handler runs on the offending thread.
using MainThreadViolationHandler = void (*)(const std::source_location& where);
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);

}  // namespace foundation::dispatch
