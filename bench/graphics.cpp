/*
 * Times text measuring, JPEG and PNG coding, partly alone and partly against other libraries on
 * the same bytes. The inputs are generated from fixed seeds or read from the application's bundle,
 * and are prepared before the timed loops. The text benchmarks come in pairs that differ in
 * whether the layout cache is cleared in each round. In the peer benchmarks PeerTurns times each
 * side's work within a round and reports at the end; they are compiled only when the peer's
 * library is there. Where pixels are compared, this happens between the turns and ends up in the
 * same_pixels counter.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>
#ifdef LIRVANE_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif
#ifdef LIRVANE_HAVE_STB_IMAGE
#include <stb/stb_image.h>
#endif
#ifdef LIRVANE_HAVE_SPNG
#include <spng.h>
#endif

#include "PeerTurns.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Memory.h"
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
    // The C++ standard fixes the numbers that mt19937 gives for a seed. They are reduced with %
    // and not with a distribution, whose results may differ between standard libraries, so the
    // texts are the same everywhere.
    std::mt19937 random(12345);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string text;
        // Two to seven phrases, since random() % 6 gives 0 to 5.
        int parts = 2 + int(random() % 6);
        for (int p = 0; p < parts; ++p) {
            // No separator before the first phrase. About one in three of the others starts a new
            // line, so that the layout meets hard breaks as well as wrapped lines.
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

// A photograph stand-in (640 × 640 unless told): smooth gradients with fine noise, which costs
// a codec about what a real photo does.
Image photo(int width = 640, int height = 640) {
    // Needs a height of at least 2, because the green ramp divides by height - 1.
    Image image(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            // From -12 to 11, drawn once per pixel and added to all three colours.
            int noise = int(random() % 24) - 12;
            p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(x / 60.0)) + noise, 0, 255));
            // The ramp reaches both ends of the range, so the clamp matters here: in the last row
            // 255 + 11 = 266 would wrap round to 10 in a byte.
            p[1] = std::uint8_t(std::clamp(int(y * 255 / (height - 1)) + noise, 0, 255));
            p[2] =
                std::uint8_t(std::clamp(int(128 + 90 * std::cos((x + y) / 90.0)) + noise, 0, 255));
            // Opaque everywhere, so writePng can leave the alpha out without changing the picture,
            // and decoders that return RGBA have to give 255 here too.
            p[3] = 255;
        }
    return image;
}

// Made during static initialisation, before main runs. The text benchmarks share it, so a layout
// cached by a warm-up is asked for again with the same font.
const Font kFont = Font::systemFont(14);

// Heights of 1,000 posts at width 300, every text laid out afresh.
void BM_MeasurePostsUncached(benchmark::State& state) {
    auto texts = postTexts(1000);
    // Whatever the first measurement has to set up falls outside the timing.
    TextLayout::measure("warm up", kFont, {300, TextLayout::unlimited});
    for (auto _ : state) {
        // Without this, rounds after the first would find the layouts of the round before.
        // Clearing is part of the measured time.
        TextLayout::clearCache();
        double total = 0;
        for (const auto& t : texts)
            total += TextLayout::measure(t, kFont, {300, TextLayout::unlimited}).size.height;
        benchmark::DoNotOptimize(total);
    }
    // Counts posts, so that the report gives posts per second next to the time for the whole set.
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MeasurePostsUncached)->Unit(benchmark::kMillisecond);

// The same heights asked again, as a table asks while scrolling.
void BM_MeasurePostsCached(benchmark::State& state) {
    auto texts = postTexts(1000);
    // Fills the cache before the timing. The figures stand for cached layouts only as long as the
    // cache can hold the whole set, up to 1,000 different texts at this width.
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
    // Lays out the same mixed text once, so that the first use of its Latin and Japanese glyphs is
    // not timed.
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
    // Puts the layout into the cache; the loop never clears it, so each round asks for a text
    // measured before.
    TextLayout::measure(text, kFont, {300, TextLayout::unlimited});
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::measure(text, kFont, {300, TextLayout::unlimited}));
}
BENCHMARK(BM_MeasureOnePostCached)->Unit(benchmark::kMicrosecond);

void BM_JpegEncode640(benchmark::State& state) {
    Image image = photo();
    // The argument is a percentage, because benchmark arguments are integers: 90 becomes 0.9.
    double quality = state.range(0) / 100.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = encodeJPEG(image, quality);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    // The size of the last encoding; the picture and the quality do not change within a run. It is
    // reported because speeds are fairly compared only at like sizes.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_JpegEncode640)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

// The pictures the first screen draws (the welcome screen's buttons, the bars and the tab
// bar's icons), decoded from their bytes: ours, then libpng's own reading of the same bytes
// into RGBA, as a peer. With the program's allocator settings, so that the buffers are reused
// as in the program rather than mapped afresh each time.
std::vector<std::vector<std::uint8_t>> firstScreenPictures() {
    foundation::tuneAllocator();
    static const char* names[] = {"c_welcome_btn_facebook_OFF",
                                  "c_welcome_btn_twitter_OFF",
                                  "c_welcome_btn_lirvane_ON",
                                  "bar_top",
                                  "bar_feed_on",
                                  "bar_feed_icon02",
                                  "bar_category",
                                  "bar_category_icon02",
                                  "bar_news",
                                  "bar_news_icon02",
                                  "bar_profile",
                                  "bar_profile_icon02",
                                  "bar_camera",
                                  "bar_camera_icon",
                                  "tabbar_badge_bg"};
    std::vector<std::vector<std::uint8_t>> pictures;
    const auto folder = foundation::Bundle::main().resourcePath() / "images";
    for (const char* name : names) {
        FILE* file = std::fopen((folder / (std::string(name) + "@2x.png")).c_str(), "rb");
        if (!file)
            continue;
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        // fread returns 0 at the end of the file, which ends the loop; a last, shorter chunk is
        // added with its real length.
        while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file))
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
        pictures.push_back(std::move(bytes));
    }
    return pictures;
}

void BM_PngDecodeFirstScreen(benchmark::State& state) {
    const auto pictures = firstScreenPictures();
    // Without pictures the loop would time nothing and still report a very good figure.
    if (pictures.empty()) {
        state.SkipWithError("no pictures in the bundle");
        return;
    }
    for (auto _ : state) {
        for (const auto& bytes : pictures) {
            auto image = decodeImage(bytes);
            benchmark::DoNotOptimize(image);
        }
    }
    // The time is for the whole set, so it has to be read together with this number.
    state.counters["pictures"] = double(pictures.size());
}
BENCHMARK(BM_PngDecodeFirstScreen)->Unit(benchmark::kMicrosecond);

void BM_PngDecodeFirstScreenLibpng(benchmark::State& state) {
    const auto pictures = firstScreenPictures();
    for (auto _ : state) {
        for (const auto& bytes : pictures) {
            png_image image{};
            // libpng refuses the structure if the version is not set before the first call.
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
                continue;
            // Set between the two calls: beginning to read fills in the size and the file's own
            // format, and the format chosen here decides both the conversion and what
            // PNG_IMAGE_SIZE gives, width × height × 4 bytes for RGBA.
            image.format = PNG_FORMAT_RGBA;
            std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
            // A row stride of 0 means rows packed without gaps, which is the layout PNG_IMAGE_SIZE
            // has allowed for.
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels);
        }
    }
}
BENCHMARK(BM_PngDecodeFirstScreenLibpng)->Unit(benchmark::kMicrosecond);

void BM_JpegDecode640(benchmark::State& state) {
    // Encoded once before the loop, so only the decoding is timed.
    auto data = encodeJPEG(photo(), 0.9);
    for (auto _ : state) {
        auto image = decodeImage(data);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_JpegDecode640)->Unit(benchmark::kMillisecond);

#ifdef LIRVANE_HAVE_TURBOJPEG
// Against libjpeg-turbo's own TurboJPEG interface on the same pixels, the two taking turns
// (budget 1.05). Arguments: width, height. Each side makes a fresh buffer per picture, as an
// application does.
void BM_JpegEncodeAgainstTurboJPEG(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Image image = photo(w, h);
    tjhandle turbo = tjInitCompress();
    PeerTurns turns({"turbojpeg"});
    for (auto _ : state) {
        std::vector<std::uint8_t> ours;
        turns.ourTurn([&] { ours = encodeJPEG(image, 0.9); });
        // A null pointer makes TurboJPEG allocate the output buffer itself during the call, so the
        // allocation counts in its turn as ours does in encodeJPEG.
        unsigned char* theirs = nullptr;
        unsigned long size = 0;
        turns.theirTurn([&] {
            // A pitch of 0 stands for packed rows of w × 4 bytes. The quality of 90 matches the
            // 0.9 given to encodeJPEG.
            tjCompress2(turbo, image.data(), w, 0, h, TJPF_RGBA, &theirs, &size, TJSAMP_420, 90, 0);
        });
        // Freed after the turn, and our vector goes at the end of the round, so neither side's
        // release is timed.
        tjFree(theirs);
    }
    tjDestroy(turbo);
    turns.report(state);
}
BENCHMARK(BM_JpegEncodeAgainstTurboJPEG)
    ->Args({640, 640})
    ->Args({3264, 2448})
    ->Unit(benchmark::kMillisecond);

void BM_JpegDecodeAgainstTurboJPEG(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto data = encodeJPEG(photo(w, h), 0.9);
    tjhandle turbo = tjInitDecompress();
    PeerTurns turns({"turbojpeg"});
    bool same = true;
    for (auto _ : state) {
        std::optional<Image> ours;
        turns.ourTurn([&] { ours = decodeImage(data); });
        unsigned char* theirs = nullptr;
        turns.theirTurn([&] {
            // Allocated inside the turn, because decodeImage also makes its buffer within its own.
            theirs = static_cast<unsigned char*>(std::malloc(std::size_t(w) * h * 4));
            tjDecompress2(turbo, data.data(), data.size(), theirs, w, 0, h, TJPF_RGBA, 0);
        });
        // Stays false once a round has differed or our decoding has failed; the check of ours
        // comes first, so an empty optional is never read. The comparison runs outside both turns.
        same = same && ours && std::equal(ours->pixels().begin(), ours->pixels().end(), theirs);
        std::free(theirs);
    }
    tjDestroy(turbo);
    turns.report(state);
    state.counters["same_pixels"] = same ? 1 : 0;
}
BENCHMARK(BM_JpegDecodeAgainstTurboJPEG)
    ->Args({640, 640})
    ->Args({3264, 2448})
    ->Unit(benchmark::kMillisecond);
#endif

#if defined(LIRVANE_HAVE_STB_IMAGE) && defined(LIRVANE_HAVE_SPNG)
// A picture written by libpng with the given rows' filters (PNG_FILTER_* or PNG_ALL_FILTERS for
// its own choice per row), as RGB or RGBA, in libpng's chunks of 8 KB.
std::vector<std::uint8_t> writePng(const Image& image, bool alpha, int filters) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, at any of the calls below. The
    // structures are then released and the result is an empty vector, which callers have to
    // expect.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng hands over the file piece by piece, and each piece is appended to out through the
    // pointer registered here. out therefore has to live until png_write_end has returned.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The 0 is PNG's only standard filter method. The mask picks the row filters: a single one
    // forces that filter, several let libpng choose row by row.
    png_set_filter(png, 0, filters);
    png_write_info(png, info);
    // The image's rows have four bytes per pixel in either case. For RGB this makes libpng skip
    // the fourth; without it, the alpha bytes would be read as colours. It has to come after
    // png_write_info, so that the header is written as plain RGB.
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    // libpng copies the row before it filters it, so the const image behind the cast is not
    // changed.
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixel(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The kinds of PNG the fast path takes, each as one set of files.
std::vector<std::vector<std::uint8_t>> pngKind(int kind) {
    // The numbers are the benchmark's arguments and the indexes into kPngKinds, so a new kind
    // needs its label at the same place. 6 has no case of its own and goes to the default.
    switch (kind) {
        case 0:
            return {writePng(photo(), false, PNG_FILTER_SUB)};
        case 1:
            return {writePng(photo(), false, PNG_FILTER_AVG)};
        case 2:
            return {writePng(photo(), false, PNG_FILTER_PAETH)};
        case 3:
            return {writePng(photo(), false, PNG_FILTER_UP)};
        case 4:
            return {writePng(photo(2048, 2048), true, PNG_ALL_FILTERS)};
        case 5:
            // About 11 MB, in more than a thousand chunks.
            return {writePng(photo(2560, 2560), false, PNG_ALL_FILTERS)};
        case 7: {
            // The end chunk's checksum damaged: nothing of the picture is lost, and the peers
            // show it.
            auto file = writePng(photo(), false, PNG_FILTER_SUB);
            // The last four bytes of a PNG are the checksum of its end chunk, so flipping one bit
            // of the last byte spoils only that. The check guards back() when writePng has
            // returned nothing.
            if (!file.empty())
                file.back() ^= 1;
            return {file};
        }
        default: {
            // Every picture of the application.
            std::vector<std::vector<std::uint8_t>> files;
            const auto folder = foundation::Bundle::main().resourcePath() / "images";
            // The order of the files is not defined, which does not matter here, as each round
            // reads them all. A missing folder throws.
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().extension() != ".png")
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                files.emplace_back(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            }
            return files;
        }
    }
}

// Indexed by the kind, so the order follows pngKind and the eight entries match the range 0 to 7
// the benchmark is registered with.
const char* const kPngKinds[] = {"RGB 640² Sub",
                                 "RGB 640² Average",
                                 "RGB 640² Paeth",
                                 "RGB 640² Up",
                                 "RGBA 2048² adaptive",
                                 "RGB 2560² adaptive (large file)",
                                 "the application's pictures",
                                 "RGB 640² Sub, the end's checksum damaged"};

// Reading PNG against stb_image and libspng on the same bytes, taking turns (budget: at most
// 0.6 × stb_image on every kind the fast path takes). Each side makes a fresh buffer per picture.
void BM_PngDecodeAgainstPeers(benchmark::State& state) {
    // Called before the files are made, so that the buffers of this run come from the allocator as
    // the program sets it.
    foundation::tuneAllocator();
    const int kind = int(state.range(0));
    state.SetLabel(kPngKinds[kind]);
    const auto files = pngKind(kind);
    // The place of a name is its number: peerTurn(1) below belongs to spng, and theirTurn to the
    // first name.
    PeerTurns turns({"stb_image", "spng"});
    bool same = true;
    std::size_t bytes = 0;
    for (const auto& file : files)
        bytes += file.size();
    for (auto _ : state) {
        for (const auto& file : files) {
            std::optional<Image> ours;
            turns.ourTurn([&] { ours = decodeImage(file); });
            stbi_uc* theirs = nullptr;
            int width = 0, height = 0, channels = 0;
            turns.theirTurn([&] {
                // The last argument asks for four channels whatever the file has, so the result
                // can be compared with our RGBA byte by byte.
                theirs = stbi_load_from_memory(file.data(), int(file.size()), &width, &height,
                                               &channels, 4);
            });
            // The application's own pictures are not compared, so for kind 6 same_pixels stays 1
            // and says nothing. The other kinds all come from photo(), which is opaque everywhere.
            if (kind != 6)
                same = same && ours && theirs &&
                       std::equal(ours->pixels().begin(), ours->pixels().end(), theirs);
            stbi_image_free(theirs);
            turns.peerTurn(1, [&] {
                spng_ctx* context = spng_ctx_new(0);
                spng_set_png_buffer(context, file.data(), file.size());
                std::size_t size = 0;
                // spng returns 0 for success. Only then is the size known and a buffer made for
                // it; a file it cannot read costs it just the attempt.
                if (spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
                    void* pixels = std::malloc(size);
                    spng_decode_image(context, pixels, size, SPNG_FMT_RGBA8, 0);
                    benchmark::DoNotOptimize(pixels);
                    std::free(pixels);
                }
                spng_ctx_free(context);
            });
        }
    }
    turns.report(state);
    state.counters["files"] = double(files.size());
    // Megabytes of 1,000,000 bytes, summed over the compressed files of the kind and counted once,
    // not per round.
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["same_pixels"] = same ? 1 : 0;
}
BENCHMARK(BM_PngDecodeAgainstPeers)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
