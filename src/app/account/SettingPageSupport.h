#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
class WebView;
}  // namespace ui

// What the settings' pages share: the tab bar rule, the product site's pages, the page
// languages, the support address and the web page clean-up.
namespace SettingPageSupport {

// The screen sits in the main tab bar and its bar shows.
bool isMainTabBarVisible(const ui::ViewController& screen);
// `view` ends 49 points higher when the main tab bar shows.
void shortenForTabBar(const ui::ViewController& screen, ui::View& view);
// The system is older than 7 (the platform says 7 or later unless told otherwise).
bool isSystemBefore7();
// No long-press menu and no text selection on a product-site page.
void disableCalloutAndSelection(ui::WebView& webView);

// The first preferred language, "zh-Hans" and "zh-Hant" read as "zh".
std::string faqLanguage();
// "ja" for Japanese, else "en".
std::string staffCreditLanguage();
// The product site's pages.
std::string faqURL();
std::string staffCreditURL();
std::string termsURL();
// A web view filling the screen below its bars, 49 points shorter over a visible main tab
// bar, added to the screen's view.
std::shared_ptr<ui::WebView> addPageWebView(ui::ViewController& screen);

// The support team's mail address (setting "support.mailAddress").
std::string supportMailAddress();

// Takes the progress overlay down.
void dismissOverlay();
// An answer handler for a screen that waits behind the progress overlay: the overlay goes,
// then `then` gets the screen (and the answer), if the screen is still there. The handler
// holds the screen weakly.
template <class Screen, class Then>
auto dismissingOverlay(const std::shared_ptr<Screen>& screen, Then then) {
    return [weak = std::weak_ptr<Screen>(screen), then = std::move(then)](const auto&... answer) {
        dismissOverlay();
        if (auto screen = weak.lock())
            then(*screen, answer...);
    };
}

// The terms page's refresh link opens the account pages' mail check screen with the
// verified address shown and the account refresh to follow. That screen installs how it
// takes these (nextRefresh, addressDispFlg, mailAddress) when it registers its scene.
using MailCheckPreparation =
    std::function<void(ui::ViewController& mailCheck, const std::string& address)>;
void setMailCheckPreparation(MailCheckPreparation preparation);
void prepareMailCheckForRefresh(ui::ViewController& mailCheck, const std::string& address);

}  // namespace SettingPageSupport
