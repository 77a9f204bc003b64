#include "platform/net/FormURLEncoding.h"

#include "platform/foundation/Hex.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEncoding.h"

namespace net::FormURLEncoding {
namespace {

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
    return foundation::percentEncoding::urlEncoded(text, isKey ? "[]" : "");
}

std::string percentUnescape(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int high = foundation::hex::digitValue(text[i + 1]);
            int low = foundation::hex::digitValue(text[i + 2]);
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
