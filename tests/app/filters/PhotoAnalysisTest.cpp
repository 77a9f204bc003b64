// The auto-level analysis of a photo's histogram and its highlight points.

#include <cmath>
#include <map>

#include "LookTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRawDataOutput.h"

namespace {

using Counts = std::array<int, 256>;
using AutoLevel = FiltersManager::AutoLevel;

Counts histogram(const std::map<int, int>& levels) {
    Counts counts{};
    for (const auto& [level, count] : levels)
        counts[std::size_t(level)] = count;
    return counts;
}

float gammaOf(float o) {
    return static_cast<float>(7.98 * (1.0 - std::log(double(o)) / std::log(255.0)));
}

class PhotoAnalysisTest : public looktest::LookFixture {};

TEST_F(PhotoAnalysisTest, BlackAndWhitePoints) {
    struct Row {
        std::map<int, int> levels;
        int black, white;
    } rows[] = {
        {{{0, 14}, {9, 14}, {10, 15}, {100, 30}}, 9, 215},
        {{{0, 15}, {1, 3}, {100, 30}}, 0, 215},
        {{{3, 14}, {200, 14}}, 40, 255},  // nothing present: 255 capped at 40
        {{{20, 30}, {230, 20}, {231, 14}}, 19, 231},
        {{{20, 30}, {199, 20}}, 19, 215},  // raised to the floor
        {{{20, 30}, {240, 15}, {255, 15}}, 19, 255},
        {{{60, 30}, {255, 30}}, 40, 255},
    };
    for (const auto& row : rows) {
        const AutoLevel levels = FiltersManager::autoLevelFromHistogram(histogram(row.levels));
        EXPECT_EQ(levels.min, row.black);
        EXPECT_EQ(levels.max, row.white);
        EXPECT_FLOAT_EQ(levels.mid, 1.0f);  // no peak
    }
}

TEST_F(PhotoAnalysisTest, GammaFromThePeaks) {
    // One peak over levels 100 to 140 with black 20 and white 235.
    std::map<int, int> single{{19, 14}, {20, 15}, {235, 3}};
    for (int j = 100; j <= 140; ++j)
        single[j] = 60;
    for (int j = 21; j < 100; ++j)
        single[j] = 20;
    for (int j = 141; j < 235; ++j)
        single[j] = 20;
    const AutoLevel one = FiltersManager::autoLevelFromHistogram(histogram(single));
    EXPECT_EQ(one.min, 19);
    EXPECT_EQ(one.max, 235);
    const float o = 136.0f + 0.6f * ((120.0f - 19.0f) / 216.0f * 256.0f - 136.0f);
    EXPECT_NEAR(one.mid, gammaOf(o), 1e-5);

    // Peaks of one level count with width 1, like two-level ones.
    const auto narrow = histogram({{0, 20}, {37, 50}, {80, 60}, {81, 60}, {250, 20}});
    const AutoLevel two = FiltersManager::autoLevelFromHistogram(narrow);
    const float sum = 0.5f * ((37.5f - 0.0f) / 251.0f * 256.0f - 136.0f) +
                      0.5f * ((80.5f - 0.0f) / 251.0f * 256.0f - 136.0f);
    EXPECT_EQ(two.max, 251);
    EXPECT_NEAR(two.mid, gammaOf(136.0f + 0.6f * sum), 1e-5);

    // A peak running to the end counts only when it is level 255 alone, with width 0:
    // the weights then mean nothing and the gamma stays 1.
    EXPECT_FLOAT_EQ(FiltersManager::autoLevelFromHistogram(histogram({{255, 80}})).mid, 1.0f);
    const auto open = FiltersManager::autoLevelFromHistogram(histogram({{254, 80}, {255, 80}}));
    EXPECT_FLOAT_EQ(open.mid, 1.0f);
    // A dark photo gets a gamma above 1, a bright one below.
    EXPECT_GT(
        FiltersManager::autoLevelFromHistogram(histogram({{10, 100}, {11, 100}, {12, 5}})).mid,
        1.0f);
    EXPECT_LT(
        FiltersManager::autoLevelFromHistogram(histogram({{230, 100}, {231, 100}, {232, 5}})).mid,
        1.0f);
}

// An image whose histogram samples (every 15th pixel, W·H/16 of them) fall on the given
// levels in turn; every other pixel is level 0.
graphics::Image sampledImage(int side, const std::vector<int>& sampleLevels) {
    graphics::Image image = looktest::solid(side, side, {0, 0, 0});
    const long samples = long(side) * side / 16;
    for (long k = 0; k < samples && k < long(sampleLevels.size()); ++k) {
        const long index = k * 15;
        std::uint8_t* p = image.pixel(int(index % side), int(index / side));
        p[0] = p[1] = p[2] = std::uint8_t(sampleLevels[std::size_t(k)]);
    }
    return image;
}

TEST_F(PhotoAnalysisTest, TheAnalysisStoresItsResultOnTheProcessingQueue) {
    std::vector<int> levels;
    for (int i = 0; i < 15; ++i)
        levels.push_back(10);
    for (int j = 100; j <= 140; ++j)
        for (int i = 0; i < 60; ++i)
            levels.push_back(j);
    while (levels.size() < 4096)
        levels.push_back(120);
    bool done = false;
    bool onQueue = false;
    manager().autolevel(sampledImage(256, levels), [&] {
        onQueue = GPUImageContext::isProcessingQueueCurrent();
        done = true;
    });
    GPUImageContext::waitForProcessingQueue();
    ASSERT_TRUE(done);
    EXPECT_TRUE(onQueue);
    auto& defaults = foundation::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey("autolevel_min"), 9);
    EXPECT_EQ(defaults.integerForKey("autolevel_max"), 215);
    const float o = 136.0f + 0.6f * ((120.0f - 9.0f) / 206.0f * 256.0f - 136.0f);
    EXPECT_NEAR(defaults.floatForKey("autolevel_mid"), gammaOf(o), 1e-5);
    // Written to storage at once.
    foundation::UserDefaults::resetStandard();
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("autolevel_min"), 9);

    // A black photo: level 0 holds every sample.
    manager().autolevel(looktest::solid(64, 64, {0, 0, 0}), nullptr);
    GPUImageContext::waitForProcessingQueue();
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("autolevel_min"), 0);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("autolevel_max"), 215);
}

