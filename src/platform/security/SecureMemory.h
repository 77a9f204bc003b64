#pragma once

#include <cstddef>

namespace security {

// Secrets in memory: wiped so that no copy outlives its use, compared in a time that
// does not tell where they differ.
class SecureMemory {
  public:
    // Zeroes the bytes in a way the compiler may not leave out as a dead store.
    static void wipe(void* data, std::size_t size);
    template <class Buffer>
    static void wipe(Buffer& buffer) {
        if (!buffer.empty())
            wipe(buffer.data(), buffer.size() * sizeof(*buffer.data()));
    }

    // Whether the two runs of `size` bytes are equal, looking at every byte whatever the
    // first difference.
    static bool equal(const void* a, const void* b, std::size_t size);
};

}  // namespace security
