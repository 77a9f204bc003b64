#include "platform/foundation/Uuid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

#include "platform/foundation/Hex.h"

namespace foundation {

std::string uuidString() {
    static std::mutex mutex;
    static std::random_device device;
    std::array<uint8_t, 16> bytes{};
    {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            uint32_t word = device();
            for (std::size_t j = 0; j < 4; ++j)
                bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string hex = hex::upper(bytes.data(), bytes.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

}  // namespace foundation
