#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

// A URL value: "scheme://user:password@host:port/path?query#fragment". Made only from
// text a URL may hold (letters, digits, "-._~!$&'()*+,;=:@/?#[]" and "%" escapes);
// anything else (spaces, non-ASCII, a bad escape) is refused. The parts are kept as
// written, so rebuilding gives back the same text.
class URL {
  public:
    struct QueryItem {
        std::string name;
        std::optional<std::string> value;  // nothing for a piece without "="
    };

    // nullopt when the text is not a URL.
    static std::optional<URL> parse(std::string_view text);
    // A file URL for an absolute path ("file:///tmp/a%20b.jpg").
    static URL fileURL(std::string_view path);

    const std::string& absoluteString() const { return text_; }

    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    // Percent-decoded host (without the brackets of an IPv6 address).
    std::string host() const;
    std::optional<int> port() const;
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    // Percent-decoded path, without a trailing "/" (unless the path is "/").
    std::string path() const;
    // The path as written.
    const std::string& rawPath() const { return path_; }
    // "/" first when the path is absolute, then each non-empty piece, decoded:
    // lirvane://x/user/12 gives "/", "user", "12"; no path gives nothing.
    std::vector<std::string> pathComponents() const;
    // The last of the path components; "" when there is none.
    std::string lastPathComponent() const;
    // The query as written (still percent-encoded); nullopt when there is no "?".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // The query split at "&", each piece at its first "=", names and values
    // percent-decoded ("+" stays "+"; a part that does not decode stays as written).
    std::vector<QueryItem> queryItems() const;

    bool isFileURL() const;
    // The bytes a "data:" URL carries (Base64 or percent-encoded); nullopt for another
    // scheme or content that does not decode.
    std::optional<std::string> dataContent() const;

    // The same URL with another path (as written) or query; the other parts unchanged.
    URL withRawPath(std::string rawPath) const;
    URL withQuery(std::optional<std::string> query) const;
    // The path extended by one piece (escaped), with exactly one "/" between.
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

  private:
    URL() = default;
    void rebuild();

    std::string text_;
    std::string scheme_;
    bool hasAuthority_ = false;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::string host_;
    std::optional<std::string> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace foundation
