#pragma once

#include <optional>
#include <string>

namespace net {

// The key of the local world the program belongs to (the setting "standIn.ownerKey", which
// scripts/run reads from the world's folder): the world answers only requests that carry it, so
// that another user of the machine, who may reach its loopback port, gets nothing from it. It
// goes, as the header kHeaderName, with every request to the world's hosts, and to no other: the
// origins of the settings that scripts/run points at the world (service.baseURL and the others),
// and only those on this machine's loopback over http (127.0.0.1, localhost, [::1]), so that a
// setting naming a real host never carries it away.
class OwnerKey {
  public:
    static constexpr const char* kHeaderName = "X-Owner-Key";
    // The key a request to `url` carries; nullopt when none is set or `url` is not the world's.
    static std::optional<std::string> forURL(const std::string& url);
};

}  // namespace net
