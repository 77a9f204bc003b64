// What a window is told to render again: the whole of it, or only where the views whose
// drawing, place or presence changed showed and show.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

// An image view shown a stream of pictures, as the camera's preview is.
class StreamedImageView : public ui::ImageView {
  public:
    using ui::ImageView::exchangeImage;
    using ui::ImageView::ImageView;
};

graphics::Image filledImage(int width, int height, std::uint8_t value) {
    return graphics::Image(width, height,
                           std::vector<std::uint8_t>(std::size_t(width) * height * 4, value));
}

class RenderDamageTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        build();
    }
    // A shown window with a view in a view.
    void build() {
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        window->setHidden(false);
        parent = std::make_shared<ui::View>(ui::Rect(10, 20, 200, 100));
        child = std::make_shared<ui::View>(ui::Rect(30, 40, 50, 50));
        parent->addSubview(child);
        window->addSubview(parent);
        window->clearNeedsRender();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> parent;
    std::shared_ptr<ui::View> child;
};

TEST_F(RenderDamageTest, AnAreaLandsWhereTheRendererDrawsIt) {
    struct Case {
        const char* name;
        std::function<void(ui::View& parent, ui::View& child)> setUp;
        ui::Rect rect;                  // in the child's bounds
        std::optional<ui::Rect> shown;  // in the window; none: nothing to render
    };
    const Case cases[] = {
        {"placed by the frames", [](ui::View&, ui::View&) {}, ui::Rect(1, 2, 10, 10),
         ui::Rect(41, 62, 10, 10)},
        {"a scrolled parent moves it",
         [](ui::View& parent, ui::View&) { parent.setBounds(ui::Rect(5, 8, 200, 100)); },
         ui::Rect(1, 2, 10, 10), ui::Rect(36, 54, 10, 10)},
        {"a transform scales it about the centre",
         [](ui::View&, ui::View& child) {
             child.setTransform(ui::AffineTransform::makeScale(2, 2));
         },
         ui::Rect(0, 0, 50, 50), ui::Rect(15, 35, 100, 100)},
        {"the layer's transform too",
         [](ui::View&, ui::View& child) {
             child.layer().setAffineTransform(ui::AffineTransform::makeScale(0.5, 0.5));
         },
         ui::Rect(0, 0, 50, 50), ui::Rect(52.5, 72.5, 25, 25)},
        {"a clipping parent cuts it",
         [](ui::View& parent, ui::View&) { parent.setClipsToBounds(true); },
         ui::Rect(-100, -100, 400, 400), ui::Rect(10, 20, 200, 100)},
        {"an area outside a clipping parent renders nothing",
         [](ui::View& parent, ui::View&) { parent.setClipsToBounds(true); },
         ui::Rect(200, 0, 10, 10), std::nullopt},
        {"an empty area renders nothing", [](ui::View&, ui::View&) {}, ui::Rect(1, 2, 0, 10),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        c.setUp(*parent, *child);
        window->clearNeedsRender();
        child->setNeedsDisplayInRect(c.rect);
        EXPECT_TRUE(child->needsDisplay());
        EXPECT_EQ(window->needsRender(), c.shown.has_value());
        if (c.shown) {
            ASSERT_TRUE(window->renderDamage());
            EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(*c.shown));
        }
    }
}

TEST_F(RenderDamageTest, AreasAddUpAndAWholeWindowMarkWins) {
    bool requested = false;
    window->setRenderRequestHandler([&] { requested = true; });
    child->setNeedsDisplayInRect(ui::Rect(0, 0, 10, 10));
    EXPECT_TRUE(requested);
    child->setNeedsDisplayInRect(ui::Rect(20, 30, 10, 10));
    ASSERT_TRUE(window->renderDamage());
    EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(ui::Rect(40, 60, 30, 40)));
    ASSERT_TRUE(window->renderDamageAreas());
    EXPECT_EQ(window->renderDamageAreas()->size(), 2u);

    // A change of a view marks where it and its subviews show.
    parent->setBackgroundColor(graphics::Color::red());
    ASSERT_TRUE(window->renderDamage());
    EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(ui::Rect(10, 20, 200, 100)));
    EXPECT_EQ(window->renderDamageAreas()->size(), 1u);

    // The whole window, once marked, wins over every area.
    window->setNeedsRender();
    EXPECT_FALSE(window->renderDamage());
    child->setNeedsDisplayInRect(ui::Rect(0, 0, 10, 10));
    EXPECT_FALSE(window->renderDamage());

    // After a render, an area alone again.
    window->clearNeedsRender();
    EXPECT_FALSE(window->needsRender());
    child->setNeedsDisplayInRect(ui::Rect(0, 0, 10, 10));
    ASSERT_TRUE(window->renderDamage());
    EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(ui::Rect(40, 60, 10, 10)));
    child->setNeedsDisplay();
    EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(ui::Rect(40, 60, 50, 50)));
    window->setRenderRequestHandler(nullptr);
}

