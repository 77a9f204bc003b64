#include "platform/net/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {
namespace {

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HTTPURLResponse::HTTPURLResponse(std::string url, long statusCode, HeaderFields headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(
    const std::string& field) const {
    auto it = headers_.find(field);
    if (it == headers_.end())
        return std::nullopt;
    return it->second;
}

std::string HTTPURLResponse::MIMEType() const {
    auto type = valueForHTTPHeaderField("Content-Type");
    if (!type)
        return {};
    return lower(trim(std::string_view(*type).substr(0, type->find(';'))));
}

std::string HTTPURLResponse::textEncodingName() const {
    auto type = valueForHTTPHeaderField("Content-Type");
    if (!type)
        return {};
    std::string_view rest(*type);
    while (true) {
        auto semicolon = rest.find(';');
        if (semicolon == std::string_view::npos)
            return {};
        rest = rest.substr(semicolon + 1);
        auto param = trim(rest.substr(0, rest.find(';')));
        auto equals = param.find('=');
        if (equals != std::string::npos && lower(trim(param.substr(0, equals))) == "charset") {
            auto value = trim(param.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return lower(value);
        }
    }
}

std::int64_t HTTPURLResponse::expectedContentLength() const {
    auto length = valueForHTTPHeaderField("Content-Length");
    if (!length)
        return kURLResponseUnknownLength;
    auto text = trim(*length);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
        return kURLResponseUnknownLength;
    }
    return value;
}

}  // namespace net
