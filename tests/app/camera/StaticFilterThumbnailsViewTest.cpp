/*
 * Lays out the strip of filter tiles in a window, taps the tiles through their buttons, and checks
 * what the delegate hears and what the tiles then show. A tap runs from the button through the
 * strip to the recording delegate, whose answer decides whether the tile turns on and a stamp is
 * written. Changes of the filter list and finished downloads reach the strip through the shared
 * FiltersManager and NotificationCenter, not through calls on the strip. Some effects arrive only
 * on a later main turn or at the end of an animation, so those checks follow advance or runUntil.
 * Tiles are 76 wide and the selection frame sits 9 inside its tile, which gives the x positions
 * expected throughout.
 */
#include "app/camera/StaticFilterThumbnailsView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/StaticFilterThumbnailView.h"
#include "app/camera/StaticFilterThumbnailsDelegate.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "app/service/IncentiveDataManager.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidancePopupView.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

using editortest::FilterSpec;

// Stands in for the strip's owner. It logs each call by index path and keeps the two download
// handlers, so that a test decides when and how a download ends.
class ThumbnailsRecordingDelegate : public StaticFilterThumbnailsDelegate {
  public:
    // Handed back to the strip for each selection: true accepts the tap, false refuses it.
    bool answer = true;
    std::vector<ui::IndexPath> selections;
    std::vector<ui::IndexPath> downloads;
    std::vector<ui::IndexPath> incentives;
    int settings = 0;
    std::function<void()> complete;
    std::function<void()> cancel;

    bool filterScrollViewDidSelectFilter(const ui::IndexPath& indexPath) override {
        selections.push_back(indexPath);
        return answer;
    }
    void filterScrollViewDidAskDownload(const ui::IndexPath& indexPath,
                                        std::function<void()> withCompleteHandler,
                                        std::function<void()> cancelHandler) override {
        downloads.push_back(indexPath);
        // Only the handlers of the latest request are kept. Calling complete or cancel before any
        // request would throw std::bad_function_call.
        complete = std::move(withCompleteHandler);
        cancel = std::move(cancelHandler);
    }
    void filterScrollViewDidAskGetIncentive(const ui::IndexPath& indexPath) override {
        incentives.push_back(indexPath);
    }
    void filterScrollViewDidSelectSetting() override { ++settings; }
};

