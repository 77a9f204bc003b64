#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class BarButtonItem;
class WebView;
}  // namespace ui

// A modal web page: loads one URL, shows the progress overlay while resources load, fades
// the page in once it has loaded, opens "_blank" links in place, reports load failures
// through the progress overlay and closes with its close button (then runs its
// completion). Subclasses veto navigations (shouldLoadRequest) and inspect each loaded
// page with a script evaluator (didLoadRequest).
class LRVWebViewController : public ui::ViewController, public ui::WebViewDelegate {
  public:
    using Completion = std::function<void()>;
    // Runs a script in the page and gives its text result ("" once the screen is gone).
    using JavascriptEvaluator = std::function<std::string(const std::string& script)>;

    static constexpr double kFadeDuration = 0.3;
    static constexpr const char* kBlankTargetScript =
        "var d = document.getElementsByTagName('a');for (var i = 0; i < d.length; i++) {    if "
        "(d[i].getAttribute('target') == '_blank') {        d[i].removeAttribute('target');    }}";

    LRVWebViewController(std::string URL, bool disableCaching, Completion completion);
    ~LRVWebViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    long numberOfLoadingResources() const { return numberOfLoadingResources_; }
    // Never below 0; at 0 the progress overlay goes, above it the overlay shows without
    // blocking the screen.
    void setNumberOfLoadingResources(long count);
    void stopLoading();
    void loadPage();
    void closeBarButtonItemTapped(ui::BarButtonItem& sender);

    // Asked before every navigation; YES here.
    virtual bool shouldLoadRequest(const net::URLRequest& request,
                                   ui::WebViewNavigationType navigationType);
    // Told after every finished load; nothing here.
    virtual void didLoadRequest(const net::URLRequest& request,
                                const JavascriptEvaluator& javascriptEvaluator);

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    const std::string& URL() const { return URL_; }
    bool disableCaching() const { return disableCaching_; }
    const Completion& completion() const { return completion_; }

  private:
    void fadeIn();

    std::weak_ptr<ui::WebView> webView_;
    std::string URL_;
    bool disableCaching_;
    Completion completion_;
    long numberOfLoadingResources_ = 0;
};
