#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/HeaderFields.h"

namespace net {

// The length of a body whose size the server did not announce.
inline constexpr std::int64_t kURLResponseUnknownLength = -1;

// The head of an HTTP answer.
class HTTPURLResponse {
  public:
    HTTPURLResponse() = default;
    HTTPURLResponse(std::string url, long statusCode, HeaderFields headers);

    const std::string& URL() const { return url_; }
    long statusCode() const { return statusCode_; }
    const HeaderFields& allHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // The content type without parameters, in lower case ("application/json"); empty when
    // the answer has none.
    std::string MIMEType() const;
    // The "charset" parameter of the content type; empty when absent.
    std::string textEncodingName() const;
    // The announced body length, or kURLResponseUnknownLength.
    std::int64_t expectedContentLength() const;

  private:
    std::string url_;
    long statusCode_ = 0;
    HeaderFields headers_;
};

}  // namespace net
