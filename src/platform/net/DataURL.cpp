#include "platform/net/DataURL.h"

#include <cctype>

#include "platform/foundation/Base64.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/URLString.h"

namespace net {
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
        auto bytes = foundation::Base64::decodeLenient(unescaped);
        if (!bytes)
            return std::nullopt;
        result.data.assign(bytes->begin(), bytes->end());
    } else {
        result.data = std::move(unescaped);
    }
    return result;
}

}  // namespace net
