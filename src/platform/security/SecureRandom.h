#pragma once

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
};

}  // namespace security
