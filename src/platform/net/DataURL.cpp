#include "platform/net/DataURL.h"

#include <cctype>

#include "platform/net/FormURLEncoding.h"
#include "platform/net/URLString.h"

namespace net {
namespace {

std::optional<std::string> base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        if (padding)
            return std::nullopt;  // data after the padding
        int v = value(c);
        if (v < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    if (bits >= 6)
        return std::nullopt;  // a lone trailing character
    return out;
}

}  // namespace

bool DataURL::isDataURL(std::string_view url) {
    return URLString::scheme(url) == "data";
}

std::optional<DataURL> DataURL::decode(std::string_view url) {
    if (!isDataURL(url))
        return std::nullopt;
    auto body = url.substr(5);
    auto comma = body.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto header = body.substr(0, comma);
    auto payload = body.substr(comma + 1);
    bool isBase64 = false;
    constexpr std::string_view kBase64 = ";base64";
    if (header.size() >= kBase64.size()) {
        std::string tail(header.substr(header.size() - kBase64.size()));
        for (char& c : tail)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == kBase64) {
            isBase64 = true;
            header.remove_suffix(kBase64.size());
        }
    }
    DataURL result;
    auto semicolon = header.find(';');
    result.mimeType = std::string(header.substr(0, semicolon));
    if (result.mimeType.empty())
        result.mimeType = "text/plain";
    std::string unescaped = FormURLEncoding::percentUnescape(payload);
    if (isBase64) {
        auto bytes = base64Decode(unescaped);
        if (!bytes)
            return std::nullopt;
        result.data = std::move(*bytes);
    } else {
        result.data = std::move(unescaped);
    }
    return result;
}

}  // namespace net
