/*
 * Declares the policy screen, which gets its device and member access through ports handed over at
 * construction.
 */
#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/social/SNSSettingBaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The policy text the program carries; its contact link opens the inquiry screens, other
// links go to the system.
class SNSTermOfUsePolicyOfView : public SNSSettingBaseViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SNSTermsPolicy";
    static constexpr const char* kNavigationIdentifier = "GatewayPrivacyPolicyNavi";

    // The ports must be usable for as long as the screen lives, because link taps and the mail
    // text reach through them later.
    explicit SNSTermOfUsePolicyOfView(AccountPorts ports);

    void viewDidLoad() override;

    void tapInquiry(const std::shared_ptr<ui::Object>& sender);
    void tapNaviBackBtn();
    std::string mailBody() const;

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    std::shared_ptr<ui::WebView> webview() const { return webview_.lock(); }

  private:
    AccountPorts ports_;
    // Held weakly, so the web view lives only as long as something else, such as the view tree,
    // owns it.
    std::weak_ptr<ui::WebView> webview_;
};
