#include <gtest/gtest.h>

#include "app/profile/LRVProfileViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/User.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "support/TestFixture.h"

namespace {

using ProfileHandOverTest = testsupport::Fixture;

// What a screen of another feature knows: the scene's names and the hand-over value.
template <class Screen>
std::shared_ptr<Screen> scene(const char* identifier) {
    LRVProfileViewController::registerScene();
    return std::dynamic_pointer_cast<Screen>(
        BaseScreenSupport::instantiate(ProfileScenes::kStoryboardName, identifier));
}

TEST_F(ProfileHandOverTest, TheProfileTakesTheUserAndHowItCame) {
    auto profile = scene<LRVProfileViewController>(ProfileScenes::kProfileIdentifier);
    ASSERT_NE(profile, nullptr);
    std::vector<bool> follows;
    ProfileHandOver handOver;
    handOver.user = User::initWithDictionary({{"identifier", 42}});
    handOver.transNavi = true;
    handOver.previousControllerType = 6;
    handOver.didFollowHandler = [&](bool follow) { follows.push_back(follow); };
    ASSERT_TRUE(ScreenHandOver::give(*profile, handOver));
    EXPECT_EQ(profile->user(), handOver.user);
    EXPECT_TRUE(profile->transNavi());
    EXPECT_EQ(profile->previousControllerType(), 6u);
    ASSERT_TRUE(profile->didFollowHandler());
    profile->didFollowHandler()(true);
    EXPECT_EQ(follows, std::vector<bool>{true});

    // Unset fields leave the screen's own values.
    auto other = scene<LRVProfileViewController>(ProfileScenes::kProfileIdentifier);
    other->setPreviousControllerType(3);
    ASSERT_TRUE(ScreenHandOver::give(*other, ProfileHandOver{.user = handOver.user}));
    EXPECT_FALSE(other->transNavi());
    EXPECT_EQ(other->previousControllerType(), 3u);
    EXPECT_EQ(other->selectedTabType(), 0u) << "an ordinary member's profile has no tabs";
}

TEST_F(ProfileHandOverTest, TheUsersListTakesItsTypeAndSubject) {
    struct Case {
        UsersHandOver handOver;
        unsigned long previousType;
    };
    const Case cases[] = {
        {{.type = UsersHandOver::kTypeCommentLikes,
          .identifier = 77,
          .previousControllerType = 3,
          .isFromNotificationView = true},
         3},
        {{.type = UsersHandOver::kTypeFollowers, .identifier = 5}, 0},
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
    static_assert(UsersViewController::kTypeCommenters == UsersHandOver::kTypeCommenters);
}

}  // namespace
