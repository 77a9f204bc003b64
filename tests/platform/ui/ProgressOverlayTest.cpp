/*
 * Shows the progress overlay above a tappable view and checks its stacking, its masks and how long
 * it stays. The overlay is one shared view reached through static calls, so its state outlives a
 * single display, and TearDown has to clear it away. Taps that get past it reach the content view,
 * whose recognizer raises a counter that tests set back to zero between steps.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace ui;

namespace {

class ProgressOverlayTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        // No call hands the overlay this window, yet it is expected to appear in it, so the window
        // is made key first.
        window->makeKeyAndVisible();
        content = std::make_shared<View>(window->bounds());
        window->addSubview(content);
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->addHandler([this](GestureRecognizer&) { ++taps; });
        content->addGestureRecognizer(tap);
    }
    void TearDown() override {
        ProgressOverlay::dismiss();
        // Dismissing takes time to finish; the clock runs on so that the shared overlay has left
        // this window before the fixture goes.
        advance(1);
        UiFixture::TearDown();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> content;
    int taps = 0;
};

TEST_F(ProgressOverlayTest, BusyOverlayShowsASpinnerOverEverythingUntilDismissed) {
    ProgressOverlay::show();
    auto overlay = ProgressOverlay::sharedView();
    EXPECT_TRUE(ProgressOverlay::isVisible());
    EXPECT_EQ(overlay->superviewPointer(), window.get());
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_TRUE(overlay->spinner()->isAnimating());
    EXPECT_EQ(overlay->kind(), ProgressOverlayKind::Busy);
    // A view added later still lies beneath when the overlay shows again.
    window->addSubview(std::make_shared<View>(Rect(0, 0, 10, 10)));
    ProgressOverlay::showWithMaskType(ProgressOverlayMaskType::Black);
    EXPECT_EQ(window->subviews().back(), overlay);
    advance(100);
    EXPECT_TRUE(ProgressOverlay::isVisible());  // busy never closes by itself
    ProgressOverlay::dismiss();
    // Visibility ends at once, while the view itself is only required to have left the window half
    // a second later.
    EXPECT_FALSE(ProgressOverlay::isVisible());
    advance(0.5);
    EXPECT_EQ(overlay->superviewPointer(), nullptr);
}

TEST_F(ProgressOverlayTest, MasksDecideWhetherTouchesPass) {
    // A case says whether a tap reaches the content view and whether the overlay has a background
    // colour.
    struct Case {
        ProgressOverlayMaskType mask;
        bool passes;
        bool dims;
    };
    for (Case c : {Case{ProgressOverlayMaskType::None, true, false},
                   Case{ProgressOverlayMaskType::Clear, false, false},
                   Case{ProgressOverlayMaskType::Black, false, true},
                   Case{ProgressOverlayMaskType::Gradient, false, true}}) {
        // The overlay is not dismissed between cases, so each show has to replace the mask left by
        // the one before.
        taps = 0;
        ProgressOverlay::showWithMaskType(c.mask);
        window->tap({20, 20});
        EXPECT_EQ(taps, c.passes ? 1 : 0) << static_cast<int>(c.mask);
        EXPECT_EQ(ProgressOverlay::sharedView()->backgroundColor().has_value(), c.dims);
    }
    ProgressOverlay::dismiss();
    taps = 0;
    window->tap({20, 20});
    EXPECT_EQ(taps, 1);
}

// A note that follows a busy display keeps its look but lets the taps meant for the screen
// under it through, for as long as it stands.
TEST_F(ProgressOverlayTest, ANoteAfterABlockingBusyDisplayLetsTapsThrough) {
    struct Case {
        ProgressOverlayMaskType mask;
        bool success;
    };
    for (Case c :
         {Case{ProgressOverlayMaskType::Clear, true}, Case{ProgressOverlayMaskType::Black, true},
          Case{ProgressOverlayMaskType::Gradient, true},
          Case{ProgressOverlayMaskType::Black, false},
          Case{ProgressOverlayMaskType::Gradient, false}}) {
        // The trace number is the mask's value times ten, plus 1 for a success note or 0 for an
        // error.
        SCOPED_TRACE(static_cast<int>(c.mask) * 10 + c.success);
        // From the second case on a note is still standing here, so this also checks that a busy
        // display takes the touches back from it.
        ProgressOverlay::showWithMaskType(c.mask);
        taps = 0;
        window->tap({20, 20});
        ASSERT_EQ(taps, 0) << "busy, the mask takes the tap";
        if (c.success)
            ProgressOverlay::showSuccessWithStatus("You have logged out");
        else
            ProgressOverlay::showErrorWithStatus("Could not connect");
        // The mask stays the same while touches start to pass, so the mask alone does not decide
        // whether they do: the kind of display counts too.
        EXPECT_EQ(ProgressOverlay::sharedView()->maskType(), c.mask) << "the note keeps its look";
        window->tap({20, 20});
        EXPECT_EQ(taps, 1) << "at once";
        // Half a second is well short of the note's stay, so this tap falls while it is still up.
        advance(0.5);
        window->tap({20, 20});
        EXPECT_EQ(taps, 2) << "while the note stands";
        EXPECT_TRUE(ProgressOverlay::isVisible());
    }
}

TEST_F(ProgressOverlayTest, SuccessAndErrorCloseByThemselvesOnTheClock) {
    ProgressOverlay::showErrorWithStatus("Could not connect");
    auto overlay = ProgressOverlay::sharedView();
    EXPECT_EQ(overlay->kind(), ProgressOverlayKind::Error);
    EXPECT_EQ(overlay->status(), "Could not connect");
    EXPECT_FALSE(overlay->imageView()->isHidden());
    EXPECT_EQ(overlay->imageView()->image(), ProgressOverlay::errorImage());
    // The stay is worked out from the text, so the test asks for it and then looks 0.1 seconds
    // before and 0.1 seconds after that moment.
    double stay = ProgressOverlay::displayDurationForString("Could not connect");
    EXPECT_GE(stay, 1.5);
    advance(stay - 0.1);
    EXPECT_TRUE(ProgressOverlay::isVisible());
    advance(0.2);
    EXPECT_FALSE(ProgressOverlay::isVisible());

    // A new display restarts the time; a busy display cancels the closing.
    ProgressOverlay::showSuccessWithStatus("Saved");
    advance(1.0);
    // The success note had its closing under way. If that were left to run, it would take the busy
    // display down within the next ten seconds.
    ProgressOverlay::show();
    advance(10);
    EXPECT_TRUE(ProgressOverlay::isVisible());
}

TEST_F(ProgressOverlayTest, TheErrorMarkIsAReadableImage) {
    auto image = ProgressOverlay::errorImage();
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.scale(), 2.0);
    // These are pixels, not points: at scale 2 this is the point (14, 14). Index 3 is alpha,
    // opaque on the cross and clear near the top edge.
    EXPECT_EQ(image.pixel(28, 28)[3], 255);  // the cross's middle
    EXPECT_EQ(image.pixel(28, 2)[3], 0);
    EXPECT_FALSE(ProgressOverlay::successImage() == image);
}

}  // namespace
