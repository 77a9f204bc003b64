/*
 * Turns and mirrors bitmaps by copying whole 32-bit pixels into a new image. Both forms of
 * turned() end in one that clips the requested rectangle, sizes the result and picks a mapping for
 * the turn. The mapping goes backwards: for each destination pixel it names the source pixel,
 * counted from the corner of the clipped part, and remap() does the copying.
 */
#include "app/uikit/ImagePixels.h"

#include <algorithm>
#include <cstdint>

namespace ImagePixels {

namespace {

// Copies every destination pixel from the source pixel `at(x, y)` gives, in 32-pixel
// tiles so that the turns that walk the source by columns stay within the cache.
template <class SourceOf>
void remap(const graphics::Image& source, graphics::Image& out, SourceOf at, int originX = 0,
           int originY = 0) {
    // Starts at the part's corner, while rows still step by the full source width: for a width of
    // 100 and a corner at (10, 5) the offset is 510 pixels.
    const auto* src = reinterpret_cast<const std::uint32_t*>(source.data()) +
                      std::size_t(originY) * source.width() + originX;
    auto* dst = reinterpret_cast<std::uint32_t*>(out.data());
    const int sw = source.width();
    const int dw = out.width(), dh = out.height();
    constexpr int kTile = 32;
    for (int ty = 0; ty < dh; ty += kTile) {
        for (int tx = 0; tx < dw; tx += kTile) {
            // Tiles at the right and bottom edges are cut short: a width of 70 gives columns 0 to
            // 31, 32 to 63 and 64 to 69.
            const int yEnd = std::min(dh, ty + kTile), xEnd = std::min(dw, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                std::uint32_t* row = dst + std::size_t(y) * dw;
                for (int x = tx; x < xEnd; ++x) {
                    // The result is not checked, so a mapping must stay inside the part.
                    auto [sx, sy] = at(x, y);
                    row[x] = src[std::size_t(sy) * sw + sx];
                }
            }
        }
    }
}

}  // namespace

graphics::Image turned(const graphics::Image& image, Turn turn) {
    return turned(image, turn, 0, 0, image.width(), image.height());
}

graphics::Image turned(const graphics::Image& image, Turn turn, int x, int y, int width,
                       int height) {
    // Clipping example: x = -10 and width 50 give columns 0 to 39, so 40 remain. The sums use long
    // long because x + width could overflow an int.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = int(std::min<long long>(static_cast<long long>(x) + width, image.width()));
    const int y1 = int(std::min<long long>(static_cast<long long>(y) + height, image.height()));
    if (image.empty() || width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0)
        return {};
    // w and h are the size of the part taken; the source is read from (x0, y0).
    const int w = x1 - x0, h = y1 - y0;
    // Quarter turns exchange the sides: a part of 40 × 30 becomes 30 × 40.
    const bool swaps = turn == Turn::Clockwise || turn == Turn::CounterClockwise ||
                       turn == Turn::ClockwiseMirrored || turn == Turn::CounterClockwiseMirrored;
    graphics::Image out(swaps ? h : w, swaps ? w : h);
    struct P {
        int x, y;
    };
    switch (turn) {
        case Turn::None:
            remap(
                image, out,
                [](int x, int y) {
                    return P{x, y};
                },
                x0, y0);
            break;
        case Turn::Clockwise:
            remap(
                image, out,
                [h](int x, int y) {
                    // With h = 30, destination column 29 reads source row 0, so the top row lands
                    // on the right.
                    return P{y, h - 1 - x};
                },
                x0, y0);
            break;
        case Turn::CounterClockwise:
            remap(
                image, out,
                [w](int x, int y) {
                    // With w = 40, destination row 0 reads source column 39 and row 39 reads
                    // column 0.
                    return P{w - 1 - y, x};
                },
                x0, y0);
            break;
        case Turn::Half:
            remap(
                image, out,
                [w, h](int x, int y) {
                    return P{w - 1 - x, h - 1 - y};
                },
                x0, y0);
            break;
        case Turn::MirrorLeftRight:
            remap(
                image, out,
                [w](int x, int y) {
                    return P{w - 1 - x, y};
                },
                x0, y0);
            break;
        case Turn::MirrorTopBottom:
            remap(
                image, out,
                [h](int x, int y) {
                    return P{x, h - 1 - y};
                },
                x0, y0);
            break;
        case Turn::ClockwiseMirrored:
            remap(
                image, out,
                [](int x, int y) {
                    // Putting h - 1 - x for x in the clockwise mapping cancels the subtraction and
                    // leaves a plain exchange of axes.
                    return P{y, x};
                },
                x0, y0);
            break;
        case Turn::CounterClockwiseMirrored:
            remap(
                image, out,
                [w, h](int x, int y) {
                    // The same substitution in the counter-clockwise mapping gives h - 1 - x as
                    // the source row.
                    return P{w - 1 - y, h - 1 - x};
                },
                x0, y0);
            break;
    }
    return out;
}

}  // namespace ImagePixels
