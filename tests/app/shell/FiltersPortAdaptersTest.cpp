#include "app/shell/FiltersPortAdapters.h"

#include <memory>

#include <gtest/gtest.h>

#include "app/camera/EditFilters.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/SourceImageTextureCache.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/Image.h"
#include "support/TestFixture.h"

namespace {

class FiltersPortAdaptersTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        foundation::dispatch::waitForGlobalIdle();
        GPUImageContext::waitForProcessingQueue();
        Fixture::TearDown();
    }
};

// The editor's photo is analysed and, meanwhile, what its looks build from it is built: here
// Fantasy's masks, the one entry of the photo's textures.
TEST_F(FiltersPortAdaptersTest, AnalysingThePhotoPreparesItsLooks) {
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters({LirvaneFilter::initWithDictionary(
        {{"identifier", 74}, {"staticFilter", "Fantasy"}, {"directoryName", "pkg"}})});
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    graphics::Image photo(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = photo.pixel(x, y);
            p[0] = p[1] = p[2] = std::uint8_t(4 * x);
            p[3] = 255;
        }
    const auto image = std::make_shared<const graphics::Image>(std::move(photo));
    FiltersPortAdapters::editorFilters()->analyse(image);
    EXPECT_TRUE(
        runUntil([&] { return foundation::dispatch::isGlobalIdle() && cache.count() == 1; }));
}

// Once the photo's highlights are stored, the stars drawn at them are made too: here Xross3's
// layer, the one entry of a full-size photo's textures.
TEST_F(FiltersPortAdaptersTest, StoringThePhotosHighlightsPreparesItsStars) {
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters({LirvaneFilter::initWithDictionary(
        {{"identifier", 75}, {"staticFilter", "Xross3"}, {"directoryName", "pkg"}})});
    auto& cache = SourceImageTextureCache::shared();
    cache.removeAllObjects();
    graphics::Image photo(640, 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 640; ++x) {
            auto* p = photo.pixel(x, y);
            p[0] = p[1] = p[2] = std::uint8_t(x * 255 / 639);
            p[3] = 255;
        }
    const auto image = std::make_shared<const graphics::Image>(std::move(photo));
    FiltersPortAdapters::editorFilters()->analyse(image);
    EXPECT_TRUE(runUntil([&] {
        return foundation::dispatch::isGlobalIdle() && manager.lastImageHighlightPoints() &&
               cache.count() == 1;
    }));
}

}  // namespace
