/*
 * Fills the table of SDL functions by looking each one up by name in the library opened at run
 * time; a single missing name fails the whole load.
 */
#include "platform/display/SdlLibrary.h"

#include "platform/foundation/RuntimeLibrary.h"

namespace display {

const SdlLibrary* SdlLibrary::get(std::string* error) {
    return foundation::loadOnce<SdlLibrary>(
        [](SdlLibrary* library, std::string* failure) {
            foundation::RuntimeLibrary opened;
            // The run-time name of SDL 2: the one its packages keep across releases.
            if (!opened.open("libSDL2-2.0.so.0", "SDL2", failure))
                return false;
// For CreateWindow this looks up "SDL_CreateWindow" into library->CreateWindow, and a failure
// returns from the enclosing lambda.
#define LIRVANE_SDL_RESOLVE(name)                              \
    if (!opened.resolve(library->name, "SDL_" #name, failure)) \
        return false;
            LIRVANE_SDL_FUNCTIONS(LIRVANE_SDL_RESOLVE)
            LIRVANE_SDL_RESOLVE(GetWindowWMInfo)
#undef LIRVANE_SDL_RESOLVE
            return true;
        },
        error);
}

}  // namespace display
