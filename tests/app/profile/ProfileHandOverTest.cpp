/*
 * Checks that a screen built from its scene name and identifier alone accepts a plain hand-over
 * value. Each test instantiates its screen through the storyboard, passes the struct with
 * ScreenHandOver::give and reads the values back through the screen's getters. The scenes have to
 * be registered before a screen is instantiated, which the shared helper does on each call.
 */
#include <gtest/gtest.h>

#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/UsersViewController.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "support/TestFixture.h"

namespace {

using ProfileHandOverTest = testsupport::Fixture;

// What a screen of another feature knows: the scene's names and the hand-over value.
template <class Screen>
std::shared_ptr<Screen> scene(const char* identifier) {
    // A null result means that the storyboard gave nothing or a screen of another class, which the
    // ASSERT_NE on the result catches.
    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    return std::dynamic_pointer_cast<Screen>(
        BaseScreenSupport::instantiate(ProfileScenes::kStoryboardName, identifier));
}

TEST_F(ProfileHandOverTest, TheProfileTakesTheUserAndHowItCame) {
    auto profile = scene<LRVProfileViewController>(ProfileScenes::kProfileIdentifier);
    ASSERT_NE(profile, nullptr);
    // Written through a reference held by the handler, so one entry at the end shows that the
    // screen kept the very callback it was given.
    std::vector<bool> follows;
    ProfileHandOver handOver;
    handOver.user = User::initWithDictionary({{"identifier", 42}});
    handOver.transNavi = true;
    handOver.previousControllerType = PreviousControllerType::DirectOpen;
    handOver.didFollowHandler = [&](bool follow) { follows.push_back(follow); };
    ASSERT_TRUE(ScreenHandOver::give(*profile, handOver));
    EXPECT_EQ(profile->user(), handOver.user);
    EXPECT_TRUE(profile->transNavi());
    EXPECT_EQ(profile->previousControllerType(), PreviousControllerType::DirectOpen);
    ASSERT_TRUE(profile->didFollowHandler());
    profile->didFollowHandler()(true);
    EXPECT_EQ(follows, std::vector<bool>{true});

    // Unset fields leave the screen's own values.
    auto other = scene<LRVProfileViewController>(ProfileScenes::kProfileIdentifier);
    // Set to a value of its own before the hand-over, so that an overwrite by the unset field
    // would show.
    other->setPreviousControllerType(PreviousControllerType::News);
    ASSERT_TRUE(ScreenHandOver::give(*other, ProfileHandOver{.user = handOver.user}));
    EXPECT_FALSE(other->transNavi());
    EXPECT_EQ(other->previousControllerType(), PreviousControllerType::News);
    EXPECT_EQ(other->selectedTabType(), 0u) << "an ordinary member's profile has no tabs";
}

TEST_F(ProfileHandOverTest, TheUsersListTakesItsTypeAndSubject) {
    struct Case {
        UsersHandOver handOver;
        // Held apart from the hand-over because that field may be left unset: the followers case
        // gives none, and the list then reports Timeline.
        PreviousControllerType previousType;
    };
    const Case cases[] = {
        {{.type = UsersHandOver::kTypeCommentLikes,
          .identifier = 77,
          .previousControllerType = PreviousControllerType::News,
          .isFromNotificationView = true},
         PreviousControllerType::News},
        {{.type = UsersHandOver::kTypeFollowers, .identifier = 5},
         PreviousControllerType::Timeline},
    };
    for (const Case& c : cases) {
        auto users = scene<UsersViewController>(ProfileScenes::kUsersIdentifier);
        ASSERT_NE(users, nullptr);
        ASSERT_TRUE(ScreenHandOver::give(*users, c.handOver));
        EXPECT_EQ(users->type(), c.handOver.type);
        EXPECT_EQ(users->identifier(), c.handOver.identifier);
        EXPECT_EQ(users->previousControllerType(), c.previousType);
        EXPECT_EQ(users->isFromNotificationView(), c.handOver.isFromNotificationView);
    }
    // Both classes declare this number, and a mismatch stops the build.
    static_assert(UsersViewController::kTypeCommenters == UsersHandOver::kTypeCommenters);
}

}  // namespace
