#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/uikit/BaseViewController.h"
#include "app/uikit/PushContentsHandOver.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// A push-contents page (or an official notice's page), presented in its own navigation
// controller. Links never load in the page: "local#camera" closes the page and shows the
// camera; any other link opens in the system browser. Scene "PushContentsViewController" of
// "MainStoryboard", in the navigation "PushContentsView".
class PushContentsViewController : public BaseViewController, public ui::WebViewDelegate {
  public:
    using Completion = std::function<void()>;

    static constexpr double kTimeout = 30;
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "PushContentsViewController";
    static constexpr const char* kNavigationIdentifier = "PushContentsView";

    // Registers the screen and its navigation once (again after the registry was reset).
    static void registerScene();
    void receive(const PushContentsHandOver& handOver);

    ~PushContentsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void tapClose(const std::shared_ptr<ui::Object>& sender);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    const std::string& contentsUrl() const { return contentsUrl_; }
    void setContentsUrl(std::string url) { contentsUrl_ = std::move(url); }
    const Completion& linkCompletion() const { return linkCompletion_; }
    void setLinkCompletion(Completion completion) { linkCompletion_ = std::move(completion); }
    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

  private:
    std::string contentsUrl_;
    Completion linkCompletion_;
    std::weak_ptr<ui::WebView> webView_;
};
