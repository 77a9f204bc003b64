#include "platform/foundation/Utf16.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace foundation::utf16 {

std::u16string fromUtf8(std::string_view text) {
    if (text.empty())
        return {};
    std::u16string out(text.size(), u'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &written, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                         &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string toUtf8(std::u16string_view units) {
    if (units.empty())
        return {};
    std::string out(units.size() * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written,
                       reinterpret_cast<const UChar*>(units.data()),
                       static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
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

std::string_view prefix(std::string_view text, std::size_t units) {
    std::size_t counted = 0;
    std::size_t i = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    while (i < size) {
        UChar32 c = bytes[i];
        int32_t index = static_cast<int32_t>(i);
        if (c < 0x80)
            ++index;
        else
            U8_NEXT(bytes, index, static_cast<int32_t>(size), c);
        const std::size_t width = c > 0xFFFF ? 2 : 1;
        if (counted + width > units)
            break;
        counted += width;
        i = static_cast<std::size_t>(index);
    }
    return text.substr(0, i);
}

std::string_view characterPrefix(std::string_view text, std::size_t units) {
    std::u16string all = fromUtf8(text);
    if (all.size() <= units)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t cut = 0;
    if (U_SUCCESS(status) && breaks) {
        icu::UnicodeString unicode(false, all.data(), static_cast<int32_t>(all.size()));
        breaks->setText(unicode);
        int32_t at = breaks->preceding(static_cast<int32_t>(units) + 1);
        cut = at == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(at);
    } else {
        cut = length(prefix(text, units));
    }
    return prefix(text, cut);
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
        if (!U16_IS_SURROGATE(u))
            u = static_cast<char16_t>(u_foldCase(u, U_FOLD_CASE_DEFAULT));
    }
    return units;
}

// Text prepared for searching: the units searched, and for each the range of the
// original text it came from, so a match maps back to original positions.
struct Prepared {
    std::u16string units;
    std::vector<Range> origin;
};

Prepared prepare(const std::u16string& text, Range scope, const SearchOptions& options) {
    Prepared out;
    const icu::Normalizer2* nfd = nullptr;
    if (options.diacriticInsensitive) {
        UErrorCode status = U_ZERO_ERROR;
        nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status))
            nfd = nullptr;
    }
    const auto* data = reinterpret_cast<const UChar*>(text.data());
    const auto end = static_cast<int32_t>(scope.end());
    for (int32_t i = static_cast<int32_t>(scope.location); i < end;) {
        int32_t start = i;
        UChar32 c = 0;
        U16_NEXT(data, i, end, c);
        Range from{static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)};
        icu::UnicodeString pieces(c);
        if (nfd) {
            icu::UnicodeString decomposed;
            if (nfd->getDecomposition(c, decomposed))
                pieces = decomposed;
        }
        for (int32_t j = 0; j < pieces.length();) {
            UChar32 p = pieces.char32At(j);
            j += U16_LENGTH(p);
            if (nfd && u_charType(p) == U_NON_SPACING_MARK)
                continue;
            if (options.caseInsensitive)
                p = u_foldCase(p, U_FOLD_CASE_DEFAULT);
            UChar buffer[2];
            int32_t n = 0;
            U16_APPEND_UNSAFE(buffer, n, p);
            for (int32_t k = 0; k < n; ++k) {
                out.units.push_back(static_cast<char16_t>(buffer[k]));
                out.origin.push_back(from);
            }
        }
    }
    return out;
}

}  // namespace

Range rangeOf(std::string_view text, std::string_view needle, SearchOptions options, Range within) {
    if (needle.empty())
        return {};
    std::u16string hay = fromUtf8(text);
    std::u16string pin = fromUtf8(needle);
    Range scope = clamp(within, hay.size());
    if (options.diacriticInsensitive) {
        Prepared area = prepare(hay, scope, options);
        Prepared key = prepare(pin, {0, pin.size()}, options);
        if (key.units.empty() || key.units.size() > area.units.size())
            return {};
        std::u16string_view units(area.units);
        const std::size_t size = key.units.size();
        // A match must cover whole characters of the original text ("가" is not in "각",
        // though its decomposition is a prefix of the other's).
        auto whole = [&](std::size_t at) {
            return units.compare(at, size, key.units) == 0 &&
                   (at == 0 || area.origin[at - 1] != area.origin[at]) &&
                   (at + size == units.size() ||
                    area.origin[at + size - 1] != area.origin[at + size]);
        };
        std::size_t at = std::u16string_view::npos;
        if (options.anchored) {
            std::size_t start = options.backwards ? units.size() - size : 0;
            if (whole(start))
                at = start;
        } else if (options.backwards) {
            for (std::size_t from = units.size() - size + 1; from-- > 0;) {
                if ((from = units.rfind(key.units, from)) == std::u16string_view::npos)
                    break;
                if (whole(from)) {
                    at = from;
                    break;
                }
            }
        } else {
            for (std::size_t from = 0;
                 (from = units.find(key.units, from)) != std::u16string_view::npos; ++from) {
                if (whole(from)) {
                    at = from;
                    break;
                }
            }
        }
        if (at == std::u16string_view::npos)
            return {};
        std::size_t first = area.origin[at].location;
        std::size_t last = area.origin[at + key.units.size() - 1].end();
        // Marks that follow the match belong to its last letter.
        while (last < scope.end() && u_charType(hay[last]) == U_NON_SPACING_MARK)
            ++last;
        return {first, last - first};
    }
    if (options.caseInsensitive) {
        hay = folded(std::move(hay));
        pin = folded(std::move(pin));
    }
    if (pin.size() > scope.length)
        return {};
    std::u16string_view area = std::u16string_view(hay).substr(scope.location, scope.length);
    std::size_t at = std::u16string_view::npos;
    if (options.anchored) {
        std::size_t start = options.backwards ? area.size() - pin.size() : 0;
        if (area.compare(start, pin.size(), pin) == 0)
            at = start;
    } else {
        at = options.backwards ? area.rfind(pin) : area.find(pin);
    }
    if (at == std::u16string_view::npos)
        return {};
    return {scope.location + at, pin.size()};
}

}  // namespace foundation::utf16
