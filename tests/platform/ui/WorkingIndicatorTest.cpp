// Work that takes more than a moment shows a spinner that holds every touch, until it ends or
// its holder goes; work that ends within the moment shows nothing.

#include "platform/ui/WorkingIndicator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "UiTestSupport.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

class WorkingIndicatorTest : public uitest::PresentingFixture {};

TEST_F(WorkingIndicatorTest, TheSpinnerShowsOnlyPastTheMomentAndGoesWithTheWork) {
    const struct {
        const char* name;
        double workSeconds;  // on the clock, before the work ends
        bool shown;          // while it was under way
    } cases[] = {
        {"ends at once", 0, false},
        {"ends just within the moment", 0.24, false},
        {"ends at the moment", 0.25, true},
        {"ends long after", 3, true},
    };
    EXPECT_DOUBLE_EQ(ui::WorkingIndicator::kMoment, 0.25);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::WorkingIndicator working;
        working.begin();
        EXPECT_TRUE(working.working());
        advance(c.workSeconds);
        EXPECT_EQ(working.showing(), c.shown);
        EXPECT_EQ(ui::ProgressOverlay::isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Busy);
            EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(),
                      ui::ProgressOverlayMaskType::Clear)
                << "it holds every touch";
        }
        working.end();
        advance(1);
        EXPECT_FALSE(working.working());
        EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    }
}

TEST_F(WorkingIndicatorTest, AHolderThatGoesTakesTheSpinnerWithIt) {
    auto working = std::make_optional<ui::WorkingIndicator>();
    working->begin();
    advance(0.5);
    ASSERT_TRUE(ui::ProgressOverlay::isVisible());
    working.reset();
    advance(1);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    // One gone before its moment shows nothing afterwards.
    working.emplace();
    working->begin();
    working.reset();
    advance(1);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
}

}  // namespace
