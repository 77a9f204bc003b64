#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/account/LRVSNSViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The terms of use from the product's web site. Two of its links are handled here: the
// privacy policy, and the account refresh of a member with a verified address (which goes
// through the identification screen first). The page is loaded afresh at every
// appearance.
class LRVTermOfUseViewController : public LRVSNSViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "LRVTermOfUseViewController";
    static constexpr const char* kPolicyMarker = "#showpolicy";
    static constexpr const char* kAccountRefreshMarker = "#accountRefresh";

    // A new page from the registration storyboard, for screens that present it in a
    // navigation controller of their own (type 2: its back button dismisses it).
    static std::shared_ptr<LRVTermOfUseViewController> defaultTermOfUseViewController();
    // The page's address: "/sp_terms.html" on the site ("site.baseURL"), always over
    // https: its links drive account actions. Only a site on this machine keeps http.
    static std::string termsURL();

    explicit LRVTermOfUseViewController(AccountPorts ports);
    ~LRVTermOfUseViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void loadHTML();
    void localize();

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // After every load of both pages: the text can be neither long-pressed nor selected.
    static void disableTextSelection(ui::WebView& webView);

    std::shared_ptr<ui::WebView> webview() const { return webview_; }

  private:
    AccountPorts ports_;
    void openAccountRefresh();

    std::shared_ptr<ui::WebView> webview_;
};
