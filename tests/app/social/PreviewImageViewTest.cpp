/*
 * Opens the photo preview in a test window and checks how pictures are fitted, how taps zoom and
 * close it, and how it looks beside a stored screenshot. The fixture hands its window to the
 * application's delegate before a preview is opened. open() then shows the images, lets time pass
 * and returns the current preview, so the tests read settled frames.
 */
#include "app/social/PreviewImageView.h"

#include <gtest/gtest.h>

#include "app/social/ImageScrollView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"

namespace {

graphics::Image picture(double width, double height) {
    graphics::Context context({width, height}, true, 1);
    context.setFillColor(graphics::Color::rgb255(42, 157, 143));
    context.fillRect({0, 0, width, height});
    context.setFillColor(graphics::Color::white().withAlpha(0.5));
    context.fillEllipse({width / 4, height / 4, width / 2, height / 2});
    return context.makeImage();
}

class PreviewImageViewTest : public uikittest::WindowFixture {
  protected:
    std::shared_ptr<ui::ApplicationDelegate> delegate;
    void SetUp() override {
        WindowFixture::SetUp();
        delegate = std::make_shared<ui::ApplicationDelegate>();
        delegate->setWindow(window);
        ui::Application::sharedApplication().setDelegate(delegate);
    }
    // The delegate is taken out before the base class tears the window down, so the application no
    // longer reaches the window through it.
    void TearDown() override {
        ui::Application::sharedApplication().setDelegate(nullptr);
        WindowFixture::TearDown();
    }
    // The second that passes lets the opening finish, and the layout pass settles the frames that
    // the tests read next.
    std::shared_ptr<PreviewImageView> open(const std::vector<graphics::Image>& images) {
        PreviewImageView::showWithImages(images);
        advance(1);
        ui::View::layoutPendingViews();
        return PreviewImageView::current();
    }
};

TEST_F(PreviewImageViewTest, ImagesAreFittedAndCentred) {
    window->setFrame({0, 0, 320, 480});
    struct Case {
        graphics::Image image;
        ui::Rect frame;
    };
    // In a window of 320 by 480 the smaller ratio sets the scale. 640 by 640 is halved to 320 by
    // 320, which leaves (480 - 320) / 2 = 80 above it. 300 by 600 is scaled by 0.8 to 240 by 480,
    // which leaves 40 at the left.
    const Case cases[] = {{picture(640, 640), {0, 80, 320, 320}},
                          {picture(300, 600), {40, 0, 240, 480}}};
    for (const auto& c : cases) {
        auto preview = open({c.image});
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->scrollViews().size(), 1u);
        EXPECT_EQ(preview->scrollViews()[0]->imageView()->frame(), c.frame);
        // The preview is closed and given time to go, so the next case opens a fresh one.
        PreviewImageView::dismiss();
        advance(1);
    }
    auto preview = open({picture(10, 10), picture(10, 10)});
    // Two pages of 330 each make 660, so a page takes ten more than the window's width.
    EXPECT_EQ(preview->scrollView()->contentSize().width, 660);
    // At scale 3 the visible part is a third of the page, 320 / 3 by 160, centred on the given
    // point: the top is 240 - 80 = 160.
    EXPECT_EQ(PreviewImageView::zoomRectForScrollView(*preview->scrollViews()[0], 3, {160, 240}),
              ui::Rect(160 - 320.0 / 6, 160, 320.0 / 3, 160));
    PreviewImageView::showWithImages({});
    EXPECT_EQ(PreviewImageView::current(), preview) << "an empty list shows nothing";
}

TEST_F(PreviewImageViewTest, DoubleTapZoomsAndASingleTapClosesAfterwards) {
    auto preview = open({picture(640, 640)});
    ASSERT_TRUE(preview);
    auto page = preview->scrollViews()[0];
    const ui::Point centre = centreOf(*page);
    // No time passes between the two taps, so they count as a double tap. The first pair zooms to
    // 3, the next pair goes back to 1.
    window->tap(centre);
    window->tap(centre);
    advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 3);
    EXPECT_TRUE(PreviewImageView::current());
    window->tap(centre);
    window->tap(centre);
    advance(1);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1);

    window->tap(centre);
    advance(0.1);
    EXPECT_TRUE(preview->superview()) << "the single tap waits for a second tap";
    advance(2);
    // The local pointer keeps the closed preview alive, so it can still be asked whether it has
    // left the window.
    EXPECT_FALSE(preview->superview());
    EXPECT_FALSE(PreviewImageView::current());
}

TEST_F(PreviewImageViewTest, MatchesItsReference) {
    auto preview = open({picture(640, 480)});
    ASSERT_TRUE(preview);
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/photo_preview.png"));
}

}  // namespace