TEST_F(PhotoAnalysisTest, HighlightThresholdsAndWeights) {
    // One pixel (250, 251, 255) in BGRA.
    const std::uint8_t pixel[] = {255, 251, 250, 255};
    struct Row {
        int maxValue;
        std::size_t count;
        int weight;
    } rows[] = {{80, 1, 5}, {255, 1, 5}, {258, 1, 2}, {120, 1, 5}, {261, 0, 0}};
    for (const auto& row : rows) {
        const auto points = FiltersManager::highlightPointsInBGRA(pixel, 1, 1, 4, row.maxValue);
        ASSERT_EQ(points.size(), row.count) << row.maxValue;
        if (row.count) {
            EXPECT_EQ(points[0][2], row.weight) << row.maxValue;
        }
    }
    // Threshold 115 for a maximum of 120: a grey of 117 has weight 2.
    const std::uint8_t grey[] = {117, 117, 117, 255, 114, 114, 114, 255};
    const auto points = FiltersManager::highlightPointsInBGRA(grey, 2, 1, 8, 120);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (FiltersManager::HighlightPoint{0, 0, 2}));
}

TEST_F(PhotoAnalysisTest, HighlightPointsOfAPhotoInRowOrder) {
    graphics::Image image = looktest::solid(32, 16, {10, 10, 10});
    auto light = [&](int x, int y, int v) { std::fill_n(image.pixel(x, y), 3, std::uint8_t(v)); };
    light(30, 2, 255);
    light(3, 2, 252);
    light(5, 9, 251);
    light(6, 9, 249);
    FiltersManager::HighlightPoints points;
    bool onQueue = false;
    manager().getPixelsFromImage(image, 255, [&](FiltersManager::HighlightPoints found) {
        onQueue = GPUImageContext::isProcessingQueueCurrent();
        points = std::move(found);
    });
    GPUImageContext::waitForProcessingQueue();
    EXPECT_TRUE(onQueue);
    const FiltersManager::HighlightPoints expected = {{3, 2, 2}, {30, 2, 5}, {5, 9, 1}};
    EXPECT_EQ(points, expected);

    manager().setLastImageHighlightPoints(points);
    auto held = manager().lastImageHighlightPoints();
    manager().setLastImageHighlightPoints({});
    EXPECT_EQ(*held, expected);  // a reader keeps the list it took
    EXPECT_TRUE(manager().lastImageHighlightPoints()->empty());
}

