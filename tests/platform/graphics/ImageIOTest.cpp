#include <sys/resource.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageOrientation.h"
#include "support/TestFixture.h"

using namespace graphics;

namespace {
Image gradient(int w, int h, bool withAlpha) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = 128;
            p[3] = withAlpha ? static_cast<std::uint8_t>((x + y) * 255 / (w + h - 2)) : 255;
        }
    }
    return image;
}
}  // namespace

TEST(ImageIOTest, PngRoundTripIsExact) {
    Image source = gradient(17, 9, true);
    auto bytes = encodePNG(source);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(detectFormat(bytes), ImageFormat::PNG);
    auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 17);
    EXPECT_EQ(decoded->height(), 9);
    EXPECT_EQ(decoded->pixels(), source.pixels());
}

TEST(ImageIOTest, JpegRoundTripIsClose) {
    Image source = gradient(64, 64, false);
    auto bytes = encodeJPEG(source, 0.95);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(detectFormat(bytes), ImageFormat::JPEG);
    auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 64);
    int worst = 0;
    for (std::size_t i = 0; i < source.pixels().size(); ++i) {
        worst = std::max(worst, std::abs(int(source.pixels()[i]) - int(decoded->pixels()[i])));
    }
    EXPECT_LE(worst, 12);
    EXPECT_LT(encodeJPEG(source, 0.1).size(), bytes.size());
}

TEST(ImageIOTest, DamagedOrForeignBytesGiveNothing) {
    auto png = encodePNG(gradient(8, 8, true));
    auto jpeg = encodeJPEG(gradient(8, 8, false), 0.8);
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xFF, 0xD8, 0xFF},
        std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20),
        {'<', 'h', 't', 'm', 'l', '>'},
    };
    for (const auto& bytes : bad)
        EXPECT_FALSE(decodeImage(bytes)) << bytes.size();
    EXPECT_FALSE(decodeImageFile("/nonexistent/file.png"));
    EXPECT_TRUE(encodePNG(Image()).empty());
}

