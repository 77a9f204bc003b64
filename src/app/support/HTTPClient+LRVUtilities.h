#pragma once

#include <memory>
#include <string>

namespace net {
class HTTPClient;
}

namespace LRVUtilities {

// One JSON client per base-URL text, made on first use and kept for the process.
// Main thread only.
std::shared_ptr<net::HTTPClient> clientForBaseURLString(const std::string& baseURLString);

}  // namespace LRVUtilities
