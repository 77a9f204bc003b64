/*
 * Takes a mail's sender and recipient over HTTP and answers with the link the service would have
 * mailed back. The recipient is looked up in shop_mail_addresses to find the waiting member and
 * product; a fresh token is then stored in the mails table under the purpose "shop". The link
 * built around that token goes both into a private outbox file and into the JSON answer.
 */
#include "ShopMailLinkEndpoints.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/kits/RandomToken.h"

namespace localservice {

namespace {

// The member and product a token address was made for.
struct TokenAddress {
    std::int64_t member = 0;
    std::string product;
};

// A coarse shape test: "a@b" passes, while "@b", "a@" and "a b@c" fail. Refusing line breaks
// matters because the address is later written into the "To:" line of the outbox file.
bool plausibleAddress(const std::string& address) {
    const auto at = address.find('@');
    return address.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < address.size() &&
           address.find_first_of(" \t\r\n<>,;") == std::string::npos;
}

// Product identifiers of this world begin with their seller's member number.
std::int64_t sellerOf(const std::string& product) {
    // strtoll stops at the first character that is no digit, so "42-7" gives 42; a product without
    // leading digits gives 0.
    return std::strtoll(product.c_str(), nullptr, 10);
}

}  // namespace

void ShopMailLinkEndpoints::install(Router& router, ServiceWorld& world) {
    // "to": the token address the mail went to; "from": the address it was sent from,
    // which becomes the member's e-mail address once the password is set.
    router.json("POST", "/dev/shopMail/v1", Access::None, [&world](ServiceRequest& request) {
        const std::string to = request.text("to");
        const std::string from = request.text("from");
        if (!plausibleAddress(from))
            throw ServiceError(ServiceError::kBadRequest, "the sender is no e-mail address");
        // Stays empty when no row matches, which is how an unknown address is told from a waiting
        // one.
        std::optional<TokenAddress> found;
        world.db().run("SELECT member_id, product_id FROM shop_mail_addresses WHERE address = ?",
                       {to}, [&](const SqlRow& row) {
                           found = TokenAddress{row.integer(0), row.text(1)};
                       });
        if (!found)
            throw ServiceError(ServiceError::kNotFound, "no application waits for this address");
        const std::string token = kits::RandomToken::hex(16);
        // Stored before the link is written or returned, so a link that reaches anyone already has
        // its token in the table.
        world.db().run(
            "INSERT INTO mails(token, member_id, address, purpose, created) VALUES(?, ?, ?, ?, ?)",
            {token, found->member, from, std::string("shop"), world.now()});
        namespace pe = foundation::percentEncoding;
        // Only the product is text of free form and needs encoding; the other values are digits or
        // hexadecimal. Member 7 with product "42-3" gives id=7, targetId=42 and productId=42-3.
        const std::string link = "lirvane://maillink/" + token +
                                 "?id=" + std::to_string(found->member) +
                                 "&targetId=" + std::to_string(sellerOf(found->product)) +
                                 "&productId=" + pe::urlEncoded(found->product) + "&expire=0";
        ServiceWorld::writePrivateFile(world.mailDirectory() / ("shop-" + token + ".eml"),
                                       "To: " + from + "\nSubject: Your application\n\n" +
                                           "Open this link on your phone to go on:\n" + link +
                                           "\n");
        return Json{{"mailLink", link}};
    });
}

}  // namespace localservice
