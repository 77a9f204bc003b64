#include "platform/net/FormURLEncoding.h"

#include "platform/foundation/Json.h"

namespace net::FormURLEncoding {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendPairs(const std::string& key, const Json& value,
                 std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_object()) {
        for (const auto& [member, inner] : value.items()) {
            appendPairs(key.empty() ? member : key + "[" + member + "]", inner, out);
        }
    } else if (value.is_array()) {
        for (const auto& inner : value)
            appendPairs(key + "[]", inner, out);
    } else if (!key.empty()) {
        out.emplace_back(key, foundation::json::stringFromValue(value).value_or(""));
    }
}

}  // namespace

std::string percentEscape(std::string_view text, bool isKey) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (isKey && (c == '[' || c == ']'))) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string percentUnescape(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> pairsFromParameters(const Json& parameters) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (parameters.is_object())
        appendPairs({}, parameters, pairs);
    return pairs;
}

std::string queryStringFromParameters(const Json& parameters) {
    std::string out;
    for (const auto& [key, value] : pairsFromParameters(parameters)) {
        if (!out.empty())
            out += '&';
        out += percentEscape(key, true);
        out += '=';
        out += percentEscape(value);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQueryString(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        auto item = query.substr(start, end - start);
        if (!item.empty()) {
            auto equals = item.find('=');
            if (equals == std::string_view::npos) {
                pairs.emplace_back(percentUnescape(item, true), std::string());
            } else {
                pairs.emplace_back(percentUnescape(item.substr(0, equals), true),
                                   percentUnescape(item.substr(equals + 1), true));
            }
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace net::FormURLEncoding
