#include "platform/graphics/ImageIO.h"

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/graphics/CountedMemory.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/PixelConversion.h"
#include "platform/graphics/PlainPng.h"

namespace graphics {
namespace {

// Images beyond the caller's limit of pixels are refused rather than allocated: a hostile
// header must not make us reserve gigabytes.
bool acceptableSize(std::uint64_t width, std::uint64_t height, std::uint64_t maximumPixels) {
    return width > 0 && height > 0 && width * height <= maximumPixels;
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // What ended the decode when it jumps back.
    DecodeFailure reason = DecodeFailure::Damaged;
};

void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Called by the decoder before each piece of input it reads, the start of each scan among them:
// the scan past the limit ends the decode before any of it is read.
void jpegCountScans(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaximumJpegScans) {
        reinterpret_cast<JpegErrorManager*>(info->err)->reason = DecodeFailure::TooManyScans;
        jpegErrorExit(info);
    }
}

void setFailure(DecodeFailure* out, DecodeFailure failure) {
    if (out)
        *out = failure;
}

void jpegSilence(j_common_ptr, int) {}

// Reads a JPEG's header, quietly, and lets `read` look at what it sets out; false when there is
// no header to read.
bool readJpegHeader(std::span<const std::uint8_t> bytes,
                    const std::function<void(const jpeg_decompress_struct&)>& read) {
    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.emit_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (ok)
        read(info);
    jpeg_destroy_decompress(&info);
    return ok;
}

// Whether the decoder keeps every coefficient of the picture until its last scan: a progressive
// picture, or one whose first scan holds only some of its components (the header has set them
// out by then).
bool keepsEveryCoefficient(const jpeg_decompress_struct& info) {
    return info.progressive_mode || info.comps_in_scan < info.num_components;
}

// Warnings are quiet, except that data ending before the end marker: the library would
// pad the rest out and call that a success. (The decoder reads ahead, so a picture that
// lacks only its end marker cannot be told from one cut short, and fails too.)
void jpegRefuseTruncation(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(info);
}

// Ink values (C, M, Y, K, four bytes a pixel) to opaque RGBA in place, by the plain formula,
// no colour profile. A picture written with Adobe's marker (Photoshop's, and most others that
// write inks) keeps its inks inverted: 255 is no ink.
void inksToRgba(std::uint8_t* pixels, std::size_t count, bool inverted) {
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        unsigned c = pixels[0], m = pixels[1], y = pixels[2], k = pixels[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        pixels[0] = std::uint8_t((c * k + 127) / 255);
        pixels[1] = std::uint8_t((m * k + 127) / 255);
        pixels[2] = std::uint8_t((y * k + 127) / 255);
        pixels[3] = 255;
    }
}

// What a JPEG decode gives: the whole picture at 1/`reduction`, or with `region` only the rows
// down to its end and the columns around it (`origin` receives where the result's top-left pixel
// lies); the whole picture may be turned to `orientation` as it is decoded. A check keeps
// nothing: its rows pass through one band and the result is an empty picture.
struct JpegRequest {
    int reduction = 1;
    const PixelRect* region = nullptr;
    PixelRect* origin = nullptr;
    ImageOrientation orientation = ImageOrientation::Upright;
    bool check = false;
    DecodeFailure* failure = nullptr;
    // Read from this file as the decoder goes, in place of the bytes.
    std::FILE* file = nullptr;
};

// Rows decoded at once into the band that is then turned into place.
constexpr JDIMENSION kTurnedBandRows = 16;

thread_local PixelSize lastJpegOutput;

std::optional<Image> decodeJPEG(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels,
                                const JpegRequest& request = {}) {
    const int reduction = request.check ? 8 : request.reduction;
    lastJpegOutput = {};
    const PixelRect* region = request.check ? nullptr : request.region;
    const bool turning =
        !region && !request.check && request.orientation != ImageOrientation::Upright;
    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.emit_message = jpegRefuseTruncation;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegCountScans;
    // Everything touched after setjmp lives in the object below, not in locals.
    struct State {
        Image image;
        std::vector<JSAMPROW> rowPointers;
        PixelBuffer band;
        JDIMENSION x = 0, width = 0, top = 0, rows = 0;
    } state;
    const auto refuse = [&](DecodeFailure why) -> std::optional<Image> {
        jpeg_destroy_decompress(&info);
        setFailure(request.failure, why);
        return std::nullopt;
    };
    if (setjmp(error.jump))
        return refuse(error.reason);
    jpeg_create_decompress(&info);
    info.progress = &progress;
    if (request.file)
        jpeg_stdio_src(&info, request.file);
    else
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return refuse(DecodeFailure::Damaged);
    // Before jpeg_start_decompress, which for progressive and multi-scan pictures reads and
    // buffers the whole picture: such a picture's decoder holds every coefficient of what it
    // declares, as a check stands for a whole decode; any other is read a band of rows at a time,
    // and only what is decoded counts.
    if ((request.check || keepsEveryCoefficient(info)) &&
        !acceptableSize(info.image_width, info.image_height, maximumPixels))
        return refuse(DecodeFailure::TooLarge);
    // Printers' pictures (CMYK, or YCCK: the same inks stored as luma, chroma and black) come
    // out as their inks, four bytes a pixel like RGBA, and are turned into colours below.
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_RGBA;
    if (reduction == 2 || reduction == 4 || reduction == 8) {
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(reduction);
    }
    jpeg_calc_output_dimensions(&info);
    const std::uint64_t fullWidth = info.output_width, fullHeight = info.output_height;
    lastJpegOutput = {int(info.output_width), int(info.output_height)};
    state.width = info.output_width;
    state.rows = info.output_height;
    if (region) {
        const auto clamp = [](long long v, long long hi) {
            return static_cast<JDIMENSION>(std::clamp<long long>(v, 0, hi));
        };
        const JDIMENSION x0 = clamp(region->x, fullWidth), y0 = clamp(region->y, fullHeight);
        const JDIMENSION x1 = clamp(static_cast<long long>(region->x) + region->width, fullWidth);
        const JDIMENSION y1 = clamp(static_cast<long long>(region->y) + region->height, fullHeight);
        // Nothing of the picture asked for: no fault of the picture's.
        if (x1 <= x0 || y1 <= y0)
            return refuse(DecodeFailure::None);
        state.x = x0;
        state.width = x1 - x0;
        state.top = y0;
        state.rows = y1 - y0;
    }
    if (!acceptableSize(state.width, state.rows, maximumPixels))
        return refuse(DecodeFailure::TooLarge);
    jpeg_start_decompress(&info);
    if (region) {
        // The decoder widens the columns to whole blocks.
        if (state.width < fullWidth)
            jpeg_crop_scanline(&info, &state.x, &state.width);
        if (state.top > 0)
            jpeg_skip_scanlines(&info, state.top);
    }
    if (request.check) {
        // Every row through one band, and let go.
        state.band.resize(std::size_t(state.width) * 4 * kTurnedBandRows);
        state.rowPointers.resize(kTurnedBandRows);
        for (JDIMENSION row = 0; row < kTurnedBandRows; ++row)
            state.rowPointers[row] = state.band.data() + std::size_t(row) * state.width * 4;
        while (info.output_scanline < info.output_height) {
            if (jpeg_read_scanlines(&info, state.rowPointers.data(), kTurnedBandRows) == 0)
                return refuse(DecodeFailure::Damaged);
        }
    } else if (turning) {
        // A band of rows at a time, each put where it lies in the upright picture.
        const bool swapped = swapsAxes(request.orientation);
        state.image = Image::uninitialised(int(swapped ? state.rows : state.width),
                                           int(swapped ? state.width : state.rows));
        state.band.resize(std::size_t(state.width) * 4 * kTurnedBandRows);
        state.rowPointers.resize(kTurnedBandRows);
        for (JDIMENSION row = 0; row < kTurnedBandRows; ++row)
            state.rowPointers[row] = state.band.data() + std::size_t(row) * state.width * 4;
        for (JDIMENSION row = 0; row < state.rows;) {
            const JDIMENSION read = jpeg_read_scanlines(
                &info, state.rowPointers.data(), std::min(kTurnedBandRows, state.rows - row));
            if (read == 0)
                break;
            if (inks)
                inksToRgba(state.band.data(), std::size_t(read) * state.width,
                           info.saw_Adobe_marker);
            placeRowsUpright(state.band.data(), int(row), int(read), int(state.width),
                             int(state.rows), request.orientation, state.image.data());
            row += read;
        }
    } else {
        // Every row is written by the decoder, and all of them are offered at once: the library
        // then upsamples and converts straight into the picture.
        state.image =
            Image::uninitialised(static_cast<int>(state.width), static_cast<int>(state.rows));
        state.rowPointers.resize(state.rows);
        for (JDIMENSION row = 0; row < state.rows; ++row)
            state.rowPointers[row] = state.image.data() + std::size_t(row) * state.width * 4;
        for (JDIMENSION row = 0; row < state.rows;) {
            const JDIMENSION read =
                jpeg_read_scanlines(&info, state.rowPointers.data() + row, state.rows - row);
            if (read == 0)
                break;
            if (inks)
                inksToRgba(state.rowPointers[row], std::size_t(read) * state.width,
                           info.saw_Adobe_marker);
            row += read;
        }
    }
    if (region)
        jpeg_abort_decompress(&info);
    else
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (request.origin)
        *request.origin =
            PixelRect{int(state.x), int(state.top), int(state.width), int(state.rows)};
    return std::move(state.image);
}

struct PngReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->offset < length)
        png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