// Owns the view tree of one test. A test calls make before it uses tile or tap, since both read
// the strip.
class StaticFilterThumbnailsViewTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // With animations on, the selection frame needs time to arrive, which is why the tap test
        // advances before it reads the frame's position.
        ui::View::setAnimationsEnabled(true);
        // The recorder is shared by the whole process, so entries left by an earlier test would
        // spoil the stamp counts.
        kits::KitRecorder::shared().clear();
    }
    void TearDown() override {
        advance(5);  // tips and sparkles end and let go of the views
        strip.reset();
        window.reset();
        Fixture::TearDown();
    }

    // The strip in a window, laid out for the first time.
    void make(const std::vector<FilterSpec>& specs, bool first = true) {
        // The list goes in before the strip exists, so the first setup already lays out these
        // filters.
        editortest::installFilters(specs);
        // Each call replaces the window, the strip and the delegate, so a test may call make in a
        // loop and start every case afresh.
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        area = std::make_shared<ui::View>(ui::Rect(0, 376, 320, 92));
        auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
        holder->addSubview(area);
        window->addSubview(holder);
        strip =
            StaticFilterThumbnailsView::initWithFrame({0, 0, 320, 92}, CameraPortAdapters::make());
        area->addSubview(strip);
        delegate = std::make_shared<ThumbnailsRecordingDelegate>();
        strip->setFilterScrollViewDelegate(delegate);
        // With first set to false the strip stays without a layout, as the placeholder test needs.
        if (first)
            strip->setup(true);
    }
    // Gives null for a filter that has no tile, such as one switched off. tap does not check for
    // that, so it may be used only with filters that are in the strip.
    std::shared_ptr<StaticFilterThumbnailView> tile(std::int64_t identifier) {
        auto it = strip->filterViews().find(identifier);
        return it == strip->filterViews().end() ? nullptr : it->second;
    }
    void tap(std::int64_t identifier) {
        // The event goes to the tile's real button, so the strip's own handler runs; hit testing
        // is left out.
        tile(identifier)->buttonView()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    static bool shows(const ui::ImageView& view, const std::string& name) {
        return view.image() == graphics::Image::named(name);
    }
    std::size_t tilesInStrip() {
        std::size_t count = 0;
        for (const auto& view : strip->subviews())
            count += std::dynamic_pointer_cast<StaticFilterThumbnailView>(view) ? 1 : 0;
        return count;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> area;
    std::shared_ptr<StaticFilterThumbnailsView> strip;
    std::shared_ptr<ThumbnailsRecordingDelegate> delegate;
};

TEST_F(StaticFilterThumbnailsViewTest,
       TheFirstLayoutTilesTheSwitchedOnFiltersAndSelectsThePlainOne) {
    auto specs = editortest::standardList();
    // The last value switches the filter off. It stays in the manager's list but must get no tile,
    // which is why seven filters are expected below and not eight.
    specs.push_back({8, "Hidden", 1, false});
    make(specs);
    EXPECT_EQ(strip->filters().size(), 7u);
    EXPECT_EQ(tilesInStrip(), 8u);  // seven filters and the settings tile
    EXPECT_EQ(tile(4)->frame(), ui::Rect(3 * 76, 0, 76, 92));
    // The tag is the tile's index among the visible filters, not the filter's identifier.
    EXPECT_EQ(tile(4)->tag(), 3);
    EXPECT_EQ(strip->settingTile()->frame(), ui::Rect(7 * 76, 0, 76, 92));
    EXPECT_EQ(strip->contentSize(), ui::Size(8 * 76, 92));
    EXPECT_FALSE(tile(8));
    // The first number is the position in the whole list, hidden filters included, and the second
    // is the variant's row.
    EXPECT_EQ(strip->indexPathOfSelectedFilterWithinAllFilters(), (ui::IndexPath{2, 0}));
    EXPECT_EQ(strip->selectedFilterIdentifier(), std::optional<std::int64_t>(3));
    // The frame is 58 wide and centred in the tile: (76 − 58) / 2 = 9, so x = 152 + 9 = 161.
    EXPECT_EQ(strip->selectedFrame()->frame(), ui::Rect(2 * 76 + 9, 11, 58, 58));
    // Pictures: the plain filter's, the thumbnails stacked per variant, present and lock.
    EXPECT_TRUE(shows(*tile(3)->thumbnailView(), "c_edit_filter_thumb_normal.png"));
    EXPECT_TRUE(shows(*tile(4)->thumbnailView(), "Ornaments_filter01_thumb.png"));
    EXPECT_TRUE(shows(*tile(4)->thumbnail2View(), "Ornaments_filter02_thumb.png"));
    EXPECT_TRUE(shows(*tile(4)->thumbnail3View(), "Ornaments_filter03_thumb.png"));
    // A filter with one variant leaves the second picture empty.
    EXPECT_TRUE(tile(2)->thumbnail2View()->image().empty());
    EXPECT_TRUE(shows(*tile(6)->thumbnailView(), "c_edit_filter_thumb_present.png"));
    EXPECT_TRUE(shows(*tile(7)->thumbnailView(), "c_edit_filter_thumb_lock.png"));
    EXPECT_TRUE(shows(*strip->settingTile()->thumbnailView(), "c_edit_filter_thumb_setting.png"));
    EXPECT_EQ(tile(4)->nameLabel()->text(), std::optional<std::string>("Ornaments"));
    // New marks over the two fresh filters only, at the thumbnail's top right corner.
    std::vector<ui::Rect> marks;
    // The marks are plain image views placed directly in the strip. The selection frame is one
    // too, so it is left out by comparing pointers.
    for (const auto& view : strip->subviews()) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(view);
        if (image && image != strip->selectedFrame())
            marks.push_back(image->frame());
    }
    // For the second tile the thumbnail's right edge is 76 + 9 + 58 = 143. The mark starts 15
    // before it, at 128, and being 21 wide reaches 6 beyond it. The comparison also fixes the
    // order, left to right.
    EXPECT_EQ(marks, (std::vector<ui::Rect>{{76 + 58 + 9 - 15, 5, 21, 24},
                                            {3 * 76 + 58 + 9 - 15, 5, 21, 24}}));
    // No tile is on until the first tap.
    for (const auto& [key, view] : strip->filterViews())
        EXPECT_FALSE(view->on()) << key;
}

