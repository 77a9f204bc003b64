/*
 * Shows a notice's HTML in a web view that fills the cell and leaves the scrolling to the table.
 * loadHTML remembers the last body, so that table reloads do not restart it, and link_s decisions
 * go to links_, which can pass a URL on to the delegate.
 */
#include "app/news/InfoDetailCell.h"

#include "app/news/InfoDetailCellDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

InfoDetailCell::InfoDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                               std::shared_ptr<NoticeBodyLinks::Links> links)
    : ui::TableViewCell(style, reuseIdentifier), links_(std::move(links)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    webView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 0});
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                  ui::ViewAutoresizingFlexibleHeight);
    // Made in code: links in the text are found too.
    webView_->setDataDetectorTypes(1);
    contentView()->addSubview(webView_);
}

void InfoDetailCell::loadHTML(const std::string& html) {
    // Done before the check for the same body, so a changed cell height still reaches the web
    // view. The size comes from the cell's own frame, which the caller therefore sets first.
    webView_->setFrame({0, 0, frame().width(), frame().height()});
    // The table asks again at each reload: the same body is not loaded twice.
    if (loadedHTML_ == html)
        return;
    loadedHTML_ = html;
    if (auto scroll = webView_->scrollView()) {
        scroll->setScrollEnabled(false);
        scroll->setBounces(false);
    }
    // Set ahead of the load, so that this load's requests already pass through the link check.
    webView_->setDelegate(self<InfoDetailCell>());
    webView_->loadHTMLString(html, std::nullopt);
}

// The result tells the web view whether to go on with the request. The delegate is held weakly,
// and a link handed over after it has gone is dropped.
bool InfoDetailCell::webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) {
    return links_.shouldStartLoad(request.URL(),
                                  navigationType == ui::WebViewNavigationType::LinkClicked,
                                  [this](const std::string& URL) {
                                      if (auto receiver = delegate())
                                          receiver->tapTipsLink(URL);
                                  });
}