TEST_F(RenderDamageTest, ManyAreasAreJoinedWhereJoiningAddsLeast) {
    // A row of squares ten points apart, one more than the window keeps apart.
    for (std::size_t i = 0; i <= ui::Window::kDamageAreas; ++i)
        window->setNeedsRenderIn(ui::Rect(double(i) * 20, 0, 10, 10));
    ASSERT_TRUE(window->renderDamageAreas());
    const auto areas = *window->renderDamageAreas();
    ASSERT_EQ(areas.size(), ui::Window::kDamageAreas);
    // The first two (each joining adds as much): one rectangle over both.
    EXPECT_EQ(ui::toString(areas.back()), ui::toString(ui::Rect(0, 0, 30, 10)));
    // One that overlaps another joins it, and one inside another adds nothing.
    window->clearNeedsRender();
    window->setNeedsRenderIn(ui::Rect(0, 0, 10, 10));
    window->setNeedsRenderIn(ui::Rect(5, 5, 10, 10));
    window->setNeedsRenderIn(ui::Rect(6, 6, 2, 2));
    ASSERT_EQ(window->renderDamageAreas()->size(), 1u);
    EXPECT_EQ(ui::toString(window->renderDamageAreas()->front()),
              ui::toString(ui::Rect(0, 0, 15, 15)));
}

