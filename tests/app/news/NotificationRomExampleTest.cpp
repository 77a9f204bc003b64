// The example news rows of the read-only news placeholder and the timer that moves them.

#include <gtest/gtest.h>

#include "app/account/AccountScreensTestSupport.h"
#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/news/NewsPorts.h"
#include "app/news/NotificationRomExampleView.h"
#include "app/news/NotificationRomViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/uikit/Carrovel.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace {

using foundation::localizedString;

// Call `store()` before `show()`: the screen builds its rows on its first appearance, and
// appearing again adds none.
class NotificationRomExampleTest : public accountscreens::ScreenFixture {
  protected:
    void store(const Json& list) {
        // An ASSERT in a helper leaves only the helper. If storing fails, the test is marked as
        // failed but still runs on with `show()`.
        ASSERT_TRUE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(
            {{"romNoticeCelebrities", list}}));
    }
    // The result is a strong reference of its own, besides those of the navigation controller and
    // the window. A test that wants the screen to go away has to release all of them.
    std::shared_ptr<NotificationRomViewController> show() {
        auto screen = std::make_shared<NotificationRomViewController>(NewsPortAdapters::make(),
                                                                      AccountPortAdapters::make());
        // The screen is created in code and not loaded from a nib, so the call that loading would
        // bring is made by hand, before the window shows the view. The short advance afterwards
        // lets the appearance run.
        screen->awakeFromNib();
        navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        advance(0.1);
        return screen;
    }
    // Kept as a member so that tests can push and pop on it; it also keeps the screen alive until
    // it is reset.
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(NotificationRomExampleTest, TheTextByKindTheNameColouredOnceAndTheSameAge) {
    struct Case {
        std::uint32_t type;
        const char* key;
    };
    // Types 0 and 2 share one text; only type 1 has another.
    const Case cases[] = {
        {0, "NEWS_V3_TEXT_01_0"}, {1, "NEWS_V3_TEXT_03_0"}, {2, "NEWS_V3_TEXT_01_0"}};
    for (const Case& c : cases) {
        auto text = NotificationRomExampleView::getAttributedTextWithDisplayName("Hana", c.type);
        EXPECT_EQ(text.string(), foundation::format(localizedString(c.key), "Hana")) << c.type;
    }
    // A name that occurs twice is coloured at its first occurrence only.
    auto text = NotificationRomExampleView::getAttributedTextWithDisplayName("o", 0);
    // `find` counts bytes, while the attributed string is indexed in UTF-16 units, hence the
    // conversion. In "あo" the letter o is at byte 3 but at unit 1.
    auto at = text.string().find('o');
    ASSERT_NE(at, std::string::npos);
    const graphics::Color pink = graphics::Color::rgb255(232, 36, 134);
    EXPECT_EQ(text.colorAt(graphics::AttributedString::utf16Offset(text.string(), at)), pink);
    auto second = text.string().find('o', at + 1);
    // Whether a second "o" exists depends on the localized text, so its absence is no failure.
    if (second != std::string::npos) {
        EXPECT_NE(text.colorAt(graphics::AttributedString::utf16Offset(text.string(), second)),
                  pink);
    }
    EXPECT_EQ(text.fontAt(0).pointSize(), 8);
    // No name: nothing coloured.
    auto nameless = NotificationRomExampleView::getAttributedTextWithDisplayName("", 0);
    for (std::size_t i = 0; i < graphics::AttributedString::utf16Length(nameless.string()); ++i)
        EXPECT_NE(nameless.colorAt(i), pink);

    // The record carries no time at all, yet the row shows an age: the type 7 text with a fixed 3.
    auto record = LRVRomNoticeCelebrity::initWithParameters({{"displayName", "Hana"}});
    auto row = NotificationRomExampleView::loadFromNib(NewsPortAdapters::make().pictures);
    row->setNotificationRomExampleWithRomNoticeCelebrity(*record);
    EXPECT_EQ(row->dateLabel()->text(),
              std::optional(foundation::format(localizedString("SNS_CREATED_TIME_TYPE_7"), 3)));
}

TEST_F(NotificationRomExampleTest, RowsOnTheFirstAppearanceAndAPageEveryFiveSeconds) {
    store(Json::array({{{"displayName", "Hana"}, {"newsType", 0}},
                       {{"displayName", "Kenji"}, {"newsType", 1}},
                       {{"displayName", "Mia"}, {"newsType", 2}}}));
    auto screen = show();
    auto pager = screen->notificationExampleImage();
    ASSERT_EQ(pager->pageViews().size(), 3u);
    ASSERT_NE(screen->exampleTimer(), nullptr);
    // The row whose frame holds the pager's visible centre.
    auto shown = [&]() -> std::shared_ptr<ui::View> {
        auto inner = pager->innerScrollView();
        // The centre is used because it lies inside one page even when the scroll stands slightly
        // off a page edge. With pages 300 wide and an offset of 300 it is 450, which falls into
        // the page from 300 to 600. The upper edge is excluded below, so adjoining pages cannot
        // both match.
        double middle = inner->contentOffset().x + inner->bounds().width() / 2;
        for (const auto& page : pager->pageViews()) {
            if (page->frame().x() <= middle && middle < page->frame().maxX())
                return page;
        }
        return nullptr;
    };
    auto first = shown();
    ASSERT_NE(first, nullptr);
    // Together with the 0.1 s in `show()` this makes 5.0 s, at which the first page must still be
    // there. The next 0.6 s go past the first tick, and the 5 s after that past the second.
    advance(4.9);
    EXPECT_EQ(shown(), first);
    advance(0.6);
    auto second = shown();
    EXPECT_NE(second, first);
    advance(5);
    EXPECT_NE(shown(), second);

    // Appearing again adds no rows and keeps the timer.
    auto timer = screen->exampleTimer();
    // Covering the screen and uncovering it again gives it a second appearance, which is why two
    // stamps are expected at the end while the rows stay at three.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(pager->pageViews().size(), 3u);
    EXPECT_EQ(screen->exampleTimer(), timer);
    EXPECT_EQ(stampsOf("180010").size(), 2u);
}

TEST_F(NotificationRomExampleTest, TheTimerStopsWithTheScreenAndNeverKeepsItAlive) {
    store(Json::array({{{"displayName", "Hana"}}}));
    auto screen = show();
    auto timer = screen->exampleTimer();
    ASSERT_NE(timer, nullptr);
    // Watches the screen without owning it. The local pointer, the window's root and the
    // navigation controller are released next; the test still holds the timer, so a timer that
    // owned the screen would keep `weak` from expiring.
    std::weak_ptr<NotificationRomViewController> weak = screen;
    screen.reset();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    navigation.reset();
    // More than two timer periods, so a timer that was still running would have fired after the
    // screen had gone.
    advance(11);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(timer->isValid());
}

TEST_F(NotificationRomExampleTest, WithoutExampleUsersThePagerStaysEmpty) {
    // Nothing was stored, so there are no rows, but the timer is created all the same. The 11 s at
    // the end take it through two ticks with no page to move to.
    auto screen = show();
    EXPECT_TRUE(screen->notificationExampleImage()->pageViews().empty());
    EXPECT_NE(screen->exampleTimer(), nullptr);
    advance(11);
}

}  // namespace
