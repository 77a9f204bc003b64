#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kits {

// What a sign-in page of this machine's stand-in networks knows the person by in their browser,
// which holds no key of the local world's (net::OwnerKey): with the setting "standIn.ownerKey"
// (the key the local world gives the person it belongs to, which scripts/run reads from the
// world's folder), the address of a sign-in page the program opens in the browser carries
// "owner_ticket", the hexadecimal HMAC-SHA256 of "<network>\n<value>" under that key, where the
// value is what the one sign-in is known by (Facebook's state and code challenge), so that the
// ticket opens that page once and nothing else. The address reaches the browser through a
// private LaunchPage, never a command line. Without the setting there is none.
class OwnerTicket {
  public:
    static std::optional<std::string> of(std::string_view network, std::string_view value);
};

}  // namespace kits
