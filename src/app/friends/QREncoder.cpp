#include "app/friends/QREncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// --- The standard's figures ------------------------------------------------------------

// Error correction codewords per block and number of blocks, by level (L M Q H) and
// version (index 0 unused).
constexpr std::int8_t kECCPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr std::int8_t kBlocks[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Character-count indicator lengths by mode and version group.
constexpr int kIndicatorBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
constexpr int kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};
constexpr int kFirstVersion[3] = {1, 10, 27};
constexpr int kLastVersion[3] = {9, 26, 40};
constexpr std::uint8_t kFinderRows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
constexpr std::uint8_t kAlignmentRows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};
constexpr int kLevelBits[4] = {1, 0, 3, 2};
constexpr int kMaxBits = QREncoder::kMaxDataCodewords * 8;

constexpr std::uint8_t kFunction = 0x20;
constexpr std::uint8_t kFunctionDark = 0x10;
constexpr std::uint8_t kData = 0x02;
constexpr std::uint8_t kMasked = 0x01;

// GF(256) over x^8+x^4+x^3+x^2+1.
struct GaloisField {
    std::uint8_t exp[512] = {};
    std::uint8_t log[256] = {};
    constexpr GaloisField() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<std::uint8_t>(x);
            log[x] = static_cast<std::uint8_t>(i);
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
    }
    constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b) const {
        return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]];
    }
};
constexpr GaloisField kField;

// The generator polynomial of degree n (coefficients after the leading 1, highest first).
struct Generator {
    std::uint8_t coefficients[30] = {};
};
constexpr Generator generatorOfDegree(int degree) {
    Generator g;
    g.coefficients[degree - 1] = 1;  // the polynomial 1, stored at the low end
    std::uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            g.coefficients[j] = kField.multiply(g.coefficients[j], root);
            if (j + 1 < degree)
                g.coefficients[j] ^= g.coefficients[j + 1];
        }
        root = kField.multiply(root, 0x02);
    }
    return g;
}
struct Generators {
    Generator byDegree[31] = {};
    constexpr Generators() {
        for (int n : {7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30})
            byDegree[n] = generatorOfDegree(n);
    }
};
constexpr Generators kGenerators;

int groupOf(int version) {
    return version >= 27 ? 2 : version >= 10 ? 1 : 0;
}

int alphanumericValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
        case ' ':
            return 36;
        case '$':
            return 37;
        case '%':
            return 38;
        case '*':
            return 39;
        case '+':
            return 40;
        case '-':
            return 41;
        case '.':
            return 42;
        case '/':
            return 43;
        case ':':
            return 44;
        default:
            return -1;
    }
}

bool isKanjiPair(std::uint8_t first, std::uint8_t second) {
    if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB)))
        return false;
    if (second < 0x40)
        return false;
    if (first == 0x9F && second > 0xFC)
        return false;
    if (first == 0xEB && second > 0xBF)
        return false;
    return true;
}

bool maskCondition(int mask, int x, int y) {
    switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (y / 2 + x / 3) % 2 == 0;
        case 5:
            return (x * y) % 2 + (x * y) % 3 == 0;
        case 6:
            return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
        default:
            return ((x * y) % 3 + (x + y) % 2) % 2 == 0;
    }
}

}  // namespace

// --- Tables --------------------------------------------------------------------------------

int QREncoder::totalCodewords(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules / 8;
}

int QREncoder::errorCorrectionBlocks(int version, int level) {
    return kBlocks[level][version];
}

int QREncoder::errorCorrectionCodewordsPerBlock(int version, int level) {
    return kECCPerBlock[level][version];
}

int QREncoder::dataCodewordCount(int version, int level) {
    return totalCodewords(version) - kECCPerBlock[level][version] * kBlocks[level][version];
}

int QREncoder::alignmentPositions(int version, int (&positions)[7]) {
    if (version == 1)
        return 0;
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    positions[0] = 6;
    for (int i = count - 1, position = version * 4 + 10; i >= 1; --i, position -= step)
        positions[i] = position;
    return count;
}

std::uint32_t QREncoder::formatBits(int level, int mask) {
    const std::uint32_t data = static_cast<std::uint32_t>(kLevelBits[level] << 3 | mask);
    std::uint32_t remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | (remainder & 0x3FF)) ^ 0x5412;
}

