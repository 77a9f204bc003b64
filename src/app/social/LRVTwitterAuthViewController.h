#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/uikit/LRVWebViewController.h"

// Twitter's authorisation page inside the application. The page's redirect to the
// callback address (the product's site with the path "/twitteroauth") is never loaded:
// its "oauth_token" and "oauth_verifier" go to the callback instead. The close button
// dismisses the page and then runs the cancellation.
class LRVTwitterAuthViewController : public LRVWebViewController {
  public:
    using AuthCompletion = std::function<void(const std::optional<std::string>& token,
                                              const std::optional<std::string>& verifier)>;

    LRVTwitterAuthViewController(std::string URL, AuthCompletion authCompletion,
                                 Completion cancellation);

    static std::string callbackURLString();

    const std::string& callbackURL() const { return callbackURL_; }
    const AuthCompletion& authCompletion() const { return authCompletion_; }

    bool shouldLoadRequest(const net::URLRequest& request,
                           ui::WebViewNavigationType navigationType) override;
    // True when `url` has the callback's scheme, host and path, compared exactly.
    bool isCallbackURL(const std::string& url) const;

  private:
    AuthCompletion authCompletion_;
    std::string callbackURL_;
};
