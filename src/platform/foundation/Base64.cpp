/*
 * Turns bytes into Base64 text and back. The encoders all run through encodeWith and differ only
 * in the alphabet they pass. The decoders look characters up in tables built at compile time and
 * feed the values to an Accumulator, which packs six-bit pieces into bytes; they differ in how
 * they treat padding, whitespace and foreign characters. decodeStrict serves decode and
 * decodeURLSafe, while decodeLenient and decodeMIME run their own loops. Calls share nothing but
 * the constant tables.
 */
#include "platform/foundation/Base64.h"

#include <array>

namespace foundation {

namespace {

// A character's position is its six-bit value, so the order must not change; the two alphabets
// differ only at 62 and 63.
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kURLSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

Base64::ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string encodeWith(const char* alphabet, Base64::ByteView data) {
    std::string out;
    // Rounds up to whole groups, which gives the exact final length: 4 bytes need (4 + 2) / 3 * 4
    // = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // The bytes of "Man" make 0x4D616E, which splits into 19, 22, 5 and 46 and is written
        // "TWFu".
        std::uint32_t group =
            (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back(alphabet[group & 63]);
    }
    std::size_t rest = data.size() - i;
    // One byte fills two characters, the second ending in four zero bits: "M" splits into 19 and
    // 16 and becomes "TQ==".
    if (rest == 1) {
        std::uint32_t group = std::uint32_t(data[i]) << 16;
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        std::uint32_t group = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// The value of each character; -1 outside the alphabet.
using Table = std::array<std::int8_t, 256>;

// With a second alphabet, both spellings of 62 and 63 get the same value, so one table reads
// either. Characters index as unsigned char because a plain char may be negative.
constexpr Table makeTable(const char* alphabet, const char* second = nullptr) {
    Table table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = std::int8_t(i);
        if (second)
            table[static_cast<unsigned char>(second[i])] = std::int8_t(i);
    }
    return table;
}

constexpr Table kStandardTable = makeTable(kStandard);
constexpr Table kURLSafeTable = makeTable(kURLSafe);
constexpr Table kEitherTable = makeTable(kStandard, kURLSafe);

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Appends the bits of one character; a whole byte is written once eight have gathered.
struct Accumulator {
    Base64::Bytes out;
    std::uint32_t group = 0;
    int bits = 0;
    std::size_t characters = 0;

    // At most 12 bits are pending after the shift, so one character completes at most one byte.
    // Over four characters bits ends at 6, 4, 2 and 0, and three bytes come out. Bits already
    // written stay in group, but the mask keeps them out of later bytes.
    void add(std::int8_t value) {
        group = (group << 6) | std::uint32_t(value);
        bits += 6;
        ++characters;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t((group >> bits) & 0xFF));
        }
    }
};

std::optional<Base64::Bytes> decodeStrict(const Table& table, std::string_view text,
                                          bool paddingOptional) {
    // Split off the padding; at most two "=", and only at the very end.
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return std::nullopt;
    std::string_view body = text.substr(0, text.size() - padding);
    if (padding > 0 || !paddingOptional) {
        // The length counts the padding, so "QQ=" fails even where padding is optional: once any
        // is given, it must be complete.
        if (text.size() % 4 != 0)
            return std::nullopt;
    }
    // A final group of one character cannot carry a whole byte.
    if (body.size() % 4 == 1)
        return std::nullopt;

    Accumulator bytes;
    bytes.out.reserve(body.size() / 4 * 3 + 2);
    for (char c : body) {
        auto value = table[static_cast<unsigned char>(c)];
        if (value < 0)
            return std::nullopt;
        bytes.add(value);
    }
    // out is a member, so without the move it would be copied into the result.
    return std::move(bytes.out);
}

}  // namespace

std::string Base64::encode(ByteView data) {
    return encodeWith(kStandard, data);
}
std::string Base64::encode(std::string_view text) {
    return encode(bytesOf(text));
}
std::string Base64::encodeURLSafe(ByteView data) {
    return encodeWith(kURLSafe, data);
}
std::string Base64::encodeURLSafe(std::string_view text) {
    return encodeURLSafe(bytesOf(text));
}

std::optional<Base64::Bytes> Base64::decode(std::string_view text) {
    return decodeStrict(kStandardTable, text, false);
}

std::optional<Base64::Bytes> Base64::decodeURLSafe(std::string_view text) {
    return decodeStrict(kURLSafeTable, text, true);
}

std::optional<Base64::Bytes> Base64::decodeLenient(std::string_view text) {
    Accumulator bytes;
    bytes.out.reserve(text.size() * 3 / 4);
    std::size_t padding = 0;
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            // Padding is counted instead of ending the loop, so that whatever follows it is still
            // checked.
            if (++padding > 2)
                return std::nullopt;
            continue;
        }
        auto value = kEitherTable[static_cast<unsigned char>(c)];
        if (value < 0 || padding > 0)
            return std::nullopt;  // a stray character, or data after the padding
        bytes.add(value);
    }
    // Only alphabet characters were counted, so skipped whitespace does not disturb this test.
    if (bytes.characters % 4 == 1)
        return std::nullopt;  // a lone final character
    return std::move(bytes.out);
}

// Fewer than eight bits left at the end are dropped, so a body cut short still yields the whole
// bytes before the cut.
Base64::Bytes Base64::decodeMIME(std::string_view text) {
    Accumulator bytes;
    for (char c : text) {
        if (c == '=')
            break;
        auto value = kEitherTable[static_cast<unsigned char>(c)];
        if (value >= 0)
            bytes.add(value);
    }
    return std::move(bytes.out);
}

}  // namespace foundation
