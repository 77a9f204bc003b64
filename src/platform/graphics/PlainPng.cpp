#include "platform/graphics/PlainPng.h"

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/PixelBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphics::plainpng {
namespace {

// The signature's length (detectFormat knows its bytes).
constexpr std::size_t kSignatureLength = 8;

std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

bool isLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Chunk {
    const std::uint8_t* type;
    std::span<const std::uint8_t> data;
};

// The chunk at `offset`, if it lies within the bytes and has a name of letters; `next` is where
// the one after it starts. Its checksum is checked apart, only where the picture needs the
// chunk: the general decoder skips a damaged chunk it can do without.
bool readChunk(std::span<const std::uint8_t> bytes, std::size_t offset, Chunk& chunk,
               std::size_t& next) {
    if (bytes.size() - offset < 12)
        return false;
    const std::uint32_t length = bigEndian(bytes.data() + offset);
    if (length > 0x7fffffffu || bytes.size() - offset - 12 < length)
        return false;
    chunk.type = bytes.data() + offset + 4;
    for (int i = 0; i < 4; ++i) {
        if (!isLetter(chunk.type[i]))
            return false;
    }
    chunk.data = bytes.subspan(offset + 8, length);
    next = offset + 12 + length;
    return true;
}

bool checksumHolds(const Chunk& chunk) {
    const std::uint32_t stored = bigEndian(chunk.data.data() + chunk.data.size());
    std::uint32_t sum = libdeflate_crc32(0, chunk.type, 4);
    sum = libdeflate_crc32(sum, chunk.data.data(), chunk.data.size());
    return sum == stored;
}

bool is(const Chunk& chunk, const char* type) {
    return std::memcmp(chunk.type, type, 4) == 0;
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

libdeflate_decompressor* decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> own(
        libdeflate_alloc_decompressor());
    return own.get();
}

#if defined(__SSE2__)
// One pixel of up to four samples, each widened to 16 bits.
__m128i loadPixel(const std::uint8_t* at, std::size_t bpp) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(value)), _mm_setzero_si128());
}

__m128i absolute(__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The filters that predict from the pixel to the left, a pixel at a time with its samples side
// by side: a byte at a time they are a chain of dependent steps, and Paeth's choice a branch
// the processor cannot guess. `In` samples a pixel are read, `Out` written (an RGB row is undone
// straight into RGBA, its alpha opaque); `above` is the row above as written. Each pixel is read
// before it is written, so `out` may lie a little before `in` in the same buffer.
template <int Filter, std::size_t In, std::size_t Out>
void unfilterPixels(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* above,
                    std::size_t width) {
    const __m128i mask = _mm_set1_epi16(0xFF);
    // An RGB pixel is loaded with the first sample of the next one (the caller leaves a byte
    // after the last): the fourth lane is noise, which each step keeps to its lane.
    const __m128i opaque = _mm_set1_epi32(In == 3 ? int(0xFF000000u) : 0);
    __m128i left = _mm_setzero_si128(), upperLeft = _mm_setzero_si128();
    for (std::size_t x = 0; x < width; ++x) {
        const __m128i raw = loadPixel(in + x * In, 4);
        __m128i predicted = _mm_setzero_si128();
        if constexpr (Filter == 1) {
            predicted = left;
        } else if constexpr (Filter >= 2) {
            const __m128i up = loadPixel(above + x * Out, 4);
            if constexpr (Filter == 2) {
                predicted = up;
            } else if constexpr (Filter == 3) {
                predicted = _mm_srli_epi16(_mm_add_epi16(left, up), 1);
            } else {
                const __m128i toLeft = _mm_sub_epi16(up, upperLeft);
                const __m128i toUp = _mm_sub_epi16(left, upperLeft);
                const __m128i pa = absolute(toLeft), pb = absolute(toUp);
                const __m128i pc = absolute(_mm_add_epi16(toLeft, toUp));
                const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
                // Ties go to the left, then to the one above.
                predicted = choose(_mm_cmpeq_epi16(smallest, pa), left,
                                   choose(_mm_cmpeq_epi16(smallest, pb), up, upperLeft));
            }
            upperLeft = up;
        }
        left = _mm_and_si128(_mm_add_epi16(raw, predicted), mask);
        const std::uint32_t value =
            std::uint32_t(_mm_cvtsi128_si32(_mm_or_si128(_mm_packus_epi16(left, left), opaque)));
        std::memcpy(out + x * Out, &value, 4);
    }
}

// The filter from above, sixteen samples at a time: each block is read before it is written, so
// `out` may lie before `in` in the same buffer (where a compiler's own vectors would not go).
void unfilterUp(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* above,
                std::size_t length) {
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i sum =
            _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
    for (; i < length; ++i)
        out[i] = std::uint8_t(in[i] + above[i]);
}
#endif

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// The same a sample at a time, where there are no vectors.
template <std::size_t In, std::size_t Out>
void unfilterSamples(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
                     const std::uint8_t* above, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t pixel[4] = {0, 0, 0, 0xFF};
        for (std::size_t c = 0; c < In; ++c) {
            const int a = x > 0 ? out[(x - 1) * Out + c] : 0;
            const int b = above[x * Out + c];
            const int upperLeft = x > 0 ? above[(x - 1) * Out + c] : 0;
            const int predicted = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) >> 1
                                                : paeth(a, b, upperLeft);
            pixel[c] = std::uint8_t(in[x * In + c] + predicted);
        }
        std::memcpy(out + x * Out, pixel, Out);
    }
}

