#include "platform/foundation/URL.h"

#include <cctype>
#include <cstdint>

#include "platform/foundation/Base64.h"
#include "platform/foundation/PercentEncoding.h"

namespace foundation {

namespace {

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool isURLCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
        return true;
    return std::string_view("-._~!$&'()*+,;=:@/?#[]%").find(c) != std::string_view::npos;
}

bool validScheme(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::string decodedOrRaw(std::string_view text) {
    auto decoded = percentEncoding::decoded(text);
    return decoded ? *decoded : std::string(text);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isURLCharacter(text[i]))
            return std::nullopt;
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
            return std::nullopt;
        }
    }
    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
        if (url.fragment_->find('#') != std::string::npos)
            return std::nullopt;
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        std::string_view scheme = rest.substr(0, colon);
        if (scheme.find('/') == std::string_view::npos) {
            if (!validScheme(scheme))
                return std::nullopt;
            url.scheme_ = std::string(scheme);
            rest = rest.substr(colon + 1);
        }
    }
    if (rest.substr(0, 2) == "//") {
        url.hasAuthority_ = true;
        rest = rest.substr(2);
        std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            if (auto colon = userInfo.find(':'); colon != std::string_view::npos) {
                url.user_ = std::string(userInfo.substr(0, colon));
                url.password_ = std::string(userInfo.substr(colon + 1));
            } else {
                url.user_ = std::string(userInfo);
            }
        }
        std::string_view host = authority;
        std::string_view port;
        bool hasPort = false;
        if (!authority.empty() && authority.front() == '[') {
            auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':')
                    return std::nullopt;
                port = after.substr(1);
                hasPort = true;
            }
        } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.find_first_of("[]") != std::string_view::npos && host.front() != '[')
            return std::nullopt;
        if (hasPort) {
            if (port.size() > 5)
                return std::nullopt;
            for (char c : port) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return std::nullopt;
            }
            url.port_ = std::string(port);
        }
        url.host_ = std::string(host);
    }
    if (rest.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    url.path_ = std::string(rest);
    return url;
}

URL URL::fileURL(std::string_view path) {
    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    std::string escaped = percentEncoding::encoded(path, "?#[]%;");
    url.path_ = (escaped.empty() || escaped.front() != '/') ? "/" + escaped : escaped;
    url.rebuild();
    return url;
}

void URL::rebuild() {
    std::string text;
    if (!scheme_.empty())
        text += scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (user_) {
            text += *user_;
            if (password_)
                text += ":" + *password_;
            text += "@";
        }
        text += host_;
        if (port_)
            text += ":" + *port_;
    }
    text += path_;
    if (query_)
        text += "?" + *query_;
    if (fragment_)
        text += "#" + *fragment_;
    text_ = std::move(text);
}

std::string URL::host() const {
    std::string_view host = host_;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return decodedOrRaw(host);
}

std::optional<int> URL::port() const {
    if (!port_ || port_->empty())
        return std::nullopt;
    return std::stoi(*port_);
}

std::optional<std::string> URL::user() const {
    if (!user_)
        return std::nullopt;
    return decodedOrRaw(*user_);
}

std::optional<std::string> URL::password() const {
    if (!password_)
        return std::nullopt;
    return decodedOrRaw(*password_);
}

std::string URL::path() const {
    std::string path = decodedOrRaw(path_);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> URL::pathComponents() const {
    std::vector<std::string> components;
    if (path_.empty())
        return components;
    if (path_.front() == '/')
        components.emplace_back("/");
    std::size_t from = 0;
    while (from <= path_.size()) {
        std::size_t slash = path_.find('/', from);
        if (slash == std::string::npos)
            slash = path_.size();
        if (slash > from)
            components.push_back(decodedOrRaw(std::string_view(path_).substr(from, slash - from)));
        from = slash + 1;
    }
    return components;
}

std::string URL::lastPathComponent() const {
    auto components = pathComponents();
    return components.empty() ? std::string() : components.back();
}

std::vector<URL::QueryItem> URL::queryItems() const {
    std::vector<QueryItem> items;
    if (!query_ || query_->empty())
        return items;
    std::string_view query = *query_;
    std::size_t from = 0;
    while (from <= query.size()) {
        std::size_t amp = query.find('&', from);
        if (amp == std::string_view::npos)
            amp = query.size();
        std::string_view piece = query.substr(from, amp - from);
        if (!piece.empty()) {
            std::size_t eq = piece.find('=');
            QueryItem item;
            item.name = decodedOrRaw(piece.substr(0, eq));
            if (eq != std::string_view::npos)
                item.value = decodedOrRaw(piece.substr(eq + 1));
            items.push_back(std::move(item));
        }
        from = amp + 1;
    }
    return items;
}

bool URL::isFileURL() const {
    return equalsIgnoringCase(scheme_, "file");
}

std::optional<std::string> URL::dataContent() const {
    if (!equalsIgnoringCase(scheme_, "data"))
        return std::nullopt;
    // Everything after "data:" is the content, a query or fragment sign included.
    std::string_view body = std::string_view(text_).substr(scheme_.size() + 1);
    std::size_t comma = body.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    std::string_view header = body.substr(0, comma);
    auto payload = percentEncoding::decodedBytes(body.substr(comma + 1));
    if (!payload)
        return std::nullopt;
    bool base64 =
        header.size() >= 7 && equalsIgnoringCase(header.substr(header.size() - 7), ";base64");
    if (!base64)
        return payload;
    auto bytes = Base64::decodeLenient(*payload);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

URL URL::withRawPath(std::string rawPath) const {
    URL url = *this;
    if (url.hasAuthority_ && !rawPath.empty() && rawPath.front() != '/')
        rawPath.insert(0, "/");
    url.path_ = std::move(rawPath);
    url.rebuild();
    return url;
}

URL URL::withQuery(std::optional<std::string> query) const {
    URL url = *this;
    url.query_ = std::move(query);
    url.rebuild();
    return url;
}

URL URL::appendingPathComponent(std::string_view component) const {
    std::string path = path_;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string_view piece = component;
    while (!piece.empty() && piece.front() == '/')
        piece.remove_prefix(1);
    return withRawPath(path + "/" + percentEncoding::encoded(piece, "?#[]%;"));
}

}  // namespace foundation
