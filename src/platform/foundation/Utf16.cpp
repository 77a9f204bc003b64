#include "platform/foundation/Utf16.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace foundation::utf16 {

std::u16string fromUtf8(std::string_view text) {
    if (text.empty()) return {};
    std::u16string out(text.size(), u'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &written, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string toUtf8(std::u16string_view units) {
    if (units.empty()) return {};
    std::string out(units.size() * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written,
                       reinterpret_cast<const UChar*>(units.data()),
                       static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::size_t length(std::string_view text) {
    // Counting without converting: ASCII is the common case.
    std::size_t units = 0;
    std::size_t i = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    while (i < size) {
        if (bytes[i] < 0x80) {
            ++units;
            ++i;
            continue;
        }
        UChar32 c = 0;
        int32_t index = static_cast<int32_t>(i);
        U8_NEXT(bytes, index, static_cast<int32_t>(size), c);
        i = static_cast<std::size_t>(index);
        units += (c > 0xFFFF) ? 2 : 1;  // invalid sequences count as one U+FFFD
    }
    return units;
}

char16_t characterAt(std::string_view text, std::size_t index) {
    std::u16string units = fromUtf8(text);
    return index < units.size() ? units[index] : u'\0';
}

namespace {

Range clamp(Range range, std::size_t size) {
    std::size_t location = std::min(range.location, size);
    std::size_t length = std::min(range.length, size - location);
    return {location, length};
}

}  // namespace

std::string substring(std::string_view text, Range range) {
    std::u16string units = fromUtf8(text);
    Range r = clamp(range, units.size());
    return toUtf8(std::u16string_view(units).substr(r.location, r.length));
}

std::string substringFrom(std::string_view text, std::size_t index) {
    return substring(text, {index, NotFound});
}

std::string substringTo(std::string_view text, std::size_t index) {
    return substring(text, {0, index});
}

std::string replacing(std::string_view text, Range range, std::string_view replacement) {
    std::u16string units = fromUtf8(text);
    Range r = clamp(range, units.size());
    units.replace(r.location, r.length, fromUtf8(replacement));
    return toUtf8(units);
}

namespace {

// Simple case folding keeps one unit per unit for the basic plane, so ranges found in
// the folded text are ranges of the original.
std::u16string folded(std::u16string units) {
    for (char16_t& u : units) {
        if (!U16_IS_SURROGATE(u)) u = static_cast<char16_t>(u_foldCase(u, U_FOLD_CASE_DEFAULT));
    }
    return units;
}

}  // namespace

Range rangeOf(std::string_view text, std::string_view needle, SearchOptions options,
              Range within) {
    if (needle.empty()) return {};
    std::u16string hay = fromUtf8(text);
    std::u16string pin = fromUtf8(needle);
    Range scope = clamp(within, hay.size());
    if (options.caseInsensitive) {
        hay = folded(std::move(hay));
        pin = folded(std::move(pin));
    }
    if (pin.size() > scope.length) return {};
    std::u16string_view area = std::u16string_view(hay).substr(scope.location, scope.length);
    std::size_t at = std::u16string_view::npos;
    if (options.anchored) {
        std::size_t start = options.backwards ? area.size() - pin.size() : 0;
        if (area.compare(start, pin.size(), pin) == 0) at = start;
    } else {
        at = options.backwards ? area.rfind(pin) : area.find(pin);
    }
    if (at == std::u16string_view::npos) return {};
    return {scope.location + at, pin.size()};
}

}  // namespace foundation::utf16
