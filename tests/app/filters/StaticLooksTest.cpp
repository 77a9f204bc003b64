// The static filters: the dispatcher, OldSweets, Fantasy and the cross-light family with its
// star layer.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "app/filters/StaticFilterXross.h"
#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageMaskFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Context.h"

namespace {

using looktest::RGBA8;
using Points = StaticFilterXross::Points;

class StaticLooksTest : public looktest::LookFixture {
  protected:
    std::shared_ptr<LirvaneFilter> staticFilter(const std::string& name) {
        return looktest::lookFilter(
            {{"identifier", 50}, {"staticFilter", name}, {"directoryName", "pkg"}});
    }
    FiltersManager::Group look(const std::string& name, int side, long type = 0,
                               std::optional<FiltersManager::SourceImage> image = std::nullopt) {
        auto source = image ? *image : photo(side);
        return manager().staticFilterGroupWithFilter(*staticFilter(name),
                                                     {double(side), double(side)}, type, source, 0);
    }
    static FiltersManager::SourceImage photo(int side, RGBA8 colour = {40, 60, 80}) {
        return std::make_shared<const graphics::Image>(looktest::solid(side, side, colour));
    }
};

TEST_F(StaticLooksTest, TheDispatcherKnowsSixNames) {
    addAppImage("060_twinklepink_filter01_thumb.png", looktest::solid(8, 8, {10, 0, 10}));
    addAppImage("060_twinklepink_filter02_thumb.png", looktest::solid(8, 8, {10, 0, 10}));
    EXPECT_TRUE(look("ZEDEVAZ", 90));
    EXPECT_TRUE(look("Xross1", 90));
    EXPECT_FALSE(look("Xross2", 90));    // the white stars need a full render
    EXPECT_TRUE(look("Xross2", 90, 1));  // type 1 is pink
    EXPECT_TRUE(look("Xross3", 90));
    EXPECT_TRUE(look("Fantasy", 90));
    EXPECT_FALSE(look("Fantasy", 90, 0, FiltersManager::SourceImage()));
    EXPECT_FALSE(look("Xross1", 90, 0, FiltersManager::SourceImage()));
    EXPECT_FALSE(look("Sweets", 90));
    EXPECT_FALSE(look("xross1", 90));
}

TEST_F(StaticLooksTest, OldSweetsTakesItsTexturesLikeARecipeStep) {
    addPackageImage("sweets_filter01.png", looktest::solid(8, 8, {128, 128, 128}));
    addPackageImage("sweets_filter02.png", looktest::solid(8, 8, {0, 0, 0}));
    addAppImage("sweets_filter01_thumb.png", looktest::solid(8, 8, {128, 128, 128}));
    auto full = look("OldSweets", 640);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->filterCount(), 5u);  // levels, soft light, screen, box blur, mix
    EXPECT_EQ(full->imagePictures().size(), 2u);
    auto blur = std::dynamic_pointer_cast<GPUImageBoxBlurFilter>(full->filterAtIndex(3));
    ASSERT_TRUE(blur);
    EXPECT_FLOAT_EQ(blur->blurSize(), 1.0f);
    auto levels = std::dynamic_pointer_cast<GPUImageLevelFilter>(full->filterAtIndex(0));
    ASSERT_TRUE(levels);
    EXPECT_FLOAT_EQ(levels->max(), 240.0f);
    EXPECT_FLOAT_EQ(levels->mid(), 1.313f);
    EXPECT_FLOAT_EQ(levels->min(), 17.0f);
    EXPECT_EQ(full->initialFilters().size(), 2u);
    // The preview finds only the first small texture: the second blend is left out.
    auto preview = look("OldSweets", 90);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->filterCount(), 4u);
    EXPECT_EQ(preview->imagePictures().size(), 1u);
    looktest::render(preview, looktest::solid(90, 90, {100, 100, 100}));  // does not stall
}

TEST_F(StaticLooksTest, FantasyTakesFullTexturesAbove600AndKeepsItsMasksPerPhoto) {
    addAppImage("074_Fantasy_filter01_thumb.png", looktest::solid(8, 8, {128, 128, 128}));
    addAppImage("074_Fantasy_filter02_thumb.png", looktest::solid(8, 8, {128, 128, 128}));
    // Only the small textures exist: a render that asks for the full ones leaves them out.
    auto small = look("Fantasy", 600);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->filterCount(), 7u);
    EXPECT_EQ(small->imagePictures().size(), 4u);  // two masks, two textures
    EXPECT_EQ(small->initialFilters().size(), 1u);
    auto large = look("Fantasy", 601);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->filterCount(), 5u);

    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    auto image = photo(64);
    auto first = look("Fantasy", 64, 0, image);
    auto second = look("Fantasy", 64, 0, image);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(first->imagePictures()[0]->framebufferForOutput(),
              second->imagePictures()[0]->framebufferForOutput());
    look("Fantasy", 64, 0, photo(64));
    EXPECT_EQ(cache.count(), 2u);
    image.reset();
    first.reset();
    second.reset();
    look("Fantasy", 64, 0, photo(64));
    EXPECT_EQ(cache.count(), 1u);  // entries of images that are gone are dropped
}