std::uint32_t QREncoder::versionBits(int version) {
    std::uint32_t remainder = static_cast<std::uint32_t>(version);
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
    return static_cast<std::uint32_t>(version) << 12 | (remainder & 0xFFF);
}

// --- Segments and the bit stream ---------------------------------------------------------

int QREncoder::bitsOf(int mode, int n, int group) const {
    const int head = 4 + kIndicatorBits[mode][group];
    switch (mode) {
        case ModeNumeric:
            return head + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
        case ModeAlphanumeric:
            return head + 11 * (n / 2) + 6 * (n % 2);
        case ModeByte:
            return head + 8 * n;
        default:
            return head + 13 * (n / 2);
    }
}

void QREncoder::absorb(int into, int from) {
    segmentLengths[into] += segmentLengths[from];
    for (int i = from; i + 1 < segmentCount; ++i) {
        segmentModes[i] = segmentModes[i + 1];
        segmentLengths[i] = segmentLengths[i + 1];
    }
    --segmentCount;
}

bool QREncoder::segment(const std::uint8_t* source, int length, int group, bool kanjiPairs) {
    segmentCount = 0;
    for (int i = 0; i < length;) {
        int mode;
        int width = 1;
        if (kanjiPairs && i + 1 < length && isKanjiPair(source[i], source[i + 1])) {
            mode = ModeKanji;
            width = 2;
        } else if (source[i] >= '0' && source[i] <= '9') {
            mode = ModeNumeric;
        } else if (alphanumericValue(source[i]) >= 0) {
            mode = ModeAlphanumeric;
        } else {
            mode = ModeByte;
        }
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            segmentLengths[segmentCount - 1] += width;
        } else {
            if (segmentCount == kMaxSegments)
                return false;
            segmentModes[segmentCount] = static_cast<std::uint8_t>(mode);
            segmentLengths[segmentCount] = width;
            ++segmentCount;
        }
        i += width;
    }
    auto bits = [&](int b) { return bitsOf(segmentModes[b], segmentLengths[b], group); };
    auto is = [&](int b, int mode) {
        return b >= 0 && b < segmentCount && segmentModes[b] == mode;
    };

    // Numeric and alphanumeric neighbours: one alphanumeric run, or into a byte neighbour.
    for (int b = 0; b < segmentCount - 1;) {
        const bool mixed = (is(b, ModeNumeric) && is(b + 1, ModeAlphanumeric)) ||
                           (is(b, ModeAlphanumeric) && is(b + 1, ModeNumeric));
        const int joined =
            mixed ? bitsOf(ModeAlphanumeric, segmentLengths[b] + segmentLengths[b + 1], group) : 0;
        if (!mixed || bits(b) + bits(b + 1) <= joined) {
            ++b;
            continue;
        }
        int front = 0;
        if (is(b - 1, ModeByte)) {
            front =
                bitsOf(ModeByte, segmentLengths[b - 1] + segmentLengths[b], group) + bits(b + 1);
            if (front > joined + bitsOf(ModeByte, segmentLengths[b - 1], group))
                front = 0;
        }
        int behind = 0;
        if (is(b + 2, ModeByte)) {
            behind =
                bits(b) + bitsOf(ModeByte, segmentLengths[b + 1] + segmentLengths[b + 2], group);
            if (behind > joined + bitsOf(ModeByte, segmentLengths[b + 2], group))
                behind = 0;
        }
        const bool joinFront = front != 0 && (behind == 0 || front < behind);
        const bool joinBehind = behind != 0 && !joinFront;
        if (joinFront) {
            absorb(b - 1, b);
        } else if (joinBehind) {
            segmentModes[b + 1] = ModeByte;
            absorb(b + 1, b + 2);
        } else {
            if (is(b + 2, ModeAlphanumeric))
                absorb(b + 1, b + 2);
            segmentModes[b] = ModeAlphanumeric;
            absorb(b, b + 1);
            if (is(b - 1, ModeAlphanumeric))
                absorb(b - 1, b);
        }
    }
    // Short runs between others cost more apart than as bytes.
    const int byteHead = 4 + kIndicatorBits[ModeByte][group];
    for (int b = 0; b < segmentCount - 1;) {
        const int apart = bits(b) + bits(b + 1);
        int together = bitsOf(ModeByte, segmentLengths[b] + segmentLengths[b + 1], group);
        if (is(b - 1, ModeByte))
            together -= byteHead;
        if (is(b + 2, ModeByte))
            together -= byteHead;
        if (apart <= together) {
            ++b;
            continue;
        }
        if (is(b - 1, ModeByte)) {
            absorb(b - 1, b);
            --b;
        }
        if (is(b + 2, ModeByte))
            absorb(b + 1, b + 2);
        segmentModes[b] = ModeByte;
        absorb(b, b + 1);
        if (b > 0)
            --b;
    }
    return true;
}

