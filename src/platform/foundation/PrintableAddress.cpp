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
    std::string_view rest = base;
    if (const std::size_t scheme = base.find("://"); scheme != std::string_view::npos) {
        appendVisible(out, base.substr(0, scheme + 3));
        rest = base.substr(scheme + 3);
        const std::size_t authorityEnd = rest.find('/');
        const std::size_t at = rest.substr(0, authorityEnd).rfind('@');
        if (at != std::string_view::npos)
            rest = rest.substr(at + 1);
    }
    if (rest.size() > kLongestPrintedPath) {
        appendVisible(out, rest.substr(0, kLongestPrintedPath));
        out += kHidden;
    } else {
        appendVisible(out, rest);
    }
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
