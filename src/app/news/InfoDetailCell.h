#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/news/NoticeBodyLinks.h"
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

    // `links`: where the body's links go, from the screen that owns the cell.
    InfoDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                   std::shared_ptr<NoticeBodyLinks::Links> links);

    void loadHTML(const std::string& html);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<InfoDetailCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<InfoDetailCellDelegate>& delegate) {
        delegate_ = delegate;
    }

  private:
    std::shared_ptr<ui::WebView> webView_;
    std::weak_ptr<InfoDetailCellDelegate> delegate_;
    std::optional<std::string> loadedHTML_;
    NoticeBodyLinks links_;
};