TEST_F(StaticLooksTest, Xross1ScreensTwoStreakPicturesOfThePhoto) {
    // A bright dot on black: the streaks spread it along both diagonals.
    graphics::Image dot = looktest::solid(64, 64, {0, 0, 0});
    for (int y = 30; y < 34; ++y)
        for (int x = 30; x < 34; ++x)
            std::fill_n(dot.pixel(x, y), 3, 255);
    auto image = std::make_shared<const graphics::Image>(dot);
    auto group = look("Xross1", 64, 0, image);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->filterCount(), 2u);
    EXPECT_EQ(group->imagePictures().size(), 2u);
    const auto out = looktest::render(group, dot);
    EXPECT_GT(looktest::at(out, 36, 36).r, 0);  // down the 45° diagonal
    EXPECT_GT(looktest::at(out, 28, 36).r, 0);  // along the 135° one
    EXPECT_EQ(looktest::at(out, 32, 5).r, 0);
}

TEST_F(StaticLooksTest, StarsGoToTheStoredHighlightPointsOfFullRenders) {
    addAppImage("cross_filter_light.png", looktest::solid(20, 20, {255, 255, 255}));
    auto dark = photo(640, {10, 10, 10});
    auto centre = [&](bool withPoints) {
        if (withPoints)
            manager().setLastImageHighlightPoints(Points(31, {320, 320, 5}));
        else
            manager().setLastImageHighlightPoints({});
        auto group = look("Xross2", 640, 0, dark);
        EXPECT_TRUE(group);
        return looktest::render(group, *dark);
    };
    const auto lit = centre(true);
    EXPECT_GT(looktest::at(lit, 320, 320).r, 200);
    EXPECT_LT(looktest::at(lit, 100, 100).r, 60);
    EXPECT_LT(looktest::at(centre(false), 320, 320).r, 60);
}

TEST_F(StaticLooksTest, ThePinkLookSwitchesToSmallTexturesAndNoStarsBelow600) {
    for (const char* name :
         {"060_twinklepink_filter01.png", "060_twinklepink_filter02.png",
          "060_twinklepink_filter01_thumb.png", "060_twinklepink_filter02_thumb.png",
          "060_twinklepink_t_xross_pink.png"})
        addAppImage(name, looktest::solid(8, 8, {60, 0, 60}));
    auto preview = look("Xross3", 90, 4);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->filterCount(), 4u);  // auto-level, lighten, curve, lighten
    EXPECT_EQ(preview->imagePictures().size(), 2u);
    auto full = look("Xross3", 640, 4);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->filterCount(), 5u);
    EXPECT_EQ(full->imagePictures().size(), 3u);
    auto curve = StaticFilterXross::toneCurveFilterForPinkle();
    ASSERT_EQ(curve->redControlPoints().size(), 3u);
    EXPECT_NEAR(curve->redControlPoints()[0].y, 27 / 255.0, 1e-9);
    EXPECT_NEAR(curve->greenControlPoints()[0].x, 22 / 255.0, 1e-9);
    EXPECT_EQ(curve->rgbCompositeControlPoints().size(), 5u);
}

TEST_F(StaticLooksTest, TheWhiteStarCurveKeepsItsPointsOnTheByteScale) {
    addAppImage("cross_filter_light.png", looktest::solid(4, 4, {255, 255, 255}));
    auto group = StaticFilterXross::crossImageFilterGroupWithImage(photo(600), nullptr, 0, 0);
    ASSERT_TRUE(group);
    auto curve = std::dynamic_pointer_cast<GPUImageToneCurveFilter>(group->filterAtIndex(0));
    ASSERT_TRUE(curve);
    const FiltersManager::Points expected = {{0, 0}, {72, 88}, {214, 215}, {255, 255}};
    EXPECT_EQ(curve->rgbCompositeControlPoints(), expected);
    looktest::render(group, *photo(600));  // renders without harm
    EXPECT_FALSE(StaticFilterXross::crossImageFilterGroupWithImage(photo(599), nullptr, 0, 0));
}

TEST_F(StaticLooksTest, StarLimitsAndSteps) {
    struct Row {
        unsigned type, colour;
        std::size_t count;
        int limit;
        std::size_t step;
    } rows[] = {
        {0, 1, 100, 3, 30},  {2, 1, 6000, 3, 36}, {2, 0, 100, 0, 10},  {2, 0, 6000, 0, 12},
        {1, 0, 5000, 3, 10}, {1, 0, 6000, 3, 12}, {5, 0, 9000, 3, 10}, {0, 0, 4000, 3, 30},
        {0, 0, 6000, 3, 36}, {0, 0, 5001, 3, 30},
    };
    for (const auto& row : rows) {
        const auto thinning = StaticFilterXross::thinningFor(row.type, row.colour, row.count);
        EXPECT_EQ(thinning.limit, row.limit) << row.type << "/" << row.colour << "/" << row.count;
        EXPECT_EQ(thinning.step, row.step) << row.type << "/" << row.colour << "/" << row.count;
    }
    Points points;
    for (int i = 0; i < 40; ++i)
        points.push_back({i, 0, i % 6});
    const Points strong = StaticFilterXross::pointsFromPoints(points, 3);
    EXPECT_EQ(strong.size(), 19u);
    EXPECT_EQ(StaticFilterXross::pointsFromPoints(points, 0).size(), 40u);
    const Points taken = StaticFilterXross::thinOutArray(points, 10);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0][0], 10);
    EXPECT_EQ(taken[1][0], 20);
    EXPECT_EQ(taken[2][0], 30);
    const Points first = StaticFilterXross::thinOutArray(points, 0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][0], 0);
}

