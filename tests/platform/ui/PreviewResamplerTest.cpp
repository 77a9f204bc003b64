/*
 * Checks the resampler that crops, scales, turns and mirrors a frame of four-byte pixels, against
 * a slow reference worked out here in real numbers. shapes() supplies sizes in eight orientations,
 * noiseBytes() repeatable frames, and run() one pass through a fresh resampler. upright() and
 * expected() give the right value for one channel of one pixel. The tests compare passes with that
 * reference, with each other across instruction sets, and whole pictures with bands of rows. A
 * resampler is prepared with a shape before it resamples.
 */
#include "platform/ui/PreviewResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Shape = ui::PreviewResampler::Shape;
using Instructions = ui::PreviewResampler::Instructions;

// Holds the instruction limit for a scope. The limit is shared by all resamplers, so the
// destructor raises it to Avx512 again, whichever way the scope is left. It does not restore an
// earlier limit, so two of these must not be nested.
struct Limit {
    explicit Limit(Instructions widest) { ui::PreviewResampler::limitInstructions(widest); }
    ~Limit() { ui::PreviewResampler::limitInstructions(Instructions::Avx512); }
};

// The same seed gives the same bytes, so a failure can be repeated. Each byte is the low eight
// bits of one random number.
std::vector<std::uint8_t> noiseBytes(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
    for (auto& byte : pixels)
        byte = std::uint8_t(random());
    return pixels;
}

// A new resampler for each call means that no tables from an earlier shape can affect the result.
// Both buffers are packed, four bytes a pixel with no padding between rows.
std::vector<std::uint8_t> run(const Shape& shape, const std::vector<std::uint8_t>& frame) {
    ui::PreviewResampler resampler;
    resampler.prepare(shape);
    std::vector<std::uint8_t> out(std::size_t(shape.outputWidth) * std::size_t(shape.outputHeight) *
                                  4);
    resampler.resample(frame.data(), out.data());
    return out;
}

// Channel c of the upright frame's pixel (x, y): the frame read along the axes the shape names.
double upright(const Shape& s, const std::vector<std::uint8_t>& frame, int x, int y, int c) {
    // Sizes as seen upright: in a turned frame the upright width runs along the frame's height.
    const int across = s.turned ? s.frameHeight : s.frameWidth;
    const int down = s.turned ? s.frameWidth : s.frameHeight;
    // Mirroring is done in upright coordinates, before the axes are swapped. For a turned frame 12
    // wide and 16 high with reverseAcross, upright (3, 2) gives a = 16 - 1 - 3 = 12 and b = 2, so
    // it is read from row 12, column 2.
    const int a = s.reverseAcross ? across - 1 - x : x;
    const int b = s.reverseDown ? down - 1 - y : y;
    const int column = s.turned ? b : a, row = s.turned ? a : b;
    return frame[(std::size_t(row) * std::size_t(s.frameWidth) + std::size_t(column)) * 4 +
                 std::size_t(c)];
}

// The picture as a bilinear sampling of the region at its pixels' centres, in real numbers.
double expected(const Shape& s, const std::vector<std::uint8_t>& frame, int x, int y, int c) {
    const int width = s.turned ? s.frameHeight : s.frameWidth;
    const int height = s.turned ? s.frameWidth : s.frameHeight;
    // Maps the centre of output pixel i to a position in the region; the last 0.5 turns a centre
    // back into an index. With start 2.5, length 30 and 27 outputs, pixel 0 lands at 2.5 + 0.556 -
    // 0.5 = 2.556, between columns 2 and 3. Clamping repeats the edge pixels where a centre falls
    // outside the frame, as in the enlarged one-pixel-wide case.
    auto at = [](double start, double length, int count, int i, int size) {
        return std::clamp(start + (i + 0.5) * length / count - 0.5, 0.0, double(size - 1));
    };
    const double u = at(s.regionX, s.regionWidth, s.outputWidth, x, width);
    const double v = at(s.regionY, s.regionHeight, s.outputHeight, y, height);
    const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    // On the last column or row the neighbour would lie outside the frame. The fraction is 0
    // there, so repeating the pixel changes nothing but keeps the read in range.
    const int u1 = std::min(u0 + 1, width - 1), v1 = std::min(v0 + 1, height - 1);
    const double fu = u - u0, fv = v - v0;
    auto p = [&](int px, int py) { return upright(s, frame, px, py, c); };
    // Blends across on both rows first, then between the two rows.
    return (p(u0, v0) * (1 - fu) + p(u1, v0) * fu) * (1 - fv) +
           (p(u0, v1) * (1 - fu) + p(u1, v1) * fu) * fv;
}

