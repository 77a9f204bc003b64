/*
 * Opens the product's pages and sibling applications, taking each address from the configuration
 * with a built-in default. Each opener tries its targets in order and stops at the first that
 * opens. The Facebook page falls back from an application address to a web address, while a
 * sibling application falls back to its store page and then to an alert.
 */
#include "app/social/OtherTabLinks.h"

#include <string>

#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"

namespace {

std::string linkSetting(const char* key, const char* fallback) {
    return foundation::Config::shared().string(key, fallback);
}

// canOpenURL alone isn't enough: when openURL then reports failure, the fallback is still tried.
// The fallback's own result is not looked at.
void openURLOrFallback(const std::string& url, const std::string& fallback) {
    auto& application = ui::Application::sharedApplication();
    if (application.canOpenURL(url) && application.openURL(url))
        return;
    application.openURL(fallback);
}

// The sibling applications are phone applications: a computer without a page to get one
// from (a store address set for it) is told so, rather than handed a store it cannot use.
void openSiblingApplication(const std::string& scheme, const std::string& storeURL,
                            const char* nameKey) {
    auto& application = ui::Application::sharedApplication();
    const std::string own = scheme + "://app";
    if (application.canOpenURL(own) && application.openURL(own))
        return;
    // An empty store address skips this step, and a store page that fails to open also ends at the
    // alert.
    if (!storeURL.empty() && application.openURL(storeURL))
        return;
    // nameKey is a localisation key, not a name: its translated text is filled into the translated
    // message.
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::format(foundation::localizedString("OTHER_APP_NOT_AVAILABLE"),
                                         foundation::localizedString(nameKey)));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

}  // namespace

void OtherTabLinks::openOfficialFacebook() {
    openURLOrFallback("fb://profile/" + linkSetting("other.facebookPageID", "1234567890"),
                      linkSetting("other.officialFacebookURL", "https://www.facebook.com/lirvane"));
}

void OtherTabLinks::openOfficialTwitter() {
    ui::Application::sharedApplication().openURL(
        linkSetting("other.officialTwitterURL", "https://twitter.com/lirvane"));
}

void OtherTabLinks::openCollage() {
    openSiblingApplication(linkSetting("other.collageScheme", "lirvanecollage"),
                           linkSetting("other.collageStoreURL", ""), "C_OTHERMENU_COLLAGE_TITLE");
}

void OtherTabLinks::openAlbum() {
    openSiblingApplication(linkSetting("other.albumScheme", "lirvanealbum"),
                           linkSetting("other.albumStoreURL", ""), "C_OTHERMENU_ALBUM_TITLE");
}