TEST_F(StaticLooksTest, SpritesBySizeClassAndTheirSize) {
    struct Row {
        graphics::Size size;
        unsigned type, colour;
        const char* name;
    } rows[] = {
        {{640, 640}, 0, 0, "cross_filter_light.png"},
        {{1000, 1000}, 0, 0, "cross_filter_light_248.png"},
        {{1000, 1500}, 0, 0, "cross_filter_light.png"},
        {{1281, 1300}, 2, 0, "cross_filter_light_strong_396.png"},
        {{1280, 1280}, 1, 1, "060_twinklepink_t_xross_pink_248.png"},
        {{700, 600}, 3, 1, "060_twinklepink_t_xross_pink.png"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(StaticFilterXross::spriteName(row.type, row.colour, row.size), row.name);

    addAppImage("cross_filter_light.png", looktest::solid(124, 124, {255, 255, 255}));
    addAppImage("cross_filter_light_248.png", looktest::solid(248, 248, {255, 255, 255}));
    const auto as640 = StaticFilterXross::crossImageWithType(0, 0, {640, 640});
    EXPECT_EQ(as640.width(), 124);
    const auto as1000 = StaticFilterXross::crossImageWithType(0, 0, {1000, 1000});
    EXPECT_NEAR(as1000.pointWidth(), 193.75, 0.5);
    const auto tall = StaticFilterXross::crossImageWithType(0, 0, {1000, 1500});
    EXPECT_NEAR(tall.pointWidth(), 193.75, 0.5);
    EXPECT_NEAR(tall.pointHeight(), 290.625, 0.5);
}

TEST_F(StaticLooksTest, PointsTurnWithTheImage) {
    struct Row {
        int rotation;
        graphics::Point expected;
    } rows[] = {
        {90, {590, 100}}, {180, {540, 590}}, {270, {50, 540}}, {0, {100, 50}}, {45, {100, 50}}};
    for (const auto& row : rows) {
        const auto turned =
            StaticFilterXross::ratatePointFromPoint({100, 50}, row.rotation, {640, 640});
        EXPECT_EQ(turned, row.expected) << row.rotation;
    }
}

TEST_F(StaticLooksTest, TheStarLayerDrawsWeightedSpritesAtTheTakenPoints) {
    addAppImage("cross_filter_light_strong.png", looktest::solid(10, 10, {255, 255, 255}));
    const graphics::Image canvas = looktest::solid(640, 640, {0, 0, 0});
    // Type 2 keeps every weight; step 10 takes positions 10, 20 and 30.
    Points points(40, {0, 0, 0});
    points[10] = {100, 100, 5};
    points[20] = {200, 100, 0};
    points[30] = {300, 100, 5};
    points[0] = {400, 400, 5};
    const auto layer = StaticFilterXross::crossImageWithImage(canvas, &points, 0, 2, 0);
    ASSERT_EQ(layer.width(), 640);
    EXPECT_EQ(looktest::at(layer, 100, 100).a, 255);
    EXPECT_NEAR(looktest::at(layer, 200, 100).a, 51, 2);  // weight 0: opacity 0.2
    EXPECT_EQ(looktest::at(layer, 400, 400).a, 0);        // position 0 gets none
    EXPECT_EQ(looktest::at(layer, 150, 150).a, 0);
    // Turned by 90°: (100, 100) goes to (540, 100).
    const auto turned = StaticFilterXross::crossImageWithImage(canvas, &points, 90, 2, 0);
    EXPECT_EQ(looktest::at(turned, 540, 100).a, 255);
    EXPECT_TRUE(StaticFilterXross::crossImageWithImage(looktest::solid(599, 640, {0, 0, 0}),
                                                       &points, 0, 2, 0)
                    .empty());
    // No points: a transparent layer.
    const auto empty = StaticFilterXross::crossImageWithImage(canvas, nullptr, 0, 2, 0);
    EXPECT_EQ(looktest::at(empty, 100, 100).a, 0);
}

TEST_F(StaticLooksTest, TheStarTextureHasTheBytesOfTheDrawnStarLayer) {
    // A soft sprite: every alpha, and clear corners.
    auto sprite = [](int side) {
        graphics::Image image(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = std::uint8_t(x * 31 + y);
                p[1] = std::uint8_t(200 - y * 3);
                p[2] = std::uint8_t(x * y);
                p[3] = x < 3 || y < 2 ? 0 : std::uint8_t(x * 17 + y * 5);
            }
        }
        return image;
    };
    // Type 2 keeps every weight and takes every tenth point: overlapping stars of each weight,
    // some cut by the edges.
    Points points;
    for (int i = 0; i < 400; ++i)
        points.push_back({(i * 37) % 660 - 10, (i * 53) % 650 - 5, i % 6});
    struct Row {
        int side;
        int rotation;
        double screenScale;  // 2: the sprite is a 2× picture, scaled once for every star
    } rows[] = {{640, 0, 1}, {640, 90, 1}, {640, 0, 2}, {1280, 270, 1}, {1000, 0, 1}};
    const double scale = graphics::Context::screenScale();
    for (const auto& row : rows) {
        graphics::Context::setScreenScale(row.screenScale);
        addAppImage("cross_filter_light_strong.png", sprite(21));
        addAppImage("cross_filter_light_strong@2x.png", sprite(42));
        addAppImage("cross_filter_light_strong_248.png", sprite(40));
        if (row.side == 640) {
            ASSERT_EQ(StaticFilterXross::crossImageWithType(2, 0, {640, 640}).scale(),
                      row.screenScale);
        }
        const graphics::Image canvas = looktest::solid(row.side, row.side, {0, 0, 0});
        const auto drawn = OverlayTextureCache::preparedTexture(
            StaticFilterXross::crossImageWithImage(canvas, &points, row.rotation, 2, 0), 0, 0,
            false);
        const auto pasted =
            StaticFilterXross::crossTextureWithImage(canvas, &points, row.rotation, 2, 0);
        ASSERT_TRUE(drawn && pasted) << row.side;
        ASSERT_EQ(pasted->width(), drawn->width());
        ASSERT_EQ(pasted->height(), drawn->height());
        EXPECT_EQ(std::memcmp(pasted->data(), drawn->data(), drawn->byteCount()), 0)
            << row.side << " turned " << row.rotation << " at scale " << row.screenScale;
    }
    graphics::Context::setScreenScale(scale);
    EXPECT_FALSE(StaticFilterXross::crossTextureWithImage(looktest::solid(640, 599, {0, 0, 0}),
                                                          &points, 0, 2, 0));
}

}  // namespace