TEST(ImageIOTest, SizesComeFromTheHeaderAndJpegsDecodeReduced) {
    Image source = gradient(203, 120, false);
    auto jpeg = encodeJPEG(source, 0.95);
    auto png = encodePNG(source);
    for (const auto* bytes : {&jpeg, &png}) {
        auto size = imagePixelSize(*bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 203);
        EXPECT_EQ(size->height, 120);
    }
    EXPECT_FALSE(imagePixelSize(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
    EXPECT_FALSE(imagePixelSize(std::vector<std::uint8_t>(png.begin(), png.begin() + 20)));

    // The decoder rounds reduced sizes up; a PNG and unknown reductions come whole.
    const struct {
        const std::vector<std::uint8_t>* bytes;
        int reduction, width, height;
    } cases[] = {{&jpeg, 1, 203, 120}, {&jpeg, 2, 102, 60},  {&jpeg, 4, 51, 30},
                 {&jpeg, 8, 26, 15},   {&jpeg, 3, 203, 120}, {&png, 4, 203, 120}};
    for (const auto& c : cases) {
        auto decoded = decodeImageReduced(*c.bytes, c.reduction);
        ASSERT_TRUE(decoded) << c.reduction;
        EXPECT_EQ(decoded->width(), c.width) << c.reduction;
        EXPECT_EQ(decoded->height(), c.height) << c.reduction;
    }
    // A quarter-size decode still shows the same picture.
    auto quarter = decodeImageReduced(jpeg, 4);
    const auto* p = quarter->pixel(40, 20);
    EXPECT_NEAR(p[0], 40 * 4 * 255 / 202, 10);
    EXPECT_NEAR(p[1], 20 * 4 * 255 / 119, 10);
}

// The reduction asked of the decoder for a side of `length` pixels that must keep `atLeast`: at
// each reduction's edge, with lengths that divide by it and lengths that do not, where the
// decoder's rounding up keeps one pixel more than a division would.
TEST(ImageIOTest, TheReductionForASideIsTheLargestThatKeepsWhatIsAskedFor) {
    const struct {
        int length, atLeast, reduction;
    } cases[] = {
        {800, 100, 8},                 // 1/8 divides: 100 exactly
        {800, 101, 4},                 // one more than 1/8 keeps
        {801, 101, 8},                 // 1/8 of 801 is 101 pixels, rounded up
        {801, 102, 4}, {400, 100, 4},  // 1/4 divides
        {400, 101, 2}, {401, 101, 4},  // 1/4 of 401 is 101
        {401, 102, 2}, {200, 100, 2},  // 1/2 divides
        {200, 101, 1}, {201, 101, 2},  // 1/2 of 201 is 101
        {201, 102, 1}, {100, 100, 1},  // the full size, dividing by every reduction
        {101, 101, 1},                 // and dividing by none
        {100, 101, 1},                 // more than there is: the full size is the most there is
        {1, 1, 8},                     // a single pixel stays one at every reduction
        {0, 0, 8},                     // nothing asked for
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeReductionFor(c.length, c.atLeast), c.reduction)
            << c.length << " pixels keeping " << c.atLeast;
    }
}

TEST(ImageIOTest, ARegionDecodesOnlyAroundItAndMatchesTheWholePicture) {
    Image source = gradient(400, 300, false);
    auto jpeg = encodeJPEG(source, 0.95);
    for (int reduction : {1, 2}) {
        auto whole = decodeImageReduced(jpeg, reduction);
        ASSERT_TRUE(whole);
        const PixelRect region{61 / reduction, 77 / reduction, 100 / reduction, 90 / reduction};
        PixelRect origin;
        auto part = decodeImageRegion(jpeg, reduction, region, &origin);
        ASSERT_TRUE(part) << reduction;
        // Whole blocks around the region, starting on or before it.
        EXPECT_LE(origin.x, region.x);
        EXPECT_EQ(origin.y, region.y);
        EXPECT_GE(origin.x + origin.width, region.x + region.width);
        EXPECT_EQ(origin.height, region.height);
        EXPECT_EQ(part->width(), origin.width);
        EXPECT_EQ(part->height(), origin.height);
        int worst = 0;
        for (int y = 0; y < region.height; ++y) {
            for (int x = 0; x < region.width; ++x) {
                const auto* a = part->pixel(region.x - origin.x + x, y);
                const auto* b = whole->pixel(region.x + x, region.y + y);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            }
        }
        EXPECT_LE(worst, 2) << reduction;
    }
    // Clipped to the picture; nothing when it lies outside; a PNG comes whole.
    PixelRect origin;
    auto clipped = decodeImageRegion(jpeg, 1, {350, 250, 100, 100}, &origin);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(origin.y + origin.height, 300);
    EXPECT_EQ(origin.x + origin.width, 400);
    EXPECT_FALSE(decodeImageRegion(jpeg, 1, {500, 0, 10, 10}, &origin));
    auto png = decodeImageRegion(encodePNG(source), 4, {10, 10, 5, 5}, &origin);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 400);
    EXPECT_EQ(origin.x, 0);
}

