// What a window is told to render again: the whole of it, or only the areas of views whose
// drawing changed in place.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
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
    // A window with a view in a view.
    void build() {
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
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

    // Any other change may show anywhere.
    parent->setBackgroundColor(graphics::Color::red());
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
    EXPECT_FALSE(window->renderDamage());
    window->setRenderRequestHandler(nullptr);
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
        std::optional<ui::Rect> shown;
    };
    const Case cases[] = {
        // Filling the height, twice as wide as the view: it spills to either side.
        {"the same size", filledImage(80, 40, 20), ui::Rect(-10, 20, 80, 40)},
        {"another size", filledImage(40, 40, 30), std::nullopt},
        {"no picture", graphics::Image(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setImage(filledImage(80, 40, 10));
        window->clearNeedsRender();
        view->exchangeImage(c.next);
        EXPECT_TRUE(window->needsRender());
        EXPECT_EQ(window->renderDamage().has_value(), c.shown.has_value());
        if (c.shown && window->renderDamage()) {
            EXPECT_EQ(ui::toString(*window->renderDamage()), ui::toString(*c.shown));
        }
    }
}

}  // namespace
