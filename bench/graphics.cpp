#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/TextLayout.h"

namespace {

using namespace graphics;

// Timeline-like post texts: Latin and Japanese phrases, hashtags and mentions, 40 to 160
// characters, the same set on every run.
std::vector<std::string> postTexts(int count) {
    static const char* latin[] = {"Morning walk by the river",   "new filter test",
                                  "the light was perfect today", "coffee and film",
                                  "thanks for the likes!",       "weekend trip",
                                  "shot on the old camera",      "sunset again"};
    static const char* japanese[] = {"今日はいい天気",       "写真を撮りに行きました",
                                     "夕方の光がきれい",     "また行きたいな",
                                     "新しいフィルター",     "週末は海へ",
                                     "ありがとうございます", "カフェでひと休み"};
    static const char* tags[] = {"#lirvane", "#写真", "#photo", "@tomo_k", "#夕焼け", "@mika"};
    std::mt19937 random(12345);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string text;
        int parts = 2 + int(random() % 6);
        for (int p = 0; p < parts; ++p) {
            if (!text.empty())
                text += (random() % 3 == 0) ? "\n" : " ";
            switch (random() % 3) {
                case 0:
                    text += latin[random() % 8];
                    break;
                case 1:
                    text += japanese[random() % 8];
                    break;
                default:
                    text += tags[random() % 6];
                    break;
            }
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// A 640 × 640 photograph stand-in: smooth gradients with fine noise, which costs a codec
// about what a real photo does.
Image photo() {
    Image image(640, 640);
    std::mt19937 random(7);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 640; ++x) {
            auto* p = image.pixel(x, y);
            int noise = int(random() % 24) - 12;
            p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(x / 60.0)) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(y * 255 / 639) + noise, 0, 255));
            p[2] =
                std::uint8_t(std::clamp(int(128 + 90 * std::cos((x + y) / 90.0)) + noise, 0, 255));
            p[3] = 255;
        }
    return image;
}

const Font kFont = Font::systemFont(14);

// Heights of 1,000 posts at width 300, every text laid out afresh.
void BM_MeasurePostsUncached(benchmark::State& state) {
    auto texts = postTexts(1000);
    TextLayout::measure("warm up", kFont, {300, TextLayout::unlimited});
    for (auto _ : state) {
        TextLayout::clearCache();
        double total = 0;
        for (const auto& t : texts)
            total += TextLayout::measure(t, kFont, {300, TextLayout::unlimited}).size.height;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MeasurePostsUncached)->Unit(benchmark::kMillisecond);

// The same heights asked again, as a table asks while scrolling.
void BM_MeasurePostsCached(benchmark::State& state) {
    auto texts = postTexts(1000);
    for (const auto& t : texts)
        TextLayout::measure(t, kFont, {300, TextLayout::unlimited});
    for (auto _ : state) {
        double total = 0;
        for (const auto& t : texts)
            total += TextLayout::measure(t, kFont, {300, TextLayout::unlimited}).size.height;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MeasurePostsCached)->Unit(benchmark::kMillisecond);

// One typical post (about 100 characters of mixed text), laid out afresh each time.
void BM_MeasureOnePostUncached(benchmark::State& state) {
    const std::string text =
        "夕方の光がきれい the light was perfect today #lirvane #写真 また行きたいな @tomo_k";
    TextLayout::measure(text, kFont, {300, TextLayout::unlimited});
    for (auto _ : state) {
        TextLayout::clearCache();
        benchmark::DoNotOptimize(TextLayout::measure(text, kFont, {300, TextLayout::unlimited}));
    }
}
BENCHMARK(BM_MeasureOnePostUncached)->Unit(benchmark::kMicrosecond);

void BM_MeasureOnePostCached(benchmark::State& state) {
    const std::string text =
        "夕方の光がきれい the light was perfect today #lirvane #写真 また行きたいな @tomo_k";
    TextLayout::measure(text, kFont, {300, TextLayout::unlimited});
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::measure(text, kFont, {300, TextLayout::unlimited}));
}
BENCHMARK(BM_MeasureOnePostCached)->Unit(benchmark::kMicrosecond);

void BM_JpegEncode640(benchmark::State& state) {
    Image image = photo();
    double quality = state.range(0) / 100.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = encodeJPEG(image, quality);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_JpegEncode640)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_JpegDecode640(benchmark::State& state) {
    auto data = encodeJPEG(photo(), 0.9);
    for (auto _ : state) {
        auto image = decodeImage(data);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_JpegDecode640)->Unit(benchmark::kMillisecond);

}  // namespace
