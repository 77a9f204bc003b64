#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace graphics {

// WebP and HEIC are told apart for the photo library, which reads them (WebpDecoder.h,
// HeifDecoder.h); the decoders below read JPEG and PNG only.
enum class ImageFormat { Unknown, JPEG, PNG, WebP, HEIC };
enum class ImageOrientation;  // ImageOrientation.h

// The format told by the first bytes (a HEIC by the brands of its first box, within them).
ImageFormat detectFormat(std::span<const std::uint8_t> bytes);

// The most pixels a decoded picture may have unless the caller sets a lower limit.
inline constexpr std::uint64_t kMaximumImagePixels = 64ull * 1024 * 1024;

// The most scans a JPEG may be made of. A photo has one (baseline) or about ten (progressive),
// and encoders that refine further stay within a few dozen; but each scan costs the decoder a
// pass over every block of the picture however few bytes it takes, so that a small file of
// thousands of scans would hold a decode for a minute. Past this the picture is refused as the
// decoder reaches the scan, before it reads it.
inline constexpr int kMaximumJpegScans = 100;

// Why a decode gave no picture.
enum class DecodeFailure {
    None,
    NotAPicture,   // not a picture of a format the decoder reads
    TooLarge,      // more pixels than allowed, decoded or held
    TooManyScans,  // a JPEG of more than kMaximumJpegScans scans
    Damaged,       // cut short, or broken inside
    Unsupported,   // a form of its format that is not read (an animated WebP, a HEIC's codec)
};
// A sentence for a person ("the picture is made of more than 100 scans").
std::string decodeFailureDescription(DecodeFailure failure);

// Decodes JPEG or PNG bytes into RGBA8 at scale 1. The orientation tag of a JPEG is not
// applied. nullopt for anything that is not a complete, valid image: a picture that would
// decode or make its decoder hold more than `maximumPixels` is refused from its header, before
// any decoding work (a JPEG decoded reduced, a band of rows at a time, by what it decodes;
// anything decoded whole, or whose decoder keeps the whole of it, by what it declares), one
// whose data ends early is a failed decode (never a picture padded out), and a JPEG
// of more than kMaximumJpegScans scans is refused at the scan past them. Every decode below
// `failure` receives why, when one is given.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes,
                                 std::uint64_t maximumPixels = kMaximumImagePixels,
                                 DecodeFailure* failure = nullptr);
// The same, shown in `orientation` (the orientation tag of its file, read by the caller): a JPEG
// is turned a band of rows at a time as it is decoded, so that no second copy of the whole
// picture is made to turn it.
std::optional<Image> decodeImageUpright(std::span<const std::uint8_t> bytes,
                                        ImageOrientation orientation,
                                        std::uint64_t maximumPixels = kMaximumImagePixels,
                                        DecodeFailure* failure = nullptr);
std::optional<Image> decodeImageFile(const std::filesystem::path& path,
                                     std::uint64_t maximumPixels = kMaximumImagePixels);

// The pixel size a JPEG or PNG header gives, read without decoding the picture.
struct PixelSize {
    int width = 0;
    int height = 0;
};
// The most memory the general PNG decoder held at once, besides the picture, in this thread's
// last PNG decode (0 when the fast path read it): what a header or a chunk made it claim.
std::size_t lastPngDecoderPeakBytes();

std::optional<PixelSize> imagePixelSize(std::span<const std::uint8_t> bytes);
// The size at which this thread's last JPEG decode made its rows (0 × 0 before any, or when it
// was refused before): the picture's own, or its reduction. What a decode holds grows with it,
// so a check's 1/8 is what its callers count on.
PixelSize lastJpegDecodeSize();

// Decoded at about 1/`reduction` of its size in each direction (2, 4 or 8; anything else
// decodes whole). A JPEG is reduced by its decoder, which costs a fraction of a whole
// decode; a PNG comes whole. Read the size of the result.
// Limited as decodeImage: a JPEG decoded reduced by what it decodes, unless its decoder keeps
// every coefficient of it (a progressive picture).
std::optional<Image> decodeImageReduced(std::span<const std::uint8_t> bytes, int reduction,
                                        DecodeFailure* failure = nullptr,
                                        std::uint64_t maximumPixels = kMaximumImagePixels);
// Only the part of a picture inside `region` (pixels of the reduced picture), decoded at
// 1/`reduction` as above: a JPEG decodes the rows down to the region's end and, in them,
// only the columns around it, which costs a fraction of the whole when the region is small.
// The result covers at least the region (clipped to the picture); `origin` receives where
// its top-left pixel lies in the reduced picture. Other formats come whole (origin 0, 0).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
std::optional<Image> decodeImageRegion(std::span<const std::uint8_t> bytes, int reduction,
                                       PixelRect region, PixelRect* origin,
                                       DecodeFailure* failure = nullptr,
                                       std::uint64_t maximumPixels = kMaximumImagePixels);
// The same three decodes of a JPEG read from its file as the decoder goes, a few kilobytes at a
// time, so that a large photo's bytes are never held whole (the photo library's 200-megapixel
// photos take tens of megabytes). Nothing, NotAPicture, for a file that is no JPEG; nothing, and
// no failure, for one that cannot be opened.
std::optional<Image> decodeJpegFileUpright(const std::filesystem::path& path,
                                           ImageOrientation orientation,
                                           std::uint64_t maximumPixels = kMaximumImagePixels,
                                           DecodeFailure* failure = nullptr);
std::optional<Image> decodeJpegFileReduced(const std::filesystem::path& path, int reduction,
                                           DecodeFailure* failure = nullptr,
                                           std::uint64_t maximumPixels = kMaximumImagePixels);
std::optional<Image> decodeJpegFileRegion(const std::filesystem::path& path, int reduction,
                                          PixelRect region, PixelRect* origin,
                                          DecodeFailure* failure = nullptr,
                                          std::uint64_t maximumPixels = kMaximumImagePixels);
// Whether a picture decodes whole, as decodeImage would decide, without keeping its pixels: a
// JPEG is read to its end at 1/8 of its size a band of rows at a time (every scan and every
// coefficient read, so that a picture cut short or broken is found as a whole decode finds
// it), which takes a fraction of a whole decode's time and, for a one-scan JPEG, next to none of
// its memory; a PNG is decoded whole. Its size when it decodes.
std::optional<PixelSize> checkImage(std::span<const std::uint8_t> bytes,
                                    std::uint64_t maximumPixels = kMaximumImagePixels,
                                    DecodeFailure* failure = nullptr);
// The most memory checkImage may hold for these bytes, told from the header: a JPEG of several
// scans keeps every coefficient of the picture until its last scan (two bytes each), one of a
// single scan a few rows; a PNG its pixels. Nothing for bytes that are no picture.
std::optional<std::size_t> checkImageMemory(std::span<const std::uint8_t> bytes);
// The largest reduction (8, 4, 2 or 1) that leaves at least `atLeast` of `length` pixels.
int decodeReductionFor(int length, int atLeast);

// JPEG at a quality from 0 to 1 (alpha is dropped onto black, as the platform does);
// PNG keeps alpha. Empty output for an empty image.
std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);
std::vector<std::uint8_t> encodePNG(const Image& image);

}  // namespace graphics
