/*
 * Checks that screens built from the timeline storyboard take their start values from a plain
 * hand-over struct, so that a caller needs just a scene name and that struct. The tests build a
 * screen by identifier, pass a struct through ScreenHandOver::give, and read the outcome back
 * through the screen's getters. A field left unset in the struct must leave the screen's current
 * state alone, which is why some tests preset a value or give twice to the same screen.
 */
#include <gtest/gtest.h>

#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVPostManagerProtocol.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "support/TestFixture.h"

namespace {

using TimelineHandOverTest = testsupport::Fixture;

// What a screen of another feature knows: the scene's names and the hand-over value.
template <class Screen>
std::shared_ptr<Screen> scene(const char* identifier) {
    // Scenes are found by name, so they are registered before the lookup. A scene of another class
    // makes the cast return null, hence the null checks in the tests.
    TimelineScenes::registerScenes(TimelinePortAdapters::make());
    return std::dynamic_pointer_cast<Screen>(
        BaseScreenSupport::instantiate(TimelineScenes::kStoryboardName, identifier));
}

TEST_F(TimelineHandOverTest, ThePostScreenTakesThePostAndWhereItStarts) {
    auto screen = scene<PostViewController>(TimelineScenes::kPostIdentifier);
    ASSERT_NE(screen, nullptr);
    auto post = Post::initWithDictionary({{"identifier", 9}});
    std::vector<std::shared_ptr<Post>> deleted;
    PostHandOver handOver;
    handOver.post = post;
    handOver.previousControllerType = PreviousControllerType::OwnProfile;
    handOver.previousActionType = PreviousActionType::CommentButton;
    handOver.isScrollToBottom = true;
    handOver.keyboardIsOpen = true;
    handOver.isFromNotificationView = true;
    // Captures the local list by reference, so it may run only while this test's locals live. The
    // single entry counted below shows that the screen kept this very callable.
    handOver.deleteCompleteHandler = [&](const std::shared_ptr<Post>& gone) {
        deleted.push_back(gone);
    };
    ASSERT_TRUE(ScreenHandOver::give(*screen, handOver));
    EXPECT_EQ(screen->post(), post);
    EXPECT_EQ(screen->previousControllerType(), PreviousControllerType::OwnProfile);
    EXPECT_EQ(screen->previousActionType(), PreviousActionType::CommentButton);
    EXPECT_TRUE(screen->isScrollToBottom());
    EXPECT_TRUE(screen->keyboardIsOpen());
    EXPECT_TRUE(screen->isFromNotificationView());
    ASSERT_TRUE(screen->deleteCompleteHandler());
    screen->deleteCompleteHandler()(post);
    EXPECT_EQ(deleted.size(), 1u);

    // Only its identifier; the screen codes it was not given stay its own.
    auto byIdentifier = scene<PostViewController>(TimelineScenes::kPostIdentifier);
    // Gives the unset field something to lose: Picture must survive a hand-over that names just
    // the identifier and News.
    byIdentifier->setPreviousActionType(PreviousActionType::Picture);
    ASSERT_TRUE(ScreenHandOver::give(
        *byIdentifier,
        PostHandOver{.identifier = 31, .previousControllerType = PreviousControllerType::News}));
    EXPECT_EQ(byIdentifier->post(), nullptr);
    EXPECT_EQ(byIdentifier->identifier(), 31);
    EXPECT_EQ(byIdentifier->previousControllerType(), PreviousControllerType::News);
    EXPECT_EQ(byIdentifier->previousActionType(), PreviousActionType::Picture);
    EXPECT_FALSE(byIdentifier->isScrollToBottom());
}

TEST_F(TimelineHandOverTest, ThePopularTabChangesOnlyWhatItIsGiven) {
    auto popular = scene<PublicViewController>(TimelineScenes::kPublicIdentifier);
    ASSERT_NE(popular, nullptr);
    ASSERT_TRUE(
        ScreenHandOver::give(*popular, PublicHandOver{.selectedIndex = PublicHandOver::kPopularTab,
                                                      .isFromNotificationView = true}));
    // Compares the screen's constant with the hand-over's constant of the same name; if the two
    // drifted apart, callers would open the wrong tab.
    EXPECT_EQ(popular->selectedIndex(), PublicViewController::kPopularTab);
    EXPECT_TRUE(popular->isFromNotificationView());
    ASSERT_TRUE(ScreenHandOver::give(
        *popular, PublicHandOver{.selectedIndex = PublicHandOver::kOfficialTab}));
    EXPECT_EQ(popular->selectedIndex(), PublicViewController::kOfficialTab);
    EXPECT_TRUE(popular->isFromNotificationView()) << "the news mark is not cleared";
    // An explicit false is not the same as unset: the previous give left the mark standing, this
    // one clears it, and now the unset tab stays Official.
    ASSERT_TRUE(ScreenHandOver::give(*popular, PublicHandOver{.isFromNotificationView = false}));
    EXPECT_EQ(popular->selectedIndex(), PublicViewController::kOfficialTab);
    EXPECT_FALSE(popular->isFromNotificationView());
}

TEST_F(TimelineHandOverTest, TheGridShowsAHashtagsPostsOrTheLikedOnes) {
    auto hashtag = scene<LikePostViewController>(TimelineScenes::kLikePostIdentifier);
    ASSERT_NE(hashtag, nullptr);
    ASSERT_TRUE(ScreenHandOver::give(*hashtag, LikePostHandOver{.hashtag = "#sea"}));
    // The hashtag reaches the screen as a post manager, so the cast checks its kind before the tag
    // is read.
    auto manager = std::dynamic_pointer_cast<LRVHashTagManager>(hashtag->postManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->hashtag(), "#sea");

    auto liked = scene<LikePostViewController>(TimelineScenes::kLikePostIdentifier);
    // An empty hand-over is still accepted and returns true, but installs no manager.
    ASSERT_TRUE(ScreenHandOver::give(*liked, LikePostHandOver{}));
    EXPECT_EQ(liked->postManager(), nullptr) << "the screen picks the liked posts itself";
}

}  // namespace
