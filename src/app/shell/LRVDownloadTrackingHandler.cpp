/*
 * Sends a first-time user to the download-tracking page and records what the link back from it
 * carries. The launch path reloads the settings and opens the page; the return path stores the
 * link's parts, ends the first launch and stamps the usage log. The two share only stored values,
 * through the user defaults and LRVUserLogAttribute.
 */
#include "app/shell/LRVDownloadTrackingHandler.h"

#include <memory>

#include "app/service/LRVApplicationMetadata.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

void LRVDownloadTrackingHandler::applicationDidFinishLaunching() {
    if (isFirstLaunching())
        openDownloadTrackingPage();
}

bool LRVDownloadTrackingHandler::isFirstLaunching() const {
    if (foundation::UserDefaults::standard().boolForKey("KEY_SHOW_FIRST_WELCOME_ALERT"))
        return false;
    return LRVUserLogAttribute::createInstance().isFirstLaunch();
}

void LRVDownloadTrackingHandler::openDownloadTrackingPage() {
    // Still waiting for the settings: cleared 3 s from now; the page opens only before.
    auto waiting = std::make_shared<bool>(true);
    // Both closures share this flag. Settings that arrive after 2 s still open the page; after 4 s
    // they find it false and do nothing.
    foundation::dispatch::after(kSettingsWaitSeconds, [waiting] { *waiting = false; });
    LRVApplicationMetadata::reloadMetadataWithCompletion(
        [waiting] {
            if (*waiting && LRVApplicationMetadata::isDownloadTrackingEnabled()) {
                ui::Application::sharedApplication().openURL(URLLinkManager::productSiteURL() +
                                                             kPagePath);
            }
        },
        nullptr);
}

void LRVDownloadTrackingHandler::launchedWithDownloadTracking(const foundation::URL& url) {
    auto attribute = LRVUserLogAttribute::createInstance();
    // A second link finds the first launch already over, so it neither overwrites the stored
    // source nor stamps again.
    if (!attribute.isFirstLaunch())
        return;
    attribute.setDownloadFromCelebrityId(url.lastPathComponent());
    attribute.setDownloadFromURL(url.query().value_or(""));
    // Saved before the next two calls, because each of them works on an attribute object of its
    // own, not on this one.
    attribute.save();
    setIsFirstLaunching(false);
    sendDownloadTrackingLog(url);
}

void LRVDownloadTrackingHandler::setIsFirstLaunching(bool firstLaunching) {
    auto attribute = LRVUserLogAttribute::createInstance();
    attribute.setIsFirstLaunch(firstLaunching);
    attribute.save();
}

void LRVDownloadTrackingHandler::sendDownloadTrackingLog(const foundation::URL&) {
    auto attribute = LRVUserLogAttribute::createInstance();
    UserLogManager::sharedManager().stamp(
        UsageEvent::DownloadTracking,
        Json{{"CelebrityID", attribute.downloadFromCelebrityId().value_or("")},
             {"URL", attribute.downloadFromURL().value_or("")}});
}
