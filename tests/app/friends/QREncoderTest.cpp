/*
 * Encodes texts into QR symbols, draws the module matrix as an image and checks that the
 * platform's decoder reads the same text back. Small helpers form that path: `encode` gives null
 * on failure, `render` adds the quiet zone and `read` expects exactly one symbol. Since a decoder
 * corrects errors and so hides small mistakes, further tests check codewords, format and version
 * bits directly. The rest covers version growth, the choice of segments and mask, the capacity
 * limits and the inputs that must fail.
 */
#include "app/friends/QREncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/friends/QREncodeHelper.h"
#include "platform/graphics/Image.h"
#include "platform/media/QRCodeDecoder.h"

namespace {

// Indexed by the encoder's level numbers, 0 to 3 for L, M, Q and H. These are not the two-bit
// values in the format word, where the standard gives L as 1 and M as 0.
constexpr const char* kLevels = "LMQH";

// `version` is where the encoder starts; with `autoExtend` it may move to a larger one, without it
// a text that does not fit fails. A `mask` of -1 leaves the choice to the encoder.
std::unique_ptr<QREncoder> encode(const std::string& text, int level, int version = 0,
                                  int mask = -1, int autoExtend = 1, bool kanji = true,
                                  bool eci = false) {
    auto encoder = std::make_unique<QREncoder>();
    if (!encoder->encodeData(level, version, autoExtend, mask, text.data(),
                             static_cast<int>(text.size()), kanji, eci))
        return nullptr;
    return encoder;
}

// The symbol with the quiet zone readers expect (4 modules), `scale` pixels per module.
graphics::Image render(const QREncoder& encoder, int scale = 2) {
    const int side = (encoder.symbolSize + 8) * scale;
    graphics::Image image(side, side);
    std::memset(image.data(), 0xFF, static_cast<std::size_t>(side) * side * 4);
    // `moduleMatrix` is indexed column first, then row. At scale 2 the module (0, 0) covers pixels
    // 8 and 9 in both directions, after the 4 white modules.
    for (int x = 0; x < encoder.symbolSize; ++x)
        for (int y = 0; y < encoder.symbolSize; ++y)
            if (encoder.moduleMatrix[x][y])
                for (int py = 0; py < scale; ++py)
                    for (int px = 0; px < scale; ++px) {
                        auto* p =
                            image.data() +
                            ((std::size_t(y + 4) * scale + py) * side + (x + 4) * scale + px) * 4;
                        // Only the three colour bytes are cleared; the fourth keeps the 0xFF of
                        // the background, so the dark modules stay opaque.
                        p[0] = p[1] = p[2] = 0;
                    }
    return image;
}

// A helper's image (no quiet zone) on white with `margin` pixels around it.
graphics::Image withMargin(const graphics::Image& image, int margin) {
    const int w = image.width() + 2 * margin, h = image.height() + 2 * margin;
    graphics::Image padded(w, h);
    std::memset(padded.data(), 0xFF, static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(padded.data() + (std::size_t(y + margin) * w + margin) * 4,
                    image.data() + std::size_t(y) * image.width() * 4,
                    std::size_t(image.width()) * 4);
    return padded;
}

std::optional<media::DecodedSymbol> read(const QREncoder& encoder) {
    // Large symbols get more pixels per module, as a camera would see them.
    auto symbols =
        media::QRCodeDecoder::decode(render(encoder, encoder.symbolVersion >= 30 ? 4 : 2));
    // No symbol and several symbols both count as a failed read.
    if (symbols.size() != 1)
        return std::nullopt;
    return symbols.front();
}

// The most digits that fit the version at the level.
int numericCapacity(int version, int level) {
    // Counts the bits of one numeric segment: 4 for the mode, a digit count of 10, 12 or 14 bits
    // depending on the version, 10 per three digits, and 4 or 7 for one or two left over. Version
    // 1 at level H has 9 * 8 = 72 bits: 17 digits cost 4 + 10 + 50 + 7 = 71, but 18 cost 74, so
    // the answer is 17. The terminator is left out because a full symbol may do without it.
    const int bits = QREncoder::dataCodewordCount(version, level) * 8;
    const int indicator = version >= 27 ? 14 : version >= 10 ? 12 : 10;
    int n = 0;
    while (true) {
        const int m = n + 1;
        const int cost = 4 + indicator + 10 * (m / 3) + (m % 3 == 1 ? 4 : m % 3 == 2 ? 7 : 0);
        if (cost > bits)
            return n;
        n = m;
    }
}

TEST(QREncoderTest, TheOwnCodeIsTwentyFiveModulesAndTwoHundredPixels) {
    auto encoder = encode("0", QREncoder::LevelM, 2);
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->symbolVersion, 2);
    EXPECT_EQ(encoder->symbolSize, 25);
    auto symbol = read(*encoder);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text, "0");
    EXPECT_EQ(symbol->ecLevel, "M");
    // The helper draws 8 pixels per module, 25 * 8 = 200.
    auto image = QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, "0");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 200);
    EXPECT_EQ(image->pixels()[0], 0) << "no quiet zone: the finder starts at pixel 0";
    // A missing text and an empty one both give no image.
    EXPECT_FALSE(QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, std::nullopt));
    EXPECT_FALSE(QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, std::string()));
}

