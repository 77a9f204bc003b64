/*
 * Checks the two sources of the title label's look: its own setters, which also resize it to its
 * text, and the values registered for the whole class through the appearance proxy.
 */
#include "app/account/LRVSNSNavigationTitleLabel.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/support/NSString+LRVUtilities.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

class LRVSNSNavigationTitleLabelTest : public testsupport::Fixture {
  protected:
    // Appearance values are shared by the process, so they are reset after each test to keep them
    // from colouring labels made later.
    void TearDown() override {
        ui::Appearance::reset();
        Fixture::TearDown();
    }
};

TEST_F(LRVSNSNavigationTitleLabelTest, TheLabelTakesItsTextsWidthUpTo220Points) {
    auto label = std::make_shared<LRVSNSNavigationTitleLabel>(ui::Rect(10, 5, 0, 0));
    label->setTitleFont(graphics::Font::boldSystemFont(20));
    label->setText(std::string("Settings"));
    auto size = LRVUtilities::sizeForOneLineTextWithFont("Settings", label->titleFont());
    // The origin given at construction is kept, and only the size follows the measured text.
    EXPECT_EQ(label->frame(), (ui::Rect{10, 5, size.width, size.height}));
    // Sixty wide letters exceed the limit, so the width stops at 220 and the font shrinks to fit
    // instead.
    label->setText(std::string(60, 'W'));
    EXPECT_DOUBLE_EQ(label->frame().width(), 220);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    label->setText(std::nullopt);
    EXPECT_EQ(label->frame().size, (ui::Size{0, 0}));
}

TEST_F(LRVSNSNavigationTitleLabelTest, TheApplicationWideFontAndColourReachEveryLabel) {
    ui::appearance<LRVSNSNavigationTitleLabel>()
        .set("fontColor", &LRVSNSNavigationTitleLabel::setFontColor, graphics::Color::white())
        .set("titleFont", &LRVSNSNavigationTitleLabel::setTitleFont,
             graphics::Font::boldSystemFont(20));
    auto window = std::make_shared<ui::Window>();
    auto label = std::make_shared<LRVSNSNavigationTitleLabel>();
    auto own = std::make_shared<LRVSNSNavigationTitleLabel>();
    // This colour is set before the label joins the window, so the class-wide white must not
    // overwrite it afterwards.
    own->setFontColor(graphics::Color::red());
    window->addSubview(label);
    window->addSubview(own);
    EXPECT_EQ(label->fontColor(), graphics::Color::white());
    EXPECT_EQ(label->titleFont().pointSize(), 20);
    EXPECT_TRUE(label->titleFont().bold());
    EXPECT_EQ(own->fontColor(), graphics::Color::red()) << "a value of its own wins";
}

}  // namespace