TEST_F(StaticFilterThumbnailsViewTest, TapsSelectCycleVariantsAndStampOnlyWhenTheOwnerAccepts) {
    make(editortest::standardList());
    struct Step {
        std::int64_t tapped;
        std::optional<ui::IndexPath> told;  // nothing: no call at all
        const char* top;                    // the tapped tile's first picture
    };
    // The steps share one strip, and each starts from the selection the previous one left. Filter
    // 4 has three variants, so four taps in a row give rows 0, 1, 2 and 0 again.
    const Step steps[] = {
        {4, ui::IndexPath{3, 0}, "Ornaments_filter01_thumb.png"},
        {4, ui::IndexPath{3, 1}, "Ornaments_filter02_thumb.png"},
        {4, ui::IndexPath{3, 2}, "Ornaments_filter03_thumb.png"},
        {4, ui::IndexPath{3, 0}, "Ornaments_filter01_thumb.png"},
        {2, ui::IndexPath{1, 0}, "074_Fantasy_filter01_thumb.png"},
        {2, std::nullopt, "074_Fantasy_filter01_thumb.png"},  // one variant: nothing
        {1, ui::IndexPath{0, 0}, "060_twinklepink_filter01_thumb.png"},
        {1, ui::IndexPath{0, 1}, "060_twinklepink_filter02_thumb.png"},
        {4, ui::IndexPath{3, 0}, "Ornaments_filter01_thumb.png"},  // another tile: row 0
    };
    std::size_t calls = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tapped);
        // Cleared at every step, so that the stamps read below belong to this tap alone.
        kits::KitRecorder::shared().clear();
        tap(step.tapped);
        if (step.told) {
            // The macro evaluates its arguments once, so calls rises by exactly one for each tap
            // that must be announced.
            ASSERT_EQ(delegate->selections.size(), ++calls);
            EXPECT_EQ(delegate->selections.back(), *step.told);
            EXPECT_EQ(strip->indexPathOfSelectedFilterWithinAllFilters(), *step.told);
            auto stamps = editortest::stamps("4190");
            ASSERT_EQ(stamps.size(), 1u);
            // The stamp carries the name shown under the tile, not the identifier.
            EXPECT_EQ(stamps[0]["filter_type"], tile(step.tapped)->nameLabel()->text().value());
            EXPECT_TRUE(tile(step.tapped)->on());
        } else {
            EXPECT_EQ(delegate->selections.size(), calls);
            EXPECT_TRUE(editortest::stamps("4190").empty());
        }
        EXPECT_TRUE(shows(*tile(step.tapped)->thumbnailView(), step.top));
        // Lets the selection frame finish its move. For the ignored second tap on filter 2 it must
        // simply still be there.
        advance(0.3);
        EXPECT_EQ(strip->selectedFrame()->frame().origin.x,
                  tile(step.tapped)->frame().origin.x + 9);
    }
    // The previous tile shows its first variant again.
    EXPECT_TRUE(shows(*tile(1)->thumbnailView(), "060_twinklepink_filter01_thumb.png"));
    // Filter 1 was turned on two steps earlier; accepting filter 4 must turn it off.
    EXPECT_FALSE(tile(1)->on());
}

TEST_F(StaticFilterThumbnailsViewTest, ARefusedSelectionLeavesTheTilesAsTheyWere) {
    make(editortest::standardList());
    delegate->answer = false;
    tap(4);
    EXPECT_EQ(delegate->selections.size(), 1u);
    // The index path names the refused filter even so, while the tiles and the frame stay with the
    // plain one. After a refusal the path alone does not tell which tile looks selected.
    EXPECT_EQ(strip->indexPathOfSelectedFilterWithinAllFilters(), (ui::IndexPath{3, 0}));
    EXPECT_FALSE(tile(4)->on());
    EXPECT_EQ(strip->selectedFrame()->frame().origin.x, 2 * 76 + 9);
    EXPECT_TRUE(editortest::stamps("4190").empty());
}

