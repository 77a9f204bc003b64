#include "platform/net/RedirectRule.h"

#include <array>
#include <string_view>

#include "platform/net/URLString.h"

namespace net {
namespace {

// Headers that describe the client, not the caller: the only ones kept when a request
// goes to another origin.
constexpr std::array<std::string_view, 3> kClientHeaders = {"Accept", "Accept-Language",
                                                            "User-Agent"};
constexpr std::array<std::string_view, 3> kCredentialHeaders = {"Authorization", "Cookie",
                                                                "Proxy-Authorization"};
// The platform's error for a load that a secure-connection policy refused.
constexpr long kURLErrorInsecureRedirect = -1022;

bool headerIn(const std::string& name, const auto& list) {
    CaseInsensitiveLess less;
    for (std::string_view entry : list) {
        std::string text(entry);
        if (!less(name, text) && !less(text, name))
            return true;
    }
    return false;
}

}  // namespace

bool RedirectRule::isRedirect(long statusCode) {
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 ||
           statusCode == 308;
}

bool RedirectRule::isSameOrigin(const std::string& a, const std::string& b) {
    auto first = URLString::origin(a);
    auto second = URLString::origin(b);
    return first && second && *first == *second;
}

bool RedirectRule::carriesCredentials(const URLRequest& request) {
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (headerIn(name, kCredentialHeaders))
            return true;
    }
    return false;
}

RedirectRule::Decision RedirectRule::next(const URLRequest& request, long statusCode,
                                          const std::string& location) {
    Decision decision;
    if (!isRedirect(statusCode) || location.empty() ||
        request.redirects() == URLRequestRedirects::None)
        return decision;
    std::string from = URLString::scheme(request.URL());
    std::string to = URLString::scheme(location);
    if (to != "http" && to != "https") {
        decision.kind = Decision::Kind::Fail;
        decision.errorCode = -1002;  // unsupported URL
        return decision;
    }
    if (from == "https" && to == "http") {
        decision.kind = Decision::Kind::Fail;
        decision.errorCode = kURLErrorInsecureRedirect;
        return decision;
    }

    URLRequest next = request;
    next.setURL(location);
    // 303 always, and 301/302 after a POST, continue as a GET without the body.
    const std::string& method = request.HTTPMethod();
    if ((statusCode == 303 && method != "HEAD" && method != "GET") ||
        ((statusCode == 301 || statusCode == 302) && method == "POST")) {
        next.setHTTPMethod("GET");
        next.setHTTPBody({});
        next.setValue(std::nullopt, "Content-Type");
        next.setValue(std::nullopt, "Content-Length");
    }

    if (!isSameOrigin(request.URL(), location)) {
        const bool plain =
            (next.HTTPMethod() == "GET" || next.HTTPMethod() == "HEAD") && next.HTTPBody().empty();
        if (request.redirects() != URLRequestRedirects::Follow || !plain ||
            carriesCredentials(request)) {
            decision.kind = Decision::Kind::Fail;
            decision.errorCode = -1011;  // bad server response
            return decision;
        }
        URLRequest stripped(location, request.timeoutInterval(), request.cachePolicy());
        stripped.setHTTPMethod(next.HTTPMethod());
        stripped.setRedirects(request.redirects());
        for (const auto& [name, value] : request.allHTTPHeaderFields()) {
            if (headerIn(name, kClientHeaders))
                stripped.setValue(value, name);
        }
        next = std::move(stripped);
    }
    decision.kind = Decision::Kind::Follow;
    decision.next = std::move(next);
    return decision;
}

}  // namespace net
