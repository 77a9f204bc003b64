#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The FAQ page of the product site in the user's language; its mail links write to the
// support team.
class FAQViewController : public BaseViewController,
                          public ui::WebViewDelegate,
                          public ui::MailComposeViewControllerDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "FAQView";
    static constexpr const char* kNavigationIdentifier = "ShowFAQ";
    // Seconds the page may take.
    static constexpr double kTimeout = 30;

    explicit FAQViewController(AccountPorts ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // The support mail: a composer when the device sends mail, else the system's own
    // handling of a mail link to the support address with the body.
    void showMailComposeViewController(const std::string& address);
    // The body of a support mail from this page.
    std::string mailBody() const;

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

  private:
    AccountPorts ports_;
    std::weak_ptr<ui::WebView> webView_;
};
