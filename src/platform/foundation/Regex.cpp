#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace foundation {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString icuText(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

Regex::Match matchOf(const icu::RegexMatcher& matcher) {
    Regex::Match match;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = matcher.groupCount();
    match.ranges.reserve(static_cast<std::size_t>(groups) + 1);
    for (int32_t g = 0; g <= groups; ++g) {
        int32_t start = matcher.start(g, status);
        int32_t end = matcher.end(g, status);
        if (U_FAILURE(status) || start < 0) {
            match.ranges.push_back(Range{});
            status = U_ZERO_ERROR;
        } else {
            match.ranges.push_back(
                Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
        }
    }
    return match;
}

}  // namespace

Regex::Regex(std::string pattern, std::shared_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}

std::optional<Regex> Regex::make(std::string_view pattern, Options options) {
    uint32_t flags = 0;
    if (options.caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options.anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icuText(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    return Regex(std::string(pattern), std::move(holder));
}

std::size_t Regex::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
    return U_FAILURE(status) ? 0 : static_cast<std::size_t>(matcher->groupCount());
}

void Regex::enumerateMatches(std::string_view text,
                             const std::function<void(const Match&, bool& stop)>& visit) const {
    icu::UnicodeString subject = icuText(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return;
    bool stop = false;
    while (!stop && matcher->find(status) && U_SUCCESS(status)) {
        visit(matchOf(*matcher), stop);
    }
}

std::vector<Regex::Match> Regex::matches(std::string_view text) const {
    std::vector<Match> all;
    enumerateMatches(text, [&](const Match& match, bool&) { all.push_back(match); });
    return all;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    std::optional<Match> first;
    enumerateMatches(text, [&](const Match& match, bool& stop) {
        first = match;
        stop = true;
    });
    return first;
}

std::size_t Regex::numberOfMatches(std::string_view text) const {
    std::size_t count = 0;
    enumerateMatches(text, [&](const Match&, bool&) { ++count; });
    return count;
}

bool Regex::matchesWhole(std::string_view text) const {
    icu::UnicodeString subject = icuText(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return false;
    bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

bool Regex::search(std::string_view text) const {
    return firstMatch(text).has_value();
}

std::string Regex::replacingMatches(std::string_view text, std::string_view replacement) const {
    icu::UnicodeString subject = icuText(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString result = matcher->replaceAll(icuText(replacement), status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    result.toUTF8String(out);
    return out;
}

}  // namespace foundation
