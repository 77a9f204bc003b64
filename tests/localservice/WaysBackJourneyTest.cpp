// Every way back answers the desktop's keys as a click on it does, against the local service:
// the screens whose way back is a ✕ or a Cancel in their header (a web page opened in the
// application, "Contact us", a notice's "How to" page, the in-app sign-in page of Twitter) close
// on Escape and on Alt+Left, back where they were opened; a photo's full-size preview closes on
// both too; an action sheet (a post's menu on its screen and on the home timeline, a profile's
// Block / Cancel) closes on Escape as its Cancel does, and Alt+Left, which goes back, leaves it
// where it is, over the screen it covers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/news/InfoMainViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/social/LRVTwitterAuthViewController.h"
#include "app/social/PreviewImageView.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/LRVWebViewController.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowOverlay.h"

namespace {

using foundation::localizedString;
using Key = ui::Keyboard::Key;

class WaysBackJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    void SetUp() override {
        SocialJourneyFixture::SetUp();
        alice = world->signUp("Alice");
        post = foundation::json::integer(
            world->postPhoto(alice, "the harbour at dawn", R"({"mentionUsers":[]})").json,
            "photo_id");
        ASSERT_GT(post, 0);
        ASSERT_NO_FATAL_FAILURE(signUp("Bob"));
        // Bob follows Alice: her post is on his home timeline.
        const std::string bob = LRVAccountManager::currentAccount().SNSToken().value_or("");
        ASSERT_TRUE(
            world
                ->post("/follows/follow/v2",
                       {{"token", bob}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
                .ok());
        ASSERT_NO_FATAL_FAILURE(launch());
        settle();
    }

    // A key as the window hands it on: to the text being edited first, then to the screens.
    bool press(Key key, unsigned modifiers) {
        return ui::Keyboard::shared().pressKey(key, modifiers) || window->pressKey(key, modifiers);
    }
    // The screen presented over the tabs, if any.
    std::shared_ptr<ui::ViewController> presented() const {
        return tabBar().presentedViewController();
    }
    // What lies over the window in front of the screens, if anything.
    std::shared_ptr<ui::ActionSheet> sheet() const {
        return std::dynamic_pointer_cast<ui::ActionSheet>(window->frontOverlay());
    }
    // Presents `page` over the tabs, in the light bar its openers give it.
    void presentInLightBar(const std::shared_ptr<ui::ViewController>& page) {
        tabBar().presentViewController(LRVUtilities::wrapInLightNavigationController(page), true);
    }
    // The post's screen on top of the home tab, its photo loaded.
    std::shared_ptr<PostViewController> openThePost() {
        if (auto screen = std::dynamic_pointer_cast<PostViewController>(
                selectedTab() ? selectedTab()->topViewController() : nullptr))
            return screen;
        EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside(
            "lirvane://x/post/" + std::to_string(post), std::nullopt));
        std::shared_ptr<PostViewController> screen;
        EXPECT_TRUE(waitFor([&] {
            screen = std::dynamic_pointer_cast<PostViewController>(
                selectedTab() ? selectedTab()->topViewController() : nullptr);
            auto cell = screen ? std::dynamic_pointer_cast<TimelineViewCell>(
                                     screen->tableView()->cellForRowAtIndexPath({0, 0}))
                               : nullptr;
            return cell && screen->post() && !cell->photoImageView()->image().empty();
        }));
        settle();
        return screen;
    }
    std::shared_ptr<TimelineViewCell> postCell(PostViewController& screen) {
        return std::dynamic_pointer_cast<TimelineViewCell>(
            screen.tableView()->cellForRowAtIndexPath({0, 0}));
    }

