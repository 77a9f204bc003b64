#pragma once

#include <string>

#include "platform/net/URLRequest.h"

namespace net {

// Where a redirect may take a request (see URLRequestRedirects): the one rule of the
// network engine, which follows redirects itself, and of callers that follow them one
// hop at a time.
class RedirectRule {
  public:
    // The most hops a request follows before it fails with "too many HTTP redirects".
    static constexpr int kMaximumRedirects = 16;

    struct Decision {
        enum class Kind { Follow, HandBack, Fail } kind = Kind::HandBack;
        URLRequest next;     // Follow: the request of the next hop
        long errorCode = 0;  // Fail: the URL-loading error code
    };

    // 301, 302, 303, 307 and 308.
    static bool isRedirect(long statusCode);
    // The next step of `request` after an answer `statusCode` whose Location resolves to
    // `location` (an absolute URL): hand the answer back (not a redirect, no location, or
    // URLRequestRedirects::None), follow with the request of the next hop, or fail.
    // https never goes to http; only http and https are followed.
    static Decision next(const URLRequest& request, long statusCode, const std::string& location);
    // Whether `a` and `b` have the same scheme, host and port.
    static bool isSameOrigin(const std::string& a, const std::string& b);
    // Whether the request carries credentials of its own (Authorization, Cookie,
    // Proxy-Authorization).
    static bool carriesCredentials(const URLRequest& request);
};

}  // namespace net