std::string describe(const Shape& s) {
    std::ostringstream out;
    out << s.frameWidth << "x" << s.frameHeight << (s.turned ? " turned" : "")
        << (s.reverseAcross ? " reverse-across" : "") << (s.reverseDown ? " reverse-down" : "")
        << " region " << s.regionX << "," << s.regionY << " " << s.regionWidth << "x"
        << s.regionHeight << " to " << s.outputWidth << "x" << s.outputHeight;
    return out.str();
}

// Upright frames and pictures of sizes that are and are not multiples of the groups the pass works
// in (4 and 8 pixels), reduced, enlarged, cropped and whole.
std::vector<Shape> shapes() {
    std::vector<Shape> out;
    const struct {
        int w, h;
        double rx, ry, rw, rh;
        int ow, oh;
    } sizes[] = {
        {16, 12, 0, 0, 16, 12, 16, 12},    // pixel for pixel
        {9, 7, 0, 0, 9, 7, 9, 7},          // odd, pixel for pixel
        {1, 5, 0, 0, 1, 5, 3, 2},          // one pixel wide
        {35, 21, 2.5, 1, 30, 18, 27, 16},  // cropped and reduced by 0.9
        {40, 30, 0, 0, 40, 30, 23, 17},    // reduced by more
        {13, 11, 1, 0.5, 9, 9, 17, 17},    // enlarged
        {96, 72, 0, 12, 72, 72, 64, 64},   // the camera's frame at a tenth
        {24, 20, 2, 2, 20, 14, 20, 14},    // cropped, pixel for pixel
    };
    for (const auto& z : sizes)
        for (int flags = 0; flags < 8; ++flags) {
            Shape s;
            // The three low bits choose the orientation, so 5 is turned and reverse-down. Eight
            // sizes in eight orientations make 64 shapes.
            s.turned = flags & 1, s.reverseAcross = flags & 2, s.reverseDown = flags & 4;
            // The sizes are upright: turned, the frame's sides trade places.
            s.frameWidth = s.turned ? z.h : z.w, s.frameHeight = s.turned ? z.w : z.h;
            // The region and the output are given upright already, so unlike the frame's sides
            // they are not swapped.
            s.regionX = z.rx, s.regionY = z.ry, s.regionWidth = z.rw, s.regionHeight = z.rh;
            s.outputWidth = z.ow, s.outputHeight = z.oh;
            out.push_back(s);
        }
    return out;
}

TEST(PreviewResamplerTest, EachPixelIsTheBilinearSampleOfTheRegionTurnedAndMirrored) {
    unsigned seed = 1;
    for (const Shape& s : shapes()) {
        // A new seed for each shape gives different noise, yet the same noise on each run of the
        // test.
        const auto frame = noiseBytes(s.frameWidth, s.frameHeight, seed++);
        const auto out = run(s, frame);
        int wrong = 0;
        double worst = 0;
        for (int y = 0; y < s.outputHeight; ++y)
            for (int x = 0; x < s.outputWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The reference is a double, so the difference is signed and cannot wrap as
                    // bytes would.
                    const double off = std::abs(
                        out[(std::size_t(y) * std::size_t(s.outputWidth) + std::size_t(x)) * 4 +
                            std::size_t(c)] -
                        expected(s, frame, x, y, c));
                    worst = std::max(worst, off);
                    // The weights are in 128ths: at most a level off each way, and a half for
                    // the rounding.
                    wrong += off > 2.5;
                }
        // Bad channels are counted and reported once for each shape, with the largest error,
        // instead of flooding the output with a message per byte.
        EXPECT_EQ(wrong, 0) << describe(s) << " worst " << worst;
    }
}

