/*
 * Translates between a push page's name and its address, and remembers the last name. The shared
 * instance prepares the parts before and after the name once, when it is created.
 */
#include "app/uikit/LRVPushDataManager.h"

#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/URL.h"

LRVPushDataManager& LRVPushDataManager::sharedHelper() {
    return foundation::Shared<LRVPushDataManager>::instance();
}

LRVPushDataManager::LRVPushDataManager() {
    urlPrefix_ = foundation::format("%@/%@/", URLLinkManager::productSiteURL(), "howto");
    auto languages = foundation::Locale::preferredLanguages();
    // The first preferred language is used, or "en" if the list is empty.
    urlSuffix_ = foundation::format(".html?locale=%@",
                                    languages.empty() ? std::string("en") : languages.front());
}

std::string LRVPushDataManager::getPushContentsUrl(const std::string& pageName) {
    pageName_ = pageName;
    // The name comes from the push: it must stay one path segment of the page's address.
    return urlPrefix_ + foundation::percentEncoding::urlEncoded(pageName) + urlSuffix_;
}

void LRVPushDataManager::setPushContentsUrl(const std::string& URL) {
    auto url = foundation::URL::parse(URL);
    // An address that cannot be parsed leaves the remembered name as it was.
    if (!url)
        return;
    auto components = url->pathComponents();
    if (components.size() < 3)
        return;
    std::string name = components[2];
    // "intro.html" becomes "intro"; a component without the ending is kept whole.
    if (auto at = name.find(".html"); at != std::string::npos)
        name.erase(at);
    pageName_ = name;
}
