/*
 * Checks how a message screen sizes its container, passes on its button's tap and keeps a text
 * given too early. A subclass that counts taps takes the place of a real screen. load() lays one
 * out at 320 by 568, so containerMaxSize() is already positive when a test sets its text.
 */
#include <gtest/gtest.h>

#include "app/points/LRVActionButton.h"
#include "app/points/LRVBaseSurveyMessageViewController.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "support/TestFixture.h"

namespace {

class CountingMessageScreen : public LRVBaseSurveyMessageViewController {
  public:
    using LRVBaseSurveyMessageViewController::LRVBaseSurveyMessageViewController;
    void didTapConfirmButton() override { ++taps; }
    int taps = 0;
};

class LRVBaseSurveyMessageViewControllerTest : public testsupport::Fixture {
  protected:
    std::shared_ptr<CountingMessageScreen> load() {
        auto screen = std::make_shared<CountingMessageScreen>(nullptr, nullptr);
        screen->view()->setFrame({0, 0, 320, 568});
        screen->view()->layoutIfNeeded();
        return screen;
    }
};

TEST_F(LRVBaseSurveyMessageViewControllerTest, TheContainerFitsItsTextUpToItsFirstSize) {
    auto screen = load();
    EXPECT_FALSE(screen->textView()->isEditable());
    const double gap = screen->textViewConfirmButtonGap();
    EXPECT_GT(gap, 0);
    // Read before a text is set, because this size is the limit the long text is held to at the
    // end.
    const graphics::Size maximum = screen->containerMaxSize();
    ASSERT_GT(maximum.height, 0);

    screen->setMessageAttributedText(graphics::AttributedString("Thank you."),
                                     std::string("Close"));
    screen->view()->layoutIfNeeded();
    auto container = screen->containerView();
    auto text = screen->textView();
    // With 1e9 as the height nothing is cut off, so this is what the text wants at its present
    // width. A short text gives a container of exactly text, gap and button.
    const double needed = text->sizeThatFits({text->frame().width(), 1e9}).height;
    EXPECT_DOUBLE_EQ(container->bounds().height(),
                     needed + gap + screen->confirmButton()->frame().height());
    EXPECT_LT(container->bounds().height(), maximum.height);
    // The middle of the 320 by 568 view: the container shrinks around its centre and not towards
    // an edge.
    EXPECT_EQ(container->center(), (graphics::Point{160, 284}));
    EXPECT_EQ(screen->confirmButton()->titleForState(ui::ControlStateNormal), "Close");
    EXPECT_DOUBLE_EQ(screen->confirmButton()->frame().y(), text->frame().maxY() + gap);

    // A text longer than the screen is capped at the first size, and the change fades.
    std::string longText;
    // 200 copies of 36 characters make 7200, far more than the screen can hold.
    for (int i = 0; i < 200; ++i)
        longText += "A line of the message that goes on. ";
    screen->setMessageAttributedText(graphics::AttributedString(longText), std::string("OK"));
    // Looked at right after the call, while the fade is still among the layer's animations.
    EXPECT_FALSE(screen->view()->layer().animationKeys().empty());
    screen->view()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(container->bounds().height(), maximum.height);
}

TEST_F(LRVBaseSurveyMessageViewControllerTest, TheConfirmButtonCallsTheSubclass) {
    auto screen = load();
    screen->confirmButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(screen->taps, 1);
}

TEST_F(LRVBaseSurveyMessageViewControllerTest, TextSetBeforeLoadingShowsOnLoad) {
    auto screen = std::make_shared<CountingMessageScreen>(nullptr, nullptr);
    screen->setMessageAttributedText(graphics::AttributedString("Early"), std::string("Go"));
    EXPECT_EQ(screen->viewIfLoaded(), nullptr);
    // Called only for its effect: it loads the view. The null viewIfLoaded() above shows that the
    // setter did not, so the screen had to keep both strings until now.
    screen->view();
    EXPECT_EQ(screen->textView()->text(), "Early");
    EXPECT_EQ(screen->confirmButton()->titleForState(ui::ControlStateNormal), "Go");
}

}  // namespace
