#include "platform/foundation/Memory.h"

#include <malloc.h>

namespace foundation {

void tuneAllocator() {
    // glibc's default is eight arenas per core, each keeping what its threads freed.
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold also stops glibc from raising it after the first large buffer is
    // freed, which would put every later picture in a heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

}  // namespace foundation