TEST(QREncoderTest, LongerDigitsMoveToTheNextVersion) {
    // Version 2 at level M holds 28 codewords, 224 bits. 63 digits cost 4 + 10 + 210 = 224 and
    // fill it exactly; the 64th adds 4 bits and needs version 3.
    auto fits = encode(std::string(63, '7'), QREncoder::LevelM, 2);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->symbolVersion, 2);
    auto grows = encode(std::string(64, '7'), QREncoder::LevelM, 2);
    ASSERT_TRUE(grows);
    EXPECT_EQ(grows->symbolVersion, 3);
    EXPECT_EQ(read(*grows)->text, std::string(64, '7'));
    EXPECT_FALSE(encode(std::string(64, '7'), QREncoder::LevelM, 2, -1, 0)) << "no extension";
}

TEST(QREncoderTest, SegmentsJoinWhereThatIsShorter) {
    // One alphanumeric segment costs 4 + 9 + 3 * 11 = 46 bits. Letters and digits in separate
    // segments would cost 30 + 24 = 54, so the digits join the letters.
    auto mixed = encode("ABC123", QREncoder::LevelM);
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->segmentCount, 1);
    EXPECT_EQ(mixed->segmentModes[0], QREncoder::ModeAlphanumeric);
    EXPECT_EQ(mixed->segmentLengths[0], 6);
    EXPECT_EQ(mixed->dataBitCount, 46 + 4) << "46 data bits and the terminator";
    EXPECT_EQ(read(*mixed)->text, "ABC123");

    // Lower case needs byte mode. Joined or split, this text costs 60 bits, and in both cases the
    // first segment is in byte mode, which is what is checked.
    auto lower = encode("abc123", QREncoder::LevelM);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->segmentModes[0], QREncoder::ModeByte);
    EXPECT_EQ(read(*lower)->text, "abc123");
}

TEST(QREncoderTest, JapaneseTextsReadBackAsGiven) {
    // UTF-8 through the helper: byte mode, never Kanji.
    const std::string utf8 = "友達を探す 123";
    // Kanji mode is off because UTF-8 bytes can look like Shift JIS pairs: 友 begins with E5 8F,
    // which is within the Kanji range. Packed that way, the text would read back as other
    // characters. The last argument turns on ECI, which tells readers the character set.
    auto encoder = encode(utf8, QREncoder::LevelM, 0, -1, 1, false, true);
    ASSERT_TRUE(encoder);
    for (int s = 0; s < encoder->segmentCount; ++s)
        EXPECT_NE(encoder->segmentModes[s], QREncoder::ModeKanji);
    EXPECT_EQ(read(*encoder)->text, utf8);
    auto image = QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, utf8);
    ASSERT_TRUE(image);
    auto symbols = media::QRCodeDecoder::decode(withMargin(*image, 32));
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, utf8);

    // Shift JIS bytes of 漢字 go in Kanji mode and read back as the characters.
    const std::string shiftJIS = "\x8A\xBF\x8E\x9A";
    auto kanji = encode(shiftJIS, QREncoder::LevelM);
    ASSERT_TRUE(kanji);
    ASSERT_EQ(kanji->segmentCount, 1);
    EXPECT_EQ(kanji->segmentModes[0], QREncoder::ModeKanji);
    EXPECT_EQ(read(*kanji)->text, "漢字");
}

