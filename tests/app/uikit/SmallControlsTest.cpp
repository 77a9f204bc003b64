/*
 * Checks three small controls in a test window: a button that switches between an off and an on
 * look, a cell button that carries a photo, and a text field without an edit menu. The toggle
 * tests build their button through one helper, which gives it pictures, texts, colours and font
 * before setUp, since setUp fits the frame to them. A test that changes the insets afterwards
 * calls setUp again before it looks at the frame or the background. Taps find their target by the
 * title on show, so they also prove which title is visible.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/UITextFieldNoMenu.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "support/Screenshots.h"

namespace {

// A rounded picture of 60 × 30 points at scale 2: filled, or an outline.
graphics::Image pill(const graphics::Color& color, bool filled) {
    graphics::Context context({60, 30}, false, 2);
    context.setFillColor(color);
    context.fillRoundedRect({0, 0, 60, 30}, 6);
    // The outline comes from painting white over the middle: a border of 2 on each side leaves 60
    // - 4 = 56 by 30 - 4 = 26, and the inner radius drops from 6 to 4 so the ring keeps its width
    // round the corners.
    if (!filled) {
        context.setFillColor(graphics::Color::white());
        context.fillRoundedRect({2, 2, 56, 26}, 4);
    }
    return context.makeImage();
}

const graphics::Color kPink = graphics::Color::rgb255(219, 87, 115);

class LRVToggleButtonTest : public uikittest::WindowFixture {
  protected:
    std::shared_ptr<LRVToggleButton> toggle(const std::string& offText = "Follow",
                                            const std::string& onText = "Following") {
        auto button = std::make_shared<LRVToggleButton>(ui::Rect(20, 20, 60, 30));
        button->setOffImage(pill(kPink, false));
        button->setOnImage(pill(kPink, true));
        button->setOffText(offText);
        button->setOnText(onText);
        button->setOffTextColor(kPink);
        button->setOnTextColor(graphics::Color::white());
        button->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
        button->setUp();
        return button;
    }
};

TEST_F(LRVToggleButtonTest, ATapFlipsTheStateUnlessTheOwnerFlipsIt) {
    auto button = toggle("Go", "On");
    root->view()->addSubview(button);
    button->setUp();
    button->setUp();
    ASSERT_TRUE(tapOn("Go"));
    EXPECT_TRUE(button->on()) << "one tap, one flip, however often setUp ran";
    // The on look replaces the title and colour of state 0, the normal state, so the next tap has
    // to look for "On".
    EXPECT_EQ(button->titleForState(0), std::optional<std::string>("On"));
    EXPECT_EQ(button->titleColorForState(0), graphics::Color::white());
    ASSERT_TRUE(tapOn("On"));
    EXPECT_FALSE(button->on());

    // With the automatic change ignored, a tap leaves the state alone and the owner moves it
    // through setOn.
    button->setIgnoreAutoChange(true);
    ASSERT_TRUE(tapOn("Go"));
    EXPECT_FALSE(button->on());
    button->setOn(true);
    EXPECT_TRUE(button->on());
}

TEST_F(LRVToggleButtonTest, ItTakesItsPicturesSizeAndGrowsForAWideTitle) {
    auto narrow = toggle("Go", "Gone");
    EXPECT_EQ(narrow->frame(), ui::Rect(20, 20, 60, 30));
    auto wide = std::make_shared<LRVToggleButton>(ui::Rect(0, 0, 60, 30));
    wide->setOffImage(pill(kPink, false));
    wide->setTitleEdgeInsets({0, 4, 0, 6});
    std::string title = "A title wider than sixty points";
    wide->setOffText(title);
    wide->setUp();
    double width = graphics::TextLayout::sizeOfText(title, wide->titleLabel()->font(),
                                                    {graphics::TextLayout::unlimited, 35},
                                                    graphics::LineBreakMode::Clip)
                       .width;
    // The left inset of 4, the right inset of 6 and a fixed 10 are added to the bare title width;
    // the height stays the picture's.
    EXPECT_DOUBLE_EQ(wide->frame().width(), width + 4 + 6 + 10);
    EXPECT_EQ(wide->frame().height(), 30);

    // Only the title counts against the picture's width: content insets that leave a
    // narrower title too little room widen no toggle (the like button, whose title stands
    // beside its heart, sees to that itself).
    auto inset = toggle("Gone", "Gone");
    inset->setContentEdgeInsets({0, 30, 0, 8});
    // The helper has already run setUp without insets, so it must run again to take the new ones
    // into account.
    inset->setUp();
    const double gone = graphics::TextLayout::sizeOfText("Gone", inset->titleLabel()->font(),
                                                         {graphics::TextLayout::unlimited, 35},
                                                         graphics::LineBreakMode::Clip)
                            .width;
    // These two keep the case meaningful: with insets of 38 in all, the title must be wider than
    // 22 and narrower than 60, or the frame check below would prove nothing.
    ASSERT_LT(gone, 60);
    ASSERT_GT(gone + 30 + 8, 60);
    EXPECT_EQ(inset->frame(), ui::Rect(20, 20, 60, 30)) << ui::toString(inset->frame());
}

TEST_F(LRVToggleButtonTest, ContentInsetsServeAsCapInsetsWhenNoneAreSet) {
    auto button = toggle();
    button->setContentEdgeInsets({5, 5, 5, 5});
    EXPECT_EQ(button->backgroundImageResizeInsets(), (graphics::EdgeInsets{5, 5, 5, 5}));
    button->setUp();
    auto background = button->backgroundImageForState(0);
    EXPECT_TRUE(background.isResizable());
    EXPECT_EQ(background.capInsets(), (graphics::EdgeInsets{5, 5, 5, 5}));
    EXPECT_EQ(background.resizingMode(), graphics::ResizingMode::Stretch);
    // Explicit cap insets win over the content insets, which are still set here.
    button->setBackgroundImageResizeInsets({1, 2, 3, 4});
    EXPECT_EQ(button->backgroundImageResizeInsets(), (graphics::EdgeInsets{1, 2, 3, 4}));
}

TEST_F(LRVToggleButtonTest, OffAndOnMatchTheirReference) {
    auto ground = std::make_shared<ui::View>(ui::Rect(0, 0, 220, 70));
    ground->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    auto off = toggle();
    auto on = toggle();
    on->setOn(true);
    // Only the origin moves; the size that setUp chose for each title is kept.
    off->setFrame({20, 20, off->frame().width(), off->frame().height()});
    on->setFrame({120, 20, on->frame().width(), on->frame().height()});
    ground->addSubview(off);
    ground->addSubview(on);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*ground, 2),
                                               "uikit/toggle.png"));
}

class SmallControlsTest : public uikittest::WindowFixture {};

TEST_F(SmallControlsTest, ACellButtonShowsItsPhotoAtItsOwnSize) {
    CellButton button(ui::Rect(4, 4, 78, 78));
    ASSERT_NE(button.photoImageView(), nullptr);
    EXPECT_EQ(button.photoImageView()->frame(), ui::Rect(0, 0, 78, 78));
    button.setIndexPath(ui::IndexPath::indexPathForItem(3, 1));
    EXPECT_EQ(button.indexPath().item(), 3);
    // The constructor has already made the photo view, so waking from a nib must not add a second
    // one.
    button.awakeFromNib();
    EXPECT_EQ(button.subviews().size(), 3u) << "title, image and one photo view";
}

TEST_F(SmallControlsTest, ALongPressInTheFieldShowsNoMenu) {
    auto field = std::make_shared<UITextFieldNoMenu>(ui::Rect(10, 100, 200, 30));
    root->view()->addSubview(field);
    field->setText(std::string("090 1234 5678"));
    EXPECT_FALSE(field->showEditMenu());
    for (const char* action : {"cut:", "copy:", "paste:", "select:", "selectAll:"})
        EXPECT_FALSE(field->canPerformAction(action, nullptr)) << action;
    // The field covers x 10 to 210 and y 100 to 130, so the finger rests on it while the clock
    // moves on by one second.
    window->touch(ui::TouchPhase::Began, {50, 115});
    advance(1.0);
    window->touch(ui::TouchPhase::Ended, {50, 115});
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
}

}  // namespace
