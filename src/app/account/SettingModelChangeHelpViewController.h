#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The product site's page on moving the account to a new phone, loaded at each
// appearance; closing returns to the root of the stack.
class SettingModelChangeHelpViewController : public SNSBaseViewController,
                                             public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingModelChangeHelp";
    static constexpr double kTimeout = 30;

    explicit SettingModelChangeHelpViewController(AccountPorts ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // The help page in the user's language.
    static std::string helpURL();

    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

  private:
    AccountPorts ports_;
    std::weak_ptr<ui::WebView> webView_;
};