void pngSilentWarning(png_structp, png_const_charp) {}
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// What the general decoder may hold at once besides the picture: its own state, the inflater's
// window and a few rows of the widest pixel it handles. A header or a chunk that claims more
// (a text chunk of 2 GB in a file of 53 bytes) is refused at its allocation, and libpng skips the
// chunk or gives up on the picture, whichever it would do out of memory.
constexpr std::size_t kPngFixedBytes = std::size_t(256) << 10;
constexpr std::size_t kPngBytesPerColumn = 32;

thread_local std::size_t lastPngPeak = 0;

png_voidp pngAllocate(png_structp png, png_alloc_size_t size) {
    return static_cast<CountedMemory*>(png_get_mem_ptr(png))->allocate(size);
}

void pngFree(png_structp png, png_voidp pointer) {
    static_cast<CountedMemory*>(png_get_mem_ptr(png))->release(pointer);
}

std::optional<Image> decodePNG(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels) {
    lastPngPeak = 0;
    Image plain;
    switch (plainpng::decode(bytes, maximumPixels, plain)) {
        case plainpng::Result::Decoded:
            return plain;
        case plainpng::Result::Refused:
            return std::nullopt;
        case plainpng::Result::NotPlain:
            break;
    }
    // The width the header declares sets the rows' share; a header the decoder then refuses
    // costs no more than its fixed part.
    const auto declared = imagePixelSize(bytes);
    CountedMemory memory(kPngFixedBytes +
                         (declared && std::uint64_t(declared->width) <= maximumPixels
                              ? kPngBytesPerColumn * std::size_t(declared->width)
                              : 0));
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError,
                                               pngSilentWarning, &memory, pngAllocate, pngFree);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // Only the chunks that make the pixels are read; the others (text, profiles, palettes of
    // suggestions) are skipped unread, as the fast path skips them.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_user_limits(png, plainpng::kMaximumSide, plainpng::kMaximumSide);
    png_set_chunk_cache_max(png, plainpng::kMaximumChunks);
    png_set_chunk_malloc_max(png, memory.limit());
    PngReader reader{bytes};
    struct State {
        Image image;
        std::vector<png_bytep> rows;
    } state;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        lastPngPeak = memory.peak();
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);
    const std::uint64_t width = png_get_image_width(png, info);
    const std::uint64_t height = png_get_image_height(png, info);
    if (!acceptableSize(width, height, maximumPixels)) {
        png_destroy_read_struct(&png, &info, nullptr);
        lastPngPeak = memory.peak();
        return std::nullopt;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The decoder writes every row (an interlaced picture's passes together cover them all).
    state.image = Image::uninitialised(static_cast<int>(width), static_cast<int>(height));
    state.rows.resize(height);
    for (std::uint64_t y = 0; y < height; ++y)
        state.rows[y] = state.image.data() + y * width * 4;
    png_read_image(png, state.rows.data());
    // Every pixel is read by now: a damaged checksum in what follows (the end chunk) spoils
    // none of them, so it is a warning, as libpng's own readers take it. A missing end or a
    // chunk that runs past the file is still an error.
    png_set_crc_action(png, PNG_CRC_WARN_USE, PNG_CRC_WARN_USE);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    lastPngPeak = memory.peak();
    return std::move(state.image);
}

// The same, saying why it gave nothing.
std::optional<Image> decodePNG(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels,
                               DecodeFailure* failure) {
    auto image = decodePNG(bytes, maximumPixels);
    if (!image) {
        const auto declared = imagePixelSize(bytes);
        setFailure(failure,
                   declared && !acceptableSize(std::uint64_t(declared->width),
                                               std::uint64_t(declared->height), maximumPixels)
                       ? DecodeFailure::TooLarge
                       : DecodeFailure::Damaged);
    }
    return image;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}

}  // namespace

