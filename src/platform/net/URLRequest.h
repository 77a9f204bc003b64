#pragma once

#include <optional>
#include <string>

#include "platform/net/HeaderFields.h"

namespace net {

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

// What a transfer does with an answer that redirects it elsewhere. Whatever the choice,
// an https request is never redirected to http.
enum class URLRequestRedirects {
    // Within the request's origin: followed as it is. To another origin: followed only
    // for a plain GET (or HEAD) without a body and without credentials, and then with the
    // request's own headers dropped; anything else fails at the redirect.
    Follow,
    // Within the origin only; a redirect to another origin fails the request. For
    // requests that carry a service's secret.
    SameOrigin,
    // None: the redirect answer itself is the result (for a caller that asks before each
    // hop).
    None,
};

// The platform's default time-out of a request, in seconds.
inline constexpr double kDefaultTimeoutInterval = 60.0;

// One HTTP request: URL, method, headers, body, time-out. The layer keeps no HTTP cache,
// so every cache policy loads from the network; the policy is kept for callers that
// read it back.
class URLRequest {
  public:
    URLRequest() = default;
    explicit URLRequest(
        std::string url, double timeoutInterval = kDefaultTimeoutInterval,
        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy);

    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    const std::string& HTTPBody() const { return body_; }
    void setHTTPBody(std::string body) { body_ = std::move(body); }
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }
    URLRequestRedirects redirects() const { return redirects_; }
    void setRedirects(URLRequestRedirects redirects) { redirects_ = redirects; }

    const HeaderFields& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // Replaces the field; an absent value removes it.
    void setValue(std::optional<std::string> value, const std::string& field);

  private:
    std::string url_;
    std::string method_ = "GET";
    std::string body_;
    double timeout_ = kDefaultTimeoutInterval;
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
    URLRequestRedirects redirects_ = URLRequestRedirects::Follow;
    HeaderFields headers_;
};

}  // namespace net
