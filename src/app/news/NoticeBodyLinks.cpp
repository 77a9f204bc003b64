/*
 * Decides whether a load in a notice's body goes on in place, and turns tapped links into calls on
 * Links.
 */
#include "app/news/NoticeBodyLinks.h"

#include "platform/foundation/Text.h"

NoticeBodyLinks::NoticeBodyLinks(std::shared_ptr<Links> links) : links_(std::move(links)) {}

bool NoticeBodyLinks::isPushContentsLink(const std::string& url) const {
    if (!links_)
        return false;
    const std::string prefix = links_->pushContentsPrefix();
    // Every string starts with the empty one, so without the first check an empty prefix would
    // claim all addresses.
    return !prefix.empty() && foundation::text::hasPrefix(url, prefix);
}

bool NoticeBodyLinks::shouldStartLoad(
    const std::string& url, bool linkClicked,
    const std::function<void(const std::string&)>& openPushContents) const {
    if (!linkClicked)
        return true;
    if (!links_)
        return false;
    if (!isPushContentsLink(url)) {
        links_->openOutside(url);
        return false;
    }
    // Kept first, so the address is already set when openPushContents runs.
    links_->setPushContentsURL(url);
    if (openPushContents)
        openPushContents(url);
    return false;
}
