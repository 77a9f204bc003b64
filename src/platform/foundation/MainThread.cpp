#include "platform/foundation/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Dispatch.h"

namespace foundation::dispatch {

namespace {

std::atomic<MainThreadViolationHandler> violationHandler{nullptr};

}  // namespace

// The check exists only where assertions do: the release build has no caller of the abort.
#ifndef NDEBUG
namespace {

[[noreturn]] void abortOffMainThread(const SourceLocation& where) {
    std::fprintf(stderr, "%s:%u: %s: called off the main thread\n", where.file_name(),
                 static_cast<unsigned>(where.line()), where.function_name());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void assertMainThread(SourceLocation where) {
    if (isMainThread())
        return;
    if (auto handler = violationHandler.load())
        handler(where);
    else
        abortOffMainThread(where);
}
#endif

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler) {
    return violationHandler.exchange(handler);
}

}  // namespace foundation::dispatch
