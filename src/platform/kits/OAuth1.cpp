/*
 * Turns a request's method, URL and parameters into a signed OAuth Authorization header value.
 * authorize gathers the oauth_* parameters, signatureBaseString merges them with the query and
 * body parameters into one canonical text, hmacSha1Signature signs that text, and
 * authorizationHeader prints the parameters with the signature among them. Nothing is kept between
 * calls, so equal inputs give an equal header. Names and values travel decoded and are encoded
 * when text is assembled; a value passed in already encoded would be encoded again and change the
 * signature.
 */
#include "platform/kits/OAuth1.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/PercentEncoding.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/security/Base64.h"
#include "platform/security/Digest.h"

namespace kits {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string OAuth1::percentEncode(std::string_view text) {
    return foundation::percentEncoding::urlEncoded(text);
}

OAuth1::Parameters OAuth1::parseFormEncoded(std::string_view text) {
    return net::FormURLEncoding::parseQueryString(text);
}

std::string OAuth1::baseStringURI(std::string_view url) {
    auto cut = url.find_first_of("?#");
    std::string_view rest = url.substr(0, cut);
    const auto schemeEnd = rest.find("://");
    // Without a scheme the text comes back as it is, less its query and fragment; no case is
    // changed and no "/" is added.
    if (schemeEnd == std::string_view::npos) {
        return std::string(rest);
    }
    const std::string scheme = lower(rest.substr(0, schemeEnd));
    rest.remove_prefix(schemeEnd + 3);
    const auto pathStart = rest.find('/');
    std::string authority = lower(rest.substr(0, pathStart));
    const std::string path =
        pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
    // Drop user info, then a default port.
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    // A "]" after the last colon means the colon belongs to an IPv6 literal such as "[::1]", not
    // to a port. In "[::1]:443" the last colon follows the bracket, so the port is seen.
    const auto colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) {
            authority.erase(colon);
        }
    }
    return scheme + "://" + authority + path;
}

std::string OAuth1::normalizedParameters(Parameters parameters) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(parameters.size());
    for (const auto& [name, value] : parameters) {
        encoded.emplace_back(percentEncode(name), percentEncode(value));
    }
    // Sorting comes after encoding because the order is defined on the encoded bytes. Pairs
    // compare by name, then by value as text, so "a=10" precedes "a=2".
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        if (!out.empty()) {
            out += '&';
        }
        out += name + "=" + value;
    }
    return out;
}

std::string OAuth1::signatureBaseString(std::string_view method, std::string_view url,
                                        const Parameters& bodyParameters,
                                        const Parameters& oauthParameters) {
    Parameters all;
    const auto query = url.find('?');
    if (query != std::string_view::npos) {
        auto queryText = url.substr(query + 1);
        queryText = queryText.substr(0, queryText.find('#'));
        // In a query "+" is a space as well (the form encoding browsers and clients use).
        all = parseFormEncoded(queryText);
    }
    // Parameters with the same name are all kept; dropping a repeated one would change the signed
    // text.
    all.insert(all.end(), bodyParameters.begin(), bodyParameters.end());
    for (const auto& p : oauthParameters) {
        if (p.first != "oauth_signature" && p.first != "realm") {
            all.push_back(p);
        }
    }
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The parameters are encoded a second time here as one string: a value "a b" is "a%20b" after
    // normalising and "a%2520b" in the base string.
    return upper + "&" + percentEncode(baseStringURI(url)) + "&" +
           percentEncode(normalizedParameters(std::move(all)));
}

std::string OAuth1::hmacSha1Signature(std::string_view baseString, std::string_view consumerSecret,
                                      std::string_view tokenSecret) {
    // The "&" stays even when there is no token secret, so the key is then the consumer secret
    // followed by a bare "&".
    const std::string key = percentEncode(consumerSecret) + "&" + percentEncode(tokenSecret);
    return security::Base64::encode(
        security::Digest::hmacSha1(security::bytesOf(key), security::bytesOf(baseString)));
}

std::string OAuth1::authorizationHeader(const Parameters& oauthParameters, std::string_view realm) {
    std::string out = "OAuth ";
    bool first = true;
    if (!realm.empty()) {
        out += "realm=\"" + percentEncode(realm) + "\"";
        first = false;
    }
    for (const auto& [name, value] : oauthParameters) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += percentEncode(name) + "=\"" + percentEncode(value) + "\"";
    }
    return out;
}

std::string OAuth1::authorize(std::string_view method, std::string_view url,
                              const Parameters& bodyParameters, const Credentials& credentials,
                              std::string_view nonce, std::string_view timestamp,
                              const Parameters& extraOAuthParameters) {
    Parameters oauth = {{"oauth_consumer_key", credentials.consumerKey},
                        {"oauth_nonce", std::string(nonce)},
                        {"oauth_signature_method", "HMAC-SHA1"},
                        {"oauth_timestamp", std::string(timestamp)}};
    // Without a token the parameter is left out altogether, not sent empty.
    if (!credentials.token.empty()) {
        oauth.emplace_back("oauth_token", credentials.token);
    }
    oauth.emplace_back("oauth_version", "1.0");
    // Extra parameters join before the base string is built, so the signature covers them too.
    oauth.insert(oauth.end(), extraOAuthParameters.begin(), extraOAuthParameters.end());
    const std::string base = signatureBaseString(method, url, bodyParameters, oauth);
    oauth.emplace_back("oauth_signature", hmacSha1Signature(base, credentials.consumerSecret,
                                                            credentials.tokenSecret));
    // This fixes only the order in the header. The signature does not depend on it, as
    // normalizedParameters sorts its own copy.
    std::sort(oauth.begin(), oauth.end());
    return authorizationHeader(oauth);
}

}  // namespace kits