FiltersManager::HighlightPoints highlightPointsOf(const graphics::Image& image, int maxValue) {
    FiltersManager::HighlightPoints points;
    FiltersManager::sharedManager().getPixelsFromImage(
        image, maxValue, [&](FiltersManager::HighlightPoints found) { points = std::move(found); });
    GPUImageContext::waitForProcessingQueue();
    return points;
}

// An opaque photo's points are those of its picture read back from a texture, which is how a
// photo of any other kind is still read: here a photo with edges, flat areas and bright grain,
// both ways, at two white points.
TEST_F(PhotoAnalysisTest, AnOpaquePhotosPointsAreThoseOfItsPictureReadBack) {
    graphics::Image image = looktest::solid(96, 80, {30, 60, 90});
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 96; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            if (x > 40 && y > 30)  // a bright square with grain
                std::fill_n(p, 3, std::uint8_t(236 + (x * 7 + y * 13) % 20));
            else if ((x * 31 + y * 17) % 53 == 0)  // sparks on the dark part
                p[(x + y) % 3] = std::uint8_t(245 + (x + y) % 11);
        }
    }
    for (const int maxValue : {255, 120}) {
        FiltersManager::HighlightPoints readBack;
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
            auto picture = std::make_shared<GPUImagePicture>(image);
            auto output = std::make_shared<GPUImageRawDataOutput>(image.size(), true);
            output->setNewFrameAvailableBlock([&, raw = output.get()] {
                readBack = FiltersManager::highlightPointsInBGRA(
                    raw->rawBytesForImage(), 96, 80, raw->bytesPerRowInOutput(), maxValue);
            });
            picture->addTarget(output);
            picture->processImage();
        });
        ASSERT_GT(readBack.size(), 100u) << maxValue;
        EXPECT_EQ(highlightPointsOf(image, maxValue), readBack) << maxValue;
    }
}

// A photo with a pixel short of opaque, or of two pixels a point, goes through its picture: the
// translucent pixel comes back darker, under the threshold, the doubled photo at its size in
// points.
TEST_F(PhotoAnalysisTest, APhotoThatIsNotOpaqueOrAtItsPointSizeIsReadFromItsPicture) {
    graphics::Image translucent = looktest::solid(4, 1, {10, 10, 10});
    std::fill_n(translucent.pixel(0, 0), 3, std::uint8_t(255));
    std::fill_n(translucent.pixel(1, 0), 3, std::uint8_t(252));
    translucent.pixel(1, 0)[3] = 128;
    std::fill_n(translucent.pixel(3, 0), 3, std::uint8_t(251));
    EXPECT_EQ(highlightPointsOf(translucent, 255),
              (FiltersManager::HighlightPoints{{0, 0, 5}, {3, 0, 1}}));

    graphics::Image doubled = looktest::solid(4, 4, {10, 10, 10});
    doubled.setScale(2.0);
    for (int y : {2, 3})
        for (int x : {2, 3})
            std::fill_n(doubled.pixel(x, y), 3, std::uint8_t(255));
    EXPECT_EQ(highlightPointsOf(doubled, 255), (FiltersManager::HighlightPoints{{1, 1, 5}}));
}

}  // namespace