ImageFormat detectFormat(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return ImageFormat::JPEG;
    }
    if (bytes.size() >= sizeof png && std::equal(png, png + sizeof png, bytes.begin())) {
        return ImageFormat::PNG;
    }
    const auto text = [&](std::size_t at, const char* four) {
        return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, four, 4) == 0;
    };
    if (text(0, "RIFF") && text(8, "WEBP"))
        return ImageFormat::WebP;
    // An ISO media file's first box, "ftyp": its size, the major brand, a version and the
    // compatible brands. A HEIC names one of HEVC's brands among them (an AVIF, another kind of
    // the same container, names AV1's).
    if (text(4, "ftyp") && bytes.size() >= 16) {
        const std::size_t box = std::size_t(bytes[0]) << 24 | std::size_t(bytes[1]) << 16 |
                                std::size_t(bytes[2]) << 8 | bytes[3];
        const std::size_t end = std::min(box, bytes.size());
        for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
            for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"})
                if (text(at, brand))
                    return ImageFormat::HEIC;
        }
    }
    return ImageFormat::Unknown;
}

std::string decodeFailureDescription(DecodeFailure failure) {
    switch (failure) {
        case DecodeFailure::None:
            return "the picture decodes";
        case DecodeFailure::NotAPicture:
            return "the file is not a JPEG or PNG picture";
        case DecodeFailure::TooLarge:
            return "the picture is too large";
        case DecodeFailure::TooManyScans:
            return "the picture is made of more than " + std::to_string(kMaximumJpegScans) +
                   " scans";
        case DecodeFailure::Unsupported:
            return "the picture is stored in a form that cannot be read";
        case DecodeFailure::Damaged:
            break;
    }
    return "the picture is damaged or cut short";
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels,
                                 DecodeFailure* failure) {
    setFailure(failure, DecodeFailure::None);
    switch (detectFormat(bytes)) {
        case ImageFormat::JPEG:
            return decodeJPEG(bytes, maximumPixels, {.failure = failure});
        case ImageFormat::PNG:
            return decodePNG(bytes, maximumPixels, failure);
        default:
            setFailure(failure, DecodeFailure::NotAPicture);
            return std::nullopt;
    }
}

