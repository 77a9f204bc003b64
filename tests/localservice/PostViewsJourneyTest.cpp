// A member opens another's post the ways the application opens one (a lirvane: link, which hands
// the post's screen the identifier alone; the comment button and the photo of the post's card on
// the home timeline),
// again and again within half an hour: the post counts one view, and one more once the half
// hour has passed. A link handed over while the photo's preview lies over the window shows the
// linked post in front.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PostViews.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/PreviewImageView.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

class PostViewsJourneyTest : public localservicetest::JourneyFixture {
  protected:
    std::int64_t views() {
        return world->service->world()
            .db()
            .integer("SELECT view_count FROM posts WHERE id = ?", {post})
            .value_or(-1);
    }
    std::shared_ptr<ui::NavigationController> home() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabBar().viewControllers()[0]);
    }
    // The post's screen on top of the home tab, with the post and its comments loaded.
    bool postShown() {
        return waitFor([&] {
            auto screen =
                std::dynamic_pointer_cast<PostViewController>(home()->topViewController());
            return screen && screen->post() && screen->isCommentLoad();
        });
    }
    void back() {
        ASSERT_TRUE(tapOn("Back"));
        ASSERT_TRUE(waitFor([&] { return home()->viewControllers().size() == 1; }));
    }
    void openTheLink() {
        ASSERT_TRUE(ui::Application::sharedApplication().openURLFromOutside(
            "lirvane://x/post/" + std::to_string(post), std::nullopt));
        ASSERT_TRUE(postShown());
    }
    std::shared_ptr<PostViewController> postScreen() const {
        return std::dynamic_pointer_cast<PostViewController>(home()->topViewController());
    }
    // The post's card on the home timeline: its comment button, or its photo.
    void openFromTheTimeline(bool commentButton) {
        auto timeline =
            std::dynamic_pointer_cast<TimelineViewController>(home()->topViewController());
        ASSERT_TRUE(timeline);
        ASSERT_TRUE(waitFor([&] {
            return !timeline->isLoading() && !timeline->timelineItems().empty() &&
                   timeline->timelineItems()[0]->identifier() == std::optional<std::int64_t>(post);
        }));
        // The card's top at the top of the list, its photo clear of the tab bar.
        timeline->tableView()->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top,
                                                      false);
        ui::View::layoutPendingViews();
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            timeline->tableView()->cellForRowAtIndexPath({1, 0}));
        ASSERT_TRUE(cell);
        if (commentButton) {
            ASSERT_TRUE(cell->commentButton());
            window->tap(centreOf(*cell->commentButton()));
        } else {
            window->tap(centreOf(*cell->photoImageView()));
        }
        ASSERT_TRUE(postShown());
    }
    // The world's clock moves on; the application's own need not.
    void later(double seconds) { world->now = world->now + seconds; }

    std::int64_t post = 0;
};

TEST_F(PostViewsJourneyTest, AMembersOpeningsWithinHalfAnHourCountOnceWhicheverWayTheyCame) {
    auto alice = world->signUp("Alice");
    post = foundation::json::integer(
        world->postPhoto(alice, "the harbour at dawn", R"({"mentionUsers":[]})").json, "photo_id");
    ASSERT_GT(post, 0);
    ASSERT_NO_FATAL_FAILURE(signUp("Bob"));
    const std::string bob = LRVAccountManager::currentAccount().SNSToken().value_or("");
    ASSERT_TRUE(world
                    ->post("/follows/follow/v2",
                           {{"token", bob}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
                    .ok());
    ASSERT_NO_FATAL_FAILURE(launch());

    ASSERT_NO_FATAL_FAILURE(openTheLink());
    EXPECT_EQ(views(), 1) << "the link: the post fetched, then its comments";
    ASSERT_NO_FATAL_FAILURE(back());
    later(10 * 60);
    ASSERT_NO_FATAL_FAILURE(openTheLink());
    EXPECT_EQ(views(), 1) << "the link again, 10 minutes later";
    ASSERT_NO_FATAL_FAILURE(back());
    later(10 * 60);
    ASSERT_NO_FATAL_FAILURE(openFromTheTimeline(true));
    EXPECT_EQ(views(), 1) << "the timeline's comment button, 20 minutes later";
    ASSERT_NO_FATAL_FAILURE(back());
    later(9 * 60);
    ASSERT_NO_FATAL_FAILURE(openFromTheTimeline(false));
    EXPECT_EQ(views(), 1) << "the timeline's photo, 29 minutes later";
    ASSERT_NO_FATAL_FAILURE(back());
    // Half an hour after the first.
    later(localservice::PostViews::kOneVisitSeconds - 29 * 60);
    ASSERT_NO_FATAL_FAILURE(openTheLink());
    EXPECT_EQ(views(), 2) << "the link, half an hour after the first";
}

// A member looks at a photo's preview over the window when a link for another post reaches the
// program: the preview goes as a tap would close it, and the linked post shows in front, where a
// tap lands on it.
TEST_F(PostViewsJourneyTest, ALinkHandedOverAPreviewShowsTheLinkedPostInFront) {
    auto alice = world->signUp("Alice");
    const auto postOf = [&](const std::string& text) {
        return foundation::json::integer(
            world->postPhoto(alice, text, R"({"mentionUsers":[]})").json, "photo_id");
    };
    const std::int64_t first = postOf("the harbour at dawn");
    const std::int64_t second = postOf("the market at noon");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_NO_FATAL_FAILURE(signUp("Bob"));
    ASSERT_NO_FATAL_FAILURE(launch());
    post = first;
    ASSERT_NO_FATAL_FAILURE(openTheLink());
    // The photo's preview, opened by a tap on the photo.
    auto screen = postScreen();
    ASSERT_TRUE(waitFor([&] {
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, 0}));
        return cell && !cell->photoImageView()->image().empty();
    }));
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
        screen->tableView()->cellForRowAtIndexPath({0, 0}));
    window->tap(centreOf(*cell->photoImageView()));
    ASSERT_TRUE(waitFor([] { return PreviewImageView::current() != nullptr; }));
    ASSERT_EQ(window->frontOverlay(), PreviewImageView::current());

    post = second;
    ASSERT_NO_FATAL_FAILURE(openTheLink());
    ASSERT_TRUE(waitFor([] { return PreviewImageView::current() == nullptr; }))
        << "the preview stays over the linked post";
    EXPECT_FALSE(window->frontOverlay());
    auto linked = postScreen();
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->post()->identifier(), std::optional<std::int64_t>(second));
    // What lies in front at the window's middle is the linked post's screen.
    const auto hit = window->hitTest(centreOf(*window), nullptr);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == linked->view() || hit->isDescendantOfView(linked->view()));
    // The post screen has no tab bar over it, where its comment bar is.
    EXPECT_TRUE(waitFor([&] { return tabBar().tabBarHidden(); }))
        << "the tab bar stays over the linked post";
}

}  // namespace
