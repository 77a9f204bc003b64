#include "platform/graphics/HeifDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libheif/heif.h>

#include "platform/foundation/RuntimeLibrary.h"
#include "platform/graphics/ImageOrientation.h"

namespace graphics {
namespace {

void setHeifFailure(DecodeFailure* out, DecodeFailure failure) {
    if (out)
        *out = failure;
}

// libheif is opened on the first HEIC picture rather than linked: loading it runs its codecs'
// set-up (libde265's tables: some 25 million instructions, a third as many again as the whole
// start does before its first frame) and relocates five more libraries, on every start, for a
// format most sessions never read. The members are its functions by their names without "heif_".
#define LIRVANE_HEIF_FUNCTIONS(X)                  \
    X(context_alloc)                               \
    X(context_free)                                \
    X(context_get_primary_image_handle)            \
    X(context_read_from_memory_without_copy)       \
    X(context_set_max_decoding_threads)            \
    X(decode_image)                                \
    X(decoding_options_alloc)                      \
    X(decoding_options_free)                       \
    X(image_get_bits_per_pixel)                    \
    X(image_get_height)                            \
    X(image_get_plane_readonly)                    \
    X(image_get_width)                             \
    X(image_handle_get_height)                     \
    X(image_handle_get_ispe_height)                \
    X(image_handle_get_ispe_width)                 \
    X(image_handle_get_list_of_metadata_block_IDs) \
    X(image_handle_get_metadata)                   \
    X(image_handle_get_metadata_size)              \
    X(image_handle_get_width)                      \
    X(image_handle_release)                        \
    X(image_release)                               \
    X(init)

struct HeifLibrary {
#define LIRVANE_HEIF_MEMBER(name) decltype(&::heif_##name) name = nullptr;
    LIRVANE_HEIF_FUNCTIONS(LIRVANE_HEIF_MEMBER)
#undef LIRVANE_HEIF_MEMBER
};

// The library, opened on the first call from any thread and its codecs registered once;
// nullptr when it cannot be opened, which leaves HEIC pictures unsupported (said once).
const HeifLibrary* heif() {
    std::string error;
    const HeifLibrary* library = foundation::loadOnce<HeifLibrary>(
        [](HeifLibrary* loaded, std::string* failure) {
            foundation::RuntimeLibrary opened;
            if (!opened.open(LIRVANE_HEIF_LIBRARY, "libheif", failure))
                return false;
#define LIRVANE_HEIF_RESOLVE(name)                             \
    if (!opened.resolve(loaded->name, "heif_" #name, failure)) \
        return false;
            LIRVANE_HEIF_FUNCTIONS(LIRVANE_HEIF_RESOLVE)
#undef LIRVANE_HEIF_RESOLVE
            if (loaded->init(nullptr).code != heif_error_Ok) {
                *failure = "libheif cannot be initialised";
                return false;
            }
            return true;
        },
        &error);
    if (!library) {
        static std::once_flag said;
        std::call_once(said, [&error] {
            std::fprintf(stderr, "lirvane: HEIC pictures cannot be read: %s\n", error.c_str());
        });
    }
    return library;
}

DecodeFailure heifFailureOf(const heif_error& error) {
    switch (error.code) {
        case heif_error_Unsupported_filetype:
        case heif_error_Unsupported_feature:
            return DecodeFailure::Unsupported;
        case heif_error_Memory_allocation_error:
            return DecodeFailure::TooLarge;
        default:
            return DecodeFailure::Damaged;
    }
}

struct HeifContextRelease {
    void operator()(heif_context* context) const { heif()->context_free(context); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle* handle) const { heif()->image_handle_release(handle); }
};
struct HeifImageRelease {
    void operator()(heif_image* image) const { heif()->image_release(image); }
};
struct HeifOptionsRelease {
    void operator()(heif_decoding_options* options) const {
        heif()->decoding_options_free(options);
    }
};

// The file's primary picture, its boxes read (nothing decoded); `context` holds them.
struct HeifPrimaryPicture {
    std::unique_ptr<heif_context, HeifContextRelease> context;
    std::unique_ptr<heif_image_handle, HeifHandleRelease> handle;
};

std::optional<HeifPrimaryPicture> readPrimary(std::span<const std::uint8_t> bytes,
                                              DecodeFailure* failure) {
    if (detectFormat(bytes) != ImageFormat::HEIC) {
        setHeifFailure(failure, DecodeFailure::NotAPicture);
        return std::nullopt;
    }
    const HeifLibrary* library = heif();
    if (!library) {
        setHeifFailure(failure, DecodeFailure::Unsupported);
        return std::nullopt;
    }
    HeifPrimaryPicture picture;
    picture.context.reset(library->context_alloc());
    if (!picture.context) {
        setHeifFailure(failure, DecodeFailure::TooLarge);
        return std::nullopt;
    }
    // The library's own limit on a picture's sides (32768, far past the pixels a caller allows)
    // is left as it is: a crafted overlay past it, let through, reached an assertion inside the
    // library, which ends the program.

    // The grid's tiles are decoded one after another on the calling thread, as every other
    // picture is: the photo library decodes on its own queue.
    heif()->context_set_max_decoding_threads(picture.context.get(), 0);
    heif_error error = heif()->context_read_from_memory_without_copy(
        picture.context.get(), bytes.data(), bytes.size(), nullptr);
    if (error.code != heif_error_Ok) {
        setHeifFailure(failure, heifFailureOf(error));
        return std::nullopt;
    }
    heif_image_handle* handle = nullptr;
    error = heif()->context_get_primary_image_handle(picture.context.get(), &handle);
    picture.handle.reset(handle);
    if (error.code != heif_error_Ok || !handle) {
        setHeifFailure(failure, heifFailureOf(error));
        return std::nullopt;
    }
    return picture;
}

bool heifWithinPixels(long long width, long long height, std::uint64_t maximumPixels) {
    return width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) <= maximumPixels;
}

// Calls `visit` with the type and the contents of each box lying directly in `data` (an ISO
// media file's boxes, or a box's contents); false when one runs past the data.
bool forEachHeifBox(
    std::span<const std::uint8_t> data,
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) {
    const auto word = [&](std::size_t at) {
        return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 |
               std::uint64_t(data[at + 2]) << 8 | data[at + 3];
    };
    for (std::size_t at = 0; data.size() - at >= 8;) {
        std::uint64_t size = word(at);
        std::size_t header = 8;
        if (size == 1) {
            if (data.size() - at < 16)
                return false;
            size = word(at + 8) << 32 | word(at + 12);
            header = 16;
        } else if (size == 0) {
            size = data.size() - at;  // to the end
        }
        if (size < header || size > data.size() - at)
            return false;
        visit(std::string_view(reinterpret_cast<const char*>(data.data() + at + 4), 4),
              data.subspan(at + header, std::size_t(size) - header));
        at += std::size_t(size);
    }
    return true;
}

// Whether the file's item properties hold a rotation or a mirror ("irot", "imir" in meta →
// iprp → ipco). A phone gives them to its picture (and its thumbnail); they are taken to apply
// to the primary one.
bool hasOwnTurning(std::span<const std::uint8_t> bytes) {
    bool found = false;
    forEachHeifBox(bytes, [&](std::string_view type, std::span<const std::uint8_t> meta) {
        // The meta box is a full box: a version and flags come first.
        if (type != "meta" || meta.size() < 4)
            return;
        forEachHeifBox(
            meta.subspan(4), [&](std::string_view type, std::span<const std::uint8_t> properties) {
                if (type != "iprp")
                    return;
                forEachHeifBox(properties,
                               [&](std::string_view type, std::span<const std::uint8_t> container) {
                                   if (type != "ipco")
                                       return;
                                   forEachHeifBox(container, [&](std::string_view type, auto) {
                                       found = found || type == "irot" || type == "imir";
                                   });
                               });
            });
    });
    return found;
}

// Reads big-endian fields of 0 to 8 bytes off the front of some data; `ok` turns false, for good,
// at the first field that runs past its end (every later one reads as 0).
struct HeifFields {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    bool ok = true;

    std::uint64_t read(std::size_t bytes) {
        if (!ok || bytes > 8 || data.size() - at < bytes) {
            ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value = value << 8 | data[at + i];
        at += bytes;
        return value;
    }
    std::span<const std::uint8_t> rest() const { return data.subspan(std::min(at, data.size())); }
};

// Where an item's data lies: in the file (construction method 0) or in the meta box's "idat"
// (method 1), as extents after a base offset.
struct HeifItemPlace {
    std::uint64_t method = 0;
    std::uint64_t base = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;  // offset, length (0: to the end)
};

// The first `wanted` bytes of an item's data, its extents joined; fewer when it has fewer or
// they lie outside their source.
std::vector<std::uint8_t> heifItemBytes(const HeifItemPlace& place,
                                        std::span<const std::uint8_t> file,
                                        std::span<const std::uint8_t> idat, std::size_t wanted) {
    const std::span<const std::uint8_t> source = place.method == 0 ? file : idat;
    std::vector<std::uint8_t> out;
    for (const auto& [offset, length] : place.extents) {
        const std::uint64_t start = place.base + offset;
        if (start < place.base || start > source.size())
            break;
        const std::uint64_t available = source.size() - start;
        const std::uint64_t taken = std::min<std::uint64_t>(
            {length == 0 ? available : std::min(length, available), wanted - out.size()});
        out.insert(out.end(), source.begin() + std::ptrdiff_t(start),
                   source.begin() + std::ptrdiff_t(start + taken));
        if (out.size() == wanted || taken < length)
            break;
    }
    return out;
}

// Whether every grid and overlay item the file holds declares a canvas of at most
// `maximumPixels`, read from its own data: None when each does, TooLarge when one does not,
// Damaged when one cannot be read or lies where the library would not look for it. The library
// gives such an item's size from its "ispe" property, which a file may set apart from the canvas it
// allocates while decoding: a grid found by fuzzing claimed 64 x 64 there and 30,307 x 16,384 in
// its own data.
DecodeFailure heifCanvasesWithin(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels) {
    std::span<const std::uint8_t> meta;
    forEachHeifBox(bytes, [&](std::string_view type, std::span<const std::uint8_t> contents) {
        if (type == "meta" && meta.empty() && contents.size() >= 4)
            meta = contents.subspan(4);  // after the full box's version and flags
    });
    // Each grid's and overlay's item, and the bytes of its data before its canvas's size: a
    // grid's version, flags, rows and columns (a byte each); an overlay's version, flags and four
    // fill values (two bytes each).
    std::vector<std::pair<std::uint64_t, std::size_t>> derived;
    std::map<std::uint64_t, HeifItemPlace> places;  // the first place given for each item
    std::span<const std::uint8_t> idat;
    bool readable = true;
    forEachHeifBox(meta, [&](std::string_view type, std::span<const std::uint8_t> contents) {
        HeifFields box{contents};
        const std::uint64_t version = box.read(1);
        box.read(3);  // flags
        if (type == "idat") {
            idat = contents;
        } else if (type == "iinf") {
            box.read(version == 0 ? 2 : 4);  // the entry count, which the boxes themselves tell
            forEachHeifBox(box.rest(),
                           [&](std::string_view type, std::span<const std::uint8_t> entry) {
                               HeifFields infe{entry};
                               const std::uint64_t infeVersion = infe.read(1);
                               infe.read(3);
                               if (type != "infe" || infeVersion < 2)
                                   return;  // older entries name no item type
                               const std::uint64_t item = infe.read(infeVersion == 2 ? 2 : 4);
                               infe.read(2);  // protection
                               if (!infe.ok || infe.rest().size() < 4) {
                                   readable = false;
                                   return;
                               }
                               const std::string_view itemType(
                                   reinterpret_cast<const char*>(infe.rest().data()), 4);
                               if (itemType == "grid")
                                   derived.emplace_back(item, 4);
                               else if (itemType == "iovl")
                                   derived.emplace_back(item, 10);
                           });
        } else if (type == "iloc") {
            const std::uint64_t sizes = box.read(1);
            const std::uint64_t more = box.read(1);
            const std::size_t offsetSize = std::size_t(sizes >> 4);
            const std::size_t lengthSize = std::size_t(sizes & 15);
            const std::size_t baseSize = std::size_t(more >> 4);
            const std::size_t indexSize = version == 1 || version == 2 ? std::size_t(more & 15) : 0;
            const std::uint64_t count = box.read(version < 2 ? 2 : 4);
            // Each entry takes at least four bytes, so a count past the box stops at its end.
            for (std::uint64_t i = 0; i < count && box.ok; ++i) {
                const std::uint64_t item = box.read(version < 2 ? 2 : 4);
                HeifItemPlace place;
                if (version == 1 || version == 2)
                    place.method = box.read(2) & 15;
                box.read(2);  // data reference
                place.base = box.read(baseSize);
                const std::uint64_t extents = box.read(2);
                for (std::uint64_t e = 0; e < extents && box.ok; ++e) {
                    box.read(indexSize);
                    const std::uint64_t offset = box.read(offsetSize);
                    const std::uint64_t length = box.read(lengthSize);
                    place.extents.emplace_back(offset, length);
                }
                places.emplace(item, std::move(place));
            }
            readable = readable && box.ok;
        }
    });
    if (!readable)
        return DecodeFailure::Damaged;
    for (const auto& [item, before] : derived) {
        const auto place = places.find(item);
        if (place == places.end() || place->second.method > 1)
            return DecodeFailure::Damaged;
        // The canvas's width and height follow, of four bytes each when the flags' lowest bit is
        // set, else of two.
        const std::vector<std::uint8_t> data =
            heifItemBytes(place->second, bytes, idat, before + 8);
        HeifFields fields{data};
        fields.read(1);
        const std::size_t side = (fields.read(1) & 1) != 0 ? 4 : 2;
        fields.read(before - 2);
        const std::uint64_t width = fields.read(side);
        const std::uint64_t height = fields.read(side);
        if (!fields.ok || width == 0 || height == 0)
            return DecodeFailure::Damaged;
        if (width > maximumPixels || height > maximumPixels / width)
            return DecodeFailure::TooLarge;
    }
    return DecodeFailure::None;
}

// Larger EXIF data than a JPEG's segment may hold is no camera's: it is not read.
constexpr std::size_t kHeifLargestExif = 64 * 1024;

}  // namespace

ImageOrientation heifOrientation(std::span<const std::uint8_t> bytes) {
    if (detectFormat(bytes) != ImageFormat::HEIC || hasOwnTurning(bytes))
        return ImageOrientation::Upright;
    const auto picture = readPrimary(bytes, nullptr);
    if (!picture)
        return ImageOrientation::Upright;
    heif_image_handle* handle = picture->handle.get();
    heif_item_id id = 0;
    if (heif()->image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return ImageOrientation::Upright;
    const std::size_t size = heif()->image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > kHeifLargestExif)
        return ImageOrientation::Upright;
    std::vector<std::uint8_t> exif(size);
    if (heif()->image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok)
        return ImageOrientation::Upright;
    // The data begins with the offset, after its own four bytes, of the TIFF header.
    const std::size_t offset = std::size_t(exif[0]) << 24 | std::size_t(exif[1]) << 16 |
                               std::size_t(exif[2]) << 8 | exif[3];
    if (offset > size - 4)
        return ImageOrientation::Upright;
    return tiffOrientation(std::span(exif).subspan(4 + offset));
}

std::optional<PixelSize> heifPixelSize(std::span<const std::uint8_t> bytes) {
    const auto picture = readPrimary(bytes, nullptr);
    if (!picture)
        return std::nullopt;
    const int width = heif()->image_handle_get_width(picture->handle.get());
    const int height = heif()->image_handle_get_height(picture->handle.get());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return PixelSize{width, height};
}

std::optional<Image> decodeHeif(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels,
                                DecodeFailure* failure) {
    setHeifFailure(failure, DecodeFailure::None);
    auto picture = readPrimary(bytes, failure);
    if (!picture)
        return std::nullopt;
    heif_image_handle* handle = picture->handle.get();
    // The picture as coded, before it is cropped or turned, is what the decoder makes.
    if (const DecodeFailure canvas = heifCanvasesWithin(bytes, maximumPixels);
        canvas != DecodeFailure::None) {
        setHeifFailure(failure, canvas);
        return std::nullopt;
    }
    if (!heifWithinPixels(heif()->image_handle_get_width(handle),
                          heif()->image_handle_get_height(handle), maximumPixels) ||
        !heifWithinPixels(heif()->image_handle_get_ispe_width(handle),
                          heif()->image_handle_get_ispe_height(handle), maximumPixels)) {
        setHeifFailure(failure, DecodeFailure::TooLarge);
        return std::nullopt;
    }
    std::unique_ptr<heif_decoding_options, HeifOptionsRelease> options(
        heif()->decoding_options_alloc());
    if (!options) {
        setHeifFailure(failure, DecodeFailure::TooLarge);
        return std::nullopt;
    }
    // The file's own rotation, mirror and crop applied; a deeper picture (10 bits) brought to 8.
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif()->decode_image(handle, &decoded, heif_colorspace_RGB,
                                                  heif_chroma_interleaved_RGBA, options.get());
    std::unique_ptr<heif_image, HeifImageRelease> image(decoded);
    if (error.code != heif_error_Ok || !image) {
        setHeifFailure(failure, heifFailureOf(error));
        return std::nullopt;
    }
    const int width = heif()->image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif()->image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* rows =
        heif()->image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!rows || !heifWithinPixels(width, height, maximumPixels) || stride < width * 4 ||
        heif()->image_get_bits_per_pixel(image.get(), heif_channel_interleaved) != 32) {
        setHeifFailure(failure, DecodeFailure::Damaged);
        return std::nullopt;
    }
    Image out = Image::uninitialised(width, height);
    std::uint8_t* pixels = out.data();
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t(y) * std::size_t(width) * 4,
                    rows + std::size_t(y) * std::size_t(stride), std::size_t(width) * 4);
    return out;
}

}  // namespace graphics
