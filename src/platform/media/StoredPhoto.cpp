/*
 * Learns a picture's format, stored size and orientation from the start of its file, then decodes
 * it whole, reduced or in part on request. Opening comes first and settles whether the bytes are
 * kept; later decodes use those bytes or go back to the file. Reduced and partial decodes work in
 * the directions of the stored picture and apply no orientation, so callers map an upright part to
 * stored pixels beforehand and turn the result afterwards. Only the full upright decode does the
 * turning itself.
 */
#include "platform/media/StoredPhoto.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/HeifDecoder.h"
#include "platform/graphics/WebpDecoder.h"

namespace media {
namespace {

using graphics::ImageFormat;

constexpr std::size_t kHeadBytes = std::size_t(1) << 20;

// The size a file's header gives, in the stored picture's own directions.
std::optional<graphics::PixelSize> storedSizeOf(std::span<const std::uint8_t> bytes,
                                                ImageFormat format) {
    // Unknown falls through to no size; open turns that format away before asking.
    switch (format) {
        case ImageFormat::JPEG:
        case ImageFormat::PNG:
            return graphics::imagePixelSize(bytes);
        case ImageFormat::WebP:
            return graphics::webpPixelSize(bytes);
        case ImageFormat::HEIC:
            return graphics::heifPixelSize(bytes);
        case ImageFormat::Unknown:
            break;
    }
    return std::nullopt;
}

// A PNG is taken as upright: no orientation is looked for in it.
graphics::ImageOrientation orientationOf(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::JPEG)
        return graphics::jpegOrientation(bytes);
    if (format == ImageFormat::WebP)
        return graphics::webpOrientation(bytes);
    if (format == ImageFormat::HEIC)
        return graphics::heifOrientation(bytes);
    return graphics::ImageOrientation::Upright;
}

}  // namespace

StoredPhoto::StoredPhoto(std::filesystem::path file, std::vector<std::uint8_t> bytes,
                         ImageFormat format, graphics::PixelSize stored,
                         graphics::ImageOrientation orientation)
    : file_(std::move(file)),
      bytes_(std::move(bytes)),
      format_(format),
      stored_(stored),
      orientation_(orientation) {}

// `failure` starts as None and is set only for NotAPicture or Damaged. A file that cannot be
// opened or read again therefore returns nothing with None, which lets a caller tell a reading
// problem from a bad picture.
std::optional<StoredPhoto> StoredPhoto::open(const std::filesystem::path& file,
                                             graphics::DecodeFailure* failure) {
    if (failure)
        *failure = graphics::DecodeFailure::None;
    // A JPEG's header, and its tables and EXIF data (64 KB at most) before it, lie within the
    // first megabyte of any photo, as a PNG's or a WebP's header does.
    std::vector<std::uint8_t> head(kHeadBytes + 1);
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::nullopt;
        in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
        // A file shorter than the buffer ends the read early, so the count of bytes read, not the
        // stream's state, gives the length.
        head.resize(std::size_t(in.gcount()));
    }
    // The buffer holds one byte more than kHeadBytes: a file of exactly 1048576 bytes counts as
    // whole, while one byte more shows that the head may be only a part.
    bool whole = head.size() <= kHeadBytes;
    const ImageFormat format = graphics::detectFormat(head);
    if (format == ImageFormat::Unknown) {
        if (failure)
            *failure = graphics::DecodeFailure::NotAPicture;
        return std::nullopt;
    }
    // A HEIC's boxes may lie anywhere in it, and a JPEG's header may stand behind a long comment:
    // then the whole file is read.
    auto stored = whole || format != ImageFormat::HEIC ? storedSizeOf(head, format) : std::nullopt;
    // Only a partial head earns a second try. When the whole file was already in hand, a missing
    // size is final and counts as damage.
    if (!stored && !whole) {
        auto bytes = foundation::FileManager::contentsAtPath(file);
        if (!bytes)
            return std::nullopt;
        head = std::move(*bytes);
        whole = true;
        stored = storedSizeOf(head, format);
    }
    if (!stored) {
        if (failure)
            *failure = graphics::DecodeFailure::Damaged;
        return std::nullopt;
    }
    // Must be read before `head` is moved into the object below.
    const auto orientation = orientationOf(head, format);
    // The file is kept when it was read whole; else a JPEG is read as it is decoded, and another
    // picture read whole then.
    return StoredPhoto(file, whole ? std::move(head) : std::vector<std::uint8_t>(), format, *stored,
                       orientation);
}

// The span points either into bytes_ or into the caller's `read`, so both this object and that
// vector must outlive it. Empty bytes_ means that nothing was kept, and the file is then read anew
// on each call.
std::optional<std::span<const std::uint8_t>> StoredPhoto::wholeFile(
    std::vector<std::uint8_t>& read) const {
    if (!bytes_.empty())
        return bytes_;
    auto bytes = foundation::FileManager::contentsAtPath(file_);
    if (!bytes)
        return std::nullopt;
    read = std::move(*bytes);
    return read;
}

// A picture stored as 4032 x 3024 with a quarter turn is reported as 3024 x 4032.
graphics::PixelSize StoredPhoto::upright() const {
    return graphics::swapsAxes(orientation_) ? graphics::PixelSize{stored_.height, stored_.width}
                                             : stored_;
}

