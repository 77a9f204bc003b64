/*
 * Takes a button through its loading state and its text measuring. The first test reads the title,
 * the enabled flag and the indicator before, during and after loading; the second compares the
 * height the button reports with what its label measures.
 */
#include <gtest/gtest.h>

#include "app/points/LRVActionButton.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "support/TestFixture.h"

namespace {

class LRVActionButtonTest : public testsupport::Fixture {};

TEST_F(LRVActionButtonTest, LoadingDisablesAndHidesTheTitleUntilItEnds) {
    auto button = std::make_shared<LRVActionButton>(graphics::Rect{0, 0, 270, 44});
    button->setTitle(std::string("Apply"));
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Apply");
    EXPECT_TRUE(button->isEnabled());

    button->setIsLoading(true);
    // A second call in a row must change nothing: the single setIsLoading(false) below has to
    // bring the button back, so loading works as a flag and not as a count.
    button->setIsLoading(true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->indicatorView()->isAnimating());
    EXPECT_FALSE(button->titleForState(ui::ControlStateNormal));

    // A title set while loading shows when loading ends.
    button->setTitle(std::string("Send"));
    EXPECT_FALSE(button->titleForState(ui::ControlStateNormal));
    button->setIsLoading(false, true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->indicatorView()->isAnimating());
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Send");

    button->layoutIfNeeded();
    // Half of the 270 by 44 frame: 270 / 2 = 135 and 44 / 2 = 22.
    EXPECT_EQ(button->indicatorView()->center(), (graphics::Point{135, 22}));
}

TEST_F(LRVActionButtonTest, HeightForTextIsAtLeast44) {
    auto button = std::make_shared<LRVActionButton>(graphics::Rect{0, 0, 200, 44});
    button->setIsMultiline(true);
    button->setTitle(std::string("OK"));
    EXPECT_EQ(button->heightForText(), 44);
    button->setTitle(std::string(
        "Apply for this product with the address you registered; the shop will write to you"));
    double tall = button->heightForText();
    EXPECT_GT(tall, 44);
    auto label = button->titleLabel();
    // The height of 1e6 leaves the text unbounded at the label's present width; the button adds 10
    // to the result.
    EXPECT_EQ(tall, label->sizeThatFits({label->bounds().width(), 1e6}).height + 10);
}

}  // namespace