namespace {

// The bytes of a texture, its pending steps applied.
std::vector<std::uint8_t> bytesOf(const std::shared_ptr<gpu::Texture>& texture) {
    std::vector<std::uint8_t> bytes(texture ? texture->byteCount() : 0);
    if (texture)
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
            [&] { texture->readPixels(bytes.data()); });
    return bytes;
}

// A photo of many tones, each channel running its own way, and an alpha that varies.
std::shared_ptr<const graphics::Image> tonedPhoto(int w, int h) {
    graphics::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 7 + y * 3);
            p[1] = std::uint8_t(x * x + y * 11);
            p[2] = std::uint8_t(255 - x * 5 + y * y);
            p[3] = std::uint8_t(200 + (x + y) % 56);
        }
    }
    return std::make_shared<const graphics::Image>(std::move(image));
}

// Every alpha along x, and down y colours whose grey copy takes every level from black to
// white, the channels apart.
std::shared_ptr<const graphics::Image> everyLevelPhoto() {
    graphics::Image image(256, 120);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const int level = (y * 256 / image.height() + x) % 256;
            p[0] = std::uint8_t(level);
            p[1] = std::uint8_t((level * 5 + x) % 256);
            p[2] = std::uint8_t(255 - level);
            p[3] = std::uint8_t(x);
        }
    }
    return std::make_shared<const graphics::Image>(std::move(image));
}

}  // namespace