TEST(QREncoderTest, EveryLevelAndEveryMaskReads) {
    for (int level = 0; level < 4; ++level) {
        auto encoder = encode("HELLO 42", level);
        ASSERT_TRUE(encoder);
        auto symbol = read(*encoder);
        ASSERT_TRUE(symbol) << level;
        EXPECT_EQ(symbol->ecLevel, std::string(1, kLevels[level]));
    }
    // A forced mask must be used as given, even where another has a lower penalty, and the decoder
    // must undo each of the eight patterns.
    for (int mask = 0; mask < 8; ++mask) {
        auto encoder = encode("1234567890", QREncoder::LevelQ, 2, mask);
        ASSERT_TRUE(encoder);
        EXPECT_EQ(encoder->maskNumber, mask);
        EXPECT_EQ(read(*encoder)->text, "1234567890") << mask;
    }
}

TEST(QREncoderTest, VersionsAtCapacity) {
    // The versions sit on both sides of changes in the layout: 1 has no alignment pattern, 7 is
    // the first with version blocks, and the digit count widens at 10 and at 27. 40 is the
    // largest.
    for (int version : {1, 2, 6, 7, 9, 10, 26, 27, 40}) {
        for (int level : {QREncoder::LevelL, QREncoder::LevelH}) {
            const int capacity = numericCapacity(version, level);
            std::string digits(static_cast<std::size_t>(capacity), '0');
            for (int i = 0; i < capacity; ++i)
                digits[std::size_t(i)] = char('0' + (i * 7 + version) % 10);
            auto encoder = encode(digits, level, version, -1, 0);
            ASSERT_TRUE(encoder) << version << kLevels[level];
            EXPECT_EQ(encoder->symbolVersion, version);
            auto symbol = read(*encoder);
            ASSERT_TRUE(symbol) << version << kLevels[level];
            EXPECT_EQ(symbol->text, digits);
            // Extension is off, so one digit too many has to fail instead of moving to the next
            // version.
            EXPECT_FALSE(encode(digits + "1", level, version, -1, 0)) << version;
        }
    }
    // 2,956 codewords are 23,648 bits, and 7,089 digits cost 4 + 14 + 2,363 * 10, exactly that
    // many.
    EXPECT_EQ(numericCapacity(40, QREncoder::LevelL), 7089);
    EXPECT_EQ(numericCapacity(1, QREncoder::LevelH), 17);
}

TEST(QREncoderTest, TablesMatchTheStandardsCapacities) {
    // Data codewords of a few pairs, as printed in the standard.
    struct Row {
        int version, level, data;
    };
    for (const Row& row : std::initializer_list<Row>{{1, 0, 19},
                                                     {1, 1, 16},
                                                     {1, 2, 13},
                                                     {1, 3, 9},
                                                     {2, 1, 28},
                                                     {5, 2, 62},
                                                     {7, 3, 66},
                                                     {10, 1, 216},
                                                     {15, 0, 523},
                                                     {40, 0, 2956},
                                                     {40, 1, 2334},
                                                     {40, 2, 1666},
                                                     {40, 3, 1276}})
        EXPECT_EQ(QREncoder::dataCodewordCount(row.version, row.level), row.data)
            << row.version << kLevels[row.level];
    EXPECT_EQ(QREncoder::totalCodewords(40), 3706);
    // Every version and level: the blocks divide the codewords and a full symbol reads.
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            const int blocks = QREncoder::errorCorrectionBlocks(version, level);
            // The division rounds down to the size of a short block. Even that one must keep at
            // least one data codeword after its error correction.
            const int perBlock = QREncoder::totalCodewords(version) / blocks;
            EXPECT_GT(perBlock - QREncoder::errorCorrectionCodewordsPerBlock(version, level), 0);
            const int capacity = numericCapacity(version, level);
            auto encoder = encode(std::string(std::size_t(capacity), '5'), level, version, -1, 0);
            ASSERT_TRUE(encoder) << version << kLevels[level];
            auto symbol = read(*encoder);
            ASSERT_TRUE(symbol) << version << kLevels[level];
            EXPECT_EQ(symbol->text.size(), std::size_t(capacity));
        }
    }
}

