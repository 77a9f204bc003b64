#include "platform/net/OwnerKey.h"

#include <algorithm>
#include <array>

#include "platform/foundation/Config.h"
#include "platform/net/URLString.h"

namespace net {
namespace {

// The settings scripts/run points at the local world.
constexpr std::array kWorldSettings = {
    "service.baseURL",      "tokenServer.baseURL",  "stamp.baseURL",       "storage.baseURL",
    "verification.baseURL", "site.baseURL",         "facebook.baseURL",    "facebook.dialogBaseURL",
    "twitter.baseURL",      "twitter.oauthBaseURL", "kvtUserLog.endpoint",
};

bool isLoopback(const std::string& origin) {
    for (const char* host : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        if (origin.rfind(host, 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> OwnerKey::forURL(const std::string& url) {
    auto& config = foundation::Config::shared();
    const auto key = config.optionalString("standIn.ownerKey");
    if (!key || key->empty() ||
        std::any_of(key->begin(), key->end(), [](char c) { return c <= ' ' || c == 0x7f; }))
        return std::nullopt;
    const auto origin = URLString::origin(url);
    if (!origin || !isLoopback(*origin))
        return std::nullopt;
    for (const char* setting : kWorldSettings) {
        const auto base = config.optionalString(setting);
        if (base && URLString::origin(*base) == origin)
            return key;
    }
    return std::nullopt;
}

}  // namespace net
