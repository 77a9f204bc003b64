/*
 * Packs an address and an optional launch identifier into one string and unpacks it again, so that
 * message() and fromMessage() must agree on the format. Text that does not parse into an object
 * with a string "url" is kept whole as the address. The identifier comes from the environment, and
 * its time is read from its tail.
 */
#include "platform/kits/HandedAddress.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/Json.h"

namespace kits {

std::string HandedAddress::message() const {
    if (!startupID)
        return url;
    return foundation::json::compact(Json{{"url", url}, {"startupID", *startupID}});
}

HandedAddress HandedAddress::fromMessage(const std::string& message) {
    if (message.empty() || message.front() != '{')
        return {message, std::nullopt};
    const auto value = foundation::json::parse(message);
    if (!value || !value->is_object())
        return {message, std::nullopt};
    const auto url = foundation::json::optionalString(*value, "url");
    if (!url)
        return {message, std::nullopt};
    return {*url, foundation::json::optionalString(*value, "startupID")};
}

std::optional<std::string> HandedAddress::takeStartupID() {
    std::optional<std::string> id;
    // Both variables are removed even once the first has given the identifier. The value is copied
    // before unsetenv, which may invalidate getenv's pointer.
    for (const char* name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        const char* value = std::getenv(name);
        if (!id && value && isStartupID(value))
            id = value;
        ::unsetenv(name);
    }
    return id;
}

bool HandedAddress::isStartupID(const std::string& id) {
    return !id.empty() && id.size() <= kLongestStartupID &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
}

unsigned long HandedAddress::startupTime(const std::string& id) {
    const auto at = id.rfind("_TIME");
    if (at == std::string::npos || at + 5 >= id.size())
        return 0;
    // The window system's times are 32 bits.
    unsigned long long time = 0;
    for (std::size_t i = at + 5; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9')
            return 0;
        time = time * 10 + static_cast<unsigned>(id[i] - '0');
        // Checked after each digit, so the 64-bit sum cannot wrap: "a_TIME4294967295" gives
        // 4294967295, "a_TIME4294967296" gives 0.
        if (time > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<unsigned long>(time);
}

}  // namespace kits
