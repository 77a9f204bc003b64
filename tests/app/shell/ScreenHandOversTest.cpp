// Screens of one feature prepare screens of another through typed hand-over values: every
// value a screen gives has a screen that accepts it once the application has registered its
// scenes, and a screen that accepts it takes it when made from its scene.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/InquiryHandOver.h"
#include "app/account/MailSettingHandOver.h"
#include "app/account/RegistrationStepHandOver.h"
#include "app/account/SettingTileViewController.h"
#include "app/friends/PhoneVerificationHandOvers.h"
#include "app/news/OfficialNewsHandOver.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/profile/ProfileSettingHandOver.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ShareEtcHandOver.h"
#include "app/shell/RegisteredScenesFixture.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/social/handover/FiltersHandOvers.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Makes screens from the registered scenes by storyboard name and identifier, so the values reach
// a screen built the way its scene builds it. One test asks ScreenHandOver by type alone whether a
// value has a taker. The other gives values to real screens and reads back what they kept.
class ScreenHandOversTest : public shelltest::RegisteredScenesFixture {
  protected:
    static std::shared_ptr<ui::ViewController> make(const char* storyboard,
                                                    const char* identifier) {
        // A missing storyboard yields null instead of a dereference, so the caller's assertion
        // reports it in the same way as a missing scene.
        auto board = ui::Storyboard::storyboardWithName(storyboard);
        return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    }
};

// Keeps the answer next to a printable name, because the failure message has no other way to tell
// which type was asked about.
struct Accepted {
    const char* value;
    bool accepted;
};

template <class Value>
Accepted accepted(const char* name) {
    // The question is put to the type, with no screen involved. The name is passed separately from
    // the template argument, so the two have to be kept in step by hand.
    return {name, ScreenHandOver::isAccepted<Value>()};
}

TEST_F(ScreenHandOversTest, EveryValueHasAReceiverOnceTheScenesAreRegistered) {
    // Built inside the test body, so the questions are asked after the fixture is set up; a static
    // table would ask them too early. Nothing gathers the types by itself: a new hand-over value
    // is covered only once it is added here.
    const std::vector<Accepted> values = {
        accepted<RegistrationFlowHandOver>("RegistrationFlowHandOver"),
        accepted<WallpaperGroupHandOver>("WallpaperGroupHandOver"),
        accepted<SharePhotoHandOver>("SharePhotoHandOver"),
        accepted<RewardItemsHandOver>("RewardItemsHandOver"),
        accepted<IncentiveWallpaperGroupHandOver>("IncentiveWallpaperGroupHandOver"),
        accepted<ProfileHandOver>("ProfileHandOver"),
        accepted<UsersHandOver>("UsersHandOver"),
        accepted<PostHandOver>("PostHandOver"),
        accepted<PublicHandOver>("PublicHandOver"),
        accepted<LikePostHandOver>("LikePostHandOver"),
        // Between the screens of one feature.
        accepted<RegistrationStepHandOver>("RegistrationStepHandOver"),
        accepted<MailSettingHandOver>("MailSettingHandOver"),
        accepted<InquiryHandOver>("InquiryHandOver"),
        accepted<SMSCodeHandOver>("SMSCodeHandOver"),
        accepted<VoiceCallHandOver>("VoiceCallHandOver"),
        accepted<OfficialNewsHandOver>("OfficialNewsHandOver"),
        accepted<ProfileSettingHandOver>("ProfileSettingHandOver"),
        accepted<ShareEtcHandOver>("ShareEtcHandOver"),
    };
    // A non-fatal check, so one run lists all the values without a receiver.
    for (const auto& value : values)
        EXPECT_TRUE(value.accepted) << value.value << " has no receiver";
}

TEST_F(ScreenHandOversTest, ScreensMadeFromTheirScenesTakeTheirValues) {
    auto share = make(ShareHandOvers::kStoryboardName, ShareHandOvers::kShareIdentifier);
    ASSERT_TRUE(share);
    const graphics::Image photo(8, 6);
    EXPECT_TRUE(ScreenHandOver::give(*share, SharePhotoHandOver{photo}));
    EXPECT_EQ(std::dynamic_pointer_cast<LRVShareViewController>(share)->editImage(), photo);
    // A value the screen does not take is refused, so a wrong destination shows.
    EXPECT_FALSE(ScreenHandOver::give(*share, IncentiveWallpaperGroupHandOver{3}));

    auto group = make(PointsHandOvers::kIncentiveWallpapersStoryboard,
                      PointsHandOvers::kIncentiveWallpapersIdentifier);
    ASSERT_TRUE(group);
    // The same value, group 3, that the share screen refused above: the receiving screen decides,
    // not the number carried.
    EXPECT_TRUE(ScreenHandOver::give(*group, IncentiveWallpaperGroupHandOver{3}));
    EXPECT_EQ(
        std::dynamic_pointer_cast<SettingIncentiveWallpapersViewController>(group)->wgIdentifier(),
        3);

    auto menu = make(SettingTileViewController::kStoryboardName,
                     SettingTileViewController::kStoryboardIdentifier);
    ASSERT_TRUE(menu);
    // This is a separate type from the incentive group's value, although both carry a group
    // number.
    EXPECT_TRUE(ScreenHandOver::give(*menu, WallpaperGroupHandOver{5}));
    EXPECT_EQ(std::dynamic_pointer_cast<SettingTileViewController>(menu)->wgIdentifier(), 5);

    // The initial controller here is a navigation controller, so the value goes to the first
    // screen on its stack, not to the container.
    auto rewards = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Storyboard::storyboardWithName(PointsHandOvers::kRewardStoryboard)
            ->instantiateInitialViewController());
    ASSERT_TRUE(rewards && !rewards->viewControllers().empty());
    // The handler captures this flag by reference and is run below while the flag is still in
    // scope.
    bool used = false;
    EXPECT_TRUE(ScreenHandOver::give(*rewards->viewControllers().front(),
                                     RewardItemsHandOver{[&used] { used = true; }}));
    auto offers =
        std::dynamic_pointer_cast<LRVRewardItemsViewController>(rewards->viewControllers().front());
    // The handler has to be present before it is called on the next line; the call then proves
    // that it is the one handed over.
    ASSERT_TRUE(offers && offers->rewardItemPointUseHandler());
    offers->rewardItemPointUseHandler()();
    EXPECT_TRUE(used);

    // The registration flow comes from its own factory, and its top screen is the receiver.
    auto flow = LRVRegistrationNavigationController::registrationNavigationControllerWithType(
        LRVRegistrationNavigationController::ViewTypeMailLogin);
    ASSERT_TRUE(flow && flow->topViewController());
    // Only acceptance is checked here; the 7 is not read back.
    EXPECT_TRUE(ScreenHandOver::give(*flow->topViewController(), RegistrationFlowHandOver{7}));

    // No value is handed over here: the check is that the filter order scene can be made.
    EXPECT_TRUE(make(FiltersHandOvers::kStoryboardName, FiltersHandOvers::kFilterOrderIdentifier));
}

}  // namespace