bool QREncoder::putBits(std::uint32_t value, int count) {
    if (dataBitCount < 0 || dataBitCount + count > kMaxBits) {
        dataBitCount = -1;
        return false;
    }
    for (int i = count - 1; i >= 0; --i) {
        if ((value >> i) & 1)
            dataCodewords[dataBitCount >> 3] |=
                static_cast<std::uint8_t>(0x80 >> (dataBitCount & 7));
        ++dataBitCount;
    }
    return true;
}

bool QREncoder::writeStream(const std::uint8_t* source, int group, bool utf8ECI) {
    dataBitCount = 0;
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    if (utf8ECI && !(putBits(0x7, 4) && putBits(26, 8)))
        return false;
    const std::uint8_t* p = source;
    for (int s = 0; s < segmentCount; ++s) {
        const int mode = segmentModes[s];
        const int n = segmentLengths[s];
        if (!putBits(kModeIndicator[mode], 4) ||
            !putBits(static_cast<std::uint32_t>(mode == ModeKanji ? n / 2 : n),
                     kIndicatorBits[mode][group]))
            return false;
        int i = 0;
        switch (mode) {
            case ModeNumeric:
                for (; i + 3 <= n; i += 3)
                    if (!putBits((p[i] - '0') * 100 + (p[i + 1] - '0') * 10 + (p[i + 2] - '0'), 10))
                        return false;
                if (n - i == 2 && !putBits((p[i] - '0') * 10 + (p[i + 1] - '0'), 7))
                    return false;
                if (n - i == 1 && !putBits(p[i] - '0', 4))
                    return false;
                break;
            case ModeAlphanumeric:
                for (; i + 2 <= n; i += 2)
                    if (!putBits(45 * alphanumericValue(p[i]) + alphanumericValue(p[i + 1]), 11))
                        return false;
                if (n - i == 1 && !putBits(alphanumericValue(p[i]), 6))
                    return false;
                break;
            case ModeByte:
                for (; i < n; ++i)
                    if (!putBits(p[i], 8))
                        return false;
                break;
            default:
                for (; i + 2 <= n; i += 2) {
                    int w = p[i] << 8 | p[i + 1];
                    w -= w >= 0x8140 && w <= 0x9FFC ? 0x8140 : 0xC140;
                    if (!putBits(static_cast<std::uint32_t>((w >> 8) * 0xC0 + (w & 0xFF)), 13))
                        return false;
                }
                break;
        }
        p += n;
    }
    return true;
}

// --- Error correction --------------------------------------------------------------------

void QREncoder::addErrorCorrection() {
    const int level = eccLevel;
    const int version = symbolVersion;
    const int blocks = kBlocks[level][version];
    const int ecLength = kECCPerBlock[level][version];
    totalCodewordCount = totalCodewords(version);
    const int shortBlocks = blocks - totalCodewordCount % blocks;
    const int shortData = totalCodewordCount / blocks - ecLength;
    const Generator& generator = kGenerators.byDegree[ecLength];

    // Data, interleaved by position; the longer blocks' extra codeword comes last.
    int out = 0;
    for (int i = 0; i <= shortData; ++i) {
        int start = 0;
        for (int b = 0; b < blocks; ++b) {
            const int length = shortData + (b >= shortBlocks ? 1 : 0);
            if (i < length)
                allCodewords[out++] = dataCodewords[start + i];
            start += length;
        }
    }
    // Error correction codewords, interleaved the same way.
    int start = 0;
    for (int b = 0; b < blocks; ++b) {
        const int length = shortData + (b >= shortBlocks ? 1 : 0);
        std::memset(rsWork, 0, sizeof rsWork);
        for (int i = 0; i < length; ++i) {
            const std::uint8_t factor = dataCodewords[start + i] ^ rsWork[0];
            std::memmove(rsWork, rsWork + 1, static_cast<std::size_t>(ecLength - 1));
            rsWork[ecLength - 1] = 0;
            for (int j = 0; j < ecLength; ++j)
                rsWork[j] ^= kField.multiply(generator.coefficients[j], factor);
        }
        for (int i = 0; i < ecLength; ++i)
            allCodewords[out + i * blocks + b] = rsWork[i];
        start += length;
    }
}

