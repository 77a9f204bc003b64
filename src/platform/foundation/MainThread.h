#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace foundation {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Where a call was written, for a standard library that lacks std::source_location for this
// compiler (clang 14 with libstdc++ 12, which the fuzzing build uses): the same use, from the
// compiler's own built-ins; the function is named without its signature.
class SourceLocation {
  public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) noexcept {
        SourceLocation where;
        where.file_ = file;
        where.line_ = line;
        where.function_ = function;
        return where;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr const char* function_name() const noexcept { return function_; }

  private:
    const char* file_ = "";
    unsigned line_ = 0;
    const char* function_ = "";
};
#endif

}  // namespace foundation

namespace foundation::dispatch {

// Checks that an entry point documented as main-thread only is called there. On in builds
// with assertions (the development and sanitizer builds), compiled out in release. A call
// from another thread is a threading fault: it goes to the violation handler, which by
// default names the entry point on the error stream and aborts.
#ifdef NDEBUG
inline void assertMainThread(SourceLocation = SourceLocation::current()) {}
#else
void assertMainThread(SourceLocation where = SourceLocation::current());
#endif

// What a violation does instead of aborting (tests); nullptr restores the default. Returns
// the previous handler. The handler runs on the offending thread.
using MainThreadViolationHandler = void (*)(const SourceLocation& where);
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);

}  // namespace foundation::dispatch
