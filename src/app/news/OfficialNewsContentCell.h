#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/news/NoticeBodyLinks.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebViewDelegate.h"

class OfficialNew;
class OfficialNewsContentCellDelegate;
namespace ui {
class WebView;
}

// The body row of a notice on the older news screen: its HTML, styled, in a web view that
// neither scrolls nor bounces.
class OfficialNewsContentCell : public ui::TableViewCell, public ui::WebViewDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "ContentCell";

    // `links`: where the body's links go, from the screen that owns the cell.
    OfficialNewsContentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                            std::shared_ptr<NoticeBodyLinks::Links> links);

    // The body as it is shown and measured.
    static std::string setStyleToContent(const std::string& html);
    void setContentCell(const OfficialNew& notice);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<OfficialNewsContentCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<OfficialNewsContentCellDelegate>& delegate) {
        delegate_ = delegate;
    }

  private:
    std::shared_ptr<ui::WebView> webView_;
    std::weak_ptr<OfficialNewsContentCellDelegate> delegate_;
    std::optional<std::string> loadedHTML_;
    NoticeBodyLinks links_;
};