// --- The matrix --------------------------------------------------------------------------

void QREncoder::buildFunctionPatterns() {
    const int size = symbolSize;
    std::memset(moduleMatrix, 0, sizeof moduleMatrix);
    auto set = [&](int x, int y, bool dark) {
        moduleMatrix[x][y] = static_cast<std::uint8_t>(kFunction | (dark ? kFunctionDark : 0));
    };
    const int corners[3][2] = {{0, 0}, {size - 7, 0}, {0, size - 7}};
    for (const auto& corner : corners) {
        for (int dy = -1; dy <= 7; ++dy) {
            for (int dx = -1; dx <= 7; ++dx) {
                const int x = corner[0] + dx, y = corner[1] + dy;
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                const bool inside = dx >= 0 && dx < 7 && dy >= 0 && dy < 7;
                set(x, y, inside && ((kFinderRows[dy] >> (6 - dx)) & 1));
            }
        }
    }
    // Format areas, light until the mask is known.
    for (int i = 0; i <= 8; ++i) {
        set(8, i, false);
        set(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        set(size - 1 - i, 8, false);
        set(8, size - 1 - i, false);
    }
    if (symbolVersion >= 7) {
        const std::uint32_t bits = versionBits(symbolVersion);
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                const bool dark = (bits >> (i * 3 + j)) & 1;
                set(size - 11 + j, i, dark);
                set(i, size - 11 + j, dark);
            }
        }
    }
    int positions[7];
    const int count = alignmentPositions(symbolVersion, positions);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const int cx = positions[i], cy = positions[j];
            if (moduleMatrix[cx][cy] & kFunction)
                continue;
            for (int dy = 0; dy < 5; ++dy)
                for (int dx = 0; dx < 5; ++dx)
                    set(cx - 2 + dx, cy - 2 + dy, (kAlignmentRows[dy] >> (4 - dx)) & 1);
        }
    }
    for (int i = 8; i <= size - 9; ++i) {
        if (!(moduleMatrix[i][6] & kFunction))
            set(i, 6, i % 2 == 0);
        if (!(moduleMatrix[6][i] & kFunction))
            set(6, i, i % 2 == 0);
    }
    set(8, size - 8, true);
}

void QREncoder::placeData() {
    const int size = symbolSize;
    const int bitCount = totalCodewordCount * 8;
    int i = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            const int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (moduleMatrix[x][y] & kFunction)
                    continue;
                if (i < bitCount && ((allCodewords[i >> 3] >> (7 - (i & 7))) & 1))
                    moduleMatrix[x][y] |= kData;
                ++i;
            }
        }
    }
}

void QREncoder::applyMask(int mask) {
    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y) {
            std::uint8_t& module = moduleMatrix[x][y];
            if (module & kFunction)
                continue;
            const bool dark = ((module & kData) != 0) != maskCondition(mask, x, y);
            module = static_cast<std::uint8_t>((module & ~kMasked) | (dark ? kMasked : 0));
        }
    }
}