// Fantasy's two masks are made together from one grey copy of the photo, share their colour's
// blur, and the shorter one's alpha is blurred in a picture of its own, packed when the photo
// is tall enough (from 112 rows for four passes): each has the bytes of its own chain of
// filters run alone, at a size that does not pack, one that does, and the smallest that does,
// and over every alpha and grey level, in each build of the kernels.
TEST_F(StaticLooksTest, FantasyMasksHaveTheBytesOfTheirOwnChains) {
    using gpu::kernel::KernelWidth;
    struct WidthLimit {
        ~WidthLimit() { gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512); }
    } restore;
    for (const auto width : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline})
        for (const auto& image :
             {tonedPhoto(97, 83), tonedPhoto(61, 150), tonedPhoto(30, 112), everyLevelPhoto()}) {
            gpu::kernel::setKernelWidthLimit(width);
            SCOPED_TRACE(testing::Message()
                         << image->width() << " × " << image->height() << ", build " << int(width));
            SourceImageTextureCache::shared().removeAllObjects();
            auto fantasy = look("Fantasy", image->width(), 0, image);
            ASSERT_TRUE(fantasy);
            ASSERT_GE(fantasy->imagePictures().size(), 2u);
            const struct {
                float black;
                unsigned passes;
            } masks[2] = {{0.0f, 6}, {0.1f, 4}};
            const auto photoTexture = OverlayTextureCache::preparedTexture(*image, 0, 0, false);
            for (std::size_t i = 0; i < 2; ++i) {
                auto grey = std::make_shared<GPUImagePicture>(photoTexture);
                auto colour = std::make_shared<GPUImagePicture>(photoTexture);
                auto saturation = std::make_shared<GPUImageSaturationFilter>();
                saturation->setSaturation(0.0f);
                auto levels = std::make_shared<GPUImageLevelsFilter>();
                levels->setMin(masks[i].black, 0.5f, 0.9f);
                auto mask = std::make_shared<GPUImageMaskFilter>();
                auto blur = std::make_shared<GPUImageFastBlurFilter>();
                blur->setBlurSize(2.0f);
                blur->setBlurPasses(masks[i].passes);
                grey->addTarget(saturation);
                saturation->addTarget(levels);
                colour->addTarget(mask, 0);
                levels->addTarget(mask, 1);
                mask->addTarget(blur);
                grey->processImage();
                colour->processImage();
                std::shared_ptr<gpu::Texture> expected;
                GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
                    [&] { expected = blur->framebufferForOutput(); });
                EXPECT_EQ(bytesOf(fantasy->imagePictures()[i]->framebufferForOutput()),
                          bytesOf(expected))
                    << "mask " << i;
            }
        }
}

namespace {

// Xross1's two streak pictures have the bytes of the chain of each angle run alone on a picture
// of its own and read back as a picture: on an opaque photo, where its streaks' texture serves
// as it is, and on one that is not, where the reading back changes them.
TEST_F(StaticLooksTest, Xross1StreaksHaveTheBytesOfTheirOwnChains) {
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "with alpha");
        SourceImageTextureCache::shared().removeAllObjects();
        auto toned = *tonedPhoto(97, 83);
        if (opaque) {
            for (int y = 0; y < toned.height(); ++y)
                for (int x = 0; x < toned.width(); ++x)
                    toned.pixel(x, y)[3] = 255;
        }
        const auto image = std::make_shared<const graphics::Image>(std::move(toned));
        auto xross = look("Xross1", image->width(), 0, image);
        ASSERT_TRUE(xross);
        ASSERT_EQ(xross->imagePictures().size(), 2u);
        const float angles[2] = {45.0f, 135.0f};
        for (std::size_t i = 0; i < 2; ++i) {
            auto picture = std::make_shared<GPUImagePicture>(*image);
            auto bright = std::make_shared<GPUImageLevelsFilter>();
            bright->setMin(0.8f, 1.0f, 0.9f);
            auto first = std::make_shared<GPUImageMotionBlurFilter>();
            first->setBlurAngle(angles[i]);
            first->setBlurSize(10.0f);
            auto second = std::make_shared<GPUImageMotionBlurFilter>();
            second->setBlurAngle(angles[i]);
            second->setBlurSize(20.0f);
            auto soften = std::make_shared<GPUImageFastBlurFilter>();
            soften->setBlurSize(1.5f);
            soften->setBlurPasses(1);
            auto lift = std::make_shared<GPUImageLevelsFilter>();
            lift->setMin(0.0f, 1.0f, 0.2f);
            picture->addTarget(bright);
            bright->addTarget(first);
            first->addTarget(second);
            second->addTarget(soften);
            soften->addTarget(lift);
            picture->processImage();
            const auto expected = OverlayTextureCache::preparedTexture(
                lift->imageFromCurrentFramebuffer(), 0, 0, false);
            EXPECT_EQ(bytesOf(xross->imagePictures()[i]->framebufferForOutput()), bytesOf(expected))
                << "angle " << angles[i];
        }
    }
}

// What a look builds from the photo itself is built when the photo arrives, for the looks
// switched on: their first render takes it and makes nothing more.
TEST_F(StaticLooksTest, APhotosOwnWorkIsPreparedForTheLooksSwitchedOn) {
    long identifier = 50;
    auto named = [&](const std::string& name) {
        return looktest::lookFilter(
            {{"identifier", identifier++}, {"staticFilter", name}, {"directoryName", "pkg"}});
    };
    auto xross = named("Xross1");
    auto fantasy = named("Fantasy");
    fantasy->setOn(false);
    useFilters({xross, fantasy, named("ZEDEVAZ"), named("Xross2")});
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    const auto image = photo(64);
    auto prepare = [&] {
        std::promise<void> done;
        FiltersManager::preparePhotoLooks(image, [&] { done.set_value(); });
        done.get_future().wait();
    };
    prepare();
    EXPECT_EQ(cache.count(), 1u) << "Xross1's streaks alone";
    fantasy->setOn(true);
    prepare();
    EXPECT_EQ(cache.count(), 2u) << "and Fantasy's masks";
    ASSERT_TRUE(look("Xross1", 64, 0, image));
    ASSERT_TRUE(look("Fantasy", 64, 0, image));
    EXPECT_EQ(cache.count(), 2u) << "the renders made nothing more";
}

