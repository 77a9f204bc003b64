/*
 * Gives the settings' pages their shared helpers for layout around the main tab bar, for web pages
 * and for addresses built from the product site's base URL and the preferred language. The
 * functions keep no state of their own, apart from one stored callback: setMailCheckPreparation
 * replaces it and prepareMailCheckForRefresh runs it, so it has to be installed before it is
 * needed.
 */
#include "app/account/SettingPageSupport.h"

#include <cstdlib>
#include <vector>

#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace SettingPageSupport {

bool isMainTabBarVisible(const ui::ViewController& screen) {
    auto tabs = MainTabNavigation::of(screen);
    return tabs && !tabs->tabBarHidden();
}

// Subtracts from the current frame, so call it once for each newly set frame; a second call would
// take the bar's height off again.
void shortenForTabBar(const ui::ViewController& screen, ui::View& view) {
    if (!isMainTabBarVisible(screen))
        return;
    ui::Rect frame = view.frame();
    frame.size.height -= MainTabNavigation::kTabViewHeight;
    view.setFrame(frame);
}

bool isSystemBefore7() {
    const std::string version = LRVUtilities::systemVersionString();
    // atoi reads the leading digits only: "6.1.3" gives 6 and true, "10.2" gives 10 and false.
    // Comparing the strings would put "10" before "7". An empty version counts as not older.
    return !version.empty() && std::atoi(version.c_str()) < 7;
}

std::shared_ptr<ui::WebView> addPageWebView(ui::ViewController& screen) {
    auto web = std::make_shared<ui::WebView>(LRVUtilities::boundsBelowTopBars(screen));
    screen.view()->addSubview(web);
    shortenForTabBar(screen, *web);
    return web;
}

void disableCalloutAndSelection(ui::WebView& webView) {
    // Both scripts change the document loaded at this moment, so they have to run again after
    // another page loads.
    webView.stringByEvaluatingJavaScriptFromString(
        "document.body.style.webkitTouchCallout='none';");
    webView.stringByEvaluatingJavaScriptFromString(
        "document.documentElement.style.webkitUserSelect='none';");
}

namespace {

std::string firstPreferredLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string() : languages.front();
}

}  // namespace

std::string faqLanguage() {
    std::string language = firstPreferredLanguage();
    // The match is exact; other tags, such as "en-US", pass through unchanged, and an empty
    // preference list gives an empty string.
    if (language == "zh-Hans" || language == "zh-Hant")
        return "zh";
    return language;
}

std::string staffCreditLanguage() {
    return firstPreferredLanguage() == "ja" ? "ja" : "en";
}

std::string faqURL() {
    return foundation::format("%@?locale=%@&pattern=v2",
                              URLLinkManager::productSiteURL() + "/faq/ios/index.html",
                              faqLanguage());
}

std::string staffCreditURL() {
    return foundation::format("%@%@%@&version=%@", URLLinkManager::productSiteURL(),
                              "/staff_credit/?locale=", staffCreditLanguage(),
                              foundation::Bundle::main().shortVersion());
}

std::string termsURL() {
    return URLLinkManager::productSiteURL() + "/sp_terms.html";
}

namespace {

MailCheckPreparation& mailCheckPreparation() {
    // Created on the first call, so a callback can be installed even during another source file's
    // static initialisation.
    static MailCheckPreparation preparation;
    return preparation;
}

}  // namespace

void setMailCheckPreparation(MailCheckPreparation preparation) {
    mailCheckPreparation() = std::move(preparation);
}

void prepareMailCheckForRefresh(ui::ViewController& mailCheck, const std::string& address) {
    // Calling an empty std::function throws, so without an installed callback this does nothing.
    if (auto& preparation = mailCheckPreparation())
        preparation(mailCheck, address);
}

std::string supportMailAddress() {
    return foundation::Config::shared().string("support.mailAddress", "support@lirvane.com");
}

void dismissOverlay() {
    ui::ProgressOverlay::dismiss();
}

}  // namespace SettingPageSupport