// What readers forgive must not be needed: every block's syndromes are zero, both format
// copies and both version blocks are valid code words naming the level, mask and version.
TEST(QREncoderTest, CodewordsAndFormatAreExact) {
    // Multiplies in GF(256) by shifting and adding, with XOR as the addition. A product that
    // outgrows 8 bits is reduced by 0x11D: 0x80 times 2 is 0x100, which becomes 0x1D.
    auto gfMul = [](int a, int b) {
        int r = 0;
        while (b) {
            if (b & 1)
                r ^= a;
            a <<= 1;
            if (a & 0x100)
                a ^= 0x11D;
            b >>= 1;
        }
        return r;
    };
    for (int version : {2, 7, 13, 40}) {
        for (int level = 0; level < 4; ++level) {
            // Extension is on here, yet the tables below are asked for the requested version, so
            // the text has to fit version 2 even at level H, which holds 128 bits. As one
            // alphanumeric segment it costs 4 + 9 + 110 = 123.
            auto encoder = encode("SYNDROMES 0123456789", level, version);
            ASSERT_TRUE(encoder);
            const int blocks = QREncoder::errorCorrectionBlocks(version, level);
            const int ec = QREncoder::errorCorrectionCodewordsPerBlock(version, level);
            const int total = QREncoder::totalCodewords(version);
            // Codewords that do not divide evenly go one each to the last blocks. Version 7 at
            // level H has 196 codewords in 5 blocks with 26 for correction: 5 - 196 % 5 = 4 short
            // blocks of 39 - 26 = 13 data codewords and one of 14, together 66.
            const int shortBlocks = blocks - total % blocks;
            const int shortData = total / blocks - ec;
            const int dataTotal = QREncoder::dataCodewordCount(version, level);
            for (int b = 0; b < blocks; ++b) {
                std::vector<int> block;
                const int length = shortData + (b >= shortBlocks ? 1 : 0);
                for (int i = 0; i < length; ++i) {
                    // Undoes the interleaving. Data codewords are stored in turns, one per block,
                    // and the extra ones of the long blocks follow at the end. In the example
                    // above, block 4 finds its 14th at 13 * 5 + 0 = 65, just before the error
                    // correction starts at 66.
                    const int index =
                        i < shortData ? i * blocks + b : shortData * blocks + (b - shortBlocks);
                    block.push_back(encoder->allCodewords[index]);
                }
                for (int i = 0; i < ec; ++i)
                    block.push_back(encoder->allCodewords[dataTotal + i * blocks + b]);
                int alpha = 1;
                // Evaluates the block as a polynomial, first codeword highest, at each power of 2
                // from 0 to `ec` - 1. Only an undamaged block gives zero at all of them.
                for (int s = 0; s < ec; ++s) {
                    int value = 0;
                    for (int c : block)
                        value = gfMul(value, alpha) ^ c;
                    EXPECT_EQ(value, 0) << version << kLevels[level] << " block " << b;
                    alpha = gfMul(alpha, 2);
                }
            }
            // Both format copies.
            const int size = encoder->symbolSize;
            const auto& m = encoder->moduleMatrix;
            std::uint32_t first = 0, second = 0;
            // Column and row of each bit, lowest bit first. The jumps from 5 to 7 step over the
            // timing patterns in row and column 6.
            const int firstPlaces[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                            {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                            {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
            for (int i = 0; i < 15; ++i) {
                first |= std::uint32_t(m[firstPlaces[i][0]][firstPlaces[i][1]]) << i;
                // The second copy is split: bits 0 to 7 run leftwards from the right edge in row
                // 8, bits 8 to 14 run down column 8 to the bottom edge.
                second |= std::uint32_t(i < 8 ? m[size - 1 - i][8] : m[8][size - 15 + i]) << i;
            }
            EXPECT_EQ(first, second);
            EXPECT_EQ(first, QREncoder::formatBits(level, encoder->maskNumber));
            // The standard XORs the format word with 0x5412, so this must be removed before
            // dividing by the generator 0x537. A remainder of zero means that the check bits
            // match.
            std::uint32_t word = first ^ 0x5412;
            for (int i = 14; i >= 10; --i)
                if (word >> i & 1)
                    word ^= 0x537u << (i - 10);
            EXPECT_EQ(word, 0u) << "a BCH code word";
            // The module next to the second format copy is dark in every symbol and is not part of
            // the format word.
            EXPECT_EQ(m[8][size - 8], 1);
            if (version >= 7) {
                // The two version blocks mirror each other across the diagonal, hence the swapped
                // indices. Each holds 18 bits, the version in the upper 6 and 12 check bits below,
                // tested by division by 0x1F25.
                std::uint32_t top = 0, left = 0;
                for (int i = 0; i < 6; ++i)
                    for (int j = 0; j < 3; ++j) {
                        top |= std::uint32_t(m[size - 11 + j][i]) << (i * 3 + j);
                        left |= std::uint32_t(m[i][size - 11 + j]) << (i * 3 + j);
                    }
                EXPECT_EQ(top, left);
                EXPECT_EQ(top >> 12, std::uint32_t(version));
                std::uint32_t check = top;
                for (int i = 17; i >= 12; --i)
                    if (check >> i & 1)
                        check ^= 0x1F25u << (i - 12);
                EXPECT_EQ(check, 0u);
            }
        }
    }
}

TEST(QREncoderTest, TheLowestPenaltyWinsAndTheLowerMaskBreaksATie) {
    for (const char* text : {"0", "HELLO WORLD", "https://example.test/u/12345"}) {
        int penalties[8];
        for (int mask = 0; mask < 8; ++mask) {
            auto encoder = encode(text, QREncoder::LevelM, 2, mask);
            ASSERT_TRUE(encoder);
            penalties[mask] = encoder->penalty();
        }
        auto chosen = encode(text, QREncoder::LevelM, 2);
        // `min_element` returns the first of equal values, so on a tie the lower mask is expected.
        // Only the mask differs between the eight forced symbols, which makes their penalties
        // comparable.
        const int expected = int(std::min_element(penalties, penalties + 8) - penalties);
        EXPECT_EQ(chosen->maskNumber, expected) << text;
    }
}

TEST(QREncoderTest, WhatCannotBeEncodedFails) {
    EXPECT_FALSE(encode("", QREncoder::LevelM));
    EXPECT_FALSE(encode(std::string(7090, '1'), QREncoder::LevelL)) << "over version 40";
    std::string alternating;
    // Each of the 3,000 characters is a run of its own, because letter and digit alternate.
    for (int i = 0; i < 1500; ++i)
        alternating += "a1";
    EXPECT_FALSE(encode(alternating, QREncoder::LevelL)) << "more than 2,956 runs";
    EXPECT_FALSE(
        QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelH, 0, std::string(4000, 'x')));
    // A source length of 0 runs to the first zero byte.
    QREncoder encoder;
    // The literal goes on after its zero byte, so a result of 2 shows that the length was found by
    // scanning. An empty text fails for the same reason: the scan stops at once.
    EXPECT_EQ(encoder.encodeData(QREncoder::LevelM, 0, 1, -1, "12\0ab", 0), 1);
    EXPECT_EQ(encoder.segmentCount, 1);
    EXPECT_EQ(encoder.segmentLengths[0], 2);
}

}  // namespace
