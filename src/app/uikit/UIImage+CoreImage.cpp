/*
 * Cuts encoded shots, BGRA video frames and ready images down to squares. Shots and frames share
 * one route: Resize::calculateSqaureCropRect places the square on the unturned bitmap, a Turn is
 * picked from orientation and camera, and ImagePixels::turned crops and turns together. The
 * overload with a side follows the same route in the pixel grid of a reduced decode, then scales
 * the result. The two ForSquare functions crop about the exact centre instead and do no turning.
 */
#include "app/uikit/UIImage+CoreImage.h"

#include <algorithm>
#include <cmath>

#include "app/uikit/ImagePixels.h"
#include "app/uikit/UIImage+Resize.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace CoreImage {

namespace {

using ImagePixels::Turn;

// The shot's square crop, turned, in one pass over the pixels.
graphics::Image squareOfShot(const graphics::Image& image, double scale, Turn turn) {
    // The rectangle takes x as the long axis, so it has to be worked out on the bitmap before any
    // turn.
    graphics::Rect r =
        Resize::calculateSqaureCropRect({double(image.width()), double(image.height())}, scale);
    return ImagePixels::turned(image, turn, int(r.x()), int(r.y()), int(r.width()),
                               int(r.height()));
}

// Orientation 1 and unlisted values share the default quarter turn. In landscape the front variant
// is the back one flipped top to bottom, since a half turn followed by that flip equals a
// left-right mirror.
Turn shotTurn(long orientation, bool front) {
    switch (orientation) {
        case 2:
            return front ? Turn::CounterClockwiseMirrored : Turn::CounterClockwise;
        case 3:
            return front ? Turn::MirrorTopBottom : Turn::None;
        case 4:
            return front ? Turn::MirrorLeftRight : Turn::Half;
        default:
            return front ? Turn::ClockwiseMirrored : Turn::Clockwise;
    }
}

// Unlike shotTurn, this never mirrors, and an unlisted orientation leaves the frame unturned. The
// front camera only swaps the two landscape results.
Turn videoTurn(long orientation, bool front) {
    switch (orientation) {
        case 1:
            return Turn::Clockwise;
        case 2:
            return Turn::CounterClockwise;
        case 3:
            return front ? Turn::Half : Turn::None;
        case 4:
            return front ? Turn::None : Turn::Half;
        default:
            return Turn::None;
    }
}

}  // namespace

graphics::Image imageFromOriginalData(std::span<const std::uint8_t> data, double scale,
                                      long orientation, bool front) {
    auto decoded = graphics::decodeImage(data);
    if (!decoded || decoded->empty())
        return {};
    return squareOfShot(*decoded, scale, shotTurn(orientation, front));
}

graphics::Image imageFromOriginalData(std::span<const std::uint8_t> data, double scale,
                                      long orientation, bool front, int side) {
    // The pixel size is enough to plan the crop, so the picture itself is decoded only once the
    // needed part is known.
    const auto size = graphics::imagePixelSize(data);
    if (!size || side <= 0)
        return {};
    const graphics::Rect crop =
        Resize::calculateSqaureCropRect({double(size->width), double(size->height)}, scale);
    const int reduction = graphics::decodeReductionFor(int(crop.width()), side);
    // The crop in the reduced picture's pixels (the decoder rounds its size up); only that
    // part, with a pixel to spare, is decoded.
    const double fx = double((size->width + reduction - 1) / reduction) / size->width;
    // The ratio uses the rounded-up size and not plain 1 / reduction: a height of 1001 at
    // reduction 4 becomes 251 pixels, so fy is 251 / 1001.
    const double fy = double((size->height + reduction - 1) / reduction) / size->height;
    const int x = int(std::lround(crop.x() * fx)), y = int(std::lround(crop.y() * fy));
    const int w = int(std::lround(crop.width() * fx)), h = int(std::lround(crop.height() * fy));
    graphics::PixelRect origin;
    auto decoded =
        graphics::decodeImageRegion(data, reduction, {x - 1, y - 1, w + 2, h + 2}, &origin);
    if (!decoded || decoded->empty())
        return {};
    // x and y count from the corner of the whole reduced picture, but the decoded part begins at
    // origin. With x = 97 and origin.x = 96 the crop starts at column 1 of the decoded part.
    auto square = ImagePixels::turned(*decoded, shotTurn(orientation, front), x - origin.x,
                                      y - origin.y, w, h);
    if (square.empty())
        return {};
    return square.resized(side, side, graphics::InterpolationQuality::High);
}

graphics::Image imageFromVideoBuffer(const std::uint8_t* bgra, int width, int height,
                                     std::size_t bytesPerRow, double scale, long orientation,
                                     bool front) {
    // Rows may be longer than width · 4 bytes because of padding, but a shorter row would make the
    // copy below read past its end.
    if (!bgra || width <= 0 || height <= 0 || bytesPerRow < std::size_t(width) * 4)
        return {};
    graphics::Image frame(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bgra + std::size_t(y) * bytesPerRow;
        std::uint8_t* out = frame.pixel(0, y);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            // Red and blue change places, as the frame stores BGRA and the image RGBA.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    return squareOfShot(frame, scale, videoTurn(orientation, front));
}

graphics::Image imageFromImageForSquare(const graphics::Image& image, double scale) {
    if (image.empty())
        return {};
    int w = image.width(), h = image.height();
    graphics::Image square = image;
    if (w != h) {
        int side = std::min(w, h);
        square = w > h ? image.cropped((w - h) / 2, 0, side, side)
                       : image.cropped(0, (h - w) / 2, side, side);
    }
    // The source's scale is dropped so that the square's point size equals its pixel size.
    square.setScale(1);
    if (scale != 1 && scale > 0) {
        double side = square.width();
        double part = side / scale;
        // A side of 1000 at scale 2 keeps 500 pixels starting at 500 − 250 = 250 on both axes.
        double at = side / 2 - side / (2 * scale);
        square = square.cropped(int(at), int(at), int(part), int(part));
    }
    return square;
}

graphics::Image imageFromShotDataForSquare(std::span<const std::uint8_t> data, double scale) {
    auto decoded = graphics::decodeImage(data);
    if (!decoded)
        return {};
    return imageFromImageForSquare(*decoded, scale);
}

}  // namespace CoreImage
