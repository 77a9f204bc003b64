#pragma once

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/account/LRVSNSViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The privacy policy, from the string table. Its contact link opens the inquiry screens
// (and the page follows the anchor); every other link leaves for the system's browser.
class LRVPrivacyViewController : public LRVSNSViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "LRVPrivacyViewController";
    static constexpr const char* kContactMarker = "#contact";

    // A new page from the registration storyboard, for screens that present it in a
    // navigation controller of their own (type 2: its back button dismisses it).
    static std::shared_ptr<LRVPrivacyViewController> defaultPrivacyViewController();

    explicit LRVPrivacyViewController(AccountPorts ports);
    ~LRVPrivacyViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void tapInquiry();
    void loadHTML();
    void localize();

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    std::shared_ptr<ui::WebView> webview() const { return webview_; }

  private:
    AccountPorts ports_;
    std::shared_ptr<ui::WebView> webview_;
};
