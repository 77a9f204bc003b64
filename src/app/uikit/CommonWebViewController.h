#pragma once

#include <memory>
#include <string>

#include "app/uikit/BaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class NavigationController;
class WebView;
}  // namespace ui

// The plain web page screen that link helpers push for ordinary links; links load in it.
// Scene "CommonWebViewController" of "MainStoryboard", in the navigation "CommonWebView".
class CommonWebViewController : public BaseViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "CommonWebViewController";
    static constexpr const char* kNavigationIdentifier = "CommonWebView";

    // Registers the screen and its navigation once (again after the registry was reset).
    static void registerScene();
    // A new navigation "CommonWebView" with the screen on top.
    static std::shared_ptr<ui::NavigationController> instantiateNavigation();

    ~CommonWebViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    const std::string& openURL() const { return openURL_; }
    void setOpenURL(std::string url) { openURL_ = std::move(url); }
    // A tag its opener sets ("f" for links); the screen does not read it.
    const std::string& kindStr() const { return kindStr_; }
    void setKindStr(std::string kind) { kindStr_ = std::move(kind); }
    std::shared_ptr<ui::WebView> webView() const { return webView_; }

  private:
    std::shared_ptr<ui::WebView> webView_;
    std::string openURL_;
    std::string kindStr_;
};
