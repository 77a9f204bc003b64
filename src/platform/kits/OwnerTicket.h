#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kits {

// What a sign-in page of this machine's stand-in networks knows the person by, as a real
// network knows its member by what only their browser holds: with the setting
// "standIn.ownerKey" (the key the local world gives the person it belongs to, which
// scripts/run reads from the world's folder), the address of a sign-in page the program opens
// carries "owner_ticket", the hexadecimal HMAC-SHA256 of "<network>\n<value>" under that key,
// where the value is the one sign-in's own (Facebook's state, Twitter's request token), so
// that a ticket seen in a command line is good for that sign-in only. Without the setting
// there is none, and the pages offer a new identity only.
class OwnerTicket {
  public:
    static std::optional<std::string> of(std::string_view network, std::string_view value);
};

}  // namespace kits