std::optional<Image> decodeImageUpright(std::span<const std::uint8_t> bytes,
                                        ImageOrientation orientation, std::uint64_t maximumPixels,
                                        DecodeFailure* failure) {
    setFailure(failure, DecodeFailure::None);
    if (detectFormat(bytes) == ImageFormat::JPEG)
        return decodeJPEG(bytes, maximumPixels, {.orientation = orientation, .failure = failure});
    auto image = decodeImage(bytes, maximumPixels, failure);
    if (image && orientation != ImageOrientation::Upright)
        return orientedImage(*image, orientation);
    return image;
}

std::optional<Image> decodeImageReduced(std::span<const std::uint8_t> bytes, int reduction,
                                        DecodeFailure* failure, std::uint64_t maximumPixels) {
    setFailure(failure, DecodeFailure::None);
    if (detectFormat(bytes) == ImageFormat::JPEG)
        return decodeJPEG(bytes, maximumPixels, {.reduction = reduction, .failure = failure});
    return decodeImage(bytes, maximumPixels, failure);
}

std::optional<Image> decodeImageRegion(std::span<const std::uint8_t> bytes, int reduction,
                                       PixelRect region, PixelRect* origin, DecodeFailure* failure,
                                       std::uint64_t maximumPixels) {
    setFailure(failure, DecodeFailure::None);
    if (detectFormat(bytes) == ImageFormat::JPEG)
        return decodeJPEG(
            bytes, maximumPixels,
            {.reduction = reduction, .region = &region, .origin = origin, .failure = failure});
    auto whole = decodeImage(bytes, maximumPixels, failure);
    if (whole && origin)
        *origin = PixelRect{0, 0, whole->width(), whole->height()};
    return whole;
}

