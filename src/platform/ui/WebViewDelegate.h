#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"

namespace ui {

class WebView;

// The kinds of navigation a web view tells its delegate about, in the platform's order.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The web view's error domain, its code for a page it cannot show (its HTML parser cannot be
// loaded) and for a load cut short by a refused navigation.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorCannotShowURL = 101;
inline constexpr long kWebKitErrorFrameLoadInterrupted = 102;

// What a web view asks and tells about its loads. Every method has a default.
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    // Asked before each navigation; false leaves it unloaded.
    virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const net::URLRequest& request,
                                                   WebViewNavigationType navigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    // URL-loading errors (a cancelled load is −999), kWebKitErrorDomain 101 when the page
    // cannot be parsed for want of the parser, or 102 when the delegate refused a redirect of
    // the load in progress.
    virtual void webViewDidFailLoadWithError(WebView& webView, const foundation::Error& error) {}
};

}  // namespace ui
