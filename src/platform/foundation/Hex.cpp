/*
 * Writes bytes as hexadecimal text through one routine that takes the digit table as a parameter,
 * and reads single digits back.
 */
#include "platform/foundation/Hex.h"

namespace foundation::hex {

namespace {

// The high half of a byte comes first: 0x3A gives "3a" in lower case. Size 0 gives an empty
// string.
std::string write(const uint8_t* bytes, std::size_t size, const char* digits) {
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

std::string lower(const uint8_t* bytes, std::size_t size) {
    return write(bytes, size, "0123456789abcdef");
}

std::string upper(const uint8_t* bytes, std::size_t size) {
    return write(bytes, size, "0123456789ABCDEF");
}

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace foundation::hex
