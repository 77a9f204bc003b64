#include "platform/net/URLRequest.h"

namespace net {

URLRequest::URLRequest(std::string url, double timeoutInterval, URLRequestCachePolicy cachePolicy)
    : url_(std::move(url)), timeout_(timeoutInterval), cachePolicy_(cachePolicy) {}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
    auto it = headers_.find(field);
    if (it == headers_.end())
        return std::nullopt;
    return it->second;
}

void URLRequest::setValue(std::optional<std::string> value, const std::string& field) {
    if (value) {
        headers_[field] = std::move(*value);
    } else {
        headers_.erase(field);
    }
}

}  // namespace net
