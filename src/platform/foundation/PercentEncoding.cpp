/*
 * Escapes and decodes percent-encoded text byte by byte. The encoders share one loop, escaped(),
 * and differ in the test that decides which bytes stay as they are. Decoding works on raw bytes
 * first, and decoded() adds a UTF-8 check on the whole result.
 */
#include "platform/foundation/PercentEncoding.h"

#include "platform/foundation/Hex.h"
#include "platform/foundation/Text.h"

namespace foundation::percentEncoding {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Every byte for which `keep` is false becomes "%XX".
template <typename Keep>
std::string escaped(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char a byte above 0x7F would be negative and its shift no valid index. The
        // bytes C3 A9 become "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kUpperHex[c >> 4]);
            out.push_back(kUpperHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace

bool isLegalURLCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::string_view("!#$&'()*+,-./:;=?@_~").find(static_cast<char>(c)) !=
                         std::string_view::npos;
}

std::string encoded(std::string_view text, std::string_view alsoEscape) {
    return escaped(text, [alsoEscape](unsigned char c) {
        return isLegalURLCharacter(c) &&
               alsoEscape.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

std::string urlEncoded(std::string_view text, std::string_view alsoKeep) {
    return escaped(text, [alsoKeep](unsigned char c) {
        // A zero byte is escaped even if alsoKeep contains one.
        return isUnreserved(c) ||
               (c != 0 && alsoKeep.find(static_cast<char>(c)) != std::string_view::npos);
    });
}

std::string legalURLEscaped(std::string_view text) {
    // Since "%" is escaped too, text already encoded is encoded again: "%20" becomes "%2520".
    return encoded(text, {});
}

std::optional<std::string> decoded(std::string_view text) {
    auto out = decodedBytes(text);
    // Checked after all escapes are decoded, because one character may span several: "%C3%A9"
    // passes, "%C3" alone does not.
    if (out && !text::isValidUtf8(*out))
        return std::nullopt;
    return out;
}

std::optional<std::string> decodedBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two digits must follow: "%41" has size 3 and passes with i at 0, "%4" fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex::digitValue(text[i + 1]);
        int low = hex::digitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "%41" this gives 4 * 16 + 1 = 65, "A". The result is not scanned again, so "%2541"
        // yields "%41".
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

}  // namespace foundation::percentEncoding
