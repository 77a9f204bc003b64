/*
 * Registers the factories that build the news screens for the main storyboard, together with the
 * segues and the navigation scene that connect them. A screen's connections are registered only
 * when registerSceneOnce accepts its scene, so repeating the call does not add them twice. The
 * factories capture the ports by value, which lets them run long after the caller's references
 * have ended.
 */
#include "app/news/NewsScenes.h"

#include <string_view>

#include "app/account/AccountPorts.h"
#include "app/news/InfoMainViewController.h"
#include "app/news/NewsPorts.h"
#include "app/news/NotificationRomViewController.h"
#include "app/news/NotificationViewController.h"
#include "app/news/OfficialNewsViewController.h"
#include "app/news/OtherMenuViewController.h"
#include "app/news/TimelineRomViewController.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/StoryboardNames.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kMain = StoryboardNames::kMainStoryboard;

}  // namespace

// The list hands a device-only user to the read-only news by this scene.
static_assert(std::string_view(NotificationViewController::kRomStoryboardIdentifier) ==
              NotificationRomViewController::kStoryboardIdentifier);

// The two screens of a device-only user need the account ports as well as the news ports, so their
// factories capture both; the others capture the news ports alone.
void NewsScenes::registerScenes(const NewsPorts& ports, const AccountPorts& account) {
    BaseScreenSupport::registerSceneOnce(
        kMain, TimelineRomViewController::kStoryboardIdentifier,
        [ports, account] { return std::make_shared<TimelineRomViewController>(ports, account); });
    BaseScreenSupport::registerSceneOnce(
        kMain, NotificationRomViewController::kStoryboardIdentifier, [ports, account] {
            return std::make_shared<NotificationRomViewController>(ports, account);
        });
    // The result guards the segues below: they belong to this scene and are added only together
    // with it. Three of them, for likes, comments and comment likes, lead to the same list of
    // users.
    if (BaseScreenSupport::registerSceneOnce(kMain, kNotificationIdentifier, [ports] {
            return std::make_shared<NotificationViewController>(ports);
        }))
        BaseScreenSupport::registerPushSegues(
            kMain, kNotificationIdentifier,
            {{"NotificationProfile", ProfileScenes::kProfileIdentifier},
             {"NotificationPostDetail", TimelineScenes::kPostIdentifier},
             {"NotificationLike", ProfileScenes::kUsersIdentifier},
             {"NotificationComment", ProfileScenes::kUsersIdentifier},
             {"NotificationCommentLike", ProfileScenes::kUsersIdentifier}});
    // The navigation scene names the notices screen as its content, so it is registered only once
    // that screen's own scene has been.
    if (BaseScreenSupport::registerSceneOnce(
            kMain, InfoMainViewController::kStoryboardIdentifier,
            [ports] { return std::make_shared<InfoMainViewController>(ports); }))
        BaseScreenSupport::registerNavigationScene(kMain,
                                                   InfoMainViewController::kNavigationIdentifier,
                                                   InfoMainViewController::kStoryboardIdentifier);
    if (BaseScreenSupport::registerSceneOnce(
            kMain, OtherMenuViewController::kStoryboardIdentifier,
            [ports] { return std::make_shared<OtherMenuViewController>(ports); })) {
        // The official news is reached from the other menu by the push segue below, so its scene
        // is registered under the same guard as the menu's.
        OfficialNewsViewController::registerScene(ports);
        ui::Storyboard::registerSegue(kMain, OtherMenuViewController::kStoryboardIdentifier,
                                      OtherMenuViewController::kOfficialNewsSegue,
                                      OfficialNewsViewController::kStoryboardIdentifier,
                                      ui::SegueKind::Push);
    }
}
