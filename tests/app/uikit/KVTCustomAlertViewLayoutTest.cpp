/*
 * Lays out the custom alert from titles, messages, pictures and buttons, and compares the frames
 * of its parts with positions worked out from the padding, the spacing and the measured text. Most
 * tests configure an alert, call build() to lay it out without showing it, and then read its
 * frames. Parts are stacked downwards with 10 points between them inside a padding of 20, so a
 * part's place depends on the height of those above it. Text heights are measured with the same
 * text layout and font as the alert's and not written down as numbers.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/KVTInsetLabel.h"
#include "app/uikit/KVTNotSelTextView.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ImageView.h"

namespace {

using Alert = KVTCustomAlertView;
using graphics::EdgeInsets;
using graphics::Rect;

// The default pictures: a 280-point wide background (inner width 240 with the padding of
// 20) and 40-point high buttons.
constexpr double kWidth = 280;
constexpr double kInner = 240;

class KVTCustomAlertViewLayoutTest : public uikittest::WindowFixture {
  protected:
    // Builds and lays out without showing.
    static void build(Alert& alert) {
        // setup() has to come before layoutView(), which places the parts. Both are run again on
        // the same alert after a property has changed, so a second pass must replace the first
        // one's result.
        alert.setup();
        alert.layoutView();
    }
    static double textHeight(const std::string& text, const graphics::Font& font) {
        // The width is the one the labels get, so the text wraps at the same places. The height of
        // 100000 is there only to set no limit.
        return graphics::TextLayout::sizeOfText(text, font, {kInner, 100000}).height;
    }
};

TEST_F(KVTCustomAlertViewLayoutTest, PaddingAndCapInsetsFallBackToTheirDefaults) {
    auto alert = Alert::alertViewWithTitle(std::string("t"));
    EXPECT_EQ(alert->padding(), (EdgeInsets{20, 20, 20, 20}));
    // A padding of all zeros counts as not set and gives the default of 20, so an alert cannot be
    // laid out without padding this way.
    alert->setPadding({0, 0, 0, 0});
    EXPECT_EQ(alert->padding(), (EdgeInsets{20, 20, 20, 20}));
    alert->setPadding({5, 6, 7, 8});
    EXPECT_EQ(alert->padding(), (EdgeInsets{5, 6, 7, 8}));
    // Insets without a positive side fall back to 5 all round, negative ones too. One positive
    // side is enough for the whole set to be kept, zeros included, as the {0, 10, 0, 0} below
    // shows.
    for (EdgeInsets insets : {EdgeInsets{0, 0, 0, 0}, EdgeInsets{-1, -2, 0, -3}}) {
        alert->setBackgroundImageResizableInsets(insets);
        EXPECT_EQ(alert->backgroundImageResizableInsets(), (EdgeInsets{5, 5, 5, 5}));
    }
    alert->setBackgroundImageResizableInsets({0, 10, 0, 0});
    EXPECT_EQ(alert->backgroundImageResizableInsets(), (EdgeInsets{0, 10, 0, 0}));
}

// A background picture no wider than the padding (the share's 20-point tile) is only a tile:
// the alert is as wide as its message's longest line asks, up to the default alert's width.
// A picture the padding leaves room in gives the alert its own width, as any other does.
TEST_F(KVTCustomAlertViewLayoutTest, ABackgroundTileNoWiderThanThePaddingFitsItsContents) {
    const std::string longMessage =
        "Could not post the photo. Please try again later, or share it from your profile.";
    struct Case {
        std::string message;
        EdgeInsets padding;
        double width;  // 0: the message's line and the padding
    };
    const Case cases[] = {
        {"Saved.", {20, 10, 20, 10}, 0},          // 10 + 10 = the tile's 20: a tile
        {"Saved.", {20, 9, 20, 10}, 20},          // 19: room for one point, the picture's width
        {longMessage, {20, 20, 20, 20}, kWidth},  // as wide as the default alert
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + " " + std::to_string(c.padding.left));
        auto alert = Alert::alertViewWithTitle(std::nullopt, c.message);
        alert->setBackgroundImageName(std::string("c_alert_black_bg.png"));
        alert->setPadding(c.padding);
        alert->setMessageMaximumHeight(400);
        build(*alert);
        // The width is rounded up to a whole point, since a label even a fraction too narrow would
        // wrap its only line. A line measured at 41.3 gives 42, and with 10 + 10 of padding an
        // alert 62 wide.
        const double line =
            std::ceil(graphics::TextLayout::sizeOfLine(c.message, alert->messageFont()).width);
        EXPECT_DOUBLE_EQ(alert->frame().width(),
                         c.width > 0 ? c.width : line + c.padding.left + c.padding.right);
    }
}

TEST_F(KVTCustomAlertViewLayoutTest, AMessageOnlyAlertIsPaddingMessageSpacingAndPaddingTall) {
    auto alert = Alert::alertViewWithTitle(std::nullopt, std::string("Saved."));
    alert->setMessageMaximumHeight(100);
    build(*alert);
    double h = textHeight("Saved.", alert->messageFont());
    EXPECT_EQ(alert->frame().width(), kWidth);
    EXPECT_EQ(alert->messageLabel()->frame(), Rect(20, 20, kInner, h));
    // The 10 points of spacing after the message are added even though nothing follows it. A
    // message 18 high makes the alert 20 + 18 + 10 + 20 = 68 high.
    EXPECT_DOUBLE_EQ(alert->frame().height(), 20 + h + 10 + 20);
}

TEST_F(KVTCustomAlertViewLayoutTest, TheMessageBecomesATextViewOnlyWhenTallerThanTheMaximum) {
    std::string message = "A message of a few words that wraps over two lines at least.";
    double h = textHeight(message, graphics::Font::boldSystemFont(15));
    auto alert = Alert::alertViewWithTitle(std::nullopt, message);
    // A message exactly as high as the maximum still fits in the label; only a higher one moves to
    // the text view. As the setter takes a float, this exact comparison needs a height that the
    // conversion does not round down.
    alert->setMessageMaximumHeight(float(h));
    build(*alert);
    EXPECT_FALSE(alert->messageLabel()->isHidden());
    EXPECT_TRUE(alert->messageView()->isHidden());

    alert->setMessageMaximumHeight(float(h - 1));
    build(*alert);
    EXPECT_TRUE(alert->messageLabel()->isHidden());
    EXPECT_FALSE(alert->messageView()->isHidden());
    // The text view takes the maximum as its height, not the height of the text, and the remainder
    // is reached by scrolling.
    EXPECT_EQ(alert->messageView()->frame(), Rect(20, 20, kInner, h - 1));
    EXPECT_FALSE(alert->messageView()->canBecomeFirstResponder());
}

TEST_F(KVTCustomAlertViewLayoutTest,
       ALongMessageUnderTheClassWideMaximumScrollsInsteadOfVanishing) {
    // The maximum is set for the class and never on the alert itself. It has to be registered
    // before the alert is made and shown.
    ui::appearance<KVTCustomAlertView>().set("messageMaximumHeight",
                                             &Alert::setMessageMaximumHeight, 400.f);
    std::string message;
    for (int i = 0; i < 60; ++i)
        message += "Line " + std::to_string(i) + " of a long notice.\n";
    auto alert = Alert::alertViewWithTitle(std::nullopt, message);
    alert->addButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
    ASSERT_FALSE(alert->messageView()->isHidden());
    EXPECT_EQ(alert->messageView()->frame().height(), 400);
    // Top padding 20, the capped text 400, spacing 10, another 10 above the buttons, one button of
    // 40 and bottom padding 20 make 500. The bounds are read because, unlike the frame, they are
    // not changed by a transform applied while showing.
    EXPECT_EQ(alert->bounds().height(), 20 + 400 + 10 + 10 + 40 + 20);
}

TEST_F(KVTCustomAlertViewLayoutTest, TwoShortButtonsStandSideBySideOtherwiseAllAreStacked) {
    struct Case {
        std::vector<std::string> titles;
        bool sideBySide;
    };
    const Case cases[] = {
        {{"No", "Yes"}, true},
        {{"No", "A title far too long to share a row"}, false},
        {{"One", "Two", "Three"}, false},
        {{"Only"}, false},
    };
    for (const auto& c : cases) {
        auto alert = Alert::alertViewWithTitle(std::string("Title"));
        for (const auto& t : c.titles)
            alert->addButtonWithTitle(t, nullptr);
        build(*alert);
        // The first 10 is the spacing that follows the title, the second is the extra gap above
        // the buttons.
        double top = alert->titleLabel()->frame().maxY() + 10 + 10;
        const auto& buttons = alert->buttons();
        if (c.sideBySide) {
            // Each button gets half the inner width less half the gap: 120 - 5 = 115. The second
            // one starts at 20 + 115 + 10 = 145 and ends at 260, which leaves the right padding of
            // 20.
            double half = kInner * 0.5 - 5;
            EXPECT_EQ(buttons[0]->frame(), Rect(20, top, half, 40));
            EXPECT_EQ(buttons[1]->frame(), Rect(20 + half + 10, top, half, 40));
            EXPECT_DOUBLE_EQ(alert->frame().height(), top + 40 + 20);
        } else {
            for (std::size_t i = 0; i < buttons.size(); ++i)
                EXPECT_EQ(buttons[i]->frame(), Rect(20, top + i * 50.0, kInner, 40)) << i;
            // Stacked buttons repeat every 50 points, 40 of height and 10 of gap, and the gap
            // after the last one is taken off again. Three buttons end at top + 140, and the alert
            // at top + 160.
            EXPECT_DOUBLE_EQ(alert->frame().height(), top + buttons.size() * 50.0 - 10 + 20);
        }
    }
}

TEST_F(KVTCustomAlertViewLayoutTest, AlignModeOneCentresOneLineLabelsOnly) {
    auto alert = Alert::alertViewWithTitle(
        std::string("Short"), std::string("A message long enough to need a second line here."));
    // Mode 1 overrides the two alignments set below: a one-line text is centred and a longer one
    // goes to the left. The message's label and text view follow the same choice, since either may
    // be the one on show.
    alert->setLabelAlignMode(1);
    alert->setTitleAlign(2);
    alert->setMessageAlign(2);
    alert->setMessageMaximumHeight(1000);
    build(*alert);
    EXPECT_EQ(alert->titleLabel()->textAlignment(), graphics::TextAlignment::Center);
    EXPECT_EQ(alert->messageLabel()->textAlignment(), graphics::TextAlignment::Left);
    EXPECT_EQ(alert->messageView()->textAlignment(), graphics::TextAlignment::Left);
    // The alignments set earlier were kept, so going back to mode 0 brings the right alignment (2)
    // back at once, with no new layout.
    alert->setLabelAlignMode(0);
    EXPECT_EQ(alert->titleLabel()->textAlignment(), graphics::TextAlignment::Right);
    EXPECT_EQ(alert->messageView()->textAlignment(), graphics::TextAlignment::Right);
}

TEST_F(KVTCustomAlertViewLayoutTest, TopPicturesKeepTheirSizeOrAreFittedIntoTheInnerWidth) {
    struct Case {
        int w, h;
        Rect frame;
        ui::ContentMode mode;
    };
    // The picture's view always spans the inner width of 240 here, and only its height and mode
    // differ. 480 × 120 is halved to 240 × 60. 100 × 400 is narrow enough but too high, so its
    // height is capped at the inner width, 240, and the picture is fitted into that square.
    const Case cases[] = {
        {60, 60, Rect(20, 20, kInner, 60), ui::ContentMode::Center},
        {480, 120, Rect(20, 20, kInner, 60), ui::ContentMode::ScaleAspectFit},
        {100, 400, Rect(20, 20, kInner, kInner), ui::ContentMode::ScaleAspectFit},
    };
    for (const auto& c : cases) {
        auto alert = Alert::alertViewWithTitle(std::string("T"));
        alert->setTopImage(graphics::Image(c.w, c.h));
        build(*alert);
        ASSERT_NE(alert->topImageView(), nullptr);
        EXPECT_EQ(alert->topImageView()->frame(), c.frame) << c.w << "x" << c.h;
        EXPECT_EQ(alert->topImageView()->contentMode(), c.mode);
        EXPECT_DOUBLE_EQ(alert->titleLabel()->frame().y(), c.frame.maxY() + 10);
    }
}

TEST_F(KVTCustomAlertViewLayoutTest, PartsStackTenApartInTheirOrder) {
    auto custom = std::make_shared<ui::View>(Rect(0, 0, 100, 30));
    auto alert =
        Alert::alertViewWithTitle(std::string("T"), std::string("M"), std::string("A"), custom);
    alert->setMessageMaximumHeight(500);
    alert->setBottomImage(graphics::Image(20, 20));
    build(*alert);
    // The custom view keeps its size, comes first and is centred: x = 20 + (240 - 100) / 2 = 90.
    // It ends at y = 50, so the title starts at 60.
    EXPECT_EQ(custom->frame(), Rect(90, 20, 100, 30));
    double y = 60;
    for (const std::shared_ptr<ui::View>& part : std::vector<std::shared_ptr<ui::View>>{
             alert->titleLabel(), alert->messageLabel(), alert->annotationLabel(),
             alert->bottomImageView()}) {
        EXPECT_DOUBLE_EQ(part->frame().y(), y);
        y = part->frame().maxY() + 10;
    }
    // After the loop y already includes the spacing behind the last part, so only the bottom
    // padding of 20 is added.
    EXPECT_DOUBLE_EQ(alert->frame().height(), y + 20);
    EXPECT_EQ(alert->annotationLabel()->font(), graphics::Font::systemFont(12));
    EXPECT_EQ(alert->annotationLabel()->textColor(), graphics::Color::gray());
}

TEST_F(KVTCustomAlertViewLayoutTest, ButtonsTakeTheirPicturesHeightAndTypeLook) {
    auto alert = Alert::alertViewWithTitle(std::string("T"));
    alert->addButtonWithTitle("Go", nullptr);
    alert->addCancelButtonWithTitle("Stop", nullptr);
    const auto& b = alert->buttons();
    EXPECT_EQ(b[0]->alertButtonType(), 0u);
    EXPECT_EQ(b[1]->alertButtonType(), 1u);
    // The height comes from the button's background picture and is there before any layout, as
    // build() is not called in this test.
    EXPECT_EQ(b[0]->frame().height(), 40);
    EXPECT_TRUE(b[0]->isExclusiveTouch());
    EXPECT_EQ(b[0]->titleLabel()->font(), graphics::Font::boldSystemFont(12));
    // The cancel font is set on both buttons, but only the one of type 1 takes it over into its
    // title.
    b[1]->setButtonFontCancel(graphics::Font::boldSystemFont(14));
    b[0]->setButtonFontCancel(graphics::Font::boldSystemFont(16));
    EXPECT_EQ(b[1]->titleLabel()->font(), graphics::Font::boldSystemFont(14));
    EXPECT_EQ(b[0]->titleLabel()->font(), graphics::Font::boldSystemFont(12))
        << "a normal button keeps its font when the cancel font changes";
    b[0]->setButtonBackgroundImageNameNormal(std::string("no_such_picture.png"));
    EXPECT_EQ(b[0]->frame().height(), 0) << "a missing picture gives a button of no height";
    // The width needed for a button is that of its title on one line in the button's font, even
    // for this one, which has no height.
    EXPECT_EQ(alert->widthOfButton(*b[0]),
              graphics::TextLayout::sizeOfLine("Go", graphics::Font::boldSystemFont(12)).width);
}

}  // namespace
