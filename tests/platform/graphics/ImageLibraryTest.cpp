/*
 * Checks which file a bare image name picks for the screen scale and the language, and how the
 * library shares, decodes and gives back the pixels. Tests write small pictures into a sandbox
 * folder, ask for them by name, and tell from the width or the red byte which file answered. The
 * library root and the screen scale are state shared by the whole program, so the fixture sets
 * both before a test and puts them back after it.
 */
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageLibrary.h"
#include "support/TestFixture.h"

using namespace graphics;

namespace {

class ImageLibraryTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the library points into the sandbox
        // only between the two.
        Fixture::SetUp();
        root_ = sandbox() / "images";
        // An ofstream creates no folders, so the subfolder must exist before a test writes
        // "tabbar/home.png".
        std::filesystem::create_directories(root_ / "tabbar");
        ImageLibrary::shared().setRoot(root_);
        savedScale_ = Context::screenScale();
        Context::setScreenScale(2);
    }
    void TearDown() override {
        Context::setScreenScale(savedScale_);
        ImageLibrary::shared().setRoot(foundation::Bundle::main().resourcePath() / "images");
        Fixture::TearDown();
    }
    // A PNG of `width` × 1 whose first pixel's red channel tells the files apart.
    void write(const std::string& file, int width, std::uint8_t tag, bool jpeg = false) {
        Image image(width, 1);
        for (int x = 0; x < width; ++x)
            image.pixel(x, 0)[3] = 255;
        // Needs a width of at least 1. JPEG is lossy, so tests that write one check its width and
        // not this tag.
        image.pixel(0, 0)[0] = tag;
        auto bytes = jpeg ? encodeJPEG(image, 1.0) : encodePNG(image);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anyone looks it up.
        std::ofstream(root_ / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::filesystem::path root_;
    double savedScale_ = 2;
};

}  // namespace

TEST_F(ImageLibraryTest, PrefersTheDoubleResolutionFileOnAScale2Screen) {
    write("icon.png", 2, 10);
    write("icon@2x.png", 4, 20);
    write("plain.png", 3, 30);
    // Point width is pixel width over scale: 4 / 2 = 2 for the double file, 3 / 1 = 3 for the
    // plain one.
    struct Case {
        const char* name;
        int width;
        double scale;
        double pointWidth;
    } cases[] = {
        {"icon", 4, 2, 2},  {"icon.png", 4, 2, 2},  {"icon@2x.png", 4, 2, 2},
        {"plain", 3, 1, 3}, {"plain.png", 3, 1, 3},
    };
    for (const auto& c : cases) {
        Image image = Image::named(c.name);
        EXPECT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(image.scale(), c.scale) << c.name;
        EXPECT_EQ(image.pointWidth(), c.pointWidth) << c.name;
    }
    // A window drawn at 1.35 (a laptop's 768 pixels high) draws the 2× file smaller rather
    // than the 1× one larger; at 1 and below the 1× file is the one.
    const struct {
        double screenScale;
        int width;
        double scale;
    } screens[] = {{1.35, 4, 2}, {1.01, 4, 2}, {1, 2, 1}, {0.5, 2, 1}};
    // The same name is asked for again at each scale with the root unchanged, so a picture found
    // for one scale must not answer for another.
    for (const auto& screen : screens) {
        Context::setScreenScale(screen.screenScale);
        EXPECT_EQ(Image::named("icon").width(), screen.width) << screen.screenScale;
        EXPECT_EQ(Image::named("icon").scale(), screen.scale) << screen.screenScale;
    }
}

TEST_F(ImageLibraryTest, FindsJpegsAndSubfolders) {
    write("photo.jpg", 8, 0, true);
    write("tabbar/home.png", 5, 0);
    EXPECT_EQ(Image::named("photo").width(), 8);
    EXPECT_EQ(Image::named("photo.jpg").width(), 8);
    EXPECT_EQ(Image::named("tabbar/home").width(), 5);
}

TEST_F(ImageLibraryTest, MissingOrEscapingNamesGiveAnEmptyImage) {
    write("icon.png", 2, 10);
    std::ofstream(root_ / "broken.png") << "not a png";
    // "../images/icon" leads back to the icon.png that does exist, so it comes out empty only if
    // leaving the root is refused. "icon.gif" shows that a wrong extension is not swapped for the
    // one on disk.
    for (const char* name :
         {"nothing", "nothing.png", "", "../images/icon", "/etc/passwd", "broken", "icon.gif"}) {
        Image image = Image::named(name);
        EXPECT_TRUE(image.empty()) << name;
        EXPECT_EQ(image.size(), (Size{0, 0})) << name;
    }
}

TEST_F(ImageLibraryTest, LanguageVariantWithFallback) {
    write("btn_post.png", 2, 1);
    write("btn_post_ja.png", 2, 2);
    write("btn_post_zh-Hans@2x.png", 2, 3);
    // With "en,ja" there is no English variant, and the plain file (tag 1) wins over the Japanese
    // one further down the list. The zh-Hans variant exists only at double resolution, so language
    // and scale have to be combined to find it.
    struct Case {
        const char* languages;
        const char* name;
        std::uint8_t tag;
    } cases[] = {
        {"ja,en", "btn_post", 2},   {"ja", "btn_post.png", 2}, {"en,ja", "btn_post", 1},
        {"zh-Hans", "btn_post", 3}, {"fr", "btn_post", 1},
    };
    for (const auto& c : cases) {
        foundation::Config::shared().set("languages", c.languages);
        Image image = Image::localizedNamed(c.name);
        // Stops here on an empty image, which has no pixel to read below.
        ASSERT_FALSE(image.empty()) << c.languages;
        EXPECT_EQ(image.pixel(0, 0)[0], c.tag) << c.languages << " " << c.name;
    }
    foundation::Config::shared().set("languages", "ja");
    EXPECT_TRUE(Image::localizedNamed("missing").empty());
}

