#include "platform/foundation/PropertyListTags.h"

#include <cmath>

namespace foundation::plist {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

const Json* onlyMember(const Json& value, const char* tag) {
    if (!value.is_object() || value.size() != 1)
        return nullptr;
    auto it = value.find(tag);
    return it == value.end() ? nullptr : &*it;
}
}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += kAlphabet[(n >> 6) & 63];
        text += kAlphabet[n & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2)
            n |= bytes[i + 1] << 8;
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        if (last && text[i + 3] == '=')
            pad = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            int v = k >= 4 - pad ? 0 : sextet(text[i + k]);
            if (v < 0)
                return std::nullopt;
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        bytes.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2)
            bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1)
            bytes.push_back(static_cast<std::uint8_t>(n));
    }
    return bytes;
}

Json dataValue(std::span<const std::uint8_t> bytes) {
    return Json{{kDataTag, base64Encode(bytes)}};
}

Json dateValue(double secondsSince1970) {
    return Json{{kDateTag, secondsSince1970}};
}

std::optional<std::vector<std::uint8_t>> dataFromValue(const Json& value) {
    const Json* text = onlyMember(value, kDataTag);
    if (!text || !text->is_string())
        return std::nullopt;
    return base64Decode(text->get_ref<const std::string&>());
}

std::optional<double> dateFromValue(const Json& value) {
    const Json* seconds = onlyMember(value, kDateTag);
    if (!seconds || !seconds->is_number())
        return std::nullopt;
    double d = seconds->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

bool isTagged(const Json& value) {
    return dataFromValue(value).has_value() || dateFromValue(value).has_value();
}

}  // namespace foundation::plist
