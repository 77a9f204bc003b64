/*
 * Checks a count badge that hides or resizes itself, and an endless pager that rotates its pages
 * as the user moves through them. The badge is checked by its geometry and against a reference
 * image. Pager tests start with build(), move by call or by simulated drag, let time pass so the
 * move can settle, and then compare the page in the middle, the page order and the indexes
 * reported to the delegate.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/Carrovel.h"
#include "app/uikit/CarrovelDelegate.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "support/Screenshots.h"

namespace {

class BadgeViewTest : public uikittest::WindowFixture {};

TEST_F(BadgeViewTest, HiddenBelowOneAndWidenedForLongNumbersAroundItsCentre) {
    BadgeView badge(ui::Rect(100, 10, 22, 22));
    badge.setBadgeCount(0);
    EXPECT_TRUE(badge.isHidden());
    badge.setBadgeCount(-3);
    EXPECT_TRUE(badge.isHidden());

    // A visible count also undoes the earlier hiding. One digit fits, so the frame keeps its
    // original size.
    badge.setBadgeCount(5);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.frame(), ui::Rect(100, 10, 22, 22));
    EXPECT_EQ(badge.countLabel()->text(), std::optional<std::string>("5"));

    badge.setBadgeCount(1234);
    double label =
        graphics::TextLayout::sizeOfLine("1234", graphics::Font::boldSystemFont(10)).width;
    // A label wider than 14 makes label + 10 more than 24, beyond the original 22, so the next
    // check really sees a widened badge.
    ASSERT_GT(label, 14);
    EXPECT_DOUBLE_EQ(badge.frame().width(), label + 10);
    // The original centre is 100 + 22 / 2 = 111 across and 10 + 22 / 2 = 21 down, so the extra
    // width is shared by both sides.
    EXPECT_EQ(badge.center(), (ui::Point{111, 21})) << "centred where it was created";
    EXPECT_EQ(badge.countLabel()->frame().size, badge.frame().size);
    EXPECT_EQ(badge.backgroundView()->frame(), badge.bounds());
}

TEST_F(BadgeViewTest, BadgesOfFiveAndOfFourDigitsMatchTheirReference) {
    auto ground = std::make_shared<ui::View>(ui::Rect(0, 0, 120, 40));
    ground->setBackgroundColor(graphics::Color::white());
    auto five = std::make_shared<BadgeView>(ui::Rect(20, 9, 22, 22));
    auto many = std::make_shared<BadgeView>(ui::Rect(70, 9, 22, 22));
    ground->addSubview(five);
    ground->addSubview(many);
    five->setBadgeCount(5);
    many->setBadgeCount(1234);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*ground, 2),
                                               "uikit/badges.png"));
}

// Keeps reported indexes in order of arrival and counts drags, so a test can also tell that a move
// reported nothing.
class RecordingPagerDelegate : public CarrovelDelegate {
  public:
    void pagingViewDidEndDecelerating(Carrovel&, ui::ScrollView&, long index) override {
        indexes.push_back(index);
    }
    void pagingViewWillBeginDragging(Carrovel&, ui::ScrollView&) override { ++drags; }
    std::vector<long> indexes;
    int drags = 0;
};

class CarrovelTest : public uikittest::WindowFixture {
  protected:
    // A pager 300 wide with pages 200 wide named A, B, C, D.
    void build(int pages = 4) {
        pager = std::make_shared<Carrovel>(ui::Rect(10, 100, 300, 120));
        pager->setPageSize({200, 120});
        for (int i = 0; i < pages; ++i) {
            auto page = std::make_shared<ui::Label>(ui::Rect(0, 0, 200, 120));
            page->setText(std::string(1, char('A' + i)));
            pager->addPageView(page);
        }
        // Comes after the pages are added, because this step puts the last page in front of the
        // first: ABCD becomes DABC.
        pager->completeAddPage();
        root->view()->addSubview(pager);
        delegate = std::make_shared<RecordingPagerDelegate>();
        // Attached last, so the recorded indexes come only from moves a test makes after build().
        pager->setDelegate(delegate);
    }
    // Spells the current arrangement from left to right, which changes as the pager rotates its
    // pages.
    std::string order() const {
        std::string names;
        for (const auto& page : pager->pageViews())
            names += *std::static_pointer_cast<ui::Label>(page)->text();
        return names;
    }
    // The page whose frame holds the scroll view's visible centre.
    std::string shown() const {
        auto inner = pager->innerScrollView();
        // With an offset of 200 and a width of 200 the middle is 300, which falls in the second
        // page, spanning 200 to 400. The right edge is excluded, so a point on a border belongs to
        // one page only.
        double middle = inner->contentOffset().x + inner->bounds().width() / 2;
        for (const auto& page : pager->pageViews()) {
            if (page->frame().x() <= middle && middle < page->frame().maxX())
                return *std::static_pointer_cast<ui::Label>(page)->text();
        }
        return "?";
    }
    void next() {
        pager->scrollToNextPage();
        // Leaves time for the scroll to end, since a move requested during another one is refused.
        advance(0.6);
    }
    void previous() {
        pager->scrollToPreviousPage();
        advance(0.6);
    }
    std::shared_ptr<Carrovel> pager;
    std::shared_ptr<RecordingPagerDelegate> delegate;
};

TEST_F(CarrovelTest, CompletingLeavesTheFirstPageShownWithItsLeftNeighbourPeeking) {
    build();
    EXPECT_EQ(order(), "DABC");
    EXPECT_EQ(shown(), "A");
    // Position 2 holds B while A is shown at position 1, so the first move forward reaches home
    // without any rotation.
    EXPECT_EQ(pager->homePageIndex(), 2);
    // The 200 wide page is centred in the 300 wide pager: (300 - 200) / 2 = 50, leaving a strip of
    // 50 on each side for the neighbours.
    EXPECT_EQ(pager->innerScrollView()->frame(), ui::Rect(50, 0, 200, 120));
    EXPECT_EQ(pager->innerScrollView()->contentSize(), (ui::Size{800, 120}));
}

TEST_F(CarrovelTest, MovesRotateThePagesAndReportWrappedIndexes) {
    build();
    next();  // lands on the home position: no rotation, no report
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(order(), "DABC");
    EXPECT_TRUE(delegate->indexes.empty());
    // C stands at position 3 of DABC. Moving D to the end gives ABCD and brings C back to the home
    // position 2.
    next();
    EXPECT_EQ(shown(), "C");
    EXPECT_EQ(order(), "ABCD");
    previous();
    previous();
    previous();
    EXPECT_EQ(shown(), "D");
    // The first move to B is missing because it needed no rotation.
    EXPECT_EQ(delegate->indexes, (std::vector<long>{2, 1, 0, 3}))
        << "each report names the page shown (A 0, B 1, C 2, D 3)";
    EXPECT_EQ(pager->currentPageIndex(), 3);
}

TEST_F(CarrovelTest, SwipingBackFromTheFirstPageReportsTheLastIndex) {
    build();
    previous();
    EXPECT_EQ(shown(), "D");
    // D was at position 0 of DABC, so two pages move from the end to the front, DABC to CDAB to
    // BCDA, to bring it to position 2.
    EXPECT_EQ(order(), "BCDA");
    EXPECT_EQ(delegate->indexes, (std::vector<long>{3}));
}

TEST_F(CarrovelTest, AMoveIsRefusedWhileAnotherIsUnderWay) {
    build();
    pager->scrollToNextPage();
    advance(0.1);
    double during = pager->innerScrollView()->contentOffset().x;
    pager->scrollToNextPage();
    advance(0.6);
    EXPECT_EQ(shown(), "B") << "one page, not two";
    // An offset that is no multiple of the 200 page width proves the first move was still running
    // when the second was requested.
    EXPECT_NE(std::fmod(during, 200), 0);
}

TEST_F(CarrovelTest, DraggingAnywhereOnThePagerMovesAndWrapsThePages) {
    build();
    // From the peeking neighbour on the right towards the left edge.
    window->drag({290, 160}, {60, 160}, 8, 0.02);
    advance(1);
    // Counts one drag for the whole gesture, although it is made of several steps.
    EXPECT_EQ(delegate->drags, 1);
    EXPECT_EQ(shown(), "B");
    for (int i = 0; i < 3; ++i) {
        window->drag({290, 160}, {60, 160}, 8, 0.02);
        advance(1);
    }
    EXPECT_EQ(shown(), "A") << "past the last page comes the first again";
    // Four drags give three reports: the first only reaches B at home, then C, D and A follow as
    // 2, 3 and 0.
    EXPECT_EQ(delegate->indexes, (std::vector<long>{2, 3, 0}));
    window->drag({40, 160}, {280, 160}, 8, 0.02);
    advance(1);
    EXPECT_EQ(shown(), "D");
    EXPECT_EQ(delegate->indexes.back(), 3);
}

TEST_F(CarrovelTest, ThePagerHoldsItsDelegateWeakly) {
    build();
    std::weak_ptr<RecordingPagerDelegate> weak = delegate;
    // Drops the fixture's own reference. The weak pointer expires at once only if the pager holds
    // no owning one.
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    next();
    next();  // a move that would report: nothing to call, nothing breaks
    EXPECT_EQ(pager->delegate(), nullptr);
}

}  // namespace
