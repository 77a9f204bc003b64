/*
 * Shows Twitter's sign-in page and catches its final redirect: each navigation passes through
 * shouldLoadRequest, which lets ordinary pages load and turns the one matching the callback
 * address into a call of the completion with the values read from its query.
 */
#include "app/social/LRVTwitterAuthViewController.h"

#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"

LRVTwitterAuthViewController::LRVTwitterAuthViewController(std::string URL,
                                                           AuthCompletion authCompletion,
                                                           Completion cancellation)
    : LRVWebViewController(std::move(URL), false, std::move(cancellation)),
      authCompletion_(std::move(authCompletion)),
      callbackURL_(callbackURLString()) {
    setTitle(foundation::localizedString("SETTING_FRIEND_TWITTER_LABEL"));
}

std::string LRVTwitterAuthViewController::callbackURLString() {
    return URLLinkManager::productSiteURL() + "/twitteroauth";
}

bool LRVTwitterAuthViewController::isCallbackURL(const std::string& url) const {
    // An address that does not parse is not the callback and loads as usual. The query plays no
    // part, so the product site's "/twitteroauth?oauth_token=a" matches, while "/twitteroauth/"
    // does not.
    auto candidate = foundation::URL::parse(url);
    auto callback = foundation::URL::parse(callbackURL_);
    return candidate && callback && candidate->scheme() == callback->scheme() &&
           candidate->host() == callback->host() && candidate->path() == callback->path();
}

bool LRVTwitterAuthViewController::shouldLoadRequest(const net::URLRequest& request,
                                                     ui::WebViewNavigationType navigationType) {
    // The base class decides first, and its refusal is final even for the callback address.
    if (!LRVWebViewController::shouldLoadRequest(request, navigationType))
        return false;
    if (!isCallbackURL(request.URL()))
        return true;
    // Each stays nullopt when the redirect lacks that item, so the receiver must check both; of a
    // repeated name the last value wins.
    std::optional<std::string> token;
    std::optional<std::string> verifier;
    if (auto url = foundation::URL::parse(request.URL())) {
        for (const auto& item : url->queryItems()) {
            if (item.name == "oauth_token")
                token = item.value;
            else if (item.name == "oauth_verifier")
                verifier = item.value;
        }
    }
    if (authCompletion_)
        authCompletion_(token, verifier);
    return false;
}
