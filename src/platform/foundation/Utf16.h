#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace foundation {

// "Not found" for a location in UTF-16 units.
inline constexpr std::size_t NotFound = std::numeric_limits<std::size_t>::max();

// A run of UTF-16 code units: where it starts and how many units it covers.
struct Range {
    std::size_t location = NotFound;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool found() const { return location != NotFound; }
    bool contains(std::size_t index) const { return index >= location && index < end(); }
    bool operator==(const Range&) const = default;
};

// Text is UTF-8 everywhere; positions and lengths that the application counts are in
// UTF-16 code units. These helpers convert between the two. Invalid UTF-8 and lone
// surrogates become U+FFFD.
namespace utf16 {

std::u16string fromUtf8(std::string_view text);
std::string toUtf8(std::u16string_view units);

// Number of UTF-16 code units of `text`.
std::size_t length(std::string_view text);
// The longest start of `text` of at most `units` UTF-16 units that does not cut a
// character (for capping lengths).
std::string_view prefix(std::string_view text, std::size_t units);
// The longest start of `text` of at most `units` UTF-16 units that does not cut a
// user-perceived character (a surrogate pair, a flag, a letter with its marks).
std::string_view characterPrefix(std::string_view text, std::size_t units);
// The unit at `index`; 0 when out of range. Converts the whole text: a walk over the
// units converts once with fromUtf8 instead.
char16_t characterAt(std::string_view text, std::size_t index);

// The text covered by `range`, clamped to the text. A range that cuts a surrogate pair
// leaves U+FFFD for the cut half.
std::string substring(std::string_view text, Range range);
std::string substringFrom(std::string_view text, std::size_t index);
std::string substringTo(std::string_view text, std::size_t index);

// `text` with `range` (clamped) replaced by `replacement`.
std::string replacing(std::string_view text, Range range, std::string_view replacement);

struct SearchOptions {
    bool caseInsensitive = false;  // simple Unicode case folding, unit for unit
    bool backwards = false;        // the last occurrence instead of the first
    bool anchored = false;         // only at the start (or the end, backwards)
    // Letters match whatever non-spacing marks (accents) they carry: "e" finds "é".
    bool diacriticInsensitive = false;
};

// The first (or last) occurrence of `needle` in `text` within `within` (the whole text
// when not given), in UTF-16 units; {NotFound, 0} when absent or `needle` is empty.
Range rangeOf(std::string_view text, std::string_view needle, SearchOptions options = {},
              Range within = {0, NotFound});

}  // namespace utf16
}  // namespace foundation
