#include "platform/kits/RandomToken.h"

#include <stdexcept>
#include <vector>

#include "platform/foundation/Hex.h"
#include "platform/security/SecureRandom.h"

namespace kits {

std::string RandomToken::hex(std::size_t bytes) {
    std::vector<std::uint8_t> data(bytes);
    if (!security::SecureRandom::fill(data)) {
        throw std::runtime_error("the random source failed");
    }
    return foundation::hex::lower(data);
}

}  // namespace kits
