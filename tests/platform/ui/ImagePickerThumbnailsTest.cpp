// The picker's thumbnails: read one after another in the order the screen wants them, only what
// it still wants; kept within their bytes; a photo that cannot be read kept as why; all let go.

#include "platform/ui/ImagePickerThumbnails.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "support/PhotoFixtures.h"

namespace {

namespace fs = std::filesystem;
using ui::ImagePickerThumbnails;

class ImagePickerThumbnailsTest : public uitest::UiFixture {
  protected:
    // `count` photos in an album, "0.jpg" the first; "bad.jpg" cut short after them when asked.
    std::vector<media::PhotoAsset> album(int count, bool withBroken = false) {
        const fs::path folder = media::PhotoLibrary::shared().folder() / "Holiday";
        const auto bytes = graphics::encodeJPEG(graphics::Image(40, 30), 0.9);
        for (int i = 0; i < count; ++i) {
            const fs::path file = folder / (std::to_string(i) + ".jpg");
            testsupport::photos::writePhoto(file, bytes);
            fs::last_write_time(file,
                                fs::file_time_type::clock::now() - std::chrono::minutes(60 - i));
        }
        if (withBroken)
            testsupport::photos::writePhoto(
                folder / "bad.jpg", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 200));
        return media::PhotoLibrary::shared().assets("Holiday");
    }
    static std::string nameOf(const media::PhotoAsset& asset) { return asset.file.stem().string(); }
};

TEST_F(ImagePickerThumbnailsTest, WhatTheScreenNoLongerWantsIsNotRead) {
    const auto photos = album(10);
    auto thumbnails = std::make_shared<ImagePickerThumbnails>(std::size_t(1) << 30);
    std::vector<std::string> read;
    thumbnails->setReadHandler([&](const media::PhotoAsset& a) { read.push_back(nameOf(a)); });
    // The first is read at once; the screen then moves on to two others.
    thumbnails->want(photos);
    EXPECT_TRUE(thumbnails->reading());
    thumbnails->want({photos[7], photos[3], photos[7]});
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(read, (std::vector<std::string>{"0", "7", "3"}));
    EXPECT_FALSE(thumbnails->kept(photos[5]));
    ASSERT_TRUE(thumbnails->kept(photos[7]));
    EXPECT_EQ(thumbnails->kept(photos[7])->image.width(), ImagePickerThumbnails::kSide);
    // What is kept is not read again.
    thumbnails->want({photos[3], photos[5]});
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(read, (std::vector<std::string>{"0", "7", "3", "5"}));
    EXPECT_EQ(thumbnails->keptBytes(), 4 * ImagePickerThumbnails::kBytesEach);
}

// Within the limit at the limit itself; past it the one used least recently goes. A photo that
// cannot be read is kept as why, at a few bytes.
TEST_F(ImagePickerThumbnailsTest, ItKeepsWithinItsBytesAndKeepsWhyAPhotoCannotBeRead) {
    const auto photos = album(3, true);
    ASSERT_EQ(photos.size(), 4u);
    auto thumbnails = std::make_shared<ImagePickerThumbnails>(
        2 * ImagePickerThumbnails::kBytesEach + ImagePickerThumbnails::kFailureBytes);
    thumbnails->want({photos[0], photos[1], photos[3]});
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(thumbnails->keptBytes(), thumbnails->byteLimit());
    const auto broken = thumbnails->kept(photos[3]);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->image.empty());
    EXPECT_EQ(broken->failure, "the picture is damaged or cut short");
    thumbnails->want({photos[2]});
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_FALSE(thumbnails->kept(photos[0])) << "the least recently used went";
    EXPECT_TRUE(thumbnails->kept(photos[1]));
    EXPECT_TRUE(thumbnails->kept(photos[2]));
    EXPECT_LE(thumbnails->keptBytes(), thumbnails->byteLimit());
}

TEST_F(ImagePickerThumbnailsTest, LettingGoDropsAReadUnderWay) {
    const auto photos = album(2);
    auto thumbnails = std::make_shared<ImagePickerThumbnails>(std::size_t(1) << 30);
    int read = 0;
    thumbnails->setReadHandler([&](const media::PhotoAsset&) { ++read; });
    thumbnails->want(photos);
    thumbnails->releaseAll();
    EXPECT_FALSE(thumbnails->reading());
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(read, 0);
    EXPECT_EQ(thumbnails->keptBytes(), 0u);
}

}  // namespace