namespace {

// A file's first bytes, to tell its format.
bool isJpegFile(std::FILE* file) {
    std::uint8_t head[3] = {};
    const bool jpeg = std::fread(head, 1, sizeof head, file) == sizeof head &&
                      detectFormat(head) == ImageFormat::JPEG;
    std::rewind(file);
    return jpeg;
}

// A JPEG read from its file by `decode`; nothing (NotAPicture) for any other file.
std::optional<Image> decodeFromFile(const std::filesystem::path& path, DecodeFailure* failure,
                                    const std::function<std::optional<Image>(std::FILE*)>& decode) {
    setFailure(failure, DecodeFailure::None);
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return std::nullopt;
    std::optional<Image> image;
    if (isJpegFile(file))
        image = decode(file);
    else
        setFailure(failure, DecodeFailure::NotAPicture);
    std::fclose(file);
    return image;
}

}  // namespace

std::optional<Image> decodeJpegFileUpright(const std::filesystem::path& path,
                                           ImageOrientation orientation,
                                           std::uint64_t maximumPixels, DecodeFailure* failure) {
    return decodeFromFile(path, failure, [&](std::FILE* file) {
        return decodeJPEG({}, maximumPixels,
                          {.orientation = orientation, .failure = failure, .file = file});
    });
}

std::optional<Image> decodeJpegFileReduced(const std::filesystem::path& path, int reduction,
                                           DecodeFailure* failure, std::uint64_t maximumPixels) {
    return decodeFromFile(path, failure, [&](std::FILE* file) {
        return decodeJPEG({}, maximumPixels,
                          {.reduction = reduction, .failure = failure, .file = file});
    });
}

std::optional<Image> decodeJpegFileRegion(const std::filesystem::path& path, int reduction,
                                          PixelRect region, PixelRect* origin,
                                          DecodeFailure* failure, std::uint64_t maximumPixels) {
    return decodeFromFile(path, failure, [&](std::FILE* file) {
        return decodeJPEG({}, maximumPixels,
                          {.reduction = reduction,
                           .region = &region,
                           .origin = origin,
                           .failure = failure,
                           .file = file});
    });
}

