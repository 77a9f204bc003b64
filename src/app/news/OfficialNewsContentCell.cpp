/*
 * Shows a notice's HTML body in a web view that fills the table cell. setContentCell sizes the
 * view, wraps the body in a style and loads it only if it differs from what was loaded last. Load
 * requests then come back through the delegate method, where NoticeBodyLinks decides whether they
 * proceed and may pass a link on to the cell's delegate.
 */
#include "app/news/OfficialNewsContentCell.h"

#include "app/news/OfficialNew.h"
#include "app/news/OfficialNewsContentCellDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

OfficialNewsContentCell::OfficialNewsContentCell(ui::TableViewCellStyle style,
                                                 const std::string& reuseIdentifier,
                                                 std::shared_ptr<NoticeBodyLinks::Links> links)
    : ui::TableViewCell(style, reuseIdentifier), links_(std::move(links)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(graphics::Color::clear());
    setClipsToBounds(true);
    webView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 0});
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                  ui::ViewAutoresizingFlexibleHeight);
    contentView()->addSubview(webView_);
}

// The body goes in unescaped, so its own tags keep working inside the grey 14px span.
std::string OfficialNewsContentCell::setStyleToContent(const std::string& html) {
    return foundation::format(
        "<body style=\"background-color:transparent\"><span "
        "style=font-size:14px;color:#B2B2B2>%@</span></body>",
        html);
}

void OfficialNewsContentCell::setContentCell(const OfficialNew& notice) {
    webView_->setFrame({0, 0, frame().width(), frame().height()});
    webView_->setBackgroundColor(graphics::Color::clear());
    webView_->setOpaque(false);
    std::string html = setStyleToContent(notice.content().value_or(""));
    // The table asks again at each reload: the same body is not loaded twice.
    if (loadedHTML_ == html)
        return;
    // Starts out empty, which equals no string, so the first call loads even a notice without
    // content.
    loadedHTML_ = html;
    if (auto scroll = webView_->scrollView()) {
        scroll->setScrollEnabled(false);
        scroll->setBounces(false);
    }
    // Set before the load, so that the load's own request already passes through the link check.
    webView_->setDelegate(self<OfficialNewsContentCell>());
    webView_->loadHTMLString(html, std::nullopt);
}

bool OfficialNewsContentCell::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // The flag tells a tapped link from other loads, such as the one setContentCell starts.
    return links_.shouldStartLoad(request.URL(),
                                  navigationType == ui::WebViewNavigationType::LinkClicked,
                                  [this](const std::string& URL) {
                                      if (auto receiver = delegate())
                                          receiver->tapTipsLink(URL);
                                  });
}
