#include "platform/graphics/PlainPng.h"

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/PixelBuffer.h"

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

void storePixel(std::uint8_t* at, __m128i pixel, std::size_t bpp) {
    const std::uint32_t value = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel)));
    std::memcpy(at, &value, bpp);
}

__m128i absolute(__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The filters that predict from the pixel to the left, a pixel at a time with its samples side
// by side: a byte at a time they are a chain of dependent steps, and Paeth's choice a branch
// the processor cannot guess.
template <std::size_t Bpp>
void unfilterLeft(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
                  const std::uint8_t* above, std::size_t length) {
    const __m128i mask = _mm_set1_epi16(0xFF);
    __m128i left = _mm_setzero_si128(), upperLeft = _mm_setzero_si128();
    for (std::size_t i = 0; i < length; i += Bpp) {
        const __m128i raw = loadPixel(in + i, Bpp);
        __m128i predicted;
        if (filter == 1) {
            predicted = left;
        } else {
            const __m128i up = loadPixel(above + i, Bpp);
            if (filter == 3) {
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
        storePixel(out + i, left, Bpp);
    }
}
#endif

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Undoes a row's filter: `in` is the filtered row, `out` receives it, `above` is the row above
// as undone (zeros for the first). False for a filter type that does not exist.
template <std::size_t Bpp>
bool unfilter(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
              const std::uint8_t* above, std::size_t length) {
#if defined(__SSE2__)
    if (filter == 1 || filter == 3 || filter == 4) {
        unfilterLeft<Bpp>(filter, in, out, above, length);
        return true;
    }
#endif
    switch (filter) {
        case 0:
            std::memcpy(out, in, length);
            return true;
        case 1:
            std::memcpy(out, in, Bpp);
            for (std::size_t i = Bpp; i < length; ++i)
                out[i] = std::uint8_t(in[i] + out[i - Bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < length; ++i)
                out[i] = std::uint8_t(in[i] + above[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < Bpp; ++i)
                out[i] = std::uint8_t(in[i] + (above[i] >> 1));
            for (std::size_t i = Bpp; i < length; ++i)
                out[i] = std::uint8_t(in[i] + ((out[i - Bpp] + above[i]) >> 1));
            return true;
        case 4:
            for (std::size_t i = 0; i < Bpp; ++i)
                out[i] = std::uint8_t(in[i] + above[i]);
            for (std::size_t i = Bpp; i < length; ++i)
                out[i] = std::uint8_t(in[i] + paeth(out[i - Bpp], above[i], above[i - Bpp]));
            return true;
        default:
            return false;
    }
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
    for (int chunks = 1; !ended; ++chunks) {
        offset = next;
        if (chunks > kMaximumChunks || !readChunk(bytes, offset, chunk, next))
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
        if (is(chunk, "IEND")) {
            if (!dataSeen || !chunk.data.empty() || !checksumHolds(chunk))
                return Result::NotPlain;
            ended = true;
        } else if (!(chunk.type[0] & 0x20) || is(chunk, "tRNS")) {
            // A palette, another critical chunk, or a transparent colour: the general decoder's.
            return Result::NotPlain;
        }
    }

    const std::size_t channels = colour == 6 ? 4 : 3;
    const std::size_t rowLength = std::size_t(width) * channels;
    // Filled whole by the decompression, which must produce exactly this much.
    PixelBuffer raw(std::size_t(height) * (rowLength + 1));
    std::size_t consumed = 0;
    libdeflate_decompressor* inflater = decompressor();
    if (!inflater ||
        libdeflate_zlib_decompress_ex(inflater, compressed.data(), compressed.size(), raw.data(),
                                      raw.size(), &consumed, nullptr) != LIBDEFLATE_SUCCESS ||
        consumed != compressed.size())
        return Result::NotPlain;

    Image decoded = Image::uninitialised(int(width), int(height));
    std::uint8_t* pixels = decoded.data();
    const std::size_t stride = std::size_t(width) * 4;
    const std::vector<std::uint8_t> zeros(rowLength, 0);
    // RGB rows are undone into these two in turn, then widened.
    std::vector<std::uint8_t> rgbRows(channels == 3 ? 2 * rowLength : 0);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* line = raw.data() + y * (rowLength + 1);
        std::uint8_t* out = pixels + y * stride;
        if (channels == 4) {
            const std::uint8_t* above = y == 0 ? zeros.data() : out - stride;
            if (!unfilter<4>(line[0], line + 1, out, above, rowLength))
                return Result::NotPlain;
            continue;
        }
        std::uint8_t* row = rgbRows.data() + (y % 2) * rowLength;
        const std::uint8_t* above =
            y == 0 ? zeros.data() : rgbRows.data() + ((y + 1) % 2) * rowLength;
        if (!unfilter<3>(line[0], line + 1, row, above, rowLength))
            return Result::NotPlain;
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4] = row[x * 3];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 0xFF;
        }
    }
    image = std::move(decoded);
    return Result::Decoded;
}

}  // namespace graphics::plainpng