std::optional<PixelSize> checkImage(std::span<const std::uint8_t> bytes,
                                    std::uint64_t maximumPixels, DecodeFailure* failure) {
    setFailure(failure, DecodeFailure::None);
    switch (detectFormat(bytes)) {
        case ImageFormat::JPEG:
            if (!decodeJPEG(bytes, maximumPixels, {.check = true, .failure = failure}))
                return std::nullopt;
            return imagePixelSize(bytes);
        case ImageFormat::PNG: {
            const auto image = decodePNG(bytes, maximumPixels, failure);
            if (!image)
                return std::nullopt;
            return PixelSize{image->width(), image->height()};
        }
        default:
            setFailure(failure, DecodeFailure::NotAPicture);
            return std::nullopt;
    }
}

std::optional<std::size_t> checkImageMemory(std::span<const std::uint8_t> bytes) {
    // The decoder's own state and tables, and the band of rows a check reads through.
    constexpr std::size_t kWorkingBytes = std::size_t(1) << 20;
    switch (detectFormat(bytes)) {
        case ImageFormat::JPEG: {
            // The rows of a check, at 1/8, and for a picture of several scans its coefficients:
            // each component's blocks, rounded up to whole sampling units as the decoder keeps
            // them (the header has set them out by its first scan).
            std::size_t memory = 0;
            const bool read = readJpegHeader(bytes, [&](const jpeg_decompress_struct& info) {
                memory = kWorkingBytes +
                         (std::size_t(info.image_width) / 8 + 1) * 4 * std::size_t(kTurnedBandRows);
                if (!keepsEveryCoefficient(info))
                    return;
                const auto roundUp = [](std::size_t n, int unit) {
                    const std::size_t u = std::size_t(std::max(unit, 1));
                    return (n + u - 1) / u * u;
                };
                for (int c = 0; c < info.num_components; ++c) {
                    const jpeg_component_info& component = info.comp_info[c];
                    memory += roundUp(component.width_in_blocks, component.h_samp_factor) *
                              roundUp(component.height_in_blocks, component.v_samp_factor) *
                              sizeof(JBLOCK);
                }
            });
            if (!read)
                return std::nullopt;
            return memory;
        }
        case ImageFormat::PNG: {
            const auto size = imagePixelSize(bytes);
            if (!size)
                return std::nullopt;
            return kWorkingBytes + std::size_t(size->width) * std::size_t(size->height) * 4;
        }
        default:
            return std::nullopt;
    }
}

int decodeReductionFor(int length, int atLeast) {
    for (int reduction : {8, 4, 2}) {
        // The decoder rounds a reduced length up.
        if ((length + reduction - 1) / reduction >= atLeast)
            return reduction;
    }
    return 1;
}

