#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebViewDelegate.h"

class InfoDetailCellDelegate;
namespace ui {
class WebView;
}

// The body row of an official notice: its HTML in a web view that grows with the cell.
class InfoDetailCell : public ui::TableViewCell, public ui::WebViewDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "WebviewCell";

    InfoDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void loadHTML(const std::string& html);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<InfoDetailCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<InfoDetailCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Where a tapped body link goes: the push-contents page for its own prefix, the system
    // opener for http, https and mailto, nowhere otherwise.
    static bool isPushContentsLink(const std::string& URL);
    // The decision on a body's navigation: links go where isPushContentsLink says (a
    // push-contents link is recorded and handed to `tapTipsLink`) and never load in place;
    // other loads go on.
    static bool shouldStartBodyLoad(const std::string& URL,
                                    ui::WebViewNavigationType navigationType,
                                    const std::function<void(const std::string&)>& tapTipsLink);

  private:
    std::shared_ptr<ui::WebView> webView_;
    std::weak_ptr<InfoDetailCellDelegate> delegate_;
    std::optional<std::string> loadedHTML_;
};
