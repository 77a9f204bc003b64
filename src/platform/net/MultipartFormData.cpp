#include "platform/net/MultipartFormData.h"

#include <random>

namespace net {
namespace {

// Quotes in a name would end the parameter early and line breaks would start a new
// header: neither may come through from a caller's text.
std::string quotedParameter(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string headerValue(const std::string& text) {
    std::string out;
    for (char c : text)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

std::string randomBoundary() {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::mt19937_64 random(device());
    std::string boundary = "Boundary+";
    for (int i = 0; i < 16; ++i)
        boundary += digits[random() % 16];
    return boundary;
}

}  // namespace

MultipartFormData::MultipartFormData(std::string boundary)
    : boundary_(boundary.empty() ? randomBoundary() : std::move(boundary)) {}

void MultipartFormData::appendPartWithHeaders(const HeaderFields& headers,
                                              const std::string& body) {
    parts_ += "--" + boundary_ + "\r\n";
    for (const auto& [name, value] : headers)
        parts_ += headerValue(name) + ": " + headerValue(value) + "\r\n";
    parts_ += "\r\n";
    parts_ += body;
    parts_ += "\r\n";
}

void MultipartFormData::appendPartWithFileData(const std::string& data, const std::string& name,
                                               const std::string& fileName,
                                               const std::string& mimeType) {
    HeaderFields headers;
    headers["Content-Disposition"] =
        "form-data; name=" + quotedParameter(name) + "; filename=" + quotedParameter(fileName);
    headers["Content-Type"] = mimeType;
    appendPartWithHeaders(headers, data);
}

void MultipartFormData::appendPartWithFormData(const std::string& data, const std::string& name) {
    HeaderFields headers;
    headers["Content-Disposition"] = "form-data; name=" + quotedParameter(name);
    appendPartWithHeaders(headers, data);
}

std::string MultipartFormData::contentType() const {
    return "multipart/form-data; boundary=" + boundary_;
}

std::string MultipartFormData::body() const {
    return parts_ + "--" + boundary_ + "--\r\n";
}

}  // namespace net