namespace {

enum class JpegKind { Baseline, Progressive, Arithmetic, ArithmeticProgressive };

// A small real JPEG of the given kind, made with the library itself.
std::vector<std::uint8_t> jpegOf(JpegKind kind, const Image& image) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (kind == JpegKind::Progressive || kind == JpegKind::ArithmeticProgressive)
        jpeg_simple_progression(&info);
    if (kind == JpegKind::Arithmetic || kind == JpegKind::ArithmeticProgressive)
        info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixel(0, int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// The same bytes with the frame header claiming another size.
std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> jpeg, unsigned width,
                                        unsigned height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const std::uint8_t marker = jpeg[i + 1];
        if (jpeg[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
            marker != 0xC8 && marker != 0xCC) {
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

const JpegKind kEveryKind[] = {JpegKind::Baseline, JpegKind::Progressive, JpegKind::Arithmetic,
                               JpegKind::ArithmeticProgressive};

}  // namespace

TEST(ImageIOTest, EveryJpegKindIsCheckedForSizeBeforeDecoding) {
    for (JpegKind kind : kEveryKind) {
        SCOPED_TRACE(int(kind));
        const auto small = jpegOf(kind, gradient(16, 16, false));
        ASSERT_TRUE(decodeImage(small));
        // A few hundred bytes claiming 60,000 × 60,000 pixels: refused from the header, where
        // a progressive picture used to buffer gigabytes of coefficients first.
        const auto huge = declaringSize(small, 60000, 60000);
        EXPECT_LT(huge.size(), 1000u);
        EXPECT_FALSE(decodeImage(huge));
        // The caller's own limit counts the same way.
        EXPECT_FALSE(decodeImage(small, 16 * 16 - 1));
        EXPECT_TRUE(decodeImage(small, 16 * 16));
    }
    const auto png = encodePNG(gradient(16, 16, true));
    EXPECT_FALSE(decodeImage(png, 16 * 16 - 1));
    EXPECT_TRUE(decodeImage(png, 16 * 16));
}

// A JPEG decoded at a fraction of its size a band of rows at a time holds only what it decodes,
// and is limited by that: a phone's photo of more pixels than the limit is read reduced. One whose
// decoder keeps every coefficient until its last scan (progressive) is limited by what it
// declares, and so is a whole decode, which holds the declared picture. At the limit itself and a
// pixel under it (the pictures claim 64 × 64 pixels; their data, of 16 × 16, is padded out).
TEST(ImageIOTest, AReducedJpegIsLimitedByWhatItDecodesAndHolds) {
    const struct {
        JpegKind kind;
        int reduction;
        std::uint64_t maximumPixels;
        bool decodes;
    } cases[] = {
        {JpegKind::Baseline, 2, 32 * 32, true},
        {JpegKind::Baseline, 2, 32 * 32 - 1, false},
        {JpegKind::Baseline, 8, 8 * 8, true},
        {JpegKind::Baseline, 8, 8 * 8 - 1, false},
        {JpegKind::Baseline, 1, 64 * 64, true},
        {JpegKind::Baseline, 1, 64 * 64 - 1, false},
        {JpegKind::Progressive, 8, 64 * 64, true},
        {JpegKind::Progressive, 8, 64 * 64 - 1, false},
        {JpegKind::ArithmeticProgressive, 8, 64 * 64 - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " at 1/" + std::to_string(c.reduction) +
                     " within " + std::to_string(c.maximumPixels));
        const auto bytes = declaringSize(jpegOf(c.kind, gradient(16, 16, false)), 64, 64);
        DecodeFailure failure{};
        const auto image = decodeImageReduced(bytes, c.reduction, &failure, c.maximumPixels);
        EXPECT_EQ(image.has_value(), c.decodes);
        EXPECT_EQ(failure, c.decodes ? DecodeFailure::None : DecodeFailure::TooLarge);
        if (image) {
            EXPECT_EQ(image->width(), 64 / c.reduction);
        }
        // A region holds only its rows and columns.
        PixelRect origin;
        const auto part =
            decodeImageRegion(bytes, c.reduction, {0, 0, 4, 4}, &origin, &failure, c.maximumPixels);
        EXPECT_EQ(part.has_value(), c.decodes || c.kind == JpegKind::Baseline);
    }
    // The check decides as a whole decode does, whatever it reads at.
    DecodeFailure failure{};
    const auto bytes = declaringSize(jpegOf(JpegKind::Baseline, gradient(16, 16, false)), 64, 64);
    EXPECT_FALSE(checkImage(bytes, 64 * 64 - 1, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);
    EXPECT_TRUE(checkImage(bytes, 64 * 64, &failure));
}

// The refusal comes from the header alone: no decoding work is done for a picture that is too
// large, which would take seconds and gigabytes for 60,000 × 60,000 pixels (the time and the
// memory asked for here are far below that, and far above a header's read).
TEST(ImageIOTest, ARefusedPictureCostsNoDecoding) {
    auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<long>(usage.ru_maxrss);
    };
    for (JpegKind kind : kEveryKind) {
        SCOPED_TRACE(int(kind));
        const auto huge = declaringSize(jpegOf(kind, gradient(16, 16, false)), 60000, 60000);
        const long peakBefore = peakKiB();
        const std::clock_t start = std::clock();
        EXPECT_FALSE(decodeImage(huge));
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(seconds, 1.0);
        EXPECT_LT(peakKiB() - peakBefore, 256 * 1024) << "KiB more at the peak";
    }
}

TEST(ImageIOTest, AJpegThatEndsEarlyIsAFailedDecode) {
    for (JpegKind kind : kEveryKind) {
        SCOPED_TRACE(int(kind));
        const auto whole = jpegOf(kind, gradient(64, 64, false));
        ASSERT_TRUE(decodeImage(whole));
        // Cut in the middle of the picture's data: never a picture padded with grey.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
        EXPECT_FALSE(decodeImage(cut));
        // The data ending where the end marker should be counts the same.
        const std::vector<std::uint8_t> noEnd(whole.begin(), whole.end() - 2);
        EXPECT_FALSE(decodeImage(noEnd));
    }
    // 700 bytes of a picture that claims 2048 × 2048: refused, not padded into 16 MB.
    auto header = declaringSize(jpegOf(JpegKind::Baseline, gradient(64, 64, false)), 2048, 2048);
    header.resize(700);
    EXPECT_FALSE(decodeImage(header));
}

namespace {

// Pixels with fine noise (so that every coefficient matters) and, when asked, alpha from
// fully transparent to opaque.
Image noisy(int w, int h, bool withAlpha, unsigned seed) {
    Image image(w, h);
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 7 + next() % 32) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 5 + next() % 32) & 0xFF);
            p[2] = static_cast<std::uint8_t>(next());
            p[3] = withAlpha ? static_cast<std::uint8_t>(next()) : 255;
        }
    }
    return image;
}