TEST_F(ImageLibraryTest, NamedImagesShareTheCachedPixelsAndAWriteStaysInItsCopy) {
    write("icon.png", 2, 10);
    Image first = Image::named("icon");
    Image second = Image::named("icon");
    EXPECT_TRUE(first.sharesPixelsWith(second));
    // Writing through a non-const image gives it pixels of its own; the second image and a fresh
    // lookup must both still read 10.
    first.pixel(0, 0)[0] = 99;
    EXPECT_EQ(second.pixel(0, 0)[0], 10);
    EXPECT_EQ(Image::named("icon").pixel(0, 0)[0], 10);
}

// A PNG is decoded on first use, by whichever copy (on whichever thread) looks first: every
// copy sees the decoder's own pixels, and a file whose body is broken gives transparent
// pixels of the size its header promised.
TEST_F(ImageLibraryTest, PngsDecodedOnFirstUseGiveTheDecodersPixelsToEveryCopy) {
    Image picture(37, 5);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            // The factors keep each value within a byte: at most 36 * 7 = 252 and 4 * 40 = 160.
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 40);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 255;
        }
    const auto bytes = encodePNG(picture);
    std::ofstream(root_ / "picture.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep the size
    // readable and lose the picture data.
    std::ofstream(root_ / "cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 40);
    const auto decoded = decodeImageFile(root_ / "picture.png");
    ASSERT_TRUE(decoded);

    Image named = Image::named("picture");
    EXPECT_EQ(named.width(), 37);
    EXPECT_EQ(named.height(), 5);
    // Asking for the width and height above must not have started the decode.
    EXPECT_TRUE(named.isDecodePending());
    std::vector<Image> copies(4, named);
    // Sized before the threads start, so each writes only its own element and needs no lock.
    std::vector<PixelBuffer> seen(copies.size());
    {
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < copies.size(); ++i)
            readers.emplace_back([&, i] { seen[i] = copies[i].pixels(); });
        // Joined before the results are compared, as the threads write into them.
        for (auto& reader : readers)
            reader.join();
    }
    for (const auto& pixels : seen)
        EXPECT_TRUE(pixels == decoded->pixels());
    // Only the copies were read, yet the decode counts for the image they were copied from.
    EXPECT_FALSE(named.isDecodePending());
    EXPECT_TRUE(named.sharesPixelsWith(copies[0]));
    // The stored red here is 0 * 7 = 0, so a 1 in a later lookup would mean the write had reached
    // the cache.
    named.pixel(0, 0)[0] = 1;
    EXPECT_EQ(Image::named("picture").pixel(0, 0)[0], 0);

    Image cut = Image::named("cut");
    EXPECT_EQ(cut.width(), 37);
    EXPECT_EQ(cut.height(), 5);
    EXPECT_TRUE(cut.pixels() == PixelBuffer(37 * 5 * 4, 0));
}

// While the program rests, the pixels only the library holds go back to their files, and come
// back as they were when next looked at; a picture someone holds keeps its pixels, and one
// never looked at costs nothing to begin with.
TEST_F(ImageLibraryTest, AtRestPixelsOnlyTheLibraryHoldsGoBackToTheirFiles) {
    write("held.png", 4, 10);
    write("unheld.png", 8, 20);
    write("unused.png", 2, 30);
    write("photo.jpg", 6, 0, true);
    const Image held = Image::named("held");  // read only: its pixels stay shared
    EXPECT_EQ(held.pixel(0, 0)[0], 10);
    // The temporary image is gone after this statement, which leaves decoded pixels that only the
    // library holds.
    EXPECT_EQ(Image::named("unheld").pixel(0, 0)[0], 20);
    EXPECT_EQ(Image::named("unused").width(), 2);
    EXPECT_EQ(Image::named("photo").width(), 6);  // decoded when asked for: no file to go back to
    auto& library = ImageLibrary::shared();
    // Only the unheld picture counts: 8 pixels of 4 bytes, 32 in all. The held one is in use, and
    // the unused one was asked only for its width.
    EXPECT_EQ(library.releaseUnheldPixels(), 8u * 4);
    EXPECT_EQ(library.releaseUnheldPixels(), 0u);
    EXPECT_TRUE(held.sharesPixelsWith(Image::named("held")));
    Image again = Image::named("unheld");
    EXPECT_EQ(again.width(), 8);
    EXPECT_EQ(again.pixel(0, 0)[0], 20);
    EXPECT_EQ(again.pixel(7, 0)[3], 255);
    // The rest asks the library itself.
    again = Image();
    foundation::MemoryAtRest::giveBack();
    // Zero shows that the call above already released them; otherwise their 32 bytes would be
    // counted here.
    EXPECT_EQ(library.releaseUnheldPixels(), 0u);
    EXPECT_EQ(Image::named("unheld").pixel(0, 0)[0], 20);
}
