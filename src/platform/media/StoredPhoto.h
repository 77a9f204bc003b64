#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageOrientation.h"

namespace media {

// A photo's file as the photo library reads it, whatever it was saved as (a JPEG, a PNG, a WebP
// or a HEIC): its bytes, the size of its stored picture and how that is turned to be seen upright
// (a JPEG's or a WebP's EXIF orientation tag; a HEIC's decoder applies the file's own rotation
// and mirror, and one without them is turned by its EXIF tag: graphics::heifOrientation), and
// decodes of it at the sizes asked. A JPEG and
// a WebP are decoded at a fraction of their size by their decoders; a PNG and a HEIC come whole
// and so keep the limit on what they declare (graphics::kMaximumImagePixels). A JPEG is read from
// its file as it is decoded, its header from the file's first megabyte, so that a phone's large
// photo is never held whole; other pictures are read whole when they are decoded.
class StoredPhoto {
  public:
    // Nothing when the file cannot be read (`failure` None) or is no picture whose size its
    // header tells (NotAPicture; Damaged for one that begins as a picture).
    static std::optional<StoredPhoto> open(const std::filesystem::path& file,
                                           graphics::DecodeFailure* failure);

    graphics::ImageFormat format() const { return format_; }
    // The picture as its decoder gives it, before turning.
    graphics::PixelSize stored() const { return stored_; }
    graphics::ImageOrientation orientation() const { return orientation_; }
    graphics::PixelSize upright() const;
    // Whether its decoder reads it at a fraction of its size.
    bool decodesReduced() const;

    // The whole picture seen upright (turned as it is decoded where the decoder can).
    std::optional<graphics::Image> decodeUpright(graphics::DecodeFailure* why) const;
    // The stored picture at the largest of the decoder's reductions that leaves at least
    // `atLeast` pixels along its longer side, or its shorter one; whole where it is not reduced.
    std::optional<graphics::Image> decodeLeaving(int atLeast, bool alongLonger,
                                                 graphics::DecodeFailure* why) const;
    // Only `region` (pixels of the stored picture reduced by `reduction`) and what lies around it,
    // as graphics::decodeImageRegion: `origin` receives where the result lies.
    std::optional<graphics::Image> decodeRegion(int reduction, graphics::PixelRect region,
                                                graphics::PixelRect* origin,
                                                graphics::DecodeFailure* why) const;
    // Where the part [x0, x1) × [y0, y1) of the upright picture lies in the stored one.
    graphics::PixelRect storedPart(int x0, int y0, int x1, int y1) const;

  private:
    StoredPhoto(std::filesystem::path file, std::vector<std::uint8_t> bytes,
                graphics::ImageFormat format, graphics::PixelSize stored,
                graphics::ImageOrientation orientation);
    // The picture at 1/`reduction`, or only `region` of it and what lies around it.
    std::optional<graphics::Image> decodeReduced(int reduction, const graphics::PixelRect* region,
                                                 graphics::PixelRect* origin,
                                                 graphics::DecodeFailure* why) const;
    // The whole file: the bytes read when it was opened, else read now into `read`.
    std::optional<std::span<const std::uint8_t>> wholeFile(std::vector<std::uint8_t>& read) const;
    // Whether its decodes read the file as they go.
    bool readsAsItDecodes() const {
        return bytes_.empty() && format_ == graphics::ImageFormat::JPEG;
    }

    std::filesystem::path file_;
    // The whole file when opening it needed all of it (a HEIC's boxes, a JPEG's header past its
    // first megabyte); empty otherwise.
    std::vector<std::uint8_t> bytes_;
    graphics::ImageFormat format_ = graphics::ImageFormat::Unknown;
    graphics::PixelSize stored_;
    graphics::ImageOrientation orientation_ = graphics::ImageOrientation::Upright;
};

}  // namespace media
