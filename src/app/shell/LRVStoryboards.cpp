/*
 * Fills the storyboard table in code and builds navigation controllers from it. A single pass of
 * registerScenes enters the shell's own scenes and then lets each subsystem enter its own, handing
 * it the port adapters through which it reaches the rest of the application. What is stored are
 * factories, so a screen is made when its scene is instantiated, and a factory may name a scene
 * that is registered further down. The presence of the root scene in the table is the one mark
 * that the pass has run.
 */
#include "app/shell/LRVStoryboards.h"
#include "app/shell/SharePortAdapters.h"
#include "app/shell/TimelinePortAdapters.h"

#include <memory>
#include <string_view>

#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraScenes.h"
#include "app/filters/FiltersPorts.h"
#include "app/filters/FiltersScenes.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/news/NewsPorts.h"
#include "app/news/NewsScenes.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/UsersViewController.h"
#include "app/share/SharePorts.h"
#include "app/share/ShareScenes.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/shell/FiltersPortAdapters.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVRootViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/CommonWebViewController.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/PushContentsViewController.h"
#include "app/uikit/StoryboardNames.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

using ui::Storyboard;

// The scenes of other subsystems that the shell names are those their screens register.
static_assert(std::string_view(LRVStoryboards::kPublicIdentifier) ==
              PublicViewController::kStoryboardIdentifier);
// The string_view on the left makes this a comparison of characters; two plain `const char*` would
// be compared by address. Renaming the scene on one side alone then stops the build, where
// otherwise the lookup would miss at run time.
static_assert(std::string_view(LRVStoryboards::kPostIdentifier) ==
              PostViewController::kStoryboardIdentifier);
static_assert(std::string_view(LRVStoryboards::kUsersIdentifier) ==
              UsersViewController::kStoryboardIdentifier);
// The storyboard names are part of the key under which scenes are stored, so they are held equal
// in the same way as the scene names.
static_assert(std::string_view(LRVStoryboards::kMainStoryboard) ==
              StoryboardNames::kMainStoryboard);
static_assert(std::string_view(LRVStoryboards::kUserSettingStoryboard) ==
              StoryboardNames::kUserSettingStoryboard);
// The next two screens register themselves under their own navigation identifiers, and the shell
// opens them by its copies of those names.
static_assert(std::string_view(LRVStoryboards::kPushContentsIdentifier) ==
              PushContentsViewController::kNavigationIdentifier);
static_assert(std::string_view(LRVStoryboards::kCommonWebIdentifier) ==
              CommonWebViewController::kNavigationIdentifier);

// A navigation controller whose first screen is the storyboard's scene `identifier`.
Storyboard::FactoryWithStoryboard navigationOn(const char* identifier) {
    // The factory keeps the pointer and not the text, so `identifier` must outlive it; a string
    // constant does. The first screen is looked up in the storyboard passed at the call, and each
    // call builds a new controller.
    return [identifier](Storyboard& storyboard) {
        return std::make_shared<ui::NavigationController>(
            storyboard.instantiateViewControllerWithIdentifier(identifier));
    };
}

}  // namespace

void LRVStoryboards::registerNavigationScene(const char* storyboard, const char* identifier,
                                             const char* rootIdentifier, bool initial) {
    BaseScreenSupport::registerNavigationScene(storyboard, identifier, rootIdentifier, initial);
}

std::shared_ptr<ui::NavigationController> LRVStoryboards::instantiateNavigation(
    const char* identifier) {
    // Makes the method usable before anything else has registered the scenes; once they are in the
    // table this costs one lookup.
    registerScenes();
    // A storyboard that is not found and a scene of another type both end as a null result, so
    // callers must test what they get.
    auto storyboard = Storyboard::storyboardWithName(kMainStoryboard);
    return std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr);
}

void LRVStoryboards::registerScenes() {
    // The root scene is entered near the start of the pass, so a nested call made by one of the
    // later steps returns here and does not start the pass again. When the table has been emptied
    // the root is gone too, and everything is registered anew.
    if (Storyboard::hasScene(kMainStoryboard, kRootIdentifier))
        return;
    Storyboard::registerScene(kMainStoryboard, "RootViewController",
                              [] { return std::make_shared<LRVRootViewController>(); });
    // Wraps the scene registered just above in a navigation controller and marks it as the
    // storyboard's initial scene.
    registerNavigationScene(kMainStoryboard, kRootIdentifier, "RootViewController", true);

    NewsScenes::registerScenes(NewsPortAdapters::make(), AccountPortAdapters::make());
    Storyboard::registerScene(
        kMainStoryboard, LRVMainTabBarController::kStoryboardIdentifier,
        Storyboard::FactoryWithStoryboard([](Storyboard& storyboard) {
            // Each of the three tabs gets a navigation controller of its own, so screens pushed in
            // one tab leave the others' stacks alone. The order of the list is the order of the
            // tabs: timeline, public, notifications.
            auto tabBar = std::make_shared<LRVMainTabBarController>();
            tabBar->setViewControllers({
                navigationOn(TimelineViewController::kStoryboardIdentifier)(storyboard),
                navigationOn(kPublicIdentifier)(storyboard),
                navigationOn(kNotificationIdentifier)(storyboard),
            });
            return tabBar;
        }));

    PushContentsViewController::registerScene();
    CommonWebViewController::registerScene();

    TimelineScenes::registerScenes(TimelinePortAdapters::make());
    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
    PointsScenes::registerScenes(PointsPortAdapters::make());
    AccountScenes::registerScenes(AccountPortAdapters::make());
    // The scenes the camera, editor, share and guidance screens look up: all in the table
    // from the launch on, whichever screen comes first.
    CameraScenes::registerScenes(CameraPortAdapters::make());
    FiltersScenes::registerScenes(FiltersPortAdapters::make());
    ShareScenes::registerScenes(SharePortAdapters::make());
    GuidanceManager::registerStoryboard();
}
