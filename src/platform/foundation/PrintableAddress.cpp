#include "platform/foundation/PrintableAddress.h"

#include <algorithm>
#include <cstddef>

namespace foundation {

namespace {

// Longest stretch of the address before its query that is printed as it stands.
constexpr std::size_t kLongestPrintedPath = 256;
// Longest parameter name printed; a longer one is more likely a value than a name.
constexpr std::size_t kLongestPrintedName = 64;
constexpr std::string_view kHidden = "\u2026";

// Longest path segment printed as a name; a longer one is more likely a value.
constexpr std::size_t kLongestPrintedSegment = 32;

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '[' || c == ']';
}

void appendVisible(std::string& out, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
}

// Whether a path segment names a route ("maillink", "verify_credentials.json", "v1") rather
// than carrying a value: letters and "_-." only, or a version. A token, an identifier or a code
// has digits, and anything else may be a value too.
bool isRouteName(std::string_view segment) {
    if (segment.empty() || segment.size() > kLongestPrintedSegment)
        return false;
    const bool version = segment.size() <= 5 && segment[0] == 'v' && segment.size() > 1 &&
                         segment[1] >= '0' && segment[1] <= '9';
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const char c = segment[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || c == '_' || c == '-' || c == '.' || (version && digit)))
            return false;
    }
    return true;
}

// The segments of a path, each a route's name or "…".
void appendPath(std::string& out, std::string_view path) {
    std::string shown;
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (isRouteName(segment))
            shown += segment;
        else if (!segment.empty())
            shown += kHidden;
        if (slash == std::string_view::npos)
            break;
        shown += '/';
        path.remove_prefix(slash + 1);
    }
    if (shown.size() > kLongestPrintedPath) {
        shown.resize(kLongestPrintedPath);
        shown += kHidden;
    }
    out += shown;
}

// "name=…" for each piece of a query or fragment; a piece without a plain name is all value.
void appendParameterNames(std::string& out, std::string_view parameters) {
    bool first = true;
    while (!parameters.empty()) {
        const std::size_t end = parameters.find_first_of("&;");
        const std::string_view piece = parameters.substr(0, end);
        parameters =
            end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        if (piece.empty())
            continue;
        if (!first)
            out += '&';
        first = false;
        const std::size_t equals = piece.find('=');
        const std::string_view name = piece.substr(0, equals);
        bool plain =
            equals != std::string_view::npos && !name.empty() && name.size() <= kLongestPrintedName;
        for (char c : name)
            plain = plain && isNameCharacter(c);
        if (plain) {
            out += name;
            out += '=';
        }
        out += kHidden;
    }
}

}  // namespace

std::string printableAddress(std::string_view address) {
    const std::size_t hash = address.find('#');
    const std::size_t question = address.substr(0, hash).find('?');
    std::string_view base = address.substr(0, std::min(hash, question));

    std::string out;
    // The user and password of "scheme://user:password@host/…" are dropped.
    std::string_view path = base;
    if (const std::size_t scheme = base.find("://"); scheme != std::string_view::npos) {
        appendVisible(out, base.substr(0, scheme + 3));
        std::string_view rest = base.substr(scheme + 3);
        const std::size_t authorityEnd = std::min(rest.find('/'), rest.size());
        std::string_view authority = rest.substr(0, authorityEnd);
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        path = rest.substr(authorityEnd);
        if (authority.size() > kLongestPrintedPath) {
            appendVisible(out, authority.substr(0, kLongestPrintedPath));
            out += kHidden;
        } else {
            appendVisible(out, authority);
        }
    }
    appendPath(out, path);
    if (question != std::string_view::npos) {
        out += '?';
        appendParameterNames(out, address.substr(question + 1, hash == std::string_view::npos
                                                                   ? std::string_view::npos
                                                                   : hash - question - 1));
    }
    if (hash != std::string_view::npos) {
        out += '#';
        appendParameterNames(out, address.substr(hash + 1));
    }
    return out;
}

}  // namespace foundation
