#pragma once

#include <cstddef>
#include <string>

namespace kits {

// Unpredictable one-time texts (OAuth nonces, the state that ties a browser's answer to
// the request that was sent), from the system's cryptographic random source.
class RandomToken {
  public:
    // `bytes` random bytes as lower-case hexadecimal text. Throws std::runtime_error when
    // the random source fails: a guessable value must never be used instead.
    static std::string hex(std::size_t bytes = 16);
};

}  // namespace kits
