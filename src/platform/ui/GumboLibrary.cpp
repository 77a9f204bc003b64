#include "platform/ui/GumboLibrary.h"

#include "platform/foundation/RuntimeLibrary.h"

namespace ui {

bool GumboLibrary::load(const char* soname, GumboLibrary* library, std::string* error) {
    foundation::RuntimeLibrary opened;
    if (!opened.open(soname, "gumbo", error))
        return false;
#define LIRVANE_GUMBO_RESOLVE(name)                            \
    if (!opened.resolve(library->name, "gumbo_" #name, error)) \
        return false;
    LIRVANE_GUMBO_FUNCTIONS(LIRVANE_GUMBO_RESOLVE)
#undef LIRVANE_GUMBO_RESOLVE
    return opened.resolve(library->defaultOptions, "kGumboDefaultOptions", error);
}

const GumboLibrary* GumboLibrary::get(std::string* error) {
    return foundation::loadOnce<GumboLibrary>(
        // The run-time name of gumbo 0.10 and later.
        [](GumboLibrary* library, std::string* failure) {
            return load("libgumbo.so.1", library, failure);
        },
        error);
}

}  // namespace ui