std::optional<PixelSize> imagePixelSize(std::span<const std::uint8_t> bytes) {
    switch (detectFormat(bytes)) {
        case ImageFormat::JPEG: {
            PixelSize size;
            const bool read = readJpegHeader(bytes, [&](const jpeg_decompress_struct& info) {
                size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
            });
            if (!read || size.width <= 0 || size.height <= 0)
                return std::nullopt;
            return size;
        }
        case ImageFormat::PNG: {
            // The signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
            if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
                return std::nullopt;
            auto word = [&](std::size_t at) {
                return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
                       (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
            };
            const std::uint32_t width = word(16), height = word(20);
            if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
                return std::nullopt;
            return PixelSize{static_cast<int>(width), static_cast<int>(height)};
        }
        default:
            return std::nullopt;
    }
}

PixelSize lastJpegDecodeSize() {
    return lastJpegOutput;
}

std::size_t lastPngDecoderPeakBytes() {
    return lastPngPeak;
}

std::optional<Image> decodeImageFile(const std::filesystem::path& path,
                                     std::uint64_t maximumPixels) {
    // Read in one go into a buffer of the file's size (a stream read byte by byte costs more
    // than decoding the application's small pictures).
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return std::nullopt;
    struct stat info {};
    const std::size_t expected =
        ::fstat(::fileno(file), &info) == 0 && info.st_size > 0 ? std::size_t(info.st_size) : 0;
    // One byte more than the file's size, to see its end in the same read.
    PixelBuffer bytes(expected + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t got = std::fread(bytes.data() + size, 1, bytes.size() - size, file);
        if (got == 0)
            break;
        size += got;
    }
    bytes.resize(size);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return decodeImage(bytes, maximumPixels);
}

std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality) {
    if (image.empty())
        return {};
    jpeg_compress_struct info{};
    JpegErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    error.base.emit_message = jpegSilence;
    const std::size_t width = static_cast<std::size_t>(image.width());
    // Room for six bits a pixel (photographs at high quality take two or three), grown by
    // doubling when short; left unset, so the part never written is never touched.
    struct Destination {
        jpeg_destination_mgr base;
        PixelBuffer out;
        std::size_t size = 0;
    };
    struct State {
        Destination destination{};
        PixelBuffer rows;
        std::vector<JSAMPROW> rowPointers;
    } state;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    state.destination.out.resize(width * image.height() * 3 / 4 + 4096);
    state.destination.base.init_destination = [](j_compress_ptr c) {
        auto* d = reinterpret_cast<Destination*>(c->dest);
        d->base.next_output_byte = d->out.data();
        d->base.free_in_buffer = d->out.size();
    };
    state.destination.base.empty_output_buffer = [](j_compress_ptr c) -> boolean {
        // Called when the whole buffer is full (whatever free_in_buffer says).
        auto* d = reinterpret_cast<Destination*>(c->dest);
        const std::size_t used = d->out.size();
        d->out.resize(used * 2);
        d->base.next_output_byte = d->out.data() + used;
        d->base.free_in_buffer = d->out.size() - used;
        return TRUE;
    };
    state.destination.base.term_destination = [](j_compress_ptr c) {
        auto* d = reinterpret_cast<Destination*>(c->dest);
        d->size = d->out.size() - d->base.free_in_buffer;
    };
    info.dest = &state.destination.base;
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // Four bytes a pixel, the fourth skipped: the library reads our rows as they are.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100.0 + 0.5);
    jpeg_set_quality(&info, std::max(q, 1), TRUE);
    jpeg_start_compress(&info, TRUE);
    // A band of rows at a time, the library's own unit for 2 × 2 sampled chroma: opaque rows go
    // in as they are, others composited over black (what a bitmap without alpha shows) first.
    const std::size_t height = static_cast<std::size_t>(image.height());
    constexpr std::size_t kBand = 16;
    state.rowPointers.resize(kBand);
    while (info.next_scanline < info.image_height) {
        const std::size_t first = info.next_scanline;
        const std::size_t count = std::min(kBand, height - first);
        const std::uint8_t* band = image.pixel(0, static_cast<int>(first));
        std::uint8_t* rows = const_cast<std::uint8_t*>(band);
        if (!PixelConversion::isOpaque(band, width * count)) {
            state.rows.resize(width * 4 * kBand);
            PixelConversion::premultiply(band, state.rows.data(), width * count);
            rows = state.rows.data();
        }
        for (std::size_t r = 0; r < count; ++r)
            state.rowPointers[r] = rows + r * width * 4;
        for (std::size_t done = 0; done < count;)
            done += jpeg_write_scanlines(&info, state.rowPointers.data() + done,
                                         static_cast<JDIMENSION>(count - done));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const auto* bytes = state.destination.out.data();
    return std::vector<std::uint8_t>(bytes, bytes + state.destination.size);
}

std::vector<std::uint8_t> encodePNG(const Image& image) {
    if (image.empty())
        return {};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngSilentWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<std::uint8_t> out;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, const_cast<png_bytep>(image.pixel(0, y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace graphics
