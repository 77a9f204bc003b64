#include "platform/net/URLString.h"

#include <cctype>

#include <curl/curl.h>

namespace net::URLString {

std::string scheme(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string result;
    for (std::size_t i = 0; i < colon; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return {};
        result += static_cast<char>(std::tolower(c));
    }
    return result;
}

std::optional<std::string> resolve(const std::string& base, const std::string& reference) {
    // A reference of a fragment alone stays in the base document (RFC 3986 §5.2.2); libcurl
    // would drop the base's path, so it is resolved here.
    if (!reference.empty() && reference.front() == '#') {
        auto document = resolve(base, base.substr(0, base.find('#')));
        if (!document)
            return std::nullopt;
        return document->substr(0, document->find('#')) + reference;
    }
    CURLU* handle = curl_url();
    if (!handle)
        return std::nullopt;
    std::optional<std::string> result;
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), flags) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, reference.c_str(), flags) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
            result = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(handle);
    return result;
}

std::optional<std::string> origin(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle)
        return std::nullopt;
    std::optional<std::string> result;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            auto lower = [](const char* part) {
                std::string out(part);
                for (auto& c : out)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return out;
            };
            std::string text = lower(scheme) + "://" + lower(host);
            if (curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
                text += ':';
                text += port;
            }
            result = std::move(text);
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return result;
}

std::string appendingQuery(const std::string& url, const std::string& query) {
    if (query.empty())
        return url;
    auto hash = url.find('#');
    std::string head = url.substr(0, hash);
    std::string tail = hash == std::string::npos ? std::string() : url.substr(hash);
    char joiner = head.find('?') == std::string::npos
                      ? '?'
                      : (head.back() == '?' || head.back() == '&' ? '\0' : '&');
    if (joiner)
        head += joiner;
    return head + query + tail;
}

}  // namespace net::URLString
