/*
 * Opens minizip at run time and fills a table with its functions, which get hands out through
 * loadOnce.
 */
#include "platform/kits/MinizipLibrary.h"

#include "platform/foundation/RuntimeLibrary.h"

namespace kits {

bool MinizipLibrary::load(const char* soname, MinizipLibrary* library, std::string* error) {
    foundation::RuntimeLibrary opened;
    if (!opened.open(soname, "minizip", error))
        return false;
// For Open64 this looks up unzOpen64 and stores it in library->Open64. The first missing function
// ends the load, so after a false the table may be partly filled.
#define LIRVANE_MINIZIP_RESOLVE(name)                       \
    if (!opened.resolve(library->name, "unz" #name, error)) \
        return false;
    LIRVANE_MINIZIP_FUNCTIONS(LIRVANE_MINIZIP_RESOLVE)
#undef LIRVANE_MINIZIP_RESOLVE
    return true;
}

const MinizipLibrary* MinizipLibrary::get(std::string* error) {
    return foundation::loadOnce<MinizipLibrary>(
        // The run-time name of the minizip that zlib's sources carry (1.1 and later).
        [](MinizipLibrary* library, std::string* failure) {
            return load("libminizip.so.1", library, failure);
        },
        error);
}

}  // namespace kits
