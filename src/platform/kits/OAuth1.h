#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kits {

// OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849 §3.4). Pure functions: the caller
// gives the nonce and timestamp, so a signature can be checked against known examples.
class OAuth1 {
  public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;  // decoded name, value

    struct Credentials {
        std::string consumerKey;
        std::string consumerSecret;
        std::string token;  // empty when the request has no token yet
        std::string tokenSecret;
    };

    // RFC 3986 unreserved characters stay; every other byte becomes %XX (upper case).
    static std::string percentEncode(std::string_view text);
    // Decodes application/x-www-form-urlencoded text ("+" is a space) into parameters.
    static Parameters parseFormEncoded(std::string_view text);
    // The base string URI: scheme and host in lower case, default port dropped, no query
    // or fragment.
    static std::string baseStringURI(std::string_view url);
    // Parameters encoded, sorted by name then value, joined with "&" (§3.4.1.3.2).
    static std::string normalizedParameters(Parameters parameters);
    // METHOD&URI&PARAMETERS from the method, the URL (its query is read as parameters),
    // the form-encoded body parameters and the oauth_* parameters without oauth_signature.
    static std::string signatureBaseString(std::string_view method, std::string_view url,
                                           const Parameters& bodyParameters,
                                           const Parameters& oauthParameters);
    // base64(HMAC-SHA1(encode(consumerSecret) & encode(tokenSecret), baseString)).
    static std::string hmacSha1Signature(std::string_view baseString,
                                         std::string_view consumerSecret,
                                         std::string_view tokenSecret);
    // "OAuth realm=\"…\", name=\"value\", …" with each name and value percent-encoded, in
    // the given order; no realm when it is empty.
    static std::string authorizationHeader(const Parameters& oauthParameters,
                                           std::string_view realm = {});

    // Signs a request: builds the oauth_* parameters (version 1.0, HMAC-SHA1), signs them
    // and answers the Authorization header value.
    static std::string authorize(std::string_view method, std::string_view url,
                                 const Parameters& bodyParameters, const Credentials& credentials,
                                 std::string_view nonce, std::string_view timestamp,
                                 const Parameters& extraOAuthParameters = {});
};

}  // namespace kits