TEST_F(RenderDamageTest, AChangeMarksWhereTheViewsShowedAndShow) {
    auto label = std::make_shared<ui::View>(ui::Rect(5, 5, 20, 10));
    auto grandchild = std::make_shared<ui::View>(ui::Rect(40, 45, 20, 20));
    struct Case {
        const char* name;
        std::function<void()> change;
        std::optional<ui::Rect> shown;  // the rectangle around the marks; none: nothing
    };
    const Case cases[] = {
        {"a colour", [&] { child->setBackgroundColor(graphics::Color::red()); },
         ui::Rect(40, 60, 50, 50)},
        {"a subview's own drawing", [&] { label->setNeedsDisplay(); }, ui::Rect(45, 65, 20, 10)},
        {"a move", [&] { child->setFrame(ui::Rect(100, 40, 50, 50)); }, ui::Rect(40, 60, 120, 50)},
        {"a subview added, out of its parent's bounds", [&] { child->addSubview(grandchild); },
         ui::Rect(80, 105, 20, 20)},
        {"hidden", [&] { child->setHidden(true); }, ui::Rect(40, 60, 50, 50)},
        {"half transparent", [&] { child->setAlpha(0.5); }, ui::Rect(40, 60, 50, 50)},
        {"stretched about its centre",
         [&] { child->setTransform(ui::AffineTransform::makeScale(2, 1)); },
         ui::Rect(15, 60, 100, 50)},
        // The parent's own bounds, where its own drawing stays, and its content before and
        // after.
        {"a parent scrolled", [&] { parent->setBounds(ui::Rect(0, 10, 200, 100)); },
         ui::Rect(10, 20, 200, 100)},
        {"a clip", [&] { parent->setClipsToBounds(true); }, ui::Rect(10, 20, 200, 100)},
        {"removed", [&] { child->removeFromSuperview(); }, ui::Rect(40, 60, 50, 50)},
        {"brought to the front", [&] { parent->bringSubviewToFront(child); },
         ui::Rect(40, 60, 50, 50)},
        {"a layout alone", [&] { child->setNeedsLayout(); }, std::nullopt},
        {"inside a hidden parent",
         [&] {
             parent->setHidden(true);
             window->clearNeedsRender();
             child->setBackgroundColor(graphics::Color::red());
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        child->addSubview(label);
        window->clearNeedsRender();
        c.change();
        EXPECT_EQ(window->needsRender(), c.shown.has_value());
        if (c.shown) {
            ASSERT_TRUE(window->renderDamage());
            EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(*c.shown));
        }
    }
}

TEST_F(RenderDamageTest, APictureInPlaceOfOneOfItsSizeMarksOnlyWhereItIsDrawn) {
    auto view = std::make_shared<StreamedImageView>(ui::Rect(0, 0, 40, 40));
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setImage(filledImage(80, 40, 10));
    parent->addSubview(view);
    window->clearNeedsRender();

    struct Case {
        const char* name;
        graphics::Image next;
        ui::Rect shown;
    };
    const Case cases[] = {
        // Filling the height, twice as wide as the view: it spills to either side.
        {"the same size", filledImage(80, 40, 20), ui::Rect(-10, 20, 80, 40)},
        // Another picture is drawn again where the view and its picture show, and where the
        // one before was drawn (the renderer told the view so).
        {"another size", filledImage(40, 40, 30), ui::Rect(-10, 20, 80, 40)},
        {"no picture", graphics::Image(), ui::Rect(-10, 20, 80, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setImage(filledImage(80, 40, 10));
        view->setDrawnArea(ui::Rect(-10, 20, 80, 40));
        window->clearNeedsRender();
        view->exchangeImage(c.next);
        EXPECT_TRUE(window->needsRender());
        ASSERT_TRUE(window->renderDamage());
        EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(c.shown));
    }
}

// A picture replaced in place under bars in front marks only what shows between them: an
// opaque bar across it takes its band off an edge (but for two points at the bar's edge, which
// may land between pixels), one that lets through, is round, hidden,
// or does not reach across takes nothing off.
TEST_F(RenderDamageTest, APictureUnderOpaqueBarsMarksOnlyWhatShowsBetweenThem) {
    struct Case {
        const char* name;
        std::function<void(ui::View& bar)> setUp;
        std::optional<ui::Rect> shown;  // none: nothing shows
    };
    const Case cases[] = {
        {"an opaque bar over the top", [](ui::View&) {}, ui::Rect(10, 38, 200, 82)},
        {"a picture as the bar",
         [](ui::View& bar) {
             bar.setBackgroundColor(std::nullopt);
             static_cast<ui::ImageView&>(bar).setImage(filledImage(200, 20, 255));
         },
         ui::Rect(10, 38, 200, 82)},
        {"a picture that lets through",
         [](ui::View& bar) {
             bar.setBackgroundColor(std::nullopt);
             static_cast<ui::ImageView&>(bar).setImage(filledImage(200, 20, 254));
         },
         ui::Rect(10, 20, 200, 100)},
        {"a bar that lets through",
         [](ui::View& bar) { bar.setBackgroundColor(graphics::Color(0, 0, 0, 0.99)); },
         ui::Rect(10, 20, 200, 100)},
        {"a half transparent bar", [](ui::View& bar) { bar.setAlpha(0.5); },
         ui::Rect(10, 20, 200, 100)},
        {"a round bar", [](ui::View& bar) { bar.layer().setCornerRadius(2); },
         ui::Rect(10, 20, 200, 100)},
        {"a hidden bar", [](ui::View& bar) { bar.setHidden(true); }, ui::Rect(10, 20, 200, 100)},
        {"a bar short of the far side",
         [](ui::View& bar) { bar.setFrame(ui::Rect(10, 20, 199, 20)); },
         ui::Rect(10, 20, 200, 100)},
        {"a bar that covers it all", [](ui::View& bar) { bar.setFrame(ui::Rect(0, 0, 320, 200)); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        auto picture = std::make_shared<StreamedImageView>(ui::Rect(0, 0, 200, 100));
        picture->setImage(filledImage(200, 100, 10));
        parent->addSubview(picture);
        // In front of the picture's parent, on the window.
        auto bar = std::make_shared<ui::ImageView>(ui::Rect(10, 20, 200, 20));
        bar->setBackgroundColor(graphics::Color::black());
        window->addSubview(bar);
        c.setUp(*bar);
        window->clearNeedsRender();
        picture->exchangeImage(filledImage(200, 100, 20));
        EXPECT_EQ(window->needsRender(), c.shown.has_value());
        if (c.shown) {
            ASSERT_TRUE(window->renderDamage());
            EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(*c.shown));
        }
    }
}

}  // namespace

// A focused field's blinking caret marks its bar alone, lit or not: never the field, never
// the window.
TEST_F(RenderDamageTest, ABlinkingCaretMarksItsBarAlone) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    field->setText(std::string("abc"));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ui::View::layoutPendingViews();
    for (int blink = 0; blink < 4; ++blink) {
        SCOPED_TRACE(blink);
        window->clearNeedsRender();
        advance(ui::TextInput::kCaretBlinkSeconds);
        ASSERT_TRUE(window->renderDamageAreas());
        ASSERT_EQ(window->renderDamageAreas()->size(), 1u);
        // The bar after "abc", with two points either side and one above and below.
        const ui::Rect area = window->renderDamageAreas()->front();
        EXPECT_DOUBLE_EQ(area.x(), 48.5);
        EXPECT_DOUBLE_EQ(area.width(), 5);
        EXPECT_NEAR(area.y(), 204.1, 0.01);
        EXPECT_NEAR(area.height(), 21.79, 0.01);
    }
}