void QREncoder::drawFormat(int mask) {
    const int size = symbolSize;
    const std::uint32_t bits = formatBits(eccLevel, mask);
    auto set = [&](int x, int y, int bit) {
        const bool dark = (bits >> bit) & 1;
        moduleMatrix[x][y] = static_cast<std::uint8_t>(kFunction | (dark ? kFunctionDark : 0));
    };
    for (int i = 0; i <= 5; ++i)
        set(8, i, i);
    set(8, 7, 6);
    set(8, 8, 7);
    set(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        set(14 - i, 8, i);
    for (int i = 0; i < 8; ++i)
        set(size - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        set(8, size - 15 + i, i);
    moduleMatrix[8][size - 8] = kFunction | kFunctionDark;
}

int QREncoder::penalty() const {
    const int size = symbolSize;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && (moduleMatrix[x][y] & 0x11) != 0;
    };
    int total = 0;
    // Rows (horizontal lines) and columns, read the same way.
    for (int pass = 0; pass < 2; ++pass) {
        for (int line = 0; line < size; ++line) {
            auto at = [&](int i) { return pass == 0 ? dark(i, line) : dark(line, i); };
            int run = 0;
            for (int i = 0; i <= size; ++i) {
                if (i < size && i > 0 && at(i) == at(i - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    total += 3 + (run - 5);
                run = 1;
            }
            for (int i = 0; i + 7 <= size; ++i) {
                if (!(at(i) && !at(i + 1) && at(i + 2) && at(i + 3) && at(i + 4) && !at(i + 5) &&
                      at(i + 6)))
                    continue;
                if (at(i - 1) || at(i + 7))
                    continue;
                const bool lightBefore = !at(i - 2) && !at(i - 3) && !at(i - 4);
                const bool lightAfter = !at(i + 8) && !at(i + 9) && !at(i + 10);
                if (lightBefore || lightAfter)
                    total += 40;
            }
        }
    }
    int light = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            light += !dark(x, y);
            if (x + 1 < size && y + 1 < size) {
                const bool c = dark(x, y);
                if (dark(x + 1, y) == c && dark(x, y + 1) == c && dark(x + 1, y + 1) == c)
                    total += 3;
            }
        }
    }
    const int modules = size * size;
    total += 10 * (std::abs(50 - 100 * light / modules) / 5);
    return total;
}

// --- Encoding ----------------------------------------------------------------------------

int QREncoder::encodeData(int level, int version, int autoExtend, int mask, const char* source,
                          int length, bool kanjiPairs, bool utf8ECI) {
    if (level < 0 || level > 3 || version < 0 || version > kMaxVersion || mask < -1 || mask > 7 ||
        !source)
        return 0;
    eccLevel = level;
    maskNumber = mask;
    if (length <= 0)
        length = static_cast<int>(std::strlen(source));
    if (length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);

    int found = 0;
    for (int group = groupOf(version); group < 3 && found == 0; ++group) {
        if (!segment(bytes, length, group, kanjiPairs) || !writeStream(bytes, group, utf8ECI))
            continue;
        const int needed = (dataBitCount + 7) / 8;
        for (int v = kFirstVersion[group]; v <= kLastVersion[group]; ++v) {
            if (dataCodewordCount(v, level) >= needed) {
                found = v;
                break;
            }
        }
    }
    if (found == 0)
        return 0;
    if (version == 0 || version >= found)
        symbolVersion = version == 0 ? found : version;
    else if (autoExtend == 1)
        symbolVersion = found;
    else
        return 0;
    if (groupOf(symbolVersion) != groupOf(found)) {
        // The requested version counts characters with other indicator lengths.
        if (!segment(bytes, length, groupOf(symbolVersion), kanjiPairs) ||
            !writeStream(bytes, groupOf(symbolVersion), utf8ECI) ||
            (dataBitCount + 7) / 8 > dataCodewordCount(symbolVersion, level))
            return 0;
    }

    const int capacityBits = dataCodewordCount(symbolVersion, level) * 8;
    dataBitCount += std::min(4, capacityBits - dataBitCount);
    const int dataCount = dataCodewordCount(symbolVersion, level);
    for (int i = (dataBitCount + 7) / 8, k = 0; i < dataCount; ++i, ++k)
        dataCodewords[i] = k % 2 == 0 ? 0xEC : 0x11;

    symbolSize = symbolVersion * 4 + 17;
    addErrorCorrection();
    buildFunctionPatterns();
    placeData();
    if (maskNumber < 0) {
        int best = -1;
        int bestPenalty = 0;
        for (int m = 0; m < 8; ++m) {
            applyMask(m);
            drawFormat(m);
            const int score = penalty();
            if (best < 0 || score < bestPenalty) {
                best = m;
                bestPenalty = score;
            }
        }
        maskNumber = best;
    }
    applyMask(maskNumber);
    drawFormat(maskNumber);
    for (int x = 0; x < symbolSize; ++x)
        for (int y = 0; y < symbolSize; ++y)
            moduleMatrix[x][y] = (moduleMatrix[x][y] & 0x11) != 0 ? 1 : 0;
    return 1;
}
