// Drawing only an area of a window again: the same pixels as drawing it whole, with what an
// opaque view hides left out.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

using graphics::Color;

// An image view shown a stream of pictures, as the camera's preview is.
class FramesView : public ui::ImageView {
  public:
    using ui::ImageView::exchangeImage;
    using ui::ImageView::ImageView;
};

// Counts its drawings.
class CountingView : public ui::View {
  public:
    using ui::View::View;
    void drawRect(const ui::Rect& rect) override {
        graphics::Context::current()->setFillColor(Color::green());
        graphics::Context::current()->fillRect(graphics::Rect(0, 0, rect.width(), rect.height()));
        ++draws;
    }
    int draws = 0;
};

// An opaque picture whose every pixel differs from its neighbours, different for each seed.
graphics::Image noisyImage(int width, int height, unsigned seed, std::uint8_t alpha = 255) {
    graphics::Image image(width, height);
    unsigned state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            for (int i = 0; i < 3; ++i) {
                state = state * 1664525u + 1013904223u;
                p[i] = std::uint8_t(state >> 24);
            }
            p[3] = alpha;
        }
    }
    return image;
}

std::shared_ptr<ui::View> coloured(const ui::Rect& frame, const Color& color) {
    auto view = std::make_shared<ui::View>(frame);
    view->setBackgroundColor(color);
    return view;
}

// The window's pixels at `scale`, drawn whole as the display draws a first frame.
graphics::Image wholeFrame(ui::Window& window, double scale) {
    graphics::Context context(graphics::Size{window.bounds().width(), window.bounds().height()},
                              true, scale);
    display::Renderer renderer;
    renderer.drawArea(context, window, ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()),
                      Color::white());
    return context.makeImage();
}

// The target pixels of the window's marks at `scale`, as the display draws them again.
std::vector<ui::Rect> damagedPixels(const ui::Window& window, double scale,
                                    const graphics::Context& context) {
    std::vector<ui::Rect> areas;
    for (const ui::Rect& points : window.renderDamageAreas().value_or(std::vector<ui::Rect>{})) {
        const ui::Rect area =
            RectIntersection(ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()),
                             display::DisplayWindow::pixelsOf(points, scale));
        if (!RectIsNull(area) && !RectIsEmpty(area))
            areas.push_back(area);
    }
    return areas;
}

// The target pixels of `damage` (window points) at `scale`, whole ones, on the target.
ui::Rect targetPixels(const ui::Rect& damage, double scale, const graphics::Context& context) {
    return RectIntersection(
        ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()),
        RectIntegral(ui::Rect(damage.x() * scale, damage.y() * scale, damage.width() * scale,
                              damage.height() * scale)));
}

class RendererAreaTest : public testsupport::Fixture {
  public:
    // A camera screen in small: a bar, a clipping holder with a picture filling it over
    // its edges, a label and a half-transparent veil over the picture, a view under it.
    void build() {
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 80, 120));
        window->setHidden(false);
        window->setBackgroundColor(Color::white());
        window->addSubview(coloured(ui::Rect(0, 0, 80, 11), Color::blue()));
        under = std::make_shared<CountingView>(ui::Rect(0, 10, 80, 80));
        window->addSubview(under);
        holder = std::make_shared<ui::View>(ui::Rect(0, 15, 80, 60));
        holder->setClipsToBounds(true);
        window->addSubview(holder);
        preview = std::make_shared<FramesView>(holder->bounds());
        preview->setContentMode(ui::ContentMode::ScaleAspectFill);
        preview->setImage(noisyImage(45, 70, 1));
        holder->addSubview(preview);
        auto veil = coloured(ui::Rect(5, 50, 60, 20), Color(0, 0, 0, 0.4));
        veil->layer().setCornerRadius(6);
        holder->addSubview(veil);
        auto label = std::make_shared<ui::Label>(ui::Rect(10, 20, 60, 14));
        label->setText(std::string("1/30"));
        label->setFont(graphics::Font::systemFont(9));
        label->setTextColor(Color::white());
        holder->addSubview(label);
        window->clearNeedsRender();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CountingView> under;
    std::shared_ptr<ui::View> holder;
    std::shared_ptr<FramesView> preview;
};

