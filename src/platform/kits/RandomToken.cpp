#include "platform/kits/RandomToken.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "platform/foundation/Hex.h"

namespace kits {

std::string RandomToken::hex(std::size_t bytes) {
    std::vector<std::uint8_t> data(bytes);
    if (bytes > 0 && RAND_bytes(data.data(), static_cast<int>(data.size())) != 1) {
        throw std::runtime_error("the random source failed");
    }
    return foundation::hex::lower(data);
}

}  // namespace kits
