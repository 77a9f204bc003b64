#pragma once

#include <string>

#include "platform/net/HeaderFields.h"

namespace net {

// The body of a "multipart/form-data" request under construction: fields and file parts,
// in the order they are appended.
class MultipartFormData {
  public:
    // A random boundary unless one is given.
    explicit MultipartFormData(std::string boundary = {});

    void appendPartWithFileData(const std::string& data, const std::string& name,
                                const std::string& fileName, const std::string& mimeType);
    void appendPartWithFormData(const std::string& data, const std::string& name);
    void appendPartWithHeaders(const HeaderFields& headers, const std::string& body);

    const std::string& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=…"
    std::string contentType() const;
    // The whole body, closing boundary included.
    std::string body() const;
    bool empty() const { return parts_.empty(); }

  private:
    std::string boundary_;
    std::string parts_;
};

}  // namespace net
