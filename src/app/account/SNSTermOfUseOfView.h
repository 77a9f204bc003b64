/*
 * Declares the terms screen, which is its own web view's delegate and carries one flag from the
 * code that opens it to the code that closes it.
 */
#pragma once

#include <memory>

#include "app/social/SNSSettingBaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The terms of use of the product site; its policy link opens the policy text and its
// refresh link starts the account refresh after the mail address check.
class SNSTermOfUseOfView : public SNSSettingBaseViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SNSTermsView";
    static constexpr const char* kNavigationIdentifier = "SNSTerms";
    // Used both to start the segue and to recognize it while it is being prepared, so it must
    // equal the identifier in the storyboard.
    static constexpr const char* kPolicySegue = "SEGUE_TERMOFUSE_TO_TERMOFUSEPOLICY";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    // The closing path for a page opened from the welcome alert; it clears the stored welcome
    // entry and then joins the ordinary close.
    void tapCloseBtnWhenFromFirstWelcomeAlert();

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    bool isFromFirstWelcomeAlert() const { return isFromFirstWelcomeAlert_; }
    void setIsFromFirstWelcomeAlert(bool on) { isFromFirstWelcomeAlert_ = on; }
    std::shared_ptr<ui::WebView> webview() const { return webview_.lock(); }

  private:
    // Returns before the check is finished; its outcome arrives in callbacks that may find the
    // page gone.
    void checkAddressForRefresh();

    // False means an ordinary close, so whoever opens the page from the welcome alert has to set
    // it before the back button is tapped.
    bool isFromFirstWelcomeAlert_ = false;
    std::weak_ptr<ui::WebView> webview_;
};
