#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes as hexadecimal text, two digits per byte, no separators.
namespace foundation::hex {

std::string lower(const uint8_t* bytes, std::size_t size);
std::string upper(const uint8_t* bytes, std::size_t size);
inline std::string lower(std::string_view bytes) {
    return lower(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline std::string upper(std::string_view bytes) {
    return upper(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline std::string lower(const std::vector<uint8_t>& bytes) {
    return lower(bytes.data(), bytes.size());
}
inline std::string upper(const std::vector<uint8_t>& bytes) {
    return upper(bytes.data(), bytes.size());
}

// The value of one hexadecimal digit (either case); -1 for any other character.
int digitValue(char c);

}  // namespace foundation::hex