    localservicetest::Member alice;
    std::int64_t post = 0;
};

TEST_F(WaysBackJourneyTest, EveryCloseCancelAndSheetAnswersTheKeys) {
    const std::string site = world->service->baseURL();
    struct Way {
        const char* what;
        // Opens it; whether it is still up; whether Alt+Left goes back from it.
        std::function<void()> open;
        std::function<bool()> up;
        bool altLeftGoesBack;
    };
    const std::vector<Way> ways = {
        {"the shop's \"Applicant guidelines\" page, its ✕ in the bar",
         [&] {
             // As a shop's product opens it: dismissed by the screen that presented it.
             std::weak_ptr<ui::ViewController> from = window->rootViewController();
             auto page = std::make_shared<LRVWebViewController>(site + "/faq/", true, [from] {
                 if (auto screen = from.lock())
                     screen->dismissViewControllerAnimated(true);
             });
             page->setTitle(localizedString("RIDD_PROFILE_GUIDELINE_BUTTON_TITLE"));
             presentInLightBar(page);
         },
         [&] { return presented() != nullptr; }, true},
        {"the in-app page of Twitter's sign-in, its ✕ in the bar",
         [&] {
             std::weak_ptr<ui::ViewController> from = window->rootViewController();
             auto page = std::make_shared<LRVTwitterAuthViewController>(
                 site + "/faq/", [](const auto&, const auto&) {},
                 [from] {
                     if (auto screen = from.lock())
                         screen->dismissViewControllerAnimated(true);
                 });
             presentInLightBar(page);
         },
         [&] { return presented() != nullptr; }, true},
        {"\"Contact us\", its ✕ in the bar",
         [&] {
             auto support = BaseScreenSupport::instantiate("MainStoryboard", "SupportView");
             ASSERT_TRUE(support);
             selectedTab()->pushViewController(support, false);
             settle();
             ASSERT_TRUE(tapOn(localizedString("ACTION_SHEET_MENU_INQUIRY")));
         },
         [&] { return presented() != nullptr; }, true},
        {"a notice's \"How to\" page, its ✕ in the bar",
         [&] {
             InfoMainViewController::presentPushContents(tabBar(),
                                                         site + "/howto/filters.html?locale=en",
                                                         nullptr, NewsPortAdapters::make());
         },
         [&] { return presented() != nullptr; }, true},
        {"a photo's full-size preview",
         [&] {
             auto screen = openThePost();
             ASSERT_TRUE(screen);
             window->tap(centreOf(*postCell(*screen)->photoImageView()));
         },
         [] {
             auto preview = PreviewImageView::current();
             return preview && !preview->isOverlayClosing();
         },
         true},
        {"the post's menu, an action sheet",
         [&] {
             auto screen = openThePost();
             ASSERT_TRUE(screen);
             window->tap(centreOf(*postCell(*screen)->menuButton()));
         },
         [&] { return sheet() != nullptr; }, false},
        {"a post's menu on the home timeline, an action sheet",
         [&] {
             tabBar().openHome();
             auto timeline = waitForTop<TimelineViewController>();
             ASSERT_TRUE(timeline);
             ASSERT_TRUE(waitFor(
                 [&] { return !timeline->isLoading() && !timeline->timelineItems().empty(); }));
             // The post's card at the top of the list.
             timeline->tableView()->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Top,
                                                           false);
             settle();
             auto card = std::dynamic_pointer_cast<TimelineViewCell>(
                 timeline->tableView()->cellForRowAtIndexPath({1, 0}));
             ASSERT_TRUE(card);
             window->tap(centreOf(*card->menuButton()));
         },
         [&] { return sheet() != nullptr; }, false},
        {"a profile's Block / Cancel, an action sheet",
         [&] {
             tabBar().openUserWithUserIdentifier(Json(alice.identifier));
             ASSERT_TRUE(waitFor([&] { return top<LRVProfileViewController>() != nullptr; }));
             settle();
             ASSERT_TRUE(tapOn("Profile menu"));
         },
         [&] { return sheet() != nullptr; }, false},
    };
    const struct {
        const char* what;
        Key key;
        unsigned modifiers;
    } keys[] = {{"Escape", Key::Escape, 0}, {"Alt+Left", Key::Left, ui::Keyboard::kAlt}};
    for (const auto& way : ways) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(way.what) + ", " + key.what);
            ASSERT_NO_FATAL_FAILURE(way.open());
            ASSERT_TRUE(waitFor(way.up)) << "it did not open";
            settle();
            const auto front = selectedTab()->topViewController();
            const bool closes = key.key == Key::Escape || way.altLeftGoesBack;
            EXPECT_EQ(press(key.key, key.modifiers), closes);
            settle();
            EXPECT_EQ(way.up(), !closes);
            if (way.up()) {
                // Left over the screen it covers, which the key did not take back.
                EXPECT_EQ(selectedTab()->topViewController(), front);
                ASSERT_TRUE(press(Key::Escape, 0));
                settle();
                ASSERT_FALSE(way.up());
            }
            EXPECT_EQ(selectedTab()->topViewController(), front) << "the screen under it went";
        }
    }
}

}  // namespace
