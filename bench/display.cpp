// Rendering a timeline screen: six post cells (photo, name and caption labels, two
// buttons) stacked as a table shows them, at 640 × 1136 pixels. A frame must take less
// than 16.7 ms on one core.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/display/Renderer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

using graphics::Color;

// Makes an opaque test picture whose red and blue depend on the seed, while green is the same for
// each seed. The masks wrap sums past 255: at size 300 and seed 5, column 299 has red 254 + 200 =
// 454, stored as 198. Green needs no mask, since y stays below size.
graphics::Image picture(int size, int seed) {
    graphics::Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t((x * 255 / size + seed * 40) & 0xFF);
            p[1] = std::uint8_t(y * 255 / size);
            p[2] = std::uint8_t(((x ^ y) + seed * 13) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

// Builds one cell at height y in its parent; the subviews' frames are relative to the cell. The
// thumbnail leaves 8 points on each side (8 + 78 + 8 = 94), which gives both the cell's height and
// the left edge of the text column.
std::shared_ptr<ui::View> postCell(int index, double y, const graphics::Image& photo,
                                   const graphics::Image& icon) {
    auto cell = std::make_shared<ui::View>(ui::Rect(0, y, 320, 94));
    cell->setBackgroundColor(Color::white());

    auto thumbnail = std::make_shared<ui::ImageView>(ui::Rect(8, 8, 78, 78));
    thumbnail->setImage(photo);
    thumbnail->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumbnail->setClipsToBounds(true);
    thumbnail->layer().setCornerRadius(4);
    cell->addSubview(thumbnail);

    auto name = std::make_shared<ui::Label>(ui::Rect(94, 8, 180, 20));
    name->setText("user_" + std::to_string(index) + " さん");
    name->setFont(graphics::Font::boldSystemFont(14));
    cell->addSubview(name);

    auto caption = std::make_shared<ui::Label>(ui::Rect(94, 30, 218, 34));
    caption->setText(std::string("夕方の光がきれい #lirvane #photo — the light was perfect today"));
    caption->setFont(graphics::Font::systemFont(12));
    caption->setTextColor(Color::darkGray());
    caption->setNumberOfLines(2);
    cell->addSubview(caption);

    auto like = ui::Button::buttonWithType(ui::ButtonType::Custom);
    like->setFrame(ui::Rect(94, 66, 80, 22));
    like->setTitle(std::string("Like 12"), 0);
    like->setTitleColor(Color::white(), 0);
    like->titleLabel()->setFont(graphics::Font::systemFont(12));
    like->setBackgroundColor(Color::rgb255(30, 120, 220));
    like->layer().setCornerRadius(4);
    cell->addSubview(like);

    auto comment = ui::Button::buttonWithType(ui::ButtonType::Custom);
    comment->setFrame(ui::Rect(182, 66, 80, 22));
    comment->setTitle(std::string("Comment"), 0);
    comment->setTitleColor(Color::rgb255(30, 120, 220), 0);
    comment->titleLabel()->setFont(graphics::Font::systemFont(12));
    comment->setImage(icon, 0);
    comment->layer().setBorderWidth(1);
    comment->layer().setBorderColor(Color::rgb255(30, 120, 220));
    comment->layer().setCornerRadius(4);
    cell->addSubview(comment);

    // Half a point is one pixel row at the benchmark's scale of 2, and 93.5 puts it on the last
    // row of the cell.
    auto separator = std::make_shared<ui::View>(ui::Rect(8, 93.5, 312, 0.5));
    separator->setBackgroundColor(Color::lightGray());
    cell->addSubview(separator);
    return cell;
}

void BM_RenderSixPostCells(benchmark::State& state) {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(Color::white(0.95));
    std::vector<graphics::Image> photos;
    for (int i = 0; i < 6; ++i)
        photos.push_back(picture(300, i));
    graphics::Image icon = picture(24, 9);
    // At scale 2 the 24 pixels of the icon measure 12 points.
    icon.setScale(2);
    // Cells start at 20 and follow each other without gaps. The sixth spans 490 to 584, so its
    // last 16 points fall below the 568-point screen and its buttons, at 556 to 578, are cut by
    // the edge.
    for (int i = 0; i < 6; ++i)
        root->addSubview(postCell(i, 20 + i * 94, photos[std::size_t(i)], icon));
    // Layout is done here, down to the subviews of each cell, to keep that work out of the timed
    // loop.
    ui::View::layoutPendingViews();
    for (const auto& cell : root->subviews()) {
        for (const auto& sub : cell->subviews())
            sub->layoutIfNeeded();
    }

    display::Renderer renderer;
    // 320 × 568 points at scale 2 give the 640 × 1136 pixels. One context serves all passes, so
    // its creation is not timed.
    graphics::Context context(graphics::Size{320, 568}, true, 2);
    for (auto _ : state) {
        // Covers the frame left by the pass before, so each pass draws onto the same ground; this
        // fill is part of the measured time.
        context.setFillColor(Color::white());
        context.fillRect(graphics::Rect(0, 0, 320, 568));
        renderer.draw(context, *root);
        benchmark::DoNotOptimize(context.cairo());
    }
    // kIsRate divides the count by the elapsed seconds: 120 passes in 2 seconds show as 60.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSixPostCells)->Unit(benchmark::kMillisecond);

}  // namespace
