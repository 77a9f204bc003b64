/*
 * Draws small pictures in memory, sends them through GPU stages and compares single pixels within
 * a tolerance. Pictures reach the filters either directly, through render(), or by name, once a
 * fixture method has written them as PNG files. LookFixture redirects the shared image library to
 * a folder in the sandbox for the length of a test and puts the old root back afterwards. A
 * derived fixture has to call LookFixture::SetUp() before it adds images, because the folder is
 * chosen there.
 */
#pragma once

// Helpers for the tests of looks: filters from list entries, a package folder and an
// application image folder of pictures drawn here, and renders through a group.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "platform/foundation/FileManager.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageOutput.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageLibrary.h"
#include "support/TestFixture.h"

namespace looktest {

// Channels are ints so that sums and differences in tests do not wrap as bytes would. Alpha
// defaults to 255, so {60, 60, 60} is an opaque grey.
struct RGBA8 {
    int r, g, b, a = 255;
};

// Pixels x0 ≤ x < x1 of every row set to one colour.
inline void fill(graphics::Image& image, int x0, int x1, RGBA8 c) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // The cast keeps the low eight bits, so channels have to be within 0 to 255: 256 would
            // be stored as 0.
            p[0] = std::uint8_t(c.r);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.b);
            p[3] = std::uint8_t(c.a);
        }
    }
}

inline graphics::Image solid(int width, int height, RGBA8 c) {
    graphics::Image image(width, height);
    fill(image, 0, width, c);
    return image;
}

// Left half one colour, right half another.
inline graphics::Image halves(int width, int height, RGBA8 left, RGBA8 right) {
    graphics::Image image = solid(width, height, left);
    // Integer division gives the extra column of an odd width to the right side: at width 5 the
    // left has 2 columns and the right 3.
    fill(image, width / 2, width, right);
    return image;
}

inline RGBA8 at(const graphics::Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline void expectColour(const graphics::Image& image, int x, int y, RGBA8 expected, int tolerance,
                         const std::string& what = {}) {
    // A fatal assertion leaves just this function, before the pixel is read; the calling test
    // carries on. It also requires the return type to be void.
    ASSERT_FALSE(image.empty()) << what;
    const RGBA8 got = at(image, x, y);
    EXPECT_NEAR(got.r, expected.r, tolerance) << what << " red at " << x << "," << y;
    EXPECT_NEAR(got.g, expected.g, tolerance) << what << " green at " << x << "," << y;
    EXPECT_NEAR(got.b, expected.b, tolerance) << what << " blue at " << x << "," << y;
    EXPECT_NEAR(got.a, expected.a, tolerance) << what << " alpha at " << x << "," << y;
}

inline void writePNG(const std::filesystem::path& path, const graphics::Image& image) {
    // Package folders do not exist until a test writes its first picture into them.
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = graphics::encodePNG(image);
    ASSERT_TRUE(foundation::FileManager::writeToFile(bytes, path, true));
}

// What a picture renders (premultiplied, as the pipeline holds it).
inline graphics::Image pictureImage(const std::shared_ptr<GPUImagePicture>& picture) {
    // A missing picture becomes a default image, so the caller can go on to its own checks without
    // handling null.
    if (!picture)
        return {};
    picture->processImage();
    return picture->imageFromCurrentFramebuffer();
}

// The image through `stage` (a filter or a group).
template <class Stage>
graphics::Image render(const std::shared_ptr<Stage>& stage, const graphics::Image& image) {
    auto picture = std::make_shared<GPUImagePicture>(image);
    // The stage is used both as an input and as an output, so it is converted explicitly to each
    // base. It has to be attached before the picture is processed, or it receives nothing.
    picture->addTarget(std::shared_ptr<GPUImageInput>(stage));
    picture->processImage();
    auto result = std::shared_ptr<GPUImageOutput>(stage)->imageFromCurrentFramebuffer();
    // Detaches the stage after its result has been read, leaving it free for another picture.
    picture->removeAllTargets();
    return result;
}

inline std::shared_ptr<LirvaneFilter> lookFilter(const Json& entry) {
    auto filter = LirvaneFilter::initWithDictionary(entry);
    // Not a fatal assertion, because those cannot be used in a function that returns a value.
    // After a failure the null filter still goes back to the caller.
    EXPECT_TRUE(filter);
    return filter;
}

// A filter of one variant with these steps.
inline std::shared_ptr<LirvaneFilter> recipeFilter(const Json& steps,
                                                   const std::string& directory = {},
                                                   bool face = false) {
    // The face key is written even when false, whereas an empty directory name is left out below.
    Json entry = {{"identifier", 900},
                  {"recipes", Json::array({Json{{"recipe", steps}, {"face", face}}})}};
    if (!directory.empty())
        entry["directoryName"] = directory;
    return lookFilter(entry);
}

// A test with its own application images and a package folder "pkg" of the filter
// engine's layout (C/filters/low/pkg/11/normal and face).
class LookFixture : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        images_ = sandbox() / "app-images";
        std::filesystem::create_directories(images_);
        // Has to be read before the new root is set, or TearDown() would restore the sandbox
        // folder instead.
        previousRoot_ = graphics::ImageLibrary::shared().root();
        graphics::ImageLibrary::shared().setRoot(images_);
        // The cache is shared by the whole process, so an overlay loaded by an earlier test could
        // otherwise turn up under the same name.
        OverlayTextureCache::shared().removeAllObjects();
    }
    void TearDown() override {
        // Queued GPU work must end before the image root changes and the fixture is taken down
        // beneath it.
        GPUImageContext::waitForProcessingQueue();
        graphics::ImageLibrary::shared().setRoot(previousRoot_);
        testsupport::Fixture::TearDown();
    }

    FiltersManager& manager() { return FiltersManager::sharedManager(); }
    // An application image (1×).
    void addAppImage(const std::string& name, const graphics::Image& image) {
        writePNG(images_ / name, image);
        // Comes after the write, so that a lookup made earlier under this name cannot hide the new
        // picture.
        graphics::ImageLibrary::shared().clearCache();
    }
    std::filesystem::path packageFolder(bool face = false) const {
        return std::filesystem::path(FileNameManager::sharedManager().getFilterFullPath("pkg")) /
               (face ? "face" : "normal");
    }
    void addPackageImage(const std::string& name, const graphics::Image& image, bool face = false) {
        writePNG(packageFolder(face) / name, image);
    }
    // The list goes to the shared manager, whose entries the index paths in the tests refer to.
    void useFilters(FiltersManager::FilterList list) { manager().setFilters(std::move(list)); }

  private:
    std::filesystem::path images_;
    std::filesystem::path previousRoot_;
};

}  // namespace looktest
