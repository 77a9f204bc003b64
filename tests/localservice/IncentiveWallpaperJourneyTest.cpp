// A member's first follow unlocks an incentive wallpaper, which the member saves to the
// photo library; a share unlocks one more wallpaper of the gallery. Against the local
// service, through the screens' touches.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/points/GalleryListViewController.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/points/PointsTestSupport.h"
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"

namespace {

// The test body never launches the application: each screen is built from its storyboard and put
// straight into the window. What links the steps is the state that outlives a screen, namely the
// shared managers, the user defaults, the photo library and the service's database, so the order
// of the steps matters.
class IncentiveWallpaperJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        // show() instantiates screens by storyboard name, so the scenes are registered, with the
        // shell's adapters, before a test asks for one.
        PointsScenes::registerScenes(PointsPortAdapters::make());
    }

    // Fetches the member's wallpapers and waits for the answer. The empty optional means "no
    // answer yet", so a refusal ends the wait at once, and both a refusal and a timeout return
    // false.
    bool downloadWallpapers() {
        std::optional<bool> succeeded;
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [&](const std::optional<Json>&) { succeeded = true; },
            [&](const foundation::Error&) { succeeded = false; });
        return runUntil([&] { return succeeded.has_value(); }) && *succeeded;
    }
    std::shared_ptr<ui::NavigationController> show(const std::string& storyboard,
                                                   const std::string& identifier) {
        auto screen = ui::Storyboard::storyboardWithName(storyboard)
                          ->instantiateViewControllerWithIdentifier(identifier);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen);
        // A scene may be a navigation controller already or a bare screen. The bare one is
        // wrapped, so callers can read topViewController() in both cases and a screen pushed later
        // has a stack to go on.
        if (!navigation)
            navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        ui::View::layoutPendingViews();
        return navigation;
    }

    // The gallery list shown, its request and cache pass over.
    bool showGallery() {
        // Each call builds a new screen, which is how the second call in the test gets the list
        // loaded again.
        auto navigation = show("MainStoryboard", "GalleryList");
        auto screen =
            std::dynamic_pointer_cast<GalleryListViewController>(navigation->topViewController());
        if (!screen || !runUntil([&] { return !screen->isUpdating(); }))
            return false;
        // The rows that came with the update must be laid out before find() looks for them.
        ui::View::layoutPendingViews();
        return true;
    }
};

TEST_F(IncentiveWallpaperJourneyTest, AFirstFollowUnlocksAWallpaperAndAShareOneMoreInTheGallery) {
    auto bob = world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    auto& wallpapers = IncentiveWallpaperManager::sharedManager();
    ASSERT_TRUE(downloadWallpapers());
    // The starting point: no wallpaper and no badge, so the 1 and 1 read after the follow can only
    // come from it.
    EXPECT_EQ(wallpapers.getWallpaperDataOnlyCompleteWithWGidentifier(1).value_or(Json()).size(),
              0u);
    EXPECT_EQ(wallpapers.getNewBadgeCountAll(), 0);

    // The first follow reports the follow incentive, which the service keeps.
    std::optional<bool> followed;
    // The success callback carries its own verdict, which is stored as it comes: an answer of
    // false ends the wait but fails the check after it.
    UserFollowManager::sendFollow(
        LRVAccountManager::currentSession(), true,
        LRVSNSUserDictionaryIdentity(Json{{"identifier", bob.identifier}}),
        [&](bool succeeded, std::int64_t) { followed = succeeded; },
        [&](const foundation::Error&) { followed = false; });
    ASSERT_TRUE(runUntil([&] { return followed.has_value(); }));
    ASSERT_TRUE(*followed);
    // The follow's answer does not show that the incentive was reported too, so its stamp is
    // awaited before the local and the stored records are compared.
    ASSERT_TRUE(runUntil([] { return !pointstest::stampsOf("4580").empty(); }));
    EXPECT_TRUE(IncentiveDataManager::sharedManager().checkCompleteAction(8));
    EXPECT_EQ(
        world->service->world().db().integer(
            "SELECT COUNT(*) FROM incentives WHERE member_id = ? AND incentive_id = 8", {alice}),
        1);

    // The member's wallpapers now hold the follow's one, new.
    ASSERT_TRUE(downloadWallpapers());
    EXPECT_EQ(wallpapers.getWallpaperDataOnlyCompleteWithWGidentifier(1).value_or(Json()).size(),
              1u);
    EXPECT_EQ(wallpapers.getNewBadgeCountAll(), 1);

    // Opened, it is no longer new; its detail saves it to the photo library.
    auto group = show("UserSettingStoryboard", "SettingIncentiveWallpapers");
    auto groupScreen = std::dynamic_pointer_cast<SettingIncentiveWallpapersViewController>(
        group->topViewController());
    ASSERT_TRUE(groupScreen);
    // Instantiating by identifier passes no group, so it is set afterwards and the appearance is
    // run again by hand. That alone takes the badge count from 1 to 0, before a wallpaper is
    // tapped.
    groupScreen->setWgIdentifier(1);
    groupScreen->viewWillAppear(false);
    EXPECT_EQ(wallpapers.getNewBadgeCountAll(), 0);
    ASSERT_TRUE(find("Locked wallpaper 2"));
    ASSERT_TRUE(tapOn("Wallpaper 1"));
    advance(1);
    auto detail = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewController>(
        group->topViewController());
    ASSERT_TRUE(detail);
    ui::View::layoutPendingViews();
    // Counted before the save, so the check holds whatever the library already contains.
    const auto before = media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName);
    ASSERT_TRUE(tapOn("Save wallpaper"));
    // An enabled save button is taken as the end of the save; the library and the alert are read
    // only then.
    ASSERT_TRUE(runUntil([&] { return detail->saveButton()->isEnabled(); }));
    EXPECT_EQ(media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName).size(),
              before.size() + 1);
    ASSERT_TRUE(KVTCustomAlertView::currentAlertView());
    // Dismissed here so that the alert does not stay up over the gallery.
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);

    // The gallery: one wallpaper unlocked; a share raises the count as the share feature
    // does, and the list loaded again shows the next one unlocked.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(1, "release_num");
    ASSERT_TRUE(showGallery());
    EXPECT_TRUE(find("Locked Harbour wallpaper"));
    EXPECT_TRUE(find("Morning wallpaper"));
    // With release_num at 1, Morning is open and Harbour locked; at 2, Harbour opens and Night is
    // the next locked one.
    defaults.setInteger(defaults.integerForKey("release_num") + 1, "release_num");
    defaults.setInteger(defaults.integerForKey("badge_num") + 1, "badge_num");
    ui::ProgressOverlay::dismiss();
    ASSERT_TRUE(showGallery());
    EXPECT_TRUE(find("Harbour wallpaper"));
    EXPECT_TRUE(find("Locked Night wallpaper"));
    // Raised by one just before the gallery was shown, so 0 means that showing it cleared the
    // badge.
    EXPECT_EQ(defaults.integerForKey("badge_num"), 0);
}

}  // namespace
