#include "platform/kits/OwnerTicket.h"

#include "platform/foundation/Config.h"
#include "platform/security/Digest.h"

namespace kits {

std::optional<std::string> OwnerTicket::of(std::string_view network, std::string_view value) {
    const auto key = foundation::Config::shared().optionalString("standIn.ownerKey");
    if (!key || key->empty() || value.empty())
        return std::nullopt;
    std::string message(network);
    message += '\n';
    message += value;
    return security::Digest::hex(
        security::Digest::hmacSha256(security::bytesOf(*key), security::bytesOf(message)));
}

}  // namespace kits