TEST_F(StaticFilterThumbnailsViewTest, FiltersNotOnTheDeviceAskForTheDownloadOrTheIncentive) {
    make(editortest::standardList());
    tap(7);  // locked
    // Filter 7 stands at index 6. A locked filter asks for the incentive only and starts no
    // download.
    EXPECT_EQ(delegate->incentives, (std::vector<ui::IndexPath>{{6, 0}}));
    EXPECT_TRUE(delegate->downloads.empty());

    tap(6);  // to download
    EXPECT_EQ(delegate->downloads, (std::vector<ui::IndexPath>{{5, 0}}));
    // The indicator runs from the request until one of the two handlers is called.
    EXPECT_TRUE(tile(6)->indicatorView()->isAnimating());
    EXPECT_TRUE(delegate->selections.empty());
    // The download ends without the package: the indicator stops and the failure shows.
    delegate->complete();
    // The handler's effect may come on a later main turn, so the test waits for the indicator and
    // does not check it at once.
    runUntil([&] { return !tile(6)->indicatorView()->isAnimating(); });
    EXPECT_TRUE(tile(6)->indicatorView()->isHidden());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
    // The message must contain the word \"Present\". A missing status becomes an empty string, so
    // the check fails cleanly and does not throw.
    EXPECT_NE(ui::ProgressOverlay::sharedView()->status().value_or("").find("Present"),
              std::string::npos);
    EXPECT_TRUE(shows(*tile(6)->thumbnailView(), "c_edit_filter_thumb_present.png"));
    // Removed here because the declined case below checks that no overlay is visible.
    ui::ProgressOverlay::dismiss();

    // Declined: only the indicator stops.
    tap(6);
    delegate->cancel();
    runUntil([&] { return !tile(6)->indicatorView()->isAnimating(); });
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());

    // Once the reward is unlocked, the locked filter shows the present and asks to download.
    IncentiveDataManager::sharedManager().permitIncentive(3, nullptr);
    // Lays the strip out again so that the tile takes on the changed state of its filter.
    strip->setup(false);
    EXPECT_TRUE(shows(*tile(7)->thumbnailView(), "c_edit_filter_thumb_present.png"));
    tap(7);
    // The list already holds the two requests for filter 6, so only the last entry counts.
    EXPECT_EQ(delegate->downloads.back(), (ui::IndexPath{6, 0}));
}

TEST_F(StaticFilterThumbnailsViewTest, TheSettingsTileAsksForTheOrderScreen) {
    make(editortest::standardList());
    // tap looks tiles up by filter identifier, so the settings tile's button gets its event
    // directly.
    strip->settingTile()->buttonView()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->settings, 1);
    EXPECT_EQ(
        strip->settingTile()->nameLabel()->text(),
        std::optional<std::string>(foundation::localizedString("C_EDIT_FILTER_CHANGE_BUTTON")));
}

TEST_F(StaticFilterThumbnailsViewTest, ARelayoutKeepsTheSelectionByIdentifierElseThePlainFilter) {
    make(editortest::standardList());
    tap(4);
    tap(4);
    tap(4);  // Ornaments, row 2
    // Only the announcements caused by the list changes below are to be counted.
    delegate->selections.clear();

    // Reordered: Ornaments first; the strip follows the list and re-announces.
    auto list = FiltersManager::sharedManager().filters();
    // Moves the fourth entry to the front, so identifiers 1, 2, 3, 4 become 4, 1, 2, 3 and the
    // rest stay in place.
    std::rotate(list.begin(), list.begin() + 3, list.begin() + 4);
    // The test does not call setup: setting the list on the manager is enough to make the strip
    // lay itself out again.
    FiltersManager::sharedManager().setFilters(list);
    ASSERT_EQ(delegate->selections.size(), 1u);
    // The position follows the filter from 3 to 0, and row 2, reached by the three taps, is kept.
    EXPECT_EQ(delegate->selections.back(), (ui::IndexPath{0, 2}));
    EXPECT_EQ(strip->indexOfSelectedFilterWithinVisibleFilters(), 0);
    EXPECT_EQ(tile(4)->frame().origin.x, 0);

    // Switched off: the plain filter is selected, reported at a row it has.
    list = FiltersManager::sharedManager().filters();
    // The list holds pointers, so this changes the manager's own filter. The call to setFilters
    // then makes the strip notice.
    list[0]->setOn(false);
    FiltersManager::sharedManager().setFilters(list);
    // The plain filter is fourth in the whole list, which still counts the hidden first entry, but
    // third among the tiles. That is why the path says 3 while the frame stands at 2 × 76 + 9.
    EXPECT_EQ(delegate->selections.back(), (ui::IndexPath{3, 0}));
    EXPECT_EQ(strip->selectedFilterIdentifier(), std::optional<std::int64_t>(3));
    EXPECT_EQ(strip->selectedFrame()->frame().origin.x, 2 * 76 + 9);
}

