// The read-only news and timeline placeholders as they are drawn, against reference
// pictures.

#include <gtest/gtest.h>

#include "app/account/AccountScreensTestSupport.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/news/NotificationRomExampleView.h"
#include "app/news/NotificationRomViewController.h"
#include "app/news/TimelineRomViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/uikit/Carrovel.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarController.h"
#include "support/Screenshots.h"

namespace {

// Builds each placeholder in the same surroundings, a navigation stack inside a tab bar, so that
// the pictures include whatever bars those containers draw. The test prepares its data first, then
// calls place() and last matches().
class RomPlaceholderScreenshotTest : public accountscreens::ScreenFixture {
  protected:
    template <class Placeholder>
    std::shared_ptr<Placeholder> place() {
        // The placeholder is pushed over a plain root controller instead of being the root itself,
        // so it is drawn as a screen that was navigated to.
        auto stack =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        auto tabBar = std::make_shared<ui::TabBarController>();
        tabBar->setViewControllers({stack}, false);
        window->setRootViewController(tabBar);
        auto placeholder =
            std::make_shared<Placeholder>(NewsPortAdapters::make(), AccountPortAdapters::make());
        // No nib is loaded here, so the hook that normally follows loading is called by hand,
        // before the push brings the view up.
        placeholder->awakeFromNib();
        stack->pushViewController(placeholder, false);
        advance(1);
        // Any editing in the nickname field is ended before a capture, and the second advance
        // gives the change time to settle.
        placeholder->nicknameTextField()->resignFirstResponder();
        advance(1);
        return placeholder;
    }
    bool matches(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "news/" + name);
    }
};

TEST_F(RomPlaceholderScreenshotTest, TheNewsPlaceholderWithItsExamples) {
    Json list = Json::array();
    const std::pair<const char*, graphics::Color> users[] = {
        {"Hana", graphics::Color::rgb255(232, 150, 90)},
        {"Kenji", graphics::Color::rgb255(90, 150, 210)},
    };
    int n = 0;
    for (const auto& [name, color] : users) {
        // Hana gets newsType 0 and Kenji newsType 1, so one picture covers both values.
        ++n;
        list.push_back(
            {{"displayName", name},
             {"newsType", n == 2 ? 1 : 0},
             {"userImageURL", serveIcon("/storage/rom/u" + std::to_string(n) + ".png", color)},
             {"postImageURL", serveIcon("/storage/rom/p" + std::to_string(n) + ".png",
                                        graphics::Color::rgb255(120, 190, 120))}});
    }
    ASSERT_TRUE(
        LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities({{"romNoticeCelebrities", list}}));
    auto screen = place<NotificationRomViewController>();
    auto pager = screen->notificationExampleImage();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& page : pager->pageViews()) {
            auto row = std::static_pointer_cast<NotificationRomExampleView>(page);
            if (row->userImageView()->image().empty() || row->postImageView()->image().empty())
                return false;
        }
        return true;
    }));
    advance(1);
    EXPECT_TRUE(matches("rom_news_examples.png"));
}

TEST_F(RomPlaceholderScreenshotTest, TheTimelinePlaceholder) {
    place<TimelineRomViewController>();
    EXPECT_TRUE(matches("rom_timeline.png"));
}

}  // namespace
