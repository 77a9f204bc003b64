#include "app/social/OtherTabLinks.h"

#include <string>

#include "platform/foundation/Config.h"
#include "platform/ui/Application.h"

namespace {

std::string linkSetting(const char* key, const char* fallback) {
    return foundation::Config::shared().string(key, fallback);
}

void openURLOrFallback(const std::string& url, const std::string& fallback) {
    auto& application = ui::Application::sharedApplication();
    if (application.canOpenURL(url) && application.openURL(url))
        return;
    application.openURL(fallback);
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
    openURLOrFallback(
        linkSetting("other.collageScheme", "lirvanecollage") + "://app",
        linkSetting("other.collageStoreURL", "https://apps.apple.com/app/id000000001"));
}

void OtherTabLinks::openAlbum() {
    openURLOrFallback(linkSetting("other.albumScheme", "lirvanealbum") + "://app",
                      linkSetting("other.albumStoreURL", "https://apps.apple.com/app/id000000002"));
}
