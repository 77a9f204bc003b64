/*
 * Decides which part of the application takes an opened URL and reports whether one did. The tests
 * run from the narrowest to the widest, and the first that matches ends the search: download
 * tracking, mail link, action of the application's own scheme, then the sign-in clients of
 * Facebook and mixi. Mail links and actions leave as a notification with an action and up to two
 * parameters, so this code never touches a screen for them. A URL that nobody takes gives false.
 */
#include "app/shell/LRVURLSchemeHandler.h"

#include "app/shell/LRVDownloadTrackingHandler.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/MixiClient.h"

namespace {

// Compared as it stands, with no change of case here. The mail-link test does not look at it.
constexpr const char* kScheme = "lirvane";

// The mail buttons of the account settings come back through the browser; they are
// counted, not routed. A mail's link is one of them with the mail's token after it: the
// password it leads to is chosen in the program, which alone may send the token.
struct CountedAction {
    const char* name;
    // The usage event stamped when path component 1 equals `name` exactly.
    UsageEvent stamp;
};
constexpr CountedAction kCountedActions[] = {
    {"oth_etc_safari_add_mail_lirvane_btn", UsageEvent::MailAddMailOpened},
    {"oth_etc_safari_edit_mail_lirvane_btn", UsageEvent::MailEditMailOpened},
    {"oth_etc_pass_resend_lirvane_btn", UsageEvent::PasswordResetMailOpened},
};

void post(Json userInfo) {
    foundation::NotificationCenter::defaultCenter().post(
        LRVRootScenesManager::kURLSchemeNotification, nullptr, std::move(userInfo));
}

}  // namespace

bool LRVURLSchemeHandler::application(ui::Application&, const std::string& openURL,
                                      const std::optional<std::string>& sourceApplication,
                                      const Json&) {
    auto url = foundation::URL::parse(openURL);
    if (url) {
        // Must come before the general action test, which accepts a URL of this scheme with two
        // path components whatever its host and would post the tracking link as an action.
        if (isDonwloadSourceURLScheme(*url)) {
            LRVDownloadTrackingHandler().launchedWithDownloadTracking(*url);
            return true;
        }
        // Also ahead of the action test, since a mail link may carry the application's scheme. One
        // that lacks a required query key fails here and, with that scheme, goes on as an ordinary
        // action named by its token.
        if (isRIDDMailLinkURLScheme(*url))
            return sendPushNotificationForRIDDMailLink(*url);
        if (isSendPushNotificaitonURLScheme(*url))
            return sendPushNotificationForSNS(*url);
    }
    (void)sourceApplication;
    // The browser's returns from the outside networks' sign-in pages.
    auto session = kits::FacebookSession::activeSession();
    // Without an active session Facebook is passed over and mixi is asked next.
    if (session && session->handleOpenURL(openURL))
        return true;
    if (kits::MixiClient::shared().handleOpenURL(openURL))
        return true;
    // A choice made in a tab the browser kept of a sign-in that ended: said, not dropped.
    if (session && session->isChoiceOfAnEndedSignIn(openURL)) {
        // Reached when neither client took the URL. The alert is the whole handling, and true
        // tells the caller that the URL was dealt with.
        BaseScreenSupport::showAlertWithMessage(
            foundation::localizedString("FACEBOOK_SIGN_IN_ENDED"));
        return true;
    }
    return false;
}

bool LRVURLSchemeHandler::isDonwloadSourceURLScheme(const foundation::URL& url) {
    return url.scheme() == kScheme && url.host() == "donwloadtracking" &&
           url.pathComponents().size() >= 2;
}

bool LRVURLSchemeHandler::isRIDDMailLinkURLScheme(const foundation::URL& url) {
    if (url.host() != "maillink")
        return false;
    auto components = url.pathComponents();
    // The leading "/" counts as a component, so "/TOKEN" gives two. A longer path or an empty
    // token is refused.
    if (components.size() != 2 || components.back().empty())
        return false;
    Json query = LRVUtilities::queryValues(url);
    // Looks for the presence of each key; the values themselves are not judged here and travel on
    // as "param2".
    for (const char* key : {"id", "targetId", "productId", "expire"}) {
        if (!foundation::json::get(query, key))
            return false;
    }
    return true;
}

bool LRVURLSchemeHandler::isSendPushNotificaitonURLScheme(const foundation::URL& url) {
    return url.scheme() == kScheme && url.pathComponents().size() >= 2;
}

bool LRVURLSchemeHandler::sendPushNotificationForRIDDMailLink(const foundation::URL& url) {
    post(Json{{"action", url.host()},
              {"param1", url.lastPathComponent()},
              {"param2", LRVUtilities::queryValues(url)}});
    return true;
}

bool LRVURLSchemeHandler::sendPushNotificationForSNS(const foundation::URL& url) {
    auto components = url.pathComponents();
    // Needs at least two path components, as isSendPushNotificaitonURLScheme checks; with fewer,
    // at() throws.
    const std::string& action = components.at(1);
    for (const auto& counted : kCountedActions) {
        if (action == counted.name) {
            UserLogManager::sharedManager().stamp(counted.stamp);
            // Without a token the link is counted and nothing is posted; with one, it is counted
            // and also posted.
            if (components.size() > 2 && !components[2].empty())
                post(Json{{"action", action}, {"param1", components[2]}});
            return true;
        }
    }
    Json userInfo = {{"action", action}};
    if (components.size() > 2)
        userInfo["param1"] = components[2];
    if (components.size() > 3)
        userInfo["param2"] = components[3];
    post(std::move(userInfo));
    return true;
}