// False for PNG and HEIC; for a HEIC, decodeReduced ignores the reduction altogether.
bool StoredPhoto::decodesReduced() const {
    return format_ == ImageFormat::JPEG || format_ == ImageFormat::WebP;
}

std::optional<graphics::Image> StoredPhoto::decodeUpright(graphics::DecodeFailure* why) const {
    if (readsAsItDecodes())
        return graphics::decodeJpegFileUpright(file_, orientation_, graphics::kMaximumImagePixels,
                                               why);
    std::vector<std::uint8_t> read;
    const auto bytes = wholeFile(read);
    // `why` is not written here, so a failed read leaves it as the caller set it.
    if (!bytes)
        return std::nullopt;
    std::optional<graphics::Image> image;
    switch (format_) {
        case ImageFormat::WebP:
            image = graphics::decodeWebp(*bytes, 1, nullptr, nullptr, graphics::kMaximumImagePixels,
                                         why);
            break;
        case ImageFormat::HEIC:
            image = graphics::decodeHeif(*bytes, graphics::kMaximumImagePixels, why);
            break;
        default:
            // Turned as it is decoded: one full-size copy, never two.
            return graphics::decodeImageUpright(*bytes, orientation_, graphics::kMaximumImagePixels,
                                                why);
    }
    if (!image)
        return std::nullopt;
    // WebP and HEIC pixels arrive as stored and are turned in this separate step; the default case
    // has returned by now, so nothing is turned twice.
    return graphics::orientedImage(*image, orientation_);
}

std::optional<graphics::Image> StoredPhoto::decodeLeaving(int atLeast, bool alongLonger,
                                                          graphics::DecodeFailure* why) const {
    // The longer and shorter sides are the same before and after a quarter turn, so the stored
    // size serves without a look at the orientation.
    const int length = alongLonger ? std::max(stored_.width, stored_.height)
                                   : std::min(stored_.width, stored_.height);
    return decodeReduced(graphics::decodeReductionFor(length, atLeast), nullptr, nullptr, why);
}

std::optional<graphics::Image> StoredPhoto::decodeRegion(int reduction, graphics::PixelRect region,
                                                         graphics::PixelRect* origin,
                                                         graphics::DecodeFailure* why) const {
    return decodeReduced(reduction, &region, origin, why);
}

// A null `region` asks for the whole picture. The pixels come back as stored, whichever branch
// decodes them.
std::optional<graphics::Image> StoredPhoto::decodeReduced(int reduction,
                                                          const graphics::PixelRect* region,
                                                          graphics::PixelRect* origin,
                                                          graphics::DecodeFailure* why) const {
    if (readsAsItDecodes())
        return region ? graphics::decodeJpegFileRegion(file_, reduction, *region, origin, why)
                      : graphics::decodeJpegFileReduced(file_, reduction, why);
    std::vector<std::uint8_t> read;
    const auto bytes = wholeFile(read);
    if (!bytes)
        return std::nullopt;
    switch (format_) {
        case ImageFormat::WebP:
            return graphics::decodeWebp(*bytes, reduction, region, origin,
                                        graphics::kMaximumImagePixels, why);
        case ImageFormat::HEIC: {
            // Neither the reduction nor the region is applied to a HEIC. `origin` then covers the
            // full picture, which tells the caller that the part has still to be cut out of it.
            auto whole = graphics::decodeHeif(*bytes, graphics::kMaximumImagePixels, why);
            if (whole && origin)
                *origin = graphics::PixelRect{0, 0, whole->width(), whole->height()};
            return whole;
        }
        default:
            return region ? graphics::decodeImageRegion(*bytes, reduction, *region, origin, why)
                          : graphics::decodeImageReduced(*bytes, reduction, why);
    }
}

// Maps a part of the upright photo, with x1 and y1 just past its last pixels, to a left, top,
// width and height in the stored picture. Nothing is clipped, so the corners must already lie
// within the upright size.
graphics::PixelRect StoredPhoto::storedPart(int x0, int y0, int x1, int y1) const {
    using O = graphics::ImageOrientation;
    const int w = stored_.width, h = stored_.height;
    switch (orientation_) {
        // Mirroring makes the right edge the left one, hence x1 and not x0: with w = 100, columns
        // 10 to 30 start at 70 and stay 20 wide.
        case O::MirroredAcross:
            return {w - x1, y0, x1 - x0, y1 - y0};
        case O::Turned180:
            return {w - x1, h - y1, x1 - x0, y1 - y0};
        case O::MirroredDown:
            return {x0, h - y1, x1 - x0, y1 - y0};
        // From here on the axes swap: upright x runs along the stored height and upright y along
        // the stored width, so the part's width and height change places too.
        case O::Transposed:
            return {y0, x0, y1 - y0, x1 - x0};
        // For a stored 4000 x 3000, the upright part from (0, 0) to (100, 200) becomes left 0, top
        // 3000 - 100 = 2900, width 200, height 100.
        case O::Turned90:
            return {y0, h - x1, y1 - y0, x1 - x0};
        case O::Transversed:
            return {w - y1, h - x1, y1 - y0, x1 - x0};
        case O::Turned270:
            return {w - y1, x0, y1 - y0, x1 - x0};
        case O::Upright:
            break;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace media
