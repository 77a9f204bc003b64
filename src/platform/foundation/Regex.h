#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf16.h"

namespace foundation {

struct RegexOptions {
    bool caseInsensitive = false;
    bool dotMatchesLineSeparators = false;
    bool anchorsMatchLines = false;
};

// An ICU regular expression (Unicode properties such as \p{L}, \w over all scripts).
// Match positions are in UTF-16 units of the searched text. Immutable once made, so
// one expression may be shared between threads.
class Regex {
  public:
    using Options = RegexOptions;

    struct Match {
        // ranges[0] is the whole match, ranges[i] capture group i ({NotFound, 0} when
        // the group took no part in the match).
        std::vector<Range> ranges;
        Range range() const { return ranges.empty() ? Range{} : ranges[0]; }
        Range rangeAt(std::size_t group) const {
            return group < ranges.size() ? ranges[group] : Range{};
        }
    };

    // nullopt when the pattern does not compile.
    static std::optional<Regex> make(std::string_view pattern, Options options = {});

    const std::string& pattern() const { return pattern_; }
    std::size_t numberOfCaptureGroups() const;

    // Every non-overlapping match, left to right.
    std::vector<Match> matches(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    std::size_t numberOfMatches(std::string_view text) const;
    // Calls `visit` per match until it sets `stop`.
    void enumerateMatches(std::string_view text,
                          const std::function<void(const Match&, bool& stop)>& visit) const;

    // True when the whole text matches (the "SELF MATCHES" test).
    bool matchesWhole(std::string_view text) const;
    // True when any part of the text matches.
    bool search(std::string_view text) const;

    // Every match replaced by `replacement`, in which "$1" names a group and "\$" is a
    // literal dollar sign.
    std::string replacingMatches(std::string_view text, std::string_view replacement) const;

  private:
    struct Compiled;
    Regex(std::string pattern, std::shared_ptr<const Compiled> compiled);
    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace foundation