// Undoes a row's filter: `in` is the filtered row, `out` receives it as RGBA, `above` is the row
// above as undone (zeros for the first). False for a filter type that does not exist.
template <std::size_t In>
bool unfilter(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
              const std::uint8_t* above, std::size_t width) {
    if (filter > 4)
        return false;
#if defined(__SSE2__)
    if constexpr (In == 4) {
        if (filter == 0) {
            std::memmove(out, in, width * 4);
            return true;
        }
        if (filter == 2) {
            unfilterUp(in, out, above, width * 4);
            return true;
        }
    }
    switch (filter) {
        case 0:
            unfilterPixels<0, In, 4>(in, out, above, width);
            break;
        case 1:
            unfilterPixels<1, In, 4>(in, out, above, width);
            break;
        case 2:
            unfilterPixels<2, In, 4>(in, out, above, width);
            break;
        case 3:
            unfilterPixels<3, In, 4>(in, out, above, width);
            break;
        default:
            unfilterPixels<4, In, 4>(in, out, above, width);
            break;
    }
#else
    unfilterSamples<In, 4>(filter, in, out, above, width);
#endif
    return true;
}

}  // namespace

Result decode(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels, Image& image) {
    if (detectFormat(bytes) != ImageFormat::PNG)
        return Result::NotPlain;
    std::size_t offset = kSignatureLength, next = 0;
    Chunk chunk{};
    if (!readChunk(bytes, offset, chunk, next) || !is(chunk, "IHDR") || chunk.data.size() != 13 ||
        !checksumHolds(chunk))
        return Result::NotPlain;
    const std::uint32_t width = bigEndian(chunk.data.data());
    const std::uint32_t height = bigEndian(chunk.data.data() + 4);
    const std::uint8_t depth = chunk.data[8], colour = chunk.data[9];
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide || depth != 8 ||
        (colour != 2 && colour != 6) || chunk.data[10] != 0 || chunk.data[11] != 0 ||
        chunk.data[12] != 0)
        return Result::NotPlain;
    if (std::uint64_t(width) * height > maximumPixels)
        return Result::Refused;

    // The compressed data: the IDAT chunks, one run of them (one chunk's data is used where it
    // lies, several are joined); then nothing the picture needs up to IEND.
    std::span<const std::uint8_t> compressed;
    std::vector<std::uint8_t> joined;
    bool inData = false, dataSeen = false, ended = false;
    // The image data may come in any number of chunks (every file libpng writes above a few
    // megabytes has thousands), bounded by the bytes; the others are counted.
    for (int others = 1; !ended;) {
        offset = next;
        if (others > kMaximumChunks || !readChunk(bytes, offset, chunk, next))
            return Result::NotPlain;
        if (is(chunk, "IDAT")) {
            if (dataSeen && !inData)
                return Result::NotPlain;
            if (!checksumHolds(chunk))
                return Result::NotPlain;
            if (!dataSeen) {
                compressed = chunk.data;
            } else {
                if (joined.empty())
                    joined.assign(compressed.begin(), compressed.end());
                joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
                compressed = joined;
            }
            inData = dataSeen = true;
            continue;
        }
        inData = false;
        ++others;
        if (is(chunk, "IEND")) {
            // The end carries nothing the picture needs: a damaged checksum there spoils no
            // pixel, and the general decoder shows such a picture too.
            if (!dataSeen || !chunk.data.empty())
                return Result::NotPlain;
            ended = true;
        } else if (!(chunk.type[0] & 0x20) || is(chunk, "tRNS")) {
            // A palette, another critical chunk, or a transparent colour: the general decoder's.
            return Result::NotPlain;
        }
    }

    const std::size_t channels = colour == 6 ? 4 : 3;
    const std::size_t rowLength = std::size_t(width) * channels;
    const std::size_t stride = std::size_t(width) * 4;
    const std::size_t pictureBytes = stride * height;
    const std::size_t rawBytes = std::size_t(height) * (rowLength + 1);
    // The inflated rows lie at the end of the picture's own buffer and are undone in place from
    // the top, so a picture costs its own size and not twice that: a row written never reaches
    // the rows still to be read (an RGBA row is a byte shorter than it came, an RGB row a third
    // longer, and its rows start that much further in). One byte more for the reach of the
    // loads of RGB pixels.
    PixelBuffer buffer(std::max(pictureBytes, rawBytes) + 1);
    std::uint8_t* raw = buffer.data() + (buffer.size() - 1 - rawBytes);
    std::size_t consumed = 0;
    libdeflate_decompressor* inflater = decompressor();
    // The decompression must produce exactly the rows.
    if (!inflater ||
        libdeflate_zlib_decompress_ex(inflater, compressed.data(), compressed.size(), raw, rawBytes,
                                      &consumed, nullptr) != LIBDEFLATE_SUCCESS ||
        consumed != compressed.size())
        return Result::NotPlain;

    const std::vector<std::uint8_t> zeros(stride, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* line = raw + y * (rowLength + 1);
        std::uint8_t* out = buffer.data() + y * stride;
        const std::uint8_t* above = y == 0 ? zeros.data() : out - stride;
        if (!(channels == 4 ? unfilter<4>(line[0], line + 1, out, above, width)
                            : unfilter<3>(line[0], line + 1, out, above, width)))
            return Result::NotPlain;
    }
    buffer.resize(pictureBytes);
    Image decoded(int(width), int(height), std::move(buffer));
    image = std::move(decoded);
    return Result::Decoded;
}

}  // namespace graphics::plainpng