TEST_F(RendererAreaTest, AnAreaDrawnAgainHasThePixelsOfTheWholeFrame) {
    struct Case {
        const char* name;
        double scale;
        std::function<void(RendererAreaTest&)> setUp;
    };
    const Case cases[] = {
        {"at two pixels a point", 2.0, [](RendererAreaTest&) {}},
        {"at a scale between pixels", 1.37, [](RendererAreaTest&) {}},
        {"the holder between pixels", 2.0,
         [](RendererAreaTest& t) { t.holder->setFrame(ui::Rect(0.3, 15.25, 79.5, 60.2)); }},
        {"the picture zoomed", 2.0,
         [](RendererAreaTest& t) {
             t.preview->layer().setAffineTransform(ui::AffineTransform::makeScale(1.5, 1.5));
         }},
        {"the picture half transparent", 2.0,
         [](RendererAreaTest& t) { t.preview->setAlpha(0.5); }},
        {"a picture that lets through", 2.0,
         [](RendererAreaTest& t) { t.preview->setImage(noisyImage(45, 70, 1, 200)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        c.setUp(*this);
        graphics::Context context(graphics::Size{80, 120}, true, c.scale);
        display::Renderer renderer;
        renderer.drawArea(context, *window,
                          ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()),
                          Color::white());
        graphics::Image previous = context.makeImage();
        for (unsigned frame = 2; frame < 5; ++frame) {
            window->clearNeedsRender();
            const auto& shown = preview->image();
            preview->exchangeImage(
                noisyImage(shown.width(), shown.height(), frame, shown.pixel(0, 0)[3]));
            ASSERT_TRUE(window->renderDamage());
            renderer.drawArea(context, *window,
                              targetPixels(*window->renderDamage(), c.scale, context),
                              Color::white());
            const graphics::Image drawn = context.makeImage();
            const graphics::Image whole = wholeFrame(*window, c.scale);
            ASSERT_EQ(drawn.pixels().size(), whole.pixels().size());
            EXPECT_TRUE(drawn.pixels() == whole.pixels()) << "frame " << frame;
            EXPECT_FALSE(drawn.pixels() == previous.pixels()) << "frame " << frame;
            previous = drawn;
        }
    }
}

TEST_F(RendererAreaTest, WhatAnOpaqueViewHidesIsNotDrawn) {
    build();
    graphics::Context context(graphics::Size{80, 120}, true, 2.0);
    display::Renderer renderer;
    const ui::Rect whole(0, 0, context.pixelWidth(), context.pixelHeight());
    renderer.drawArea(context, *window, whole, Color::white());
    EXPECT_EQ(under->draws, 1);
    // The picture hides the view under it where it shows.
    preview->exchangeImage(noisyImage(45, 70, 2));
    const ui::Rect area = targetPixels(*window->renderDamage(), 2.0, context);
    EXPECT_EQ(ui::toString(area), ui::toString(ui::Rect(0, 30, 160, 120)));
    EXPECT_EQ(renderer.opaqueCover(context, *window, area), preview.get());
    renderer.drawArea(context, *window, area, Color::white());
    EXPECT_EQ(under->draws, 1);
    // A pixel more, and the view under it shows there.
    renderer.drawArea(context, *window, ui::Rect(0, 29, 160, 121), Color::white());
    EXPECT_EQ(under->draws, 2);
    EXPECT_TRUE(context.makeImage().pixels() == wholeFrame(*window, 2.0).pixels());
}

TEST_F(RendererAreaTest, TheCoverIsTheLastViewHidingAllOfTheAreaBehindOpaquePixels) {
    struct Case {
        const char* name;
        std::function<void(RendererAreaTest&, ui::View& box)> setUp;
        ui::Rect area;  // target pixels at 2 pixels a point
        const char* cover;
    };
    const Case cases[] = {
        {"an opaque box", [](RendererAreaTest&, ui::View&) {}, ui::Rect(20, 180, 40, 40), "box"},
        {"the box's very edge", [](RendererAreaTest&, ui::View&) {}, ui::Rect(10, 170, 60, 60),
         "box"},
        {"a pixel over the box's edge", [](RendererAreaTest&, ui::View&) {},
         ui::Rect(9, 170, 61, 60), "window"},
        {"a box between pixels",
         [](RendererAreaTest&, ui::View& box) { box.setFrame(ui::Rect(5.2, 85, 30, 30)); },
         ui::Rect(10, 170, 60, 60), "window"},
        {"a translucent box",
         [](RendererAreaTest&, ui::View& box) { box.setBackgroundColor(Color(1, 0, 0, 0.99)); },
         ui::Rect(20, 180, 40, 40), "window"},
        {"a box made translucent", [](RendererAreaTest&, ui::View& box) { box.setAlpha(0.9); },
         ui::Rect(20, 180, 40, 40), "window"},
        {"a hidden box", [](RendererAreaTest&, ui::View& box) { box.setHidden(true); },
         ui::Rect(20, 180, 40, 40), "window"},
        {"a rounded box", [](RendererAreaTest&, ui::View& box) { box.layer().setCornerRadius(4); },
         ui::Rect(20, 180, 40, 40), "window"},
        {"a turned box",
         [](RendererAreaTest&, ui::View& box) {
             box.setTransform(ui::AffineTransform::makeRotation(0.01));
         },
         ui::Rect(20, 180, 40, 40), "window"},
        {"a window without a ground",
         [](RendererAreaTest& t, ui::View& box) {
             box.setHidden(true);
             t.window->setBackgroundColor(std::nullopt);
         },
         ui::Rect(20, 180, 40, 40), "none"},
        {"the picture in its holder", [](RendererAreaTest&, ui::View&) {},
         ui::Rect(100, 30, 60, 120), "preview"},
        {"over the holder's edge", [](RendererAreaTest&, ui::View&) {}, ui::Rect(100, 30, 60, 121),
         "under"},
        {"a picture with a pixel that lets through",
         [](RendererAreaTest& t, ui::View&) {
             auto image = noisyImage(45, 70, 3);
             image.pixel(44, 69)[3] = 254;
             t.preview->setImage(image);
         },
         ui::Rect(100, 30, 60, 120), "under"},
        {"a clipping holder with round corners",
         [](RendererAreaTest& t, ui::View&) { t.holder->layer().setCornerRadius(3); },
         ui::Rect(100, 30, 60, 120), "under"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        under->setBackgroundColor(Color::black());
        // Beside the holder, over what is under it.
        auto box = coloured(ui::Rect(5, 85, 30, 30), Color::red());
        window->insertSubview(box, 2);
        c.setUp(*this, *box);
        graphics::Context context(graphics::Size{80, 120}, true, 2.0);
        display::Renderer renderer;
        const ui::View* cover = renderer.opaqueCover(context, *window, c.area);
        const std::pair<const char*, const ui::View*> names[] = {
            {"box", box.get()},     {"window", window.get()}, {"preview", preview.get()},
            {"under", under.get()}, {"holder", holder.get()}, {"none", nullptr}};
        std::string found = "another view";
        for (const auto& [name, view] : names) {
            if (view == cover)
                found = name;
        }
        EXPECT_EQ(found, c.cover);
    }
}

// A screen of the camera's kind, fuller: a stream of pictures between pixels, and over it a
// control's picture of twice the window's pixels, a line of text and a rounded box; beside
// them a list that scrolls, a box that moves, and a caption.
struct Screen {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FramesView> preview;
    std::shared_ptr<ui::ImageView> control;
    std::shared_ptr<ui::Label> caption;
    std::shared_ptr<ui::View> box;
    std::shared_ptr<ui::ScrollView> list;
    std::shared_ptr<ui::View> veil;

    // A stream's picture as the camera's preview makes it: of the pixels it covers at `scale`.
    static graphics::Image frame(double scale, unsigned seed) {
        graphics::Image picture =
            noisyImage(int(std::lround(100 * scale)), int(std::lround(72 * scale)), seed);
        picture.setScale(scale);
        return picture;
    }

    explicit Screen(double scale) {
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 100, 160));
        window->setHidden(false);
        window->setBackgroundColor(Color::black());
        auto holder = std::make_shared<ui::View>(ui::Rect(0, 20.3, 100, 70));
        holder->setClipsToBounds(true);
        window->addSubview(holder);
        preview = std::make_shared<FramesView>(holder->bounds());
        preview->setContentMode(ui::ContentMode::ScaleAspectFill);
        preview->exchangeImage(frame(scale, 1));
        holder->addSubview(preview);
        control = std::make_shared<ui::ImageView>(ui::Rect(60.4, 30, 24, 24));
        graphics::Image picture = noisyImage(48, 48, 2, 160);
        picture.setScale(2.0);
        control->setImage(picture);
        window->addSubview(control);
        veil = coloured(ui::Rect(8, 60, 40, 20), Color(1, 1, 1, 0.5));
        veil->layer().setCornerRadius(5);
        window->addSubview(veil);
        caption = std::make_shared<ui::Label>(ui::Rect(4, 95, 92, 14));
        caption->setText(std::string("Caption"));
        caption->setFont(graphics::Font::systemFont(10));
        caption->setTextColor(Color::white());
        window->addSubview(caption);
        list = std::make_shared<ui::ScrollView>(ui::Rect(0, 112, 60, 40));
        list->setClipsToBounds(true);
        list->setBackgroundColor(Color::white());
        for (int row = 0; row < 6; ++row)
            list->addSubview(
                coloured(ui::Rect(2, row * 12.5, 56, 10), row % 2 ? Color::red() : Color::blue()));
        window->addSubview(list);
        box = coloured(ui::Rect(70, 120, 20, 20), Color::green());
        window->addSubview(box);
    }
};

// The largest difference of one channel between two pictures of one size, and how many
// channels differ.
std::pair<int, int> difference(const graphics::Image& a, const graphics::Image& b) {
    int most = 0, count = 0;
    for (std::size_t i = 0; i < a.pixels().size() && i < b.pixels().size(); ++i) {
        const int d = std::abs(int(a.pixels()[i]) - int(b.pixels()[i]));
        most = std::max(most, d);
        count += d > 0;
    }
    return {most, count};
}

// What the renderer draws again of a change (the display's areas, on the frame before) is
// what drawing the window whole makes, and no more than where the change shows.
TEST(RendererDamage, AChangeIsDrawnAgainWhereItShowsWithTheWholeFramesPixels) {
    struct Case {
        const char* name;
        std::function<void(Screen&, double scale)> change;
        ui::Rect within;  // window points the marks stay inside (whole pixels around them)
    };
    const Case cases[] = {
        {"the picture alone",
         [](Screen& s, double scale) { s.preview->exchangeImage(Screen::frame(scale, 7)); },
         ui::Rect(0, 20.3, 100, 70)},
        // With room below for a line taller than the label.
        {"a caption", [](Screen& s, double) { s.caption->setText(std::string("Other words")); },
         ui::Rect(4, 95, 92, 50)},
        {"a box moved", [](Screen& s, double) { s.box->setFrame(ui::Rect(65.5, 118.3, 20, 20)); },
         ui::Rect(65.5, 118.3, 24.5, 21.7)},
        {"a box hidden", [](Screen& s, double) { s.box->setHidden(true); },
         ui::Rect(70, 120, 20, 20)},
        {"a veil more transparent", [](Screen& s, double) { s.veil->setAlpha(0.3); },
         ui::Rect(8, 60, 40, 20)},
        {"a control turned",
         [](Screen& s, double) { s.control->setTransform(ui::AffineTransform::makeRotation(0.3)); },
         ui::Rect(55, 25, 34, 34)},
        {"a control's picture replaced",
         [](Screen& s, double) { s.control->setImage(noisyImage(30, 30, 4, 200)); },
         ui::Rect(60.4, 30, 24, 24)},
        {"a list scrolled",
         [](Screen& s, double) {
             s.list->setContentOffset({0, 7.5});
         },
         ui::Rect(0, 112, 60, 40)},
        {"a rounder veil", [](Screen& s, double) { s.veil->layer().setCornerRadius(9); },
         ui::Rect(8, 60, 40, 20)},
    };
    for (const double scale : {1.35, 2.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            Screen screen(scale);
            graphics::Context context(graphics::Size{100, 160}, true, scale);
            display::Renderer renderer;
            const ui::Rect whole(0, 0, context.pixelWidth(), context.pixelHeight());
            // As the display: a whole frame, then a frame of a picture alone.
            renderer.drawArea(context, *screen.window, whole, Color::white());
            screen.window->clearNeedsRender();
            screen.preview->exchangeImage(Screen::frame(scale, 3));
            renderer.drawAreas(context, *screen.window,
                               damagedPixels(*screen.window, scale, context), Color::white());
            screen.window->clearNeedsRender();
            const graphics::Image before = context.makeImage();

            c.change(screen, scale);
            ui::View::layoutPendingViews();
            const std::vector<ui::Rect> areas = damagedPixels(*screen.window, scale, context);
            ASSERT_FALSE(areas.empty());
            const ui::Rect within = display::DisplayWindow::pixelsOf(c.within, scale);
            for (const ui::Rect& area : areas)
                EXPECT_TRUE(RectContainsRect(within, area)) << ui::toString(area);
            renderer.drawAreas(context, *screen.window, areas, Color::white());
            const graphics::Image drawn = context.makeImage();
            EXPECT_FALSE(drawn.pixels() == before.pixels());
            const auto [most, count] = difference(drawn, wholeFrame(*screen.window, scale));
            EXPECT_EQ(most, 0) << count << " channels differ";
        }
    }
}

// A picture drawn at another size than its pixels', or between pixels, is kept as the target
// shows it, used again while it lands the same way, and made anew when the scale changes; its
// pixels are those of the picture drawn in place.
TEST(RendererDamage, PicturesAreKeptAtTheTargetsScale) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 100, 100));
    window->setHidden(false);
    window->setBackgroundColor(Color::white());
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(10.2, 20, 40, 40));
    graphics::Image picture = noisyImage(80, 80, 5, 180);
    picture.setScale(2.0);
    icon->setImage(picture);
    window->addSubview(icon);
    display::Renderer renderer;
    graphics::Context context(graphics::Size{100, 100}, true, 1.35);
    renderer.draw(context, *window);
    EXPECT_EQ(renderer.placedPictureCount(), 1u);
    EXPECT_EQ(renderer.placedPicturesMade(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        renderer.draw(context, *window);
    EXPECT_EQ(renderer.placedPicturesMade(), 1u);
    EXPECT_EQ(renderer.placedPictureCount(), 1u);

    // Another scale: the picture lands otherwise, and is kept anew; the one of the scale
    // before, no longer drawn, is let go.
    graphics::Context larger(graphics::Size{100, 100}, true, 1.5);
    renderer.draw(larger, *window);
    EXPECT_EQ(renderer.placedPicturesMade(), 2u);
    renderer.draw(larger, *window);
    EXPECT_EQ(renderer.placedPicturesMade(), 2u);
    EXPECT_EQ(renderer.placedPictureCount(), 1u);

    // Drawn pixel for pixel (a picture of the target's scale on whole pixels), nothing is
    // kept.
    icon->setFrame(ui::Rect(10, 20, 40, 40));
    graphics::Context exact(graphics::Size{100, 100}, true, 2.0);
    for (int frame = 0; frame < 3; ++frame)
        renderer.draw(exact, *window);
    EXPECT_EQ(renderer.placedPictureCount(), 0u);
}

// A picture moved between pixels (a list scrolled by a trackpad) is kept anew where it lands,
// in the memory of the one before; a stream's pictures (a camera's) are drawn as they come.
TEST(RendererDamage, APictureMovedIsKeptAnewAndAStreamIsNotKept) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 200, 200));
    window->setHidden(false);
    window->setBackgroundColor(Color::white());
    auto photo = std::make_shared<FramesView>(ui::Rect(0, 0, 150, 150));
    photo->setImage(noisyImage(300, 300, 6, 230));
    window->addSubview(photo);
    display::Renderer renderer;
    graphics::Context context(graphics::Size{200, 200}, true, 1.35);
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        photo->setFrame(ui::Rect(frame * 0.3, frame * 0.7, 150, 150));
        renderer.draw(context, *window);
        EXPECT_EQ(renderer.placedPicturesMade(), std::uint64_t(frame));
        EXPECT_EQ(renderer.placedPictureCount(), 1u);
    }
    EXPECT_EQ(difference(context.makeImage(), wholeFrame(*window, 1.35)).first, 0);

    for (unsigned frame = 1; frame <= 3; ++frame) {
        photo->exchangeImage(noisyImage(300, 300, 10 + frame, 230));
        renderer.draw(context, *window);
    }
    EXPECT_EQ(renderer.placedPicturesMade(), 4u);
    EXPECT_EQ(renderer.placedPictureCount(), 0u);
}

}  // namespace
