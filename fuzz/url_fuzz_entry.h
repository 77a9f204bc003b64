#pragma once

// One fuzz input: text as a URL and as the query strings and escapes the program reads
// from URLs (links of pages, URL-scheme actions, redirects, data URLs, addresses handed over
// by another start).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/kits/HandedAddress.h"
#include "platform/net/DataURL.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/URLString.h"

namespace urlfuzz {

inline void readURL(const foundation::URL& url) {
    (void)url.scheme();
    (void)url.host();
    (void)url.port();
    (void)url.user();
    (void)url.password();
    (void)url.path();
    (void)url.pathComponents();
    (void)url.lastPathComponent();
    (void)url.queryItems();
    (void)url.isFileURL();
    (void)url.dataContent();
    (void)LRVUtilities::queryValues(url);
    (void)LRVUtilities::isAssetsLibraryURL(url);
    (void)LRVUtilities::isDataURL(url);
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto url = foundation::URL::parse(text))
        readURL(*url);
    if (auto url = LRVUtilities::URLFromStringOrNil(text))
        readURL(*url);
    (void)LRVUtilities::URLDecodedString(text);
    (void)LRVUtilities::URLEncodedString(text);
    (void)foundation::percentEncoding::decoded(text);
    (void)foundation::percentEncoding::decodedBytes(text);
    (void)foundation::percentEncoding::legalURLEscaped(text);
    (void)net::FormURLEncoding::parseQueryString(text);
    (void)net::FormURLEncoding::percentUnescape(text, true);
    (void)net::URLString::scheme(text);
    (void)net::URLString::resolve("https://example.com/a/b/c?q=1#f", text);
    (void)net::URLString::origin(text);
    // The first line as a base, the rest as a reference to resolve against it.
    if (auto newline = text.find('\n'); newline != std::string::npos)
        (void)net::URLString::resolve(text.substr(0, newline), text.substr(newline + 1));
    (void)net::DataURL::decode(text);
    // An address another start hands over, and the launch's identifier that comes with it.
    const auto handed = kits::HandedAddress::fromMessage(text);
    if (handed.startupID && kits::HandedAddress::isStartupID(*handed.startupID))
        (void)kits::HandedAddress::startupTime(*handed.startupID);
    (void)kits::HandedAddress::startupTime(text);
    return 0;
}

}  // namespace urlfuzz
