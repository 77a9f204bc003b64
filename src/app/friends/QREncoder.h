#pragma once

#include <array>
#include <cstdint>

// Builds the module matrix of a QR Code symbol (versions 1-40, levels L M Q H; numeric,
// alphanumeric, byte and Kanji modes; the mask chosen by penalty). One object serves one
// encoding; every work area is a fixed array inside it.
class QREncoder {
  public:
    enum Level : std::int32_t { LevelL = 0, LevelM = 1, LevelQ = 2, LevelH = 3 };
    enum Mode : std::uint8_t { ModeNumeric = 0, ModeAlphanumeric = 1, ModeByte = 2, ModeKanji = 3 };

    static constexpr int kMaxVersion = 40;
    static constexpr int kMaxSize = 177;
    static constexpr int kMaxDataCodewords = 2956;
    static constexpr int kMaxCodewords = 3706;
    static constexpr int kMaxSegments = 2956;

    // Source bytes whose length is 0 or less run to the first zero byte. `version` 0 picks
    // the smallest that fits; a smaller requested version is extended only when
    // `autoExtend` is 1. `mask` -1 picks the mask of lowest penalty. Byte pairs in the
    // Shift JIS Kanji ranges go in Kanji mode unless `kanjiPairs` is false; with `utf8ECI`
    // the stream starts with the UTF-8 character-set designator (26). 1 on success.
    int encodeData(int level, int version, int autoExtend, int mask, const char* source, int length,
                   bool kanjiPairs = true, bool utf8ECI = false);

    std::int32_t eccLevel = 0;
    std::int32_t symbolVersion = 0;
    std::int32_t maskNumber = -1;
    std::int32_t symbolSize = 0;
    // [x][y]: 1 dark, 0 light after an encoding.
    std::uint8_t moduleMatrix[kMaxSize][kMaxSize] = {};
    std::int32_t dataBitCount = 0;
    std::uint8_t dataCodewords[kMaxDataCodewords] = {};
    std::int32_t segmentCount = 0;
    std::uint8_t segmentModes[kMaxSegments] = {};
    std::int32_t segmentLengths[kMaxSegments] = {};
    std::int32_t totalCodewordCount = 0;
    std::uint8_t allCodewords[kMaxCodewords] = {};
    std::uint8_t rsWork[153] = {};

    // The standard's figures, for the encoder and its checks.
    static int totalCodewords(int version);
    static int dataCodewordCount(int version, int level);
    static int errorCorrectionBlocks(int version, int level);
    static int errorCorrectionCodewordsPerBlock(int version, int level);
    // Alignment pattern centres, 6 included; the count is returned.
    static int alignmentPositions(int version, int (&positions)[7]);
    static std::uint32_t formatBits(int level, int mask);
    static std::uint32_t versionBits(int version);
    // The penalty of the matrix as it stands (modules already 0 or 1).
    int penalty() const;

  private:
    bool segment(const std::uint8_t* source, int length, int group, bool kanjiPairs);
    bool writeStream(const std::uint8_t* source, int group, bool utf8ECI);
    bool putBits(std::uint32_t value, int count);
    void addErrorCorrection();
    void buildFunctionPatterns();
    void placeData();
    void applyMask(int mask);
    void drawFormat(int mask);
    int bitsOf(int mode, int length, int group) const;
    void absorb(int into, int from);
};
