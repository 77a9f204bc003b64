#include "platform/display/SdlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace display {

const SdlLibrary* SdlLibrary::get(std::string* error) {
    static std::once_flag once;
    static SdlLibrary library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // The run-time name of SDL 2: the one its packages keep across releases.
        void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            failure = std::string("SDL2 cannot be loaded: ") + (reason ? reason : "not found");
            return;
        }
#define LIRVANE_SDL_RESOLVE(name)                                                           \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "SDL_" #name)); \
    if (!library.name) {                                                                    \
        failure = "SDL2 has no SDL_" #name;                                                 \
        return;                                                                             \
    }
        LIRVANE_SDL_FUNCTIONS(LIRVANE_SDL_RESOLVE)
        LIRVANE_SDL_RESOLVE(GetWindowWMInfo)
#undef LIRVANE_SDL_RESOLVE
        complete = true;
    });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace display
