/*
 * Pulls a table down past its top and checks that the refresh header goes from Normal to Pulling
 * to Loading and back. The screen class passes the table's scroll events to the header, and the
 * header calls back to ask whether loading is under way and to start a refresh. Loading ends only
 * when the owner clears its flag and tells the header so. A further test covers the date label of
 * a header made before the first frame is drawn.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableView.h"

using namespace ui;

namespace {

// A screen that owns a table and its pull-to-refresh header, forwarding the scroll events.
class RefreshingScreen : public TableViewDataSource,
                         public TableViewDelegate,
                         public RefreshTableHeaderDelegate {
  public:
    std::shared_ptr<RefreshTableHeaderView> header;
    int refreshes = 0;
    // Answers the header's question about loading. The trigger callback sets it, and a test clears
    // it to stand for the end of the load.
    bool loading = false;
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                  const IndexPath& ip) override {
        return t.dequeueReusableCellWithIdentifier("Cell", ip);
    }
    void scrollViewDidScroll(ScrollView& s) override { header->refreshScrollViewDidScroll(s); }
    void scrollViewDidEndDragging(ScrollView& s, bool) override {
        header->refreshScrollViewDidEndDragging(s);
    }
    void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) override {
        ++refreshes;
        loading = true;
    }
    bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) override { return loading; }
};

class RefreshTableHeaderViewTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        table = std::make_shared<TableView>(Rect(0, 0, 320, 480), TableViewStyle::Plain);
        table->registerClass<TableViewCell>("Cell");
        screen = std::make_shared<RefreshingScreen>();
        double h = table->bounds().height();
        // The header exists before the table gets its delegate, since the scroll callbacks use it
        // directly. It is as tall as the table and starts at -480, so it ends where the content
        // begins.
        screen->header = std::make_shared<RefreshTableHeaderView>(
            Rect(0, -h, 320, h), "grayArrow.png", graphics::Color::lightGray());
        screen->header->setBackgroundColor(std::nullopt);
        screen->header->setDelegate(screen);
        table->addSubview(screen->header);
        table->setDataSource(screen);
        table->setDelegate(screen);
        window->addSubview(table);
        table->layoutIfNeeded();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<RefreshingScreen> screen;
};

TEST_F(RefreshTableHeaderViewTest, AShortPullSpringsBackWithoutRefreshing) {
    window->touch(TouchPhase::Began, {160, 100});
    window->touch(TouchPhase::Moved, {160, 150});
    window->touch(TouchPhase::Moved, {160, 200});  // 100 down: 50 after giving way
    // Past the edge the table follows at half the finger's distance. 50 is not enough to arm the
    // header, while the 80 of the next test is.
    EXPECT_EQ(table->contentOffset().y, -50);
    EXPECT_EQ(screen->header->state(), RefreshState::Normal);
    window->touch(TouchPhase::Ended, {160, 200});
    // The table springs back over time, so the offset is read only after the clock has run.
    advance(1);
    EXPECT_EQ(screen->refreshes, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTableHeaderViewTest, APullPastTheThresholdRefreshesAndHoldsUntilLoadingEnds) {
    // A bottom inset of 49 shows later that the header changes the top inset alone and leaves the
    // others as they were.
    table->setContentInset({0, 0, 49, 0});
    window->touch(TouchPhase::Began, {160, 100});
    window->touch(TouchPhase::Moved, {160, 200});
    window->touch(TouchPhase::Moved, {160, 260});  // 160 down: 80 after giving way
    EXPECT_EQ(screen->header->state(), RefreshState::Pulling);
    EXPECT_EQ(screen->header->statusLabel()->text(), "Release to refresh...");
    window->touch(TouchPhase::Ended, {160, 260});
    // The refresh starts on release, not when the pull passes the threshold.
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_EQ(screen->header->state(), RefreshState::Loading);
    // While loading, 60 points are held open at the top, which is why the table comes to rest at
    // -60 and not at 0.
    EXPECT_EQ(table->contentInset(), (EdgeInsets{60, 0, 49, 0}));
    advance(1);
    EXPECT_EQ(table->contentOffset().y, -60);  // the header stays in view

    // Another pull while loading starts nothing.
    window->drag({160, 100}, {160, 300}, 5);
    advance(1);
    EXPECT_EQ(screen->refreshes, 1);

    // The flag is cleared before the header is told, so that if it asks again it already hears
    // that loading is over.
    screen->loading = false;
    screen->header->refreshScrollViewDataSourceDidFinishedLoading(*table);
    EXPECT_EQ(screen->header->state(), RefreshState::Normal);
    EXPECT_EQ(table->contentInset(), (EdgeInsets{0, 0, 49, 0}));
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_TRUE(screen->header->lastUpdatedLabel()->text().has_value());
}

TEST_F(RefreshTableHeaderViewTest, BeforeTheFirstFrameTheDateIsTakenThenAndWrittenAfterIt) {
    const auto shownFor = [](const std::shared_ptr<RefreshTableHeaderView>& header) {
        return header->lastUpdatedLabel()->text().value_or("");
    };
    const auto made = [] {
        return std::make_shared<RefreshTableHeaderView>(Rect(0, -480, 320, 480), "grayArrow.png",
                                                        graphics::Color::lightGray());
    };
    // The label of a header made while no frame is awaited, kept as the reference. The clock moves
    // only by advance(), so a header made next gets the same time.
    const std::string atOnce = shownFor(made());
    ASSERT_FALSE(atOnce.empty());

    foundation::FirstFrame::holdUntilDrawn();
    auto header = made();
    // While the first frame is awaited the label has no text at all; drawn() fills it in.
    EXPECT_FALSE(header->lastUpdatedLabel()->text().has_value());
    // The frame comes an hour later: the label still tells when the header was made.
    advance(3600);
    foundation::FirstFrame::drawn();
    EXPECT_EQ(shownFor(header), atOnce);
    // A header made now shows a different text, which proves that the hour counts and that the
    // held label kept its earlier time.
    EXPECT_NE(shownFor(made()), atOnce);
}

TEST_F(RefreshTableHeaderViewTest, TheHeaderSitsAboveTheContent) {
    EXPECT_EQ(screen->header->frame(), Rect(0, -480, 320, 480));
    // The bottom left corner of the header meets the table's origin, so at rest the header lies
    // just out of sight.
    EXPECT_EQ(screen->header->convertPointToView(Point{0, 480}, table.get()), (Point{0, 0}));
}

}  // namespace
