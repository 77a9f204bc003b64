#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace security {

// Unpredictable bytes from the kernel's random source (getrandom), for keys, nonces and
// one-time tokens.
class SecureRandom {
  public:
    // Fills every byte, or returns false (and leaves the bytes zero) when the kernel gives
    // none: a guessable value must never stand in for a random one.
    [[nodiscard]] static bool fill(std::span<std::uint8_t> bytes);

    // The kernel's call as getrandom(2) answers it. Tests put another in its place to make
    // the short reads, interruptions and failures the kernel rarely gives; the previous one
    // comes back.
    using Source = ssize_t (*)(void* buffer, std::size_t length, unsigned flags);
    static Source replaceSourceForTesting(Source source);
};

}  // namespace security