// A thread that asks for the textures another is making waits for them: they are made once.
TEST_F(StaticLooksTest, TexturesBeingMadeAreWaitedForNotMadeAgain) {
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    const auto image = photo(8);
    const auto made = std::make_shared<gpu::Texture>(2, 2);
    std::atomic<int> makes{0};
    std::atomic<bool> making{false}, asking{false};
    std::promise<void> release;
    SourceImageTextureCache::Textures first, second;
    std::thread maker([&] {
        first = cache.texturesForImage(image, "test", [&] {
            ++makes;
            making = true;
            release.get_future().wait();
            return SourceImageTextureCache::Textures{made};
        });
    });
    while (!making)
        std::this_thread::yield();
    std::thread asker([&] {
        asking = true;
        second = cache.texturesForImage(image, "test", [&] {
            ++makes;
            return SourceImageTextureCache::Textures{std::make_shared<gpu::Texture>(2, 2)};
        });
    });
    // Some time for the asker to reach the cache: it waits there (or, were it to make its own,
    // it would have by now).
    while (!asking)
        std::this_thread::yield();
    for (int i = 0; i < 10000 && makes < 2; ++i)
        std::this_thread::yield();
    release.set_value();
    maker.join();
    asker.join();
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(first, SourceImageTextureCache::Textures{made});
    EXPECT_EQ(second, SourceImageTextureCache::Textures{made});
    EXPECT_EQ(cache.count(), 1u);

    // What the maker throws reaches it, and nothing is kept: the next one makes them.
    cache.removeAllObjects();
    EXPECT_THROW(cache.texturesForImage(image, "test",
                                        []() -> SourceImageTextureCache::Textures {
                                            throw std::runtime_error("no textures");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.texturesForImage(image, "test",
                                     [&] { return SourceImageTextureCache::Textures{made}; }),
              SourceImageTextureCache::Textures{made});
}

// A render that waits for textures being made in the background hurries that work; work in the
// background that waits for textures a render is making hurries nothing, so that the rest of the
// background goes on giving way to that render.
TEST_F(StaticLooksTest, OnlyARenderWaitingForTexturesHurriesTheBackground) {
    auto& cache = SourceImageTextureCache::shared();
    const struct Row {
        const char* what;
        bool makerInBackground;
        bool hurried;
    } table[] = {
        {"a render waits for the background", true, true},
        {"the background waits for a render", false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        cache.removeAllObjects();
        const auto image = photo(8);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> making{false}, asking{false};
        std::thread maker([&] {
            std::optional<GPUImageContext::BackgroundWork> scope;
            if (row.makerInBackground)
                scope.emplace();
            cache.texturesForImage(image, "test", [&] {
                making = true;
                released.wait();
                return SourceImageTextureCache::Textures{};
            });
        });
        while (!making)
            std::this_thread::yield();
        std::thread asker([&] {
            std::optional<GPUImageContext::BackgroundWork> scope;
            if (!row.makerInBackground)
                scope.emplace();
            asking = true;
            cache.texturesForImage(image, "test",
                                   [] { return SourceImageTextureCache::Textures{}; });
        });
        while (!asking)
            std::this_thread::yield();
        // No render is in flight, so this returns at once, telling whether anyone hurries; some
        // time for the asker to reach its wait.
        bool hurried = false;
        for (int i = 0; i < 10000 && !hurried; ++i) {
            hurried = gpu::KernelPool::giveWayToRenders();
            std::this_thread::yield();
        }
        release.set_value();
        maker.join();
        asker.join();
        EXPECT_EQ(hurried, row.hurried);
        EXPECT_FALSE(gpu::KernelPool::giveWayToRenders()) << "nobody waits any more";
    }
}

// A render that waits for textures being made in the background lends its thread to the kernels
// that make them.
TEST_F(StaticLooksTest, ARenderWaitingForTexturesRunsTheirKernelsToo) {
    auto& pool = gpu::KernelPool::shared();
    const int threads = pool.threadCount();
    pool.setThreadCount(2);
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    const auto image = photo(8);
    std::atomic<bool> making{false};
    std::atomic<std::thread::id> renderThread{};
    std::atomic<bool> helped{false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::thread maker([&] {
        const GPUImageContext::BackgroundWork background;
        cache.texturesForImage(image, "test", [&] {
            making = true;
            // Until the render waits (and so hurries this work).
            while (!gpu::KernelPool::giveWayToRenders() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            // Every band waits (a hang guard only) until one has run on the render's thread:
            // the maker and the pool's worker hold one each, the render takes another.
            pool.parallelRows(64, 1 << 20, [&](int, int) {
                if (std::this_thread::get_id() == renderThread.load())
                    helped = true;
                while (!helped && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            });
            return SourceImageTextureCache::Textures{};
        });
    });
    while (!making)
        std::this_thread::yield();
    std::thread render([&] {
        renderThread = std::this_thread::get_id();
        cache.texturesForImage(image, "test", [] { return SourceImageTextureCache::Textures{}; });
    });
    maker.join();
    render.join();
    pool.setThreadCount(threads);
    EXPECT_TRUE(helped);
}

}  // namespace

namespace {

// A render that asks for a photo's own work while the work prepared on its arrival (or, for
// the stars, once its highlights are stored) is still being made waits for that part, and
// draws exactly what it draws on the same pixels never prepared.
TEST_F(StaticLooksTest, ARenderAskingWhileThePhotoIsPreparedDrawsWhatItWouldUnprepared) {
    // Sprites of a few tones, on whole pixels of the 640 × 640 layer.
    graphics::Image sprite(20, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = sprite.pixel(x, y);
            p[0] = p[1] = p[2] = p[3] =
                std::uint8_t(255 - 12 * std::max(std::abs(x - 10), std::abs(y - 10)));
        }
    }
    for (const char* name : {"cross_filter_light.png", "cross_filter_light_strong.png",
                             "060_twinklepink_t_xross_pink.png"})
        addAppImage(name, sprite);
    for (const char* name : {"060_twinklepink_filter01.png", "060_twinklepink_filter02.png"})
        addAppImage(name, looktest::solid(16, 16, {60, 0, 60}));
    Points highlights;
    for (int i = 0; i < 400; ++i)
        highlights.push_back({(i * 37) % 640, (i * 91) % 640, 3 + i % 3});
    manager().setLastImageHighlightPoints(highlights);

    using Prepare = void (*)(const FiltersManager::SourceImage&, std::function<void()>);
    struct Row {
        const char* name;
        long type;
        int width, height;
        std::size_t rows;
        Prepare prepare;
        std::size_t made;  // entries the preparation and the render make between them
    } table[] = {
        {"Xross1", 0, 97, 83, 1, &FiltersManager::preparePhotoLooks, 1},
        {"Fantasy", 0, 97, 83, 1, &FiltersManager::preparePhotoLooks, 1},
        // White stars, pink ones (one layer for Xross2's pink row and Xross3), strong white.
        {"Xross2", 0, 640, 640, 3, &FiltersManager::prepareHighlightLooks, 3},
        {"Xross2", 1, 640, 640, 3, &FiltersManager::prepareHighlightLooks, 3},
        {"Xross2", 2, 640, 640, 3, &FiltersManager::prepareHighlightLooks, 3},
        {"Xross3", 0, 640, 640, 1, &FiltersManager::prepareHighlightLooks, 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.type));
        Json recipes = Json::array();
        for (std::size_t i = 0; i < row.rows; ++i)
            recipes.push_back(Json{{"recipe", Json::array()}});
        useFilters({looktest::lookFilter({{"identifier", 61},
                                          {"staticFilter", row.name},
                                          {"directoryName", "pkg"},
                                          {"recipes", recipes}})});
        auto& cache = SourceImageTextureCache::shared();
        cache.removeAllObjects();
        OverlayTextureCache::shared().removeAllObjects();
        const auto prepared = tonedPhoto(row.width, row.height);
        const auto unprepared = std::make_shared<const graphics::Image>(*prepared);
        const auto group = look(row.name, row.width, row.type, unprepared);
        ASSERT_TRUE(group);
        const auto expected = looktest::render(group, *unprepared);
        ASSERT_EQ(expected.width(), row.width);
        cache.removeAllObjects();
        OverlayTextureCache::shared().removeAllObjects();

        // The background queue is held, so the preparation stops inside the making.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        GPUImageContext::backgroundQueue().async([released] { released.wait(); });
        std::promise<void> done;
        row.prepare(prepared, [&] { done.set_value(); });
        auto finished = done.get_future();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (cache.count() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (cache.count() == 0) {
            release.set_value();
            finished.wait();
            FAIL() << "the preparation never began making its textures";
        }
        std::atomic<bool> asking{false};
        graphics::Image drawn;
        std::thread render([&] {
            asking = true;
            // No group at all leaves nothing drawn.
            if (const auto asked = look(row.name, row.width, row.type, prepared))
                drawn = looktest::render(asked, *prepared);
        });
        while (!asking)
            std::this_thread::yield();
        for (int i = 0; i < 10000; ++i)
            std::this_thread::yield();
        EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "the preparation waits for the background queue";
        release.set_value();
        render.join();
        finished.wait();
        EXPECT_EQ(cache.count(), row.made) << "made once";
        ASSERT_EQ(drawn.width(), expected.width());
        ASSERT_EQ(drawn.height(), expected.height());
        EXPECT_EQ(std::memcmp(drawn.data(), expected.data(), expected.stride() * expected.height()),
                  0);
    }
}

}  // namespace

namespace {

// While the preparation of a photo's pixels is stopped inside its first part (Xross1's
// streaks), a look that needs no preparation, or whose own part the preparation has not begun,
// renders without waiting for it, and draws what the same look draws once the preparation has
// finished; a part a render made is the one the preparation keeps.
TEST_F(StaticLooksTest, ALookAskedWhileThePhotoIsPreparedWaitsOnlyForItsOwnPart) {
    auto named = [](const std::string& name, long identifier) {
        return looktest::lookFilter(
            {{"identifier", identifier}, {"staticFilter", name}, {"directoryName", "pkg"}});
    };
    const auto recipe = looktest::recipeFilter(
        Json::array({Json{{"type", "Brightness"}, {"params", Json{{"brightness", 20}}}}}));
    useFilters({named("Xross1", 71), named("Fantasy", 72), named("ZEDEVAZ", 73), recipe});
    using Build = std::function<FiltersManager::Group(const FiltersManager::SourceImage&)>;
    struct Row {
        const char* what;
        Build build;
        std::size_t pictures;  // of the photo's own work
    } table[] = {
        {"a static look that needs none",
         [&](const FiltersManager::SourceImage& image) { return look("ZEDEVAZ", 97, 0, image); },
         0},
        {"a recipe look",
         [&](const FiltersManager::SourceImage& image) {
             return manager().filterGroupWithFilter(*recipe, 0, image->size(), image, 0);
         },
         0},
        // Fantasy's two masks (its overlays are not installed here).
        {"a look whose part comes later",
         [&](const FiltersManager::SourceImage& image) { return look("Fantasy", 97, 0, image); },
         2},
    };
    auto& cache = SourceImageTextureCache::shared();
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        cache.removeAllObjects();
        OverlayTextureCache::shared().removeAllObjects();
        const auto image = tonedPhoto(97, 83);

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        GPUImageContext::backgroundQueue().async([released] { released.wait(); });
        std::promise<void> done;
        FiltersManager::preparePhotoLooks(image, [&] { done.set_value(); });
        auto finished = done.get_future();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (cache.count() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(cache.count(), 1u) << "the preparation is inside Xross1's part";

        std::promise<graphics::Image> during;
        auto drawn = during.get_future();
        FiltersManager::Group asking;
        std::thread render([&] {
            asking = row.build(image);
            during.set_value(asking ? looktest::render(asking, *image) : graphics::Image());
        });
        // A hang guard only: a render that waited for the preparation would wait for ever.
        const bool rendered = drawn.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        EXPECT_TRUE(rendered) << "the render waited for the preparation";
        EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "the preparation was still stopped";
        release.set_value();
        render.join();
        finished.wait();
        if (!rendered)
            continue;
        const auto asked = drawn.get();
        const auto group = row.build(image);
        ASSERT_TRUE(group);
        const auto after = looktest::render(group, *image);
        ASSERT_EQ(asked.width(), 97);
        ASSERT_EQ(asked.height(), 83);
        ASSERT_EQ(after.width(), asked.width());
        ASSERT_EQ(after.height(), asked.height());
        EXPECT_EQ(std::memcmp(asked.data(), after.data(), after.stride() * after.height()), 0);
        EXPECT_EQ(cache.count(), 2u) << "Xross1's part and Fantasy's, each made once";
        ASSERT_EQ(asking->imagePictures().size(), row.pictures);
        ASSERT_EQ(group->imagePictures().size(), row.pictures);
        for (std::size_t i = 0; i < row.pictures; ++i)
            EXPECT_EQ(asking->imagePictures()[i]->framebufferForOutput(),
                      group->imagePictures()[i]->framebufferForOutput())
                << "the preparation kept what the render made";
    }
}

}  // namespace

namespace {

// What the editor starts when a photo arrives: its analyses, whose highlight points are
// stored, and meanwhile the looks' work from its pixels, then the stars at those points; `done`
// once, when all of it has finished.
TEST_F(StaticLooksTest, APhotosPreparationAnalysesItAndPreparesItsLooks) {
    useFilters({looktest::lookFilter(
                    {{"identifier", 81}, {"staticFilter", "Xross1"}, {"directoryName", "pkg"}}),
                looktest::lookFilter(
                    {{"identifier", 82}, {"staticFilter", "Xross3"}, {"directoryName", "pkg"}})});
    manager().setLastImageHighlightPoints({{1, 1, 1}});
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    // Dark, with four white pixels: whatever white point the analysis finds (215 to 255), they
    // are five levels or more above its threshold, and nothing else reaches it.
    graphics::Image pixels = looktest::solid(640, 640, {30, 40, 50});
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 12; ++x)
            std::fill_n(pixels.pixel(x, y), 4, std::uint8_t(255));
    const auto image = std::make_shared<const graphics::Image>(std::move(pixels));
    std::atomic<int> calls{0};
    std::promise<void> done;
    FiltersManager::preparePhoto(image, [&] {
        if (++calls == 1)
            done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const auto points = manager().lastImageHighlightPoints();
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, (FiltersManager::HighlightPoints{
                           {10, 20, 5}, {11, 20, 5}, {10, 21, 5}, {11, 21, 5}}));
    EXPECT_EQ(cache.count(), 2u) << "Xross1's streaks and Xross3's stars";
    GPUImageContext::waitForProcessingQueue();
    EXPECT_EQ(calls, 1);

    // Nothing to prepare: done at once.
    bool empty = false;
    FiltersManager::preparePhoto(nullptr, [&] { empty = true; });
    EXPECT_TRUE(empty);
}

}  // namespace