TEST(PreviewResamplerTest, PixelForPixelThePictureIsACopyOfTheFrame) {
    unsigned seed = 100;
    for (const Shape& s : shapes()) {
        // Keeps the shapes whose region has the output's size and starts on a whole pixel. There
        // each sample falls exactly on a pixel, both fractions are 0, and equality can be asked
        // for without a tolerance. Three of the sizes pass, in all eight orientations.
        if (s.regionWidth != s.outputWidth || s.regionHeight != s.outputHeight ||
            s.regionX != std::floor(s.regionX) || s.regionY != std::floor(s.regionY))
            continue;
        const auto frame = noiseBytes(s.frameWidth, s.frameHeight, seed++);
        const auto out = run(s, frame);
        int wrong = 0;
        for (int y = 0; y < s.outputHeight; ++y)
            for (int x = 0; x < s.outputWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    wrong +=
                        out[(std::size_t(y) * std::size_t(s.outputWidth) + std::size_t(x)) * 4 +
                            std::size_t(c)] !=
                        upright(s, frame, int(s.regionX) + x, int(s.regionY) + y, c);
        EXPECT_EQ(wrong, 0) << describe(s);
    }
}

TEST(PreviewResamplerTest, EveryInstructionSetMakesTheSameBytes) {
    unsigned seed = 200;
    for (const Shape& s : shapes()) {
        const auto frame = noiseBytes(s.frameWidth, s.frameHeight, seed++);
        std::vector<std::uint8_t> portable;
        {
            // The limit lives through both the preparing and the resampling inside run(), and ends
            // with this block before the next one is set.
            Limit limit(Instructions::Portable);
            portable = run(s, frame);
        }
        for (const Instructions widest :
             {Instructions::Sse2, Instructions::Avx2, Instructions::Avx512}) {
            Limit limit(widest);
            EXPECT_EQ(run(s, frame), portable) << describe(s) << " instructions " << int(widest);
        }
    }
}

// One resampler takes frames of one shape after another, then of another shape.
TEST(PreviewResamplerTest, ANewShapeTakesNewTables) {
    // Turned, the 30x20 frame is 20x30 upright; the region is all of it, and the output is half
    // its size.
    Shape small;
    small.frameWidth = 30, small.frameHeight = 20, small.turned = true;
    small.regionWidth = 20, small.regionHeight = 30;
    small.outputWidth = 10, small.outputHeight = 15;
    Shape large = small;
    // Turned, this frame is 44 wide and 60 high upright, so the region's rows 8 to 52 fit inside
    // it.
    large.frameWidth = 60, large.frameHeight = 44, large.reverseDown = true;
    large.regionY = 8, large.regionWidth = 44, large.regionHeight = 44;
    large.outputWidth = 41, large.outputHeight = 41;
    ui::PreviewResampler resampler;
    // The order covers a repeated shape, a change to a larger one and a return to the first. Each
    // result must equal that of a fresh resampler, so tables left from the shape before would
    // show.
    for (const Shape& s : {small, small, large, small}) {
        const auto frame = noiseBytes(s.frameWidth, s.frameHeight, unsigned(s.outputWidth));
        resampler.prepare(s);
        EXPECT_EQ(resampler.shape(), s);
        std::vector<std::uint8_t> out(std::size_t(s.outputWidth) * std::size_t(s.outputHeight) * 4);
        resampler.resample(frame.data(), out.data());
        EXPECT_EQ(out, run(s, frame)) << describe(s);
    }
}

// Rows from one to another (the part of a picture that shows) come out as the whole pass makes
// them, in every instruction set, and the other rows are left as they were.
TEST(PreviewResamplerTest, ABandOfRowsIsMadeAsTheWholePictureMakesItAndNothingElse) {
    unsigned seed = 300;
    for (const Shape& s : shapes()) {
        const auto frame = noiseBytes(s.frameWidth, s.frameHeight, seed++);
        const auto whole = run(s, frame);
        // The first row is included and the end is not: for a height of 12 the third band is rows
        // 4 to 8. The last band is empty and must write nothing.
        const int rows[][2] = {{0, s.outputHeight},
                               {0, 1},
                               {s.outputHeight / 3, 2 * s.outputHeight / 3 + 1},
                               {s.outputHeight - 1, s.outputHeight},
                               {2, 2}};
        for (const Instructions widest : {Instructions::Portable, Instructions::Sse2,
                                          Instructions::Avx2, Instructions::Avx512}) {
            Limit limit(widest);
            for (const auto& [first, end] : rows) {
                ui::PreviewResampler resampler;
                resampler.prepare(s);
                // The buffer starts filled with 7, so a write outside the band shows up as a
                // changed byte, save where the noise happens to give 7.
                std::vector<std::uint8_t> out(whole.size(), 7);
                resampler.resample(frame.data(), out.data(), first, end);
                const std::size_t rowBytes = std::size_t(s.outputWidth) * 4;
                int wrong = 0;
                for (int y = 0; y < s.outputHeight; ++y) {
                    const bool made = y >= first && y < end;
                    for (std::size_t i = 0; i < rowBytes; ++i) {
                        const std::size_t at = std::size_t(y) * rowBytes + i;
                        wrong += out[at] != (made ? whole[at] : 7);
                    }
                }
                EXPECT_EQ(wrong, 0) << describe(s) << " rows " << first << " to " << end
                                    << " instructions " << int(widest);
            }
        }
    }
}

}  // namespace
