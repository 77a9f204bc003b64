/*
 * Declares a web page screen that acts as its own web view delegate and reloads its page whenever
 * it appears.
 */
#pragma once

#include <memory>

#include "app/uikit/BaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The product site's staff credits, loaded afresh at each appearance.
class SettingStaffCreditViewController : public BaseViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "StaffCredit";
    static constexpr const char* kNavigationIdentifier = "StaffCreditNavi";
    // Seconds the page request may take before it fails and the error alert appears.
    static constexpr double kTimeout = 15;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void initWebView();

    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

  private:
    // Weak because the view hierarchy owns the web view; webView() gives null after its release.
    std::weak_ptr<ui::WebView> webView_;
};
