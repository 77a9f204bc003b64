// The UI kit's budgets: squaring a 3264 × 2448 shot (decode, crop, turn) under 120 ms on
// one core; showing an alert with a 2,000-character message (setup, layout and its first
// frame) under 10 ms; grouping 300 characters of a label into two-line pieces under 20 ms.
// Texts change from run to run so that the text layout's cache does not answer.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// A photo-like picture: smooth gradients with fine detail, so that JPEG has real work.
graphics::Image shot(int width, int height) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t((x * 255 / width + ((x * 7) ^ (y * 3)) % 23) & 0xFF);
            p[1] = std::uint8_t((y * 255 / height + ((x + y) % 17)) & 0xFF);
            p[2] = std::uint8_t(((x ^ y) * 3 + (x % 11)) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

void BM_SquareShot(benchmark::State& state) {
    const auto jpeg = graphics::encodeJPEG(shot(3264, 2448), 0.9);
    for (auto _ : state) {
        graphics::Image square = CoreImage::imageFromOriginalData(jpeg, 1, 1, false);
        benchmark::DoNotOptimize(square.data());
    }
    state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_SquareShot)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string words(int characters, int seed) {
    static const char* kWords[] = {"photo",  "filter", "share", "friends", "timeline",
                                   "camera", "blur",   "frame", "points",  "profile"};
    std::string text = std::to_string(seed) + " ";
    for (int i = 0; int(text.size()) < characters; ++i)
        text += std::string(kWords[(i * 7 + seed) % 10]) + (i % 12 == 11 ? ".\n" : " ");
    text.resize(characters);
    return text;
}

void BM_AlertWithLongMessage(benchmark::State& state) {
    foundation::RunLoop::main().bindToCurrentThread();
    ui::appearance<KVTCustomAlertView>().set("messageMaximumHeight",
                                             &KVTCustomAlertView::setMessageMaximumHeight, 400.f);
    display::Renderer renderer;
    graphics::Context frame({320, 568}, true, 2);
    int run = 0;
    for (auto _ : state) {
        auto alert =
            KVTCustomAlertView::alertViewWithTitle(std::string("Notice"), words(2000, ++run));
        alert->addButtonWithTitle("OK", nullptr);
        alert->showWithMaskType(1);
        renderer.draw(frame, *alert->overlayView());
        state.PauseTiming();
        alert->dismiss();
        foundation::RunLoop::main().reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlertWithLongMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LinesGroupOf300Characters(benchmark::State& state) {
    ui::Label label(ui::Rect(0, 0, 280, 40));
    label.setFont(graphics::Font::systemFont(14));
    int run = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        label.setText(words(300, ++run));
        groups = LRVUtilities::linesGroupForLinesCount(label, 2).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_LinesGroupOf300Characters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