LIRVANE_GCC12_STRING_BOUNDS_BEGIN
TEST_F(StaticFilterThumbnailsViewTest, TheSelectionIsScrolledToTheMiddleWithinTheContent) {
    struct Case {
        int before;  // filters before the plain one
        int after;
        // The offset puts the tile's centre in the middle of the 320 wide strip: index × 76 + 38 −
        // 160, raised to 0, then capped at content − 320. With five filters before and five after,
        // that is 380 + 38 − 160 = 258, below the cap of 912 − 320 = 592. With two before and none
        // after, the target is 30, but the content of 304 caps it at −16, so the cap is applied
        // after the floor.
        double offset;
    };
    const Case cases[] = {
        {0, 5, 0},  // at the start: 38 − 160 < 0
        {5, 5, 5 * 76 + 38 - 160},
        {9, 0, 10 * 76 + 76 - 320},  // capped at content − width
        {2, 0, 4 * 76 - 320},        // narrower than the strip: a negative cap (−16)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        std::vector<FilterSpec> specs;
        // Identifiers start at 10 before the plain filter and at 30 after it, so they cannot
        // collide for the counts used here.
        for (int i = 0; i < c.before; ++i)
            specs.push_back({10 + i, "B" + std::to_string(i)});
        // The third value is the number of variants, and 0 makes this the plain filter, which the
        // first layout selects.
        specs.push_back({1, "Normal", 0});
        for (int i = 0; i < c.after; ++i)
            specs.push_back({30 + i, "A" + std::to_string(i)});
        make(specs);
        EXPECT_DOUBLE_EQ(strip->contentOffset().x, c.offset);
    }
}
LIRVANE_GCC12_STRING_BOUNDS_END

