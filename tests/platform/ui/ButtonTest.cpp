/*
 * Checks where a button puts its picture and title for different alignments and edge insets, and
 * how it shrinks a picture that is too large. A table holds each case with its insets and expected
 * frames as functions of the title's size, because that size depends on the font and is measured
 * at run time. One loop builds a fresh button per case, lays it out and compares the frames.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace ui;

namespace {

class ButtonTest : public uitest::UiFixture {};

// A button 100 by 30 points; the picture is 20 by 20 points, the title "Like".
struct LayoutCase {
    const char* name;
    bool image;
    bool title;
    ContentHorizontalAlignment alignment;
    EdgeInsets content;
    // Given the title's own size; the title's width is needed by some insets.
    std::function<EdgeInsets(Size)> imageInsets;
    std::function<EdgeInsets(Size)> titleInsets;
    // Expected frames, given the title's own size.
    std::function<Rect(Size)> imageFrame;
    // An empty frame function means that part is absent and its view must be hidden. The inset
    // functions are called in every case, so they must not be empty; none serves there.
    std::function<Rect(Size)> titleFrame;
};

EdgeInsets none(Size) {
    return {};
}

// Where a 20-point picture followed by a title of width `t` starts when centred in 100.
double centredPairX(double t) {
    return (100 - 20 - t) / 2;
}

double middleY(double height) {
    return (30 - height) / 2;
}

}  // namespace

TEST_F(ButtonTest, ImageAndTitleFramesFollowAlignmentAndInsets) {
    using H = ContentHorizontalAlignment;
    const std::vector<LayoutCase> cases = {
        {"image only, centred",
         true,
         false,
         H::Center,
         {},
         none,
         none,
         [](Size) { return Rect(40, 5, 20, 20); },
         nullptr},
        {"image only, negative right inset widens the rect it is centred in",
         true,
         false,
         H::Center,
         {},
         [](Size) {
             // The right inset of -20 widens the area to 120, so the centred picture starts at
             // (120 - 20) / 2 = 50.
             return EdgeInsets{0, 0, 0, -20};
         },
         none,
         [](Size) { return Rect(50, 5, 20, 20); },
         nullptr},
        {"image only, positive top and left insets",
         true,
         false,
         H::Center,
         {},
         [](Size) {
             // The area left is 90 by 26 starting at (10, 4), so the picture lands at 10 + 70 / 2
             // = 45 and 4 + 6 / 2 = 7.
             return EdgeInsets{4, 10, 0, 0};
         },
         none,
         [](Size) { return Rect(45, 7, 20, 20); },
         nullptr},
        {"image only, left aligned, moved by the left inset",
         true,
         false,
         H::Left,
         {},
         [](Size) {
             // With left alignment only the left inset moves the picture; the right inset of -40
             // widens the area without any effect on the position.
             return EdgeInsets{0, 6, 0, -40};
         },
         none,
         [](Size) { return Rect(6, 5, 20, 20); },
         nullptr},
        {"title only, centred",
         false,
         true,
         H::Center,
         {},
         none,
         none,
         nullptr,
         [](Size t) { return Rect((100 - t.width) / 2, middleY(t.height), t.width, t.height); }},
        {"title only, left aligned with a left inset",
         false,
         true,
         H::Left,
         {},
         none,
         [](Size) {
             return EdgeInsets{0, 8, 0, 0};
         },
         nullptr,
         [](Size t) { return Rect(8, middleY(t.height), t.width, t.height); }},
        {"both, centred side by side",
         true,
         true,
         H::Center,
         {},
         none,
         none,
         [](Size t) { return Rect(centredPairX(t.width), 5, 20, 20); },
         [](Size t) {
             return Rect(centredPairX(t.width) + 20, middleY(t.height), t.width, t.height);
         }},
        {"both, right aligned",
         true,
         true,
         H::Right,
         {},
         none,
         none,
         [](Size t) { return Rect(80 - t.width, 5, 20, 20); },
         [](Size t) { return Rect(100 - t.width, middleY(t.height), t.width, t.height); }},
        {"both, centred, insets move each by half their difference",
         true,
         true,
         H::Center,
         {},
         [](Size t) {
             // Centring spreads the extra width over both sides, so the picture moves by half the
             // title's width. For a title 24 wide, the pair starts at 28 and the picture moves to
             // 28 + 12 = 40.
             return EdgeInsets{0, 0, 0, -t.width};
         },
         [](Size) {
             // A left inset of 5 moves the centred title by 2.5, which together with the 20-point
             // picture makes the 22.5 expected below.
             return EdgeInsets{0, 5, 0, 0};
         },
         [](Size t) { return Rect(centredPairX(t.width) + t.width / 2, 5, 20, 20); },
         [](Size t) {
             return Rect(centredPairX(t.width) + 22.5, middleY(t.height), t.width, t.height);
         }},
        {"both, centred, insets swap picture and title",
         true,
         true,
         H::Center,
         {},
         [](Size t) {
             // Opposite insets of equal size shift a part by the full amount. For a title 24 wide,
             // the picture goes from 28 to 52 and the title from 48 to 28, so they trade places
             // exactly.
             return EdgeInsets{0, t.width, 0, -t.width};
         },
         [](Size) {
             return EdgeInsets{0, -20, 0, 20};
         },
         [](Size t) { return Rect(centredPairX(t.width) + t.width, 5, 20, 20); },
         [](Size t) { return Rect(centredPairX(t.width), middleY(t.height), t.width, t.height); }},
        {"both, left aligned, the picture stands before the title",
         true,
         true,
         H::Left,
         {},
         [](Size t) {
             return EdgeInsets{0, 0, 0, -t.width};
         },
         [](Size) {
             // Left aligned, the title takes the whole inset and not half of it: 20 for the
             // picture plus 5 gives 25.
             return EdgeInsets{0, 5, 0, 0};
         },
         [](Size) { return Rect(0, 5, 20, 20); },
         [](Size t) { return Rect(25, middleY(t.height), t.width, t.height); }},
        {"both, left aligned within content insets",
         true,
         true,
         H::Left,
         {0, 6, 0, 0},
         none,
         none,
         [](Size) { return Rect(6, 5, 20, 20); },
         [](Size t) { return Rect(26, middleY(t.height), t.width, t.height); }},
        {"both, centred within content insets, a top image inset",
         true,
         true,
         H::Center,
         {0, 10, 0, 0},
         [](Size) {
             // The top inset leaves 24 points of height, so the picture sits at 6 + (24 - 20) / 2
             // = 8, while the title stays centred in the full 30.
             return EdgeInsets{6, 0, 0, 0};
         },
         none,
         [](Size t) { return Rect(10 + (90 - 20 - t.width) / 2, 8, 20, 20); },
         [](Size t) {
             return Rect(10 + (90 - 20 - t.width) / 2 + 20, middleY(t.height), t.width, t.height);
         }},
    };
    for (const auto& c : cases) {
        // Adds the case's name to failure messages, since all cases fail at the same lines.
        SCOPED_TRACE(c.name);
        auto button = std::make_shared<Button>(Rect(0, 0, 100, 30));
        button->setContentHorizontalAlignment(c.alignment);
        if (c.title)
            button->setTitle("Like", ControlStateNormal);
        if (c.image)
            button->setImage(graphics::Image(40, 40, 2.0), ControlStateNormal);
        // Measured before any insets are set, as some insets and all title frames are computed
        // from it.
        const Size text = c.title ? button->titleLabel()->sizeThatFits(Size{0, 0}) : Size{0, 0};
        // The expected frames assume the title keeps its own width, so it must fit beside the
        // picture: 20 + 50 is well below 100.
        ASSERT_LT(text.width, 50);
        button->setContentEdgeInsets(c.content);
        button->setImageEdgeInsets(c.imageInsets(text));
        button->setTitleEdgeInsets(c.titleInsets(text));
        button->layoutIfNeeded();
        if (c.imageFrame)
            uitest::expectNear(button->imageView()->frame(), c.imageFrame(text));
        else
            EXPECT_TRUE(button->imageView()->isHidden());
        if (c.titleFrame)
            uitest::expectNear(button->titleLabel()->frame(), c.titleFrame(text));
        else
            EXPECT_TRUE(button->titleLabel()->isHidden());
    }
}

TEST_F(ButtonTest, APictureTooBigForTheButtonShrinksKeepingItsShape) {
    auto button = std::make_shared<Button>(Rect(0, 0, 100, 30));
    button->setImage(graphics::Image(120, 80, 2.0), ControlStateNormal);  // 60 × 40 points
    button->layoutIfNeeded();
    // Height is the tighter limit: 30 / 40 = 0.75 turns 60 by 40 into 45 by 30, centred at (100 -
    // 45) / 2 = 27.5.
    EXPECT_EQ(button->imageView()->frame(), Rect(27.5, 0, 45, 30));
    // A picture that fits is never stretched to fill.
    button->setImage(graphics::Image(20, 20, 2.0), ControlStateNormal);
    button->layoutIfNeeded();
    // 20 pixels at scale 2 are 10 points, so the picture keeps that size and is centred at (45,
    // 10).
    EXPECT_EQ(button->imageView()->frame(), Rect(45, 10, 10, 10));
}
