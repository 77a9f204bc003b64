#pragma once

#include <memory>
#include <string>

#include "app/uikit/BaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class WebView;
}

// The plain web page screen that link helpers push for ordinary links; links load in it.
class CommonWebViewController : public BaseViewController, public ui::WebViewDelegate {
  public:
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