LIRVANE_GCC12_STRING_BOUNDS_BEGIN
TEST_F(StaticFilterThumbnailsViewTest, ThePlaceholderTilesAtMostFiveFiltersAroundThePlainOne) {
    struct Case {
        int count;
        int plain;
        std::vector<long> tiles;  // visible indexes tiled
        bool settings;
    };
    // With more than four filters the tiles run from plain − 2 to plain + 2. Plain 1 would start
    // below 0, so the range becomes 0 to 4. Plain 7 is cut at the last index and keeps four tiles,
    // 5 to 8, while plain 8 gets the last five.
    const Case cases[] = {
        {4, 2, {0, 1, 2, 3}, true},  // four or fewer: the full layout
        {9, 1, {0, 1, 2, 3, 4}, false}, {9, 4, {2, 3, 4, 5, 6}, false},
        {9, 7, {5, 6, 7, 8}, false},    {9, 8, {4, 5, 6, 7, 8}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        std::vector<FilterSpec> specs;
        for (int i = 0; i < c.count; ++i)
            specs.push_back({i + 1, "F" + std::to_string(i), i == c.plain ? 0 : 1});
        make(specs, false);
        // Runs on a strip that has had no setup, so the tiles found below come from this call
        // alone.
        strip->cheatingSetup();
        std::vector<long> tiled;
        for (const auto& view : strip->subviews()) {
            auto t = std::dynamic_pointer_cast<StaticFilterThumbnailView>(view);
            // The settings tile has the same class as the filter tiles and must be left out. Where
            // it was not built, settingTile is null and excludes nothing.
            if (t && t != strip->settingTile())
                tiled.push_back(t->tag());
        }
        // Only the set of tiles matters here, not the order in which they were added.
        std::sort(tiled.begin(), tiled.end());
        EXPECT_EQ(tiled, c.tiles);
        EXPECT_EQ(strip->settingTile() != nullptr, c.settings);
        // The width covers all the filters and the settings tile even when only some are tiled: 10
        // × 76 = 760 for nine filters.
        EXPECT_EQ(strip->contentSize().width, (c.count + 1) * 76);
        EXPECT_EQ(strip->selectedFrame()->frame().origin.x, c.plain * 76 + 9);
    }
}
LIRVANE_GCC12_STRING_BOUNDS_END

TEST_F(StaticFilterThumbnailsViewTest, DownloadNotificationsRefreshTheTileOnTheMainThread) {
    auto specs = editortest::standardList();
    make(specs);
    auto filter = FiltersManager::sharedManager().filters()[1];
    // The picture is blanked first, so that its return proves the notification refreshed the tile.
    tile(2)->thumbnailView()->setImage({});
    foundation::NotificationCenter::defaultCenter().post(kNotificationFilterDownloaded,
                                                         filter.get());
    EXPECT_TRUE(tile(2)->thumbnailView()->image().empty());  // not before the main turn
    runUntil([&] { return !tile(2)->thumbnailView()->image().empty(); });
    EXPECT_TRUE(shows(*tile(2)->thumbnailView(), "074_Fantasy_filter01_thumb.png"));
    // A filter that is not in the list: ignored; the strip gone: nothing happens.
    auto stranger = editortest::makeFilter({99, "Stranger"});
    foundation::NotificationCenter::defaultCenter().post(kNotificationFilterThumbnailDownLoaded,
                                                         stranger.get());
    foundation::NotificationCenter::defaultCenter().post(kNotificationFilterDownloaded,
                                                         filter.get());
    // The test's own reference goes while the refresh just posted still waits for its main turn.
    strip.reset();
    // Gives that turn time to run. There is nothing to compare: the test passes if the late
    // refresh does no harm.
    advance(0.1);
}

TEST_F(StaticFilterThumbnailsViewTest, TheFilterTipShowsOnceByThirdsForFiltersWithVariants) {
    make(editortest::standardList());
    tap(2);  // one variant: no tip
    EXPECT_FALSE(
        UserDefaultManager::sharedManager().getBoolValueForKey("KEY_SHOW_GUIDANCE_FILTERS_INFO"));
    tap(4);  // right edge at 4 × 76 − offset(90) = 214 on a 320 strip: the middle third
    EXPECT_TRUE(
        UserDefaultManager::sharedManager().getBoolValueForKey("KEY_SHOW_GUIDANCE_FILTERS_INFO"));
    // The tip is added to the tapped tile itself, so it is looked for among that tile's subviews.
    auto popups = [&](std::int64_t identifier) {
        int count = 0;
        for (const auto& view : tile(identifier)->subviews())
            count += std::dynamic_pointer_cast<GuidancePopupView>(view) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(popups(4), 1);
    advance(4);  // the tip goes by itself
    EXPECT_EQ(popups(4), 0);
    // Filter 1 has two variants and would earn a tip of its own, so only the stored flag can hold
    // it back.
    tap(1);
    EXPECT_EQ(popups(1), 0);  // once only
}

}  // namespace

namespace {

// The list that ships with the application, as a first start reads it: every look that needs
// no download shows its own pictures, one per variant (the plain filter its landscape).
TEST_F(StaticFilterThumbnailsViewTest, EveryShippedLookShowsItsOwnPictures) {
    // No filters are installed here: the test reads the list the manager already holds. The strip
    // is built by hand because make would replace that list.
    auto& manager = FiltersManager::sharedManager();
    ASSERT_FALSE(manager.filters().empty());
    window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
    strip = StaticFilterThumbnailsView::initWithFrame({0, 0, 320, 92}, CameraPortAdapters::make());
    window->addSubview(strip);
    strip->setup(true);
    int looks = 0;
    for (const auto& filter : strip->filters()) {
        // Despite its name, isDownloadFilter answers true for a filter that needs no further
        // download, so the loop goes on with those only.
        if (!manager.isDownloadFilter(*filter))
            continue;  // a present until its package is fetched
        auto shown = strip->tileForFilter(*filter);
        ASSERT_TRUE(shown);
        const std::string name = filter->displayName().value_or("?");
        EXPECT_FALSE(shown->thumbnailView()->image().empty()) << name;
        EXPECT_TRUE(manager.isDownloadFiltersThumbnails(*filter)) << name;
        // The plain filter has no recipes. Its own picture has been checked above, and the checks
        // per variant do not apply to it.
        const std::size_t variants = filter->recipes().size();
        if (variants == 0)
            continue;
        ++looks;
        ASSERT_TRUE(filter->thumbnail() && filter->thumbnail()->fileNames()) << name;
        EXPECT_EQ(filter->thumbnail()->fileNames()->size(), variants) << name;
        // The second picture is needed from two variants on and the third from three; file names
        // are counted for every variant.
        if (variants > 1) {
            EXPECT_FALSE(shown->thumbnail2View()->image().empty()) << name;
        }
        if (variants > 2) {
            EXPECT_FALSE(shown->thumbnail3View()->image().empty()) << name;
        }
    }
    // Guards against a loop that skips nearly everything and so passes without checking any look.
    EXPECT_GT(looks, 10);
    // Shipped pictures count as present, so a tap selects the look instead of waiting for a
    // thumbnail pack.
    const auto& visible = strip->filters();
    auto bright = std::find_if(visible.begin(), visible.end(),
                               [](const auto& f) { return f->displayName() == "Bright"; });
    ASSERT_NE(bright, visible.end());
    // The delegate is set only after setup, so the single selection counted below can come only
    // from the tap.
    delegate = std::make_shared<ThumbnailsRecordingDelegate>();
    strip->setFilterScrollViewDelegate(delegate);
    strip->tileForFilter(**bright)->buttonView()->sendActionsForControlEvents(
        ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->selections.size(), 1u);
}

}  // namespace
