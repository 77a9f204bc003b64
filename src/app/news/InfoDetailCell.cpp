#include "app/news/InfoDetailCell.h"

#include "app/news/InfoDetailCellDelegate.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

InfoDetailCell::InfoDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    webView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 0});
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                  ui::ViewAutoresizingFlexibleHeight);
    // Made in code: links in the text are found too.
    webView_->setDataDetectorTypes(1);
    contentView()->addSubview(webView_);
}

void InfoDetailCell::loadHTML(const std::string& html) {
    webView_->setFrame({0, 0, frame().width(), frame().height()});
    // The table asks again at each reload: the same body is not loaded twice.
    if (loadedHTML_ == html)
        return;
    loadedHTML_ = html;
    if (auto scroll = webView_->scrollView()) {
        scroll->setScrollEnabled(false);
        scroll->setBounces(false);
    }
    webView_->setDelegate(self<InfoDetailCell>());
    webView_->loadHTMLString(html, std::nullopt);
}

bool InfoDetailCell::isPushContentsLink(const std::string& URL) {
    const std::string& prefix = LRVPushDataManager::sharedHelper().getPushContentsUrlPrefix();
    return !prefix.empty() && foundation::text::hasPrefix(URL, prefix);
}

bool InfoDetailCell::shouldStartBodyLoad(
    const std::string& URL, ui::WebViewNavigationType navigationType,
    const std::function<void(const std::string&)>& tapTipsLink) {
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    // Only links that start with the push-contents prefix open in the application; a
    // prefix somewhere inside another address does not.
    if (!isPushContentsLink(URL)) {
        ui::Application::sharedApplication().openURL(URL);
        return false;
    }
    LRVPushDataManager::sharedHelper().setPushContentsUrl(URL);
    if (tapTipsLink)
        tapTipsLink(URL);
    return false;
}

bool InfoDetailCell::webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) {
    return shouldStartBodyLoad(request.URL(), navigationType, [this](const std::string& URL) {
        if (auto receiver = delegate())
            receiver->tapTipsLink(URL);
    });
}