struct ReferenceError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The plain way to make a JPEG of a straight-alpha picture: each row composited over black
// into RGB, one row at a time, into the library's memory destination.
std::vector<std::uint8_t> referenceJPEG(const Image& image, int quality) {
    jpeg_compress_struct info{};
    ReferenceError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<ReferenceError*>(c->err)->jump, 1);
    };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(image.width()) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* src = image.pixel(0, static_cast<int>(info.next_scanline));
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] =
                    static_cast<std::uint8_t>((src[x * 4 + c] * src[x * 4 + 3] + 127) / 255);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// The plain way to decode: one RGBA row at a time, at 1/`reduction`.
std::vector<std::uint8_t> referenceDecode(const std::vector<std::uint8_t>& bytes, int reduction) {
    jpeg_decompress_struct info{};
    ReferenceError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<ReferenceError*>(c->err)->jump, 1);
    };
    std::vector<std::uint8_t> out;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(reduction);
    jpeg_start_decompress(&info);
    out.resize(std::size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// A JPEG made by the library directly: grey or colour, with a given chroma sampling, baseline
// or progressive.
std::vector<std::uint8_t> libraryJPEG(const Image& image, bool grey, int sampling,
                                      bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    if (grey)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    else
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = sampling;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixel(0, static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace

// The encoder hands the library whole RGBA rows (or premultiplied bands of them): its bytes
// must stay those of the plain row-by-row RGB encoding, opaque or not, at any size.
TEST(ImageIOTest, JpegBytesAreThoseOfThePlainRgbEncoding) {
    struct Case {
        int w, h;
        bool alpha;
        double quality;
    };
    const Case cases[] = {{67, 45, false, 0.9},  {67, 45, true, 0.9},   {1, 1, false, 0.9},
                          {1, 1, true, 1.0},     {16, 33, true, 0.3},   {640, 48, false, 0.9},
                          {301, 17, true, 0.75}, {200, 150, false, 0.0}};
    for (const auto& c : cases) {
        const Image image = noisy(c.w, c.h, c.alpha, unsigned(c.w * 31 + c.h));
        const int q = std::max(1, static_cast<int>(c.quality * 100.0 + 0.5));
        EXPECT_EQ(encodeJPEG(image, c.quality), referenceJPEG(image, q))
            << c.w << "×" << c.h << (c.alpha ? " with alpha" : "") << " at " << c.quality;
    }
}

// The decoder reads many rows a call into the picture; the pixels must be those of one row a
// call, for every kind of JPEG and every reduction.
TEST(ImageIOTest, JpegPixelsAreThoseOfTheRowByRowDecoding) {
    const Image image = noisy(203, 121, false, 5);
    struct Kind {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Kind kinds[] = {{"ours", encodeJPEG(image, 0.9)},
                          {"grey", libraryJPEG(image, true, 1, false)},
                          {"4:4:4", libraryJPEG(image, false, 1, false)},
                          {"4:2:0 progressive", libraryJPEG(image, false, 2, true)}};
    for (const auto& kind : kinds) {
        for (int reduction : {1, 2, 4, 8}) {
            auto decoded = reduction == 1 ? decodeImage(kind.bytes)
                                          : decodeImageReduced(kind.bytes, reduction);
            ASSERT_TRUE(decoded) << kind.name;
            const auto expected = referenceDecode(kind.bytes, reduction);
            EXPECT_TRUE(std::equal(decoded->pixels().begin(), decoded->pixels().end(),
                                   expected.begin(), expected.end()))
                << kind.name << " at 1/" << reduction;
        }
    }
}

// A JPEG read from its file as the decoder goes gives the pixels the same decode gives from its
// bytes (whole and turned, reduced, a region), refuses the same file cut short, and reads nothing
// but JPEGs.
TEST(ImageIOTest, AJpegReadFromItsFileDecodesAsFromItsBytes) {
    const auto folder = testsupport::makeTemporaryFolder("jpeg-file");
    const auto bytes = libraryJPEG(noisy(203, 121, false, 9), false, 2, false);
    const auto write = [&](const char* name, std::span<const std::uint8_t> data) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return folder / name;
    };
    const auto file = write("photo.jpg", bytes);
    const auto same = [](const std::optional<Image>& a, const std::optional<Image>& b) {
        return a && b && a->width() == b->width() && a->height() == b->height() &&
               a->pixels() == b->pixels();
    };
    EXPECT_TRUE(same(decodeJpegFileUpright(file, ImageOrientation::Turned90),
                     decodeImageUpright(bytes, ImageOrientation::Turned90)));
    for (int reduction : {1, 2, 4, 8}) {
        SCOPED_TRACE(reduction);
        EXPECT_TRUE(
            same(decodeJpegFileReduced(file, reduction), decodeImageReduced(bytes, reduction)));
        PixelRect fromFile, fromBytes;
        const PixelRect region{5, 7, 9, 11};
        EXPECT_TRUE(same(decodeJpegFileRegion(file, reduction, region, &fromFile),
                         decodeImageRegion(bytes, reduction, region, &fromBytes)));
        EXPECT_EQ(fromFile.x, fromBytes.x);
        EXPECT_EQ(fromFile.width, fromBytes.width);
    }
    const auto cut = write("cut.jpg", std::span(bytes).first(bytes.size() * 2 / 3));
    DecodeFailure failure{};
    EXPECT_FALSE(decodeJpegFileReduced(cut, 2, &failure));
    EXPECT_EQ(failure, DecodeFailure::Damaged);
    const auto png = encodePNG(gradient(8, 8, false));
    EXPECT_FALSE(decodeJpegFileReduced(write("picture.png", png), 1, &failure));
    EXPECT_EQ(failure, DecodeFailure::NotAPicture);
    EXPECT_FALSE(decodeJpegFileReduced(folder / "missing.jpg", 1, &failure));
    EXPECT_EQ(failure, DecodeFailure::None);
    std::filesystem::remove_all(folder);
}
