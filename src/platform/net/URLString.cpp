#include "platform/net/URLString.h"

#include <arpa/inet.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// URL text is read here as the transfer library reads it when it is handed the URL, so that
// what this code resolves and compares is exactly what is then sent: the same accepted forms,
// the same rebuilt text (a normalised IPv4 or IPv6 host, a port without leading zeros, an
// empty query or fragment dropped), and the same rejections. Not loading that library only to
// read URLs keeps its dozens of dependencies out of the program's start.
namespace net::URLString {
namespace {

// The transfer library refuses longer input.
constexpr std::size_t kLongestInput = 8000000;
// Its longest scheme name.
constexpr std::size_t kLongestScheme = 40;

struct KnownScheme {
    std::string_view name;
    unsigned defaultPort;
    // The login part may carry ";options" (mail protocols).
    bool loginOptions;
};

// The schemes the transfer library of this platform knows, with their default ports.
constexpr std::array<KnownScheme, 30> kKnownSchemes{{
    {"dict", 2628, false},  {"file", 0, false},     {"ftp", 21, false},   {"ftps", 990, false},
    {"gopher", 70, false},  {"gophers", 70, false}, {"http", 80, false},  {"https", 443, false},
    {"imap", 143, true},    {"imaps", 993, true},   {"ldap", 389, false}, {"ldaps", 636, false},
    {"mqtt", 1883, false},  {"pop3", 110, true},    {"pop3s", 995, true}, {"rtmp", 1935, false},
    {"rtmpe", 1935, false}, {"rtmps", 443, false},  {"rtmpt", 80, false}, {"rtmpte", 80, false},
    {"rtmpts", 443, false}, {"rtsp", 554, false},   {"scp", 22, false},   {"sftp", 22, false},
    {"smb", 445, false},    {"smbs", 445, false},   {"smtp", 25, true},   {"smtps", 465, true},
    {"telnet", 23, false},  {"tftp", 69, false},
}};

const KnownScheme* knownScheme(std::string_view name) {
    for (const auto& known : kKnownSchemes) {
        if (known.name == name)
            return &known;
    }
    return nullptr;
}

// A URL taken apart. Absent parts are nullopt; the host is absent only for "file:".
struct Parts {
    std::string scheme;  // lower case
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> options;
    std::optional<std::string> host;  // "[...]" for IPv6, without a zone
    std::string zone;                 // an IPv6 address's zone, without "%"
    std::optional<std::string> port;  // decimal, no leading zeros
    std::optional<std::string> path;
    std::optional<std::string> query;  // may be empty ("?" alone)
    std::optional<std::string> fragment;
};

// C strings end at the first NUL: text after one is never seen.
std::string_view untilNul(const std::string& text) {
    return std::string_view(text.c_str());
}

char at(std::string_view text, std::size_t index) {
    return index < text.size() ? text[index] : '\0';
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Controls, space and DEL are refused in every part of a URL.
bool hasJunk(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

// The length of the scheme when `url` starts with "scheme:", else 0; `lowered` gets the
// scheme in lower case.
std::size_t absoluteSchemeLength(std::string_view url, std::string* lowered = nullptr) {
    std::size_t i = 0;
    for (; i < kLongestScheme; ++i) {
        char c = at(url, i);
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'))
            break;
    }
    if (i == 0 || at(url, i) != ':')
        return 0;
    if (lowered) {
        lowered->clear();
        for (std::size_t k = 0; k < i; ++k)
            *lowered += asciiLower(url[k]);
    }
    return i;
}

// "c:/", "c|\" or "c:" at the end: a drive letter, which only another system's file URLs have.
bool startsWithDrive(std::string_view text) {
    char third = at(text, 2);
    return isAlpha(at(text, 0)) && (at(text, 1) == ':' || at(text, 1) == '|') &&
           (third == '/' || third == '\\' || third == '\0');
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// "user[:password][;options]" of the authority; options only for the schemes that have them,
// an empty password or options part counts as none.
void splitLogin(std::string_view login, bool withOptions, Parts& parts) {
    std::size_t passwordSeparator = login.find(':');
    std::size_t optionsSeparator = withOptions ? login.find(';') : std::string_view::npos;
    const bool hasPassword = passwordSeparator != std::string_view::npos;
    const bool hasOptions = optionsSeparator != std::string_view::npos;
    std::size_t userLength = login.size();
    if (hasPassword)
        userLength = hasOptions && passwordSeparator > optionsSeparator ? optionsSeparator
                                                                        : passwordSeparator;
    else if (hasOptions)
        userLength = optionsSeparator;
    parts.user = std::string(login.substr(0, userLength));
    if (hasPassword) {
        std::size_t end =
            hasOptions && optionsSeparator > passwordSeparator ? optionsSeparator : login.size();
        std::string_view password =
            login.substr(passwordSeparator + 1, end - passwordSeparator - 1);
        parts.password = std::string(password);
    }
    if (hasOptions) {
        std::size_t end =
            hasPassword && passwordSeparator > optionsSeparator ? passwordSeparator : login.size();
        std::string_view options = login.substr(optionsSeparator + 1, end - optionsSeparator - 1);
        if (!options.empty())
            parts.options = std::string(options);
    }
}

// Cuts ":port" off `host` into `parts`; false when the port is not a number up to 65535.
bool splitPort(std::string& host, Parts& parts) {
    std::size_t colon;
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        if (close == std::string::npos)
            return false;
        colon = close + 1;
        if (colon == host.size())
            return true;
        if (host[colon] != ':')
            return false;
    } else {
        colon = host.find(':');
        if (colon == std::string::npos)
            return true;
    }
    std::string digits = host.substr(colon + 1);
    host.resize(colon);
    // "host:" means the scheme's own port.
    if (digits.empty())
        return true;
    if (!isDigit(digits.front()))
        return false;
    errno = 0;
    char* rest = nullptr;
    long number = std::strtol(digits.c_str(), &rest, 10);
    if (number > 0xffff || *rest != '\0')
        return false;
    parts.port = std::to_string(number);
    return true;
}

// A host of numbers in any of the old IPv4 forms ("127.1", "0x7f000001", "0177.0.0.1") in
// dotted decimal; nullopt when `host` is not one.
std::optional<std::string> normalisedIPv4(const std::string& host) {
    unsigned long parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char* c = host.c_str();
    for (;;) {
        if (!isDigit(*c))
            return std::nullopt;
        errno = 0;
        char* end = nullptr;
        unsigned long value = std::strtoul(c, &end, 0);
        parts[count] = value;
        c = end;
        bool done = false;
        if (*c == '.') {
            if (count == 3)
                return std::nullopt;
            ++count;
            ++c;
        } else if (*c == '\0') {
            done = true;
        } else {
            return std::nullopt;
        }
        if ((value == ULONG_MAX && errno == ERANGE) || value > UINT_MAX)
            return std::nullopt;
        if (done)
            break;
    }
    unsigned long a = 0, b = 0, d = 0, e = 0;
    switch (count) {
        case 0:
            a = parts[0] >> 24;
            b = (parts[0] >> 16) & 0xff;
            d = (parts[0] >> 8) & 0xff;
            e = parts[0] & 0xff;
            break;
        case 1:
            if (parts[0] > 0xff || parts[1] > 0xffffff)
                return std::nullopt;
            a = parts[0];
            b = (parts[1] >> 16) & 0xff;
            d = (parts[1] >> 8) & 0xff;
            e = parts[1] & 0xff;
            break;
        case 2:
            if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xffff)
                return std::nullopt;
            a = parts[0];
            b = parts[1];
            d = (parts[2] >> 8) & 0xff;
            e = parts[2] & 0xff;
            break;
        default:
            if (parts[0] > 0xff || parts[1] > 0xff || parts[2] > 0xff || parts[3] > 0xff)
                return std::nullopt;
            a = parts[0];
            b = parts[1];
            d = parts[2];
            e = parts[3];
            break;
    }
    return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(d) + "." +
           std::to_string(e);
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    return asciiLower(c) - 'a' + 10;
}

// The host with its "%XX" escapes decoded; nullopt when one decodes to a control character.
std::optional<std::string> decodedHost(const std::string& host) {
    std::string out;
    out.reserve(host.size());
    for (std::size_t i = 0; i < host.size();) {
        auto byte = static_cast<unsigned char>(host[i]);
        if (byte == '%' && i + 2 < host.size() && isHexDigit(host[i + 1]) &&
            isHexDigit(host[i + 2])) {
            byte = static_cast<unsigned char>(hexValue(host[i + 1]) << 4 | hexValue(host[i + 2]));
            i += 3;
        } else {
            ++i;
        }
        if (byte < 0x20)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

// An IPv6 host "[...]" checked and, where the shortest form is shorter, written in it; the
// zone ("%eth0" or "%25eth0") goes into `parts`. False when it is no IPv6 address.
bool checkIPv6(std::string& host, Parts& parts) {
    if (host.size() < 4)
        return false;
    std::string inside = host.substr(1, host.size() - 2);
    std::size_t length = inside.find_first_not_of("0123456789abcdefABCDEF:.");
    if (length == std::string::npos)
        length = inside.size();
    if (length != inside.size()) {
        if (inside[length] != '%')
            return false;
        // The zone runs to the closing bracket of the whole host.
        std::string_view rest = std::string_view(host).substr(1 + length + 1);
        if (rest.substr(0, 2) == "25" && at(rest, 2) != '\0' && at(rest, 2) != ']')
            rest.remove_prefix(2);
        std::string zone;
        std::size_t i = 0;
        while (i < rest.size() && rest[i] != ']' && zone.size() < 15)
            zone += rest[i++];
        if (zone.empty() || at(rest, i) != ']')
            return false;
        parts.zone = zone;
    }
    std::string address = inside.substr(0, length);
    unsigned char binary[16];
    if (::inet_pton(AF_INET6, address.c_str(), binary) != 1)
        return false;
    char shortest[INET6_ADDRSTRLEN];
    if (::inet_ntop(AF_INET6, binary, shortest, sizeof shortest) &&
        std::strlen(shortest) < address.size())
        address = shortest;
    host = "[" + address + "]";
    return true;
}

// The host part of the authority checked and normalised: an IPv4 address in dotted decimal,
// escapes decoded, and no character a host name cannot hold.
bool checkHost(std::string& host, Parts& parts) {
    if (auto ipv4 = normalisedIPv4(host)) {
        host = *ipv4;
        return true;
    }
    if (host.empty() || host.front() != '[') {
        if (host.find('%') != std::string::npos) {
            auto decoded = decodedHost(host);
            if (!decoded)
                return false;
            host = std::move(*decoded);
        }
    }
    if (host.empty())
        return false;
    if (host.front() == '[')
        return checkIPv6(host, parts);
    return host.find_first_of(" \r\n\t/:#?!@{}[]\\$'\"^`*<>=;,+&()") == std::string::npos;
}

std::optional<Parts> parse(std::string_view url) {
    if (url.size() > kLongestInput)
        return std::nullopt;
    Parts parts;
    const std::size_t schemeLength = absoluteSchemeLength(url, &parts.scheme);
    if (schemeLength == 0)
        return std::nullopt;
    std::string_view rest;
    std::optional<std::string_view> authority;
    if (parts.scheme == "file") {
        if (url.size() <= 6)
            return std::nullopt;
        rest = url.substr(5);
        if (rest.substr(0, 2) == "//") {
            std::string_view afterSlashes = rest.substr(2);
            if (at(afterSlashes, 0) != '/' && !startsWithDrive(afterSlashes)) {
                // Only this machine may be named.
                if (!startsWithNoCase(afterSlashes, "localhost/") &&
                    !startsWithNoCase(afterSlashes, "127.0.0.1/"))
                    return std::nullopt;
                afterSlashes.remove_prefix(9);
            }
            rest = afterSlashes;
        }
        if ((at(rest, 0) == '/' && startsWithDrive(rest.substr(1))) || startsWithDrive(rest))
            return std::nullopt;
    } else {
        std::string_view afterScheme = url.substr(schemeLength + 1);
        std::size_t slashes = 0;
        while (slashes < afterScheme.size() && afterScheme[slashes] == '/' && slashes < 4)
            ++slashes;
        if (slashes < 1 || slashes > 3)
            return std::nullopt;
        afterScheme.remove_prefix(slashes);
        std::size_t end = afterScheme.find_first_of("/?#");
        if (end == std::string_view::npos)
            end = afterScheme.size();
        if (end == 0)
            return std::nullopt;
        authority = afterScheme.substr(0, end);
        rest = afterScheme.substr(end);
    }

    if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        if (hash + 1 < rest.size())
            parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // A file URL's path of one character counts as none.
    if (rest.size() > 1 || (!rest.empty() && parts.scheme != "file"))
        parts.path = std::string(rest);

    // What is kept must be free of junk (a file URL's one-character path is not kept).
    if ((authority && hasJunk(*authority)) || (parts.path && hasJunk(*parts.path)) ||
        (parts.query && hasJunk(*parts.query)) || (parts.fragment && hasJunk(*parts.fragment)))
        return std::nullopt;
    if (authority) {
        std::string host(*authority);
        if (std::size_t atSign = host.find('@'); atSign != std::string::npos) {
            const KnownScheme* known = knownScheme(parts.scheme);
            splitLogin(std::string_view(host).substr(0, atSign), known && known->loginOptions,
                       parts);
            host.erase(0, atSign + 1);
        }
        if (!splitPort(host, parts) || !checkHost(host, parts))
            return std::nullopt;
        parts.host = std::move(host);
    }
    return parts;
}

// A host as written in a URL: its "%" escaped.
std::string escapedHost(const std::string& host) {
    std::string out;
    for (char c : host)
        out += c == '%' ? std::string_view("%25") : std::string_view(&c, 1);
    return out;
}

// The URL rebuilt from its parts; nullopt without a host (file URLs have none).
std::optional<std::string> text(const Parts& parts) {
    if (parts.scheme == "file") {
        std::string out = "file://" + parts.path.value_or("(nil)");
        if (parts.fragment)
            out += "#" + *parts.fragment;
        return out;
    }
    if (!parts.host)
        return std::nullopt;
    const KnownScheme* known = knownScheme(parts.scheme);
    const std::optional<std::string>& options =
        known && !known->loginOptions ? std::nullopt : parts.options;
    std::string host = *parts.host;
    if (!host.empty() && host.front() == '[') {
        if (!parts.zone.empty())
            host = host.substr(0, host.size() - 1) + "%25" + parts.zone + "]";
    } else {
        host = escapedHost(host);
    }
    std::string out = parts.scheme + "://";
    if (parts.user)
        out += *parts.user;
    if (parts.password)
        out += ":" + *parts.password;
    if (options)
        out += ";" + *options;
    if (parts.user || parts.password || options)
        out += '@';
    out += host;
    if (parts.port)
        out += ":" + *parts.port;
    if (parts.path && parts.path->front() != '/')
        out += '/';
    out += parts.path ? *parts.path : "/";
    if (parts.query && !parts.query->empty())
        out += "?" + *parts.query;
    if (parts.fragment)
        out += "#" + *parts.fragment;
    return out;
}

// Where the host of a "//host/..." reference ends.
std::size_t hostEnd(std::string_view url) {
    std::size_t start = url.find("//");
    start = start == std::string_view::npos ? 0 : start + 2;
    std::size_t slash = url.find('/', start);
    std::size_t question = url.find('?', start);
    return std::min(slash == std::string_view::npos ? url.size() : slash,
                    question == std::string_view::npos ? url.size() : question);
}

// A reference appended as it joins a URL: spaces become "%20" ("+" after a "?") and bytes
// beyond ASCII are escaped; a new host is kept as written.
void appendEscaped(std::string& out, std::string_view reference, bool newHost) {
    const std::size_t keep = newHost ? hostEnd(reference) : 0;
    bool beforeQuery = true;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        char c = reference[i];
        auto byte = static_cast<unsigned char>(c);
        if (i < keep) {
            out += c;
            continue;
        }
        if (c == ' ') {
            out += beforeQuery ? "%20" : "+";
            continue;
        }
        if (c == '?')
            beforeQuery = false;
        if (byte >= 0x80) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
}

// A relative reference joined to the text of an absolute URL, the way the transfer library
// joins a redirect's location: the whole text of `base` is worked on (a "?" or "/" in its
// fragment counts), "./" once and "../" at the start of the reference climb the path.
std::string join(const std::string& base, std::string_view reference) {
    std::string url = base;
    std::size_t hostStart = url.find("//");
    hostStart = hostStart == std::string::npos ? 0 : hostStart + 2;
    std::string_view useURL = reference;
    bool newHost = false;
    // The position after the first "/" past the host; npos when there is none.
    std::size_t pathStart = hostStart;
    if (at(reference, 0) != '/') {
        if (std::size_t question = url.find('?', hostStart); question != std::string::npos)
            url.resize(question);
        if (at(useURL, 0) != '?') {
            std::size_t slash = url.rfind('/');
            if (slash != std::string::npos && slash >= hostStart)
                url.resize(slash);
        }
        if (std::size_t slash = url.find('/', hostStart); slash != std::string::npos)
            pathStart = slash + 1;
        else
            pathStart = std::string::npos;
        if (at(useURL, 0) == '.' && at(useURL, 1) == '/')
            useURL.remove_prefix(2);
        int level = 0;
        while (at(useURL, 0) == '.' && at(useURL, 1) == '.' && at(useURL, 2) == '/') {
            ++level;
            useURL.remove_prefix(3);
        }
        if (pathStart != std::string::npos) {
            while (level-- > 0) {
                std::size_t slash = url.rfind('/');
                if (slash != std::string::npos && slash >= pathStart) {
                    url.resize(slash);
                } else {
                    url.resize(pathStart);
                    break;
                }
            }
        }
    } else if (at(reference, 1) == '/') {
        // "//host/...": only the scheme stays.
        url.resize(hostStart);
        useURL = reference.substr(2);
        newHost = true;
    } else {
        std::size_t slash = url.find('/', hostStart);
        std::size_t question = url.find('?', hostStart);
        if (slash != std::string::npos) {
            if (question != std::string::npos && question < slash)
                slash = question;
            url.resize(slash);
        } else if (question != std::string::npos) {
            url.resize(question);
        }
    }
    const bool endsAtPathStart = pathStart != std::string::npos && pathStart == url.size();
    if (!(at(useURL, 0) == '/' || endsAtPathStart || at(useURL, 0) == '?'))
        url += '/';
    appendEscaped(url, useURL, newHost);
    return url;
}

}  // namespace

std::string scheme(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string result;
    for (std::size_t i = 0; i < colon; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return {};
        result += static_cast<char>(std::tolower(c));
    }
    return result;
}

std::optional<std::string> resolve(const std::string& base, const std::string& reference) {
    // A reference of a fragment alone stays in the base document (RFC 3986 §5.2.2); the
    // joining below would drop the base's last path segment.
    if (!reference.empty() && reference.front() == '#') {
        auto document = resolve(base, base.substr(0, base.find('#')));
        if (!document)
            return std::nullopt;
        return document->substr(0, document->find('#')) + reference;
    }
    auto baseParts = parse(untilNul(base));
    if (!baseParts)
        return std::nullopt;
    std::string_view ref = untilNul(reference);
    if (ref.size() > kLongestInput)
        return std::nullopt;
    if (absoluteSchemeLength(ref) > 0) {
        auto parts = parse(ref);
        return parts ? text(*parts) : std::nullopt;
    }
    auto baseText = text(*baseParts);
    if (!baseText)
        return std::nullopt;
    auto parts = parse(join(*baseText, ref));
    return parts ? text(*parts) : std::nullopt;
}

std::optional<std::string> origin(const std::string& url) {
    auto parts = parse(untilNul(url));
    if (!parts || !parts->host)
        return std::nullopt;
    std::string result = parts->scheme + "://";
    for (char c : *parts->host)
        result += asciiLower(c);
    if (parts->port) {
        result += ":" + *parts->port;
    } else if (const KnownScheme* known = knownScheme(parts->scheme)) {
        result += ":" + std::to_string(known->defaultPort);
    }
    return result;
}

std::string appendingQuery(const std::string& url, const std::string& query) {
    if (query.empty())
        return url;
    auto hash = url.find('#');
    std::string head = url.substr(0, hash);
    std::string tail = hash == std::string::npos ? std::string() : url.substr(hash);
    char joiner = head.find('?') == std::string::npos
                      ? '?'
                      : (head.back() == '?' || head.back() == '&' ? '\0' : '&');
    if (joiner)
        head += joiner;
    return head + query + tail;
}

}  // namespace net::URLString
