/*
 * Builds cloud storage URLs from a configurable base and a relative path.
 */
#include "app/service/CloudStorage.h"

#include "platform/foundation/Config.h"

namespace CloudStorage {

namespace {
constexpr const char* kDefaultStorageBaseURL = "https://storage.lirvane.com";
}

std::string baseURL() {
    return foundation::Config::shared().string("storage.baseURL", kDefaultStorageBaseURL);
}

std::string URLForPath(const std::string& path) {
    std::string base = baseURL();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    return base + "/" + path.substr(start);
}

}  // namespace CloudStorage
