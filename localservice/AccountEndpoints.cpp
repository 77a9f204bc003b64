/*
 * Answers the account routes of the local service: device tokens, sign-up, logins, token proofs,
 * settings, network links and mail confirmation. The handlers registered with the router read a
 * ServiceRequest, check it through the helpers at the top, and read or change the rows of the
 * ServiceWorld's database; refusals are thrown as ServiceError. Three secrets hang together: the
 * device key enciphers the emergency token, and the emergency token enciphers the token-server
 * token and the "verify" credentials. Mail flows take two steps, since a row in mails is written
 * first and registerEmail later spends it. Checks stand before the writes they guard, and changes
 * that belong together share a transaction.
 */
#include "AccountEndpoints.h"

#include <cctype>
#include <fstream>

#include "MailPageEndpoints.h"
#include "OutsideNetworks.h"
#include "PasswordHash.h"
#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StoredPicture.h"
#include "platform/foundation/Text.h"
#include "platform/kits/RandomToken.h"
#include "platform/security/AES128.h"

namespace localservice {
namespace {

// Both limits are compared with ServiceWorld::characterCount, not with the byte size, so a name in
// a script of several bytes a letter is not cut short.
constexpr std::size_t kMaximumDisplayName = 30;
constexpr std::size_t kMaximumDescription = 200;
// A mail's link is good for a day, once.
constexpr double kMailLinkLifetime = 24 * 3600;

// Takes two hexadecimal digits, one byte, for each character and reduces the byte to an index. The
// alphabet has 57 characters, leaving out I, O and l as well as 0 and 1, and the divisor below
// must stay equal to its length. For example "3a" is 58, 58 % 57 is 1, and the character is 'B'.
std::string randomAlphanumeric(std::size_t length) {
    static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string hex = kits::RandomToken::hex(length);
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[std::stoi(hex.substr(i * 2, 2), nullptr, 16) % 57];
    return out;
}

// The device key under which the emergency token travels: the first 16 characters of
// the device's UUID.
std::string deviceKey(const ServiceRequest& request) {
    // The parameter wins over the header of the same name; with neither, the empty string falls to
    // the length check below.
    std::string uuid = request.parameter("uuid").value_or(request.header("uuid").value_or(""));
    if (uuid.size() < 16)
        throw ServiceError(ServiceError::kBadRequest, "uuid is missing or too short");
    // Sixteen characters are the 128 bits of an AES-128 key. Two uuids that agree in their first
    // 16 characters give the same key.
    return uuid.substr(0, 16);
}

// An empty or blank name and one of more than 30 characters are refused with the same code,
// kTextTooLong.
void checkDisplayName(const std::string& name) {
    if (foundation::text::isBlank(name) || ServiceWorld::characterCount(name) > kMaximumDisplayName)
        throw ServiceError(ServiceError::kTextTooLong, "the display name is empty or too long");
}

// Accepts 1 to 30 letters, digits, '_' and '.'. The absence of '@' matters elsewhere:
// mailConfirmation takes only addresses that have one, so a login typed into emailLogin cannot be
// both a user name and an address.
void checkUserName(const std::string& name) {
    if (name.empty() || name.size() > 30)
        throw ServiceError(ServiceError::kBadRequest, "the user name is empty or too long");
    // The cast to unsigned char is needed because std::isalnum is undefined for negative values,
    // which the bytes of non-ASCII text can be where char is signed.
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            throw ServiceError(ServiceError::kBadRequest, "the user name has other characters");
    }
}

// The secrets made for a member at sign-up. The emergency token serves as an AES key, the idsToken
// is what a caller proves it knows, and the idsUserId is the name that a later sign-up can present
// to take the same identity again.
struct Identity {
    std::string emergencyToken;
    std::string idsToken;
    std::string idsUserId;
};

// Gives nothing when no row has this id. Callers that dereference the result without a test rely
// on the member having just been authenticated or read from the table.
std::optional<Identity> identityOf(ServiceWorld& world, std::int64_t member) {
    std::optional<Identity> identity;
    world.db().run("SELECT emergency_token, ids_token, ids_user_id FROM members WHERE id = ?",
                   {member}, [&](const SqlRow& row) {
                       identity = Identity{row.text(0), row.text(1), row.text(2)};
                   });
    return identity;
}

// The token server's proof: "idsToken" is the member's token-server token enciphered
// under its emergency token.
void checkIDSToken(ServiceWorld& world, std::int64_t member, const std::string& idsToken) {
    // The member's own emergency token is the key, so the row has to be loaded before anything can
    // be deciphered. An unknown member is told apart from a wrong token by its code.
    auto identity = identityOf(world, member);
    if (!identity)
        throw ServiceError(ServiceError::kUserNotFound, "no such user");
    // A text that does not decipher and one that deciphers to another token end in the same
    // refusal.
    auto plain = world.unwrapFirstField(idsToken, identity->emergencyToken);
    if (!plain || *plain != identity->idsToken)
        throw ServiceError(ServiceError::kTokenUnknown, "the token-server token does not match");
}

// What every login answers: the member's tokens (the emergency token under the device
// key, the token-server token under the emergency token) and its settings.
Json loginAnswer(ServiceWorld& world, std::int64_t member, const ServiceRequest& request) {
    // The member must exist, as the result is used unchecked. Both login paths pass an id they
    // have just read from the members table.
    auto identity = identityOf(world, member);
    Json answer = world.settingsJSON(member);
    answer["identifier"] = member;
    answer["token"] = world.currentToken(member);
    // The two wraps form a chain: the device opens this one with the start of its uuid, then uses
    // the emergency token it finds to open idsToken on the next line. A request without a usable
    // uuid is refused here, before the device is bound.
    answer["emergencyToken"] = world.wrap(identity->emergencyToken, deviceKey(request));
    answer["idsToken"] = world.wrap(identity->idsToken, identity->emergencyToken);
    answer["userId"] = identity->idsUserId;
    // Binding comes last, so a login that fails on the way leaves the device with the member it
    // had.
    world.bindDevice(request, member);
    return answer;
}

// The column name is put into the statement as it is, so it must be a constant of the code and not
// come from a request; only the value is bound. The result is empty when no row matches.
std::optional<std::int64_t> memberWith(ServiceWorld& world, const char* column,
                                       const std::string& value) {
    return world.db().integer(std::string("SELECT id FROM members WHERE ") + column + " = ?",
                              {value});
}

// Existence check: each value given must not be held by another member.
void checkUnique(ServiceWorld& world, const ServiceRequest& request, std::int64_t self) {
    // Ties a request parameter to the column that holds it and to the code the program gets when
    // the value is taken.
    struct Check {
        const char* parameter;
        const char* column;
        int code;
    };
    const Check checks[] = {
        {"facebookId", "facebook_id", ServiceError::kFacebookIdentityTaken},
        {"twitterId", "twitter_id", ServiceError::kTwitterIdentityTaken},
        {"lirvaneId", "lirvane_id", ServiceError::kUserNameTaken},
    };
    // Absent and empty values are skipped, since an empty identity means "remove" and holds
    // nothing. The first conflict ends the check, so a request with both a taken facebookId and a
    // taken lirvaneId is answered with the Facebook code.
    for (const auto& check : checks) {
        auto value = request.parameter(check.parameter);
        if (!value || value->empty())
            continue;
        // The user name is the one value here with a form of its own, and a malformed name is
        // refused before it is looked up.
        if (std::string(check.parameter) == "lirvaneId")
            checkUserName(*value);
        auto holder = memberWith(world, check.column, *value);
        // A value the member already has is no conflict. Callers without an account pass 0 for
        // self, so there a holder with another id counts as someone else.
        if (holder && *holder != self)
            throw ServiceError(check.code, std::string(check.parameter) + " is taken");
    }
}

// Turns an absent or empty parameter into SQL NULL. A NULL never equals a value in a WHERE clause,
// so a removed identity cannot be found by memberWith or by a network sign-in.
SqlValue optionalText(const ServiceRequest& request, const char* name) {
    auto value = request.parameter(name);
    if (!value || value->empty())
        return nullptr;
    return *value;
}

// Applies the profile values a modify request carries, each only when given; an empty
// identity identifier removes that identity.
void applyProfile(ServiceWorld& world, std::int64_t member, const ServiceRequest& request) {
    // Each value is written by its own statement, and a later check can still throw. Both callers
    // therefore run this inside a transaction, so that a refused description does not leave a new
    // display name behind.
    auto& db = world.db();
    // Absent leaves the name alone, while present but empty is refused by checkDisplayName: a
    // display name can be changed but not removed.
    if (auto name = request.parameter("displayName")) {
        checkDisplayName(*name);
        db.run("UPDATE members SET display_name = ? WHERE id = ?", {*name, member});
    }
    if (auto description = request.parameter("description")) {
        // Unlike the display name, the description may be empty, which clears it.
        if (ServiceWorld::characterCount(*description) > kMaximumDescription)
            throw ServiceError(ServiceError::kTextTooLong, "the description is too long");
        db.run("UPDATE members SET description = ? WHERE id = ?", {*description, member});
    }
    if (auto phone = request.parameter("phoneNumber"))
        db.run("UPDATE members SET phone_hash = ? WHERE id = ?", {*phone, member});
    // Tests for presence, not content, because an empty facebookId is the request to unlink. The
    // identity, token and name are replaced together: sending a new facebookId without its token
    // sets the token to NULL and does not keep the one of the former identity.
    if (request.has("facebookId")) {
        db.run(
            "UPDATE members SET facebook_id = ?, facebook_token = ?, facebook_name = ? WHERE id = "
            "?",
            {optionalText(request, "facebookId"), optionalText(request, "facebookToken"),
             optionalText(request, "facebookName"), member});
    }
    // Works as for Facebook, with the token secret and the screen name as further columns that
    // follow the identity.
    if (request.has("twitterId")) {
        db.run(
            "UPDATE members SET twitter_id = ?, twitter_token = ?, twitter_token_secret = ?, "
            "twitter_name = ?, twitter_screen_name = ? WHERE id = ?",
            {optionalText(request, "twitterId"), optionalText(request, "twitterToken"),
             optionalText(request, "twitterTokenSecret"), optionalText(request, "twitterName"),
             optionalText(request, "twitterScreenName"), member});
    }
    // Passes no member, as this concerns the device's push token and not who is logged in on it.
    if (request.has("deviceToken"))
        world.bindDevice(request, std::nullopt);
    if (const UploadedFile* icon = request.file("iconFile")) {
        // An icon may have up to 4 * 1024 * 1024 = 4194304 bytes and 2048 as its longest side. The
        // waiting total belongs to the world, so it is shared with whatever else uses that
        // counter.
        StoredPicture::Limits limits;
        limits.maximumBytes = 4 * 1024 * 1024;
        limits.maximumSide = 2048;
        limits.waiting = &world.waitingTotal();
        // The base name comes from the member's id, "42icon" for member 42, and not from the
        // upload. The column keeps the name that store returns.
        std::string name = StoredPicture::store(*icon, world.iconDirectory(),
                                                std::to_string(member) + "icon", limits);
        db.run("UPDATE members SET icon = ? WHERE id = ?", {name, member});
    }
}

// The mail the service would send: kept as a file in the outbox folder of the data.
void sendMail(ServiceWorld& world, const std::string& address, const std::string& subject,
              const std::string& body) {
    // Milliseconds first, so the names begin with the time of the mail; the random part keeps two
    // mails of the same millisecond from sharing a name.
    std::string name = std::to_string(static_cast<long long>(world.now() * 1000)) + "-" +
                       kits::RandomToken::hex(4) + ".eml";
    // A line break in the address would start a new header line, hence the replacement. Subject
    // and body come from the code, and the empty line between them ends the headers.
    ServiceWorld::writePrivateFile(world.mailDirectory() / name,
                                   "To: " + foundation::text::replacingAll(address, "\n", " ") +
                                       "\nSubject: " + subject + "\n\n" + body + "\n");
}

// Opens the "verify" value of a request: base64 of AES-128 ciphertext under the member's emergency
// token, holding a JSON object with fields such as "username" and "password". The member must
// exist, which the callers ensure by authenticating first.
Json credentials(ServiceWorld& world, std::int64_t member, const std::string& encrypted) {
    auto identity = identityOf(world, member);
    auto plain = security::AES128::decryptFromBase64(encrypted, identity->emergencyToken);
    if (!plain)
        throw ServiceError(ServiceError::kBadRequest, "verify does not decipher");
    // Deciphering with a wrong key can still yield bytes, so the result is checked again as JSON,
    // and callers can count on getting an object.
    auto json = RequestBody::parseJSON(std::string(plain->begin(), plain->end()));
    if (!json || !json->is_object())
        throw ServiceError(ServiceError::kBadRequest, "verify is not a JSON object");
    return *json;
}

// Sends the mail with a one-time token for the address; false for an address that is not
// one. `purpose`: "register" (a new address), "change" (another address) or "reset" (a new
// password for a confirmed address).
bool mailConfirmation(ServiceWorld& world, std::int64_t member, const std::string& address,
                      const std::string& purpose) {
    // Looks at the rough form only: at most 254 bytes, no space or line break, and an '@' with
    // something on both sides. "a@b" passes; "@b" fails as the '@' is at 0, and "a@" fails as 1 +
    // 1 is its size.
    auto at = address.find('@');
    if (address.size() > 254 || at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find_first_of(" \r\n") != std::string::npos)
        return false;
    // The token is the key by which registerEmail finds the row again. The row is written before
    // the mail, so a link that has been sent out has its row.
    std::string token = kits::RandomToken::hex(16);
    world.db().run(
        "INSERT INTO mails(token, member_id, address, purpose, created) VALUES(?, ?, ?, ?, ?)",
        {token, member, address, purpose, world.now()});
    // Only the wording depends on this: "register" and "change" share one text. The purpose itself
    // is kept in the row, where registerEmail reads it to choose its rules.
    const bool reset = purpose == "reset";
    sendMail(world, address, reset ? "Reset your password" : "Confirm your e-mail address",
             std::string(reset ? "Choose a new password in Lirvane: open this link on the computer "
                                 "where you use Lirvane.\n"
                               : "Confirm this address and choose your password in Lirvane: open "
                                 "this link on the computer where you use Lirvane.\n") +
                 MailPageEndpoints::programLink(purpose, token) +
                 "\n\nThe link works once, for a day.");
    return true;
}

// How a member's account is linked to an outside network: the parameters naming the
// identity and its session, and the columns they are kept in.
struct NetworkLink {
    // The column names below are joined into SQL text, so they must stay constants of the code.
    // The two secret fields are either both set or both null, and the functions using a link test
    // them to decide whether a secret takes part.
    const char* network;
    const char* idParameter;
    const char* idColumn;
    const char* tokenParameter;
    const char* tokenColumn;
    const char* secretParameter;  // Twitter's session has a secret too
    const char* secretColumn;
    // Two refusals that the program can tell apart: the identity belongs to no member, or the
    // presented session was not accepted for it.
    int notLinked;
    int authorisationFailed;
};

// Facebook's session has no secret, so both secret fields are null and the statements built from
// this link have one column less.
const NetworkLink kFacebookLink{"facebook",
                                "facebookId",
                                "facebook_id",
                                "facebookToken",
                                "facebook_token",
                                nullptr,
                                nullptr,
                                ServiceError::kFacebookNotLinked,
                                ServiceError::kFacebookAuthFailed};
const NetworkLink kTwitterLink{"twitter",
                               "twitterId",
                               "twitter_id",
                               "twitterToken",
                               "twitter_token",
                               "twitterTokenSecret",
                               "twitter_token_secret",
                               ServiceError::kTwitterNotLinked,
                               ServiceError::kTwitterAuthFailed};

// The session a request presents for `link`: its token and secret.
std::pair<std::string, std::string> presentedSession(const ServiceRequest& request,
                                                     const NetworkLink& link) {
    // Missing values become empty strings. An empty token does not count as a match for a stored
    // one in either function that compares sessions.
    return {request.parameter(link.tokenParameter).value_or(""),
            link.secretParameter ? request.parameter(link.secretParameter).value_or("") : ""};
}

// Refuses a request that links `identity` to an account without the network's word that
// the presented session is that identity's.
void requireNetworkProof(ServiceWorld& world, const NetworkLink& link, const std::string& identity,
                         const ServiceRequest& request) {
    // For Facebook the secret passed on is empty. Failure is a throw, so the code after a call can
    // take the proof as given.
    auto [token, secret] = presentedSession(request, link);
    if (!OutsideNetworks::proves(world, link.network, identity, token, secret))
        throw ServiceError(link.authorisationFailed,
                           std::string("the ") + link.network + " session is not the identity's");
}

// The member a network identity signs in, once the caller has shown it holds the
// identity's session.
std::int64_t signInWithNetwork(ServiceWorld& world, const NetworkLink& link,
                               ServiceRequest& request) {
    // There are two ways in. The presented session may equal the one stored for the identity,
    // which needs no question to the network, or the network itself must confirm it, after which
    // the new session replaces the stored one.
    const std::string identity = request.text(link.idParameter);
    auto [token, secret] = presentedSession(request, link);
    std::optional<std::int64_t> member;
    std::string storedToken, storedSecret;
    // Without a secret column the literal '' takes its place, so the row has three columns for
    // both networks and row.text(2) stays valid.
    world.db().run(std::string("SELECT id, ") + link.tokenColumn + ", " +
                       (link.secretColumn ? link.secretColumn : "''") + " FROM members WHERE " +
                       link.idColumn + " = ?",
                   {identity}, [&](const SqlRow& row) {
                       member = row.integer(0);
                       storedToken = row.text(1);
                       storedSecret = row.text(2);
                   });
    // An identity that no member has is refused before the network is asked.
    if (!member)
        throw ServiceError(link.notLinked, "no member has this identity");
    // The test for an empty token keeps a request without one from matching an account whose
    // stored token is empty. For Twitter both token and secret must match: the right token with an
    // outdated secret goes on to the network's proof.
    const bool stored = !token.empty() && token == storedToken &&
                        (!link.secretColumn || (!secret.empty() && secret == storedSecret));
    if (stored)
        return *member;
    // Throws when the network does not confirm the session, so the update below is reached only
    // with a session that was proved.
    requireNetworkProof(world, link, identity, request);
    // The number of placeholders and of bound values must change together: token, secret and id
    // for Twitter, token and id for Facebook.
    world.db().run(std::string("UPDATE members SET ") + link.tokenColumn + " = ?" +
                       (link.secretColumn ? std::string(", ") + link.secretColumn + " = ?" : "") +
                       " WHERE id = ?",
                   link.secretColumn ? std::vector<SqlValue>{token, secret, *member}
                                     : std::vector<SqlValue>{token, *member});
    return *member;
}

// A request that links a network identity to `member` (0: an account being made) shows it
// holds that identity's session, unless it repeats the link the member already has.
void requireLinkProofs(ServiceWorld& world, const ServiceRequest& request, std::int64_t member) {
    // Checks both networks independently, since one request may link both. An absent identity
    // needs no proof, and neither does an empty one, which removes a link.
    for (const NetworkLink* link : {&kFacebookLink, &kTwitterLink}) {
        auto identity = request.parameter(link->idParameter);
        if (!identity || identity->empty())
            continue;
        // Named rather than bound: the row handler below captures them.
        const auto session = presentedSession(request, *link);
        const std::string& token = session.first;
        const std::string& secret = session.second;
        bool same = false;
        // An account still being made has no link to repeat, so with 0 the lookup is skipped and
        // the network must always confirm.
        if (member) {
            // The identity is part of the condition, so a row arrives only if the member already
            // has exactly this identity. A known token sent with another identity therefore leaves
            // same at false.
            world.db().run(std::string("SELECT ") + link->tokenColumn + ", " +
                               (link->secretColumn ? link->secretColumn : "''") +
                               " FROM members WHERE id = ? AND " + link->idColumn + " = ?",
                           {member, *identity}, [&](const SqlRow& row) {
                               same = !token.empty() && row.text(0) == token &&
                                      (!link->secretColumn || row.text(1) == secret);
                           });
        }
        // Lets a program send back its unchanged settings without a question to the network, while
        // a new identity or a new session needs one.
        if (!same)
            requireNetworkProof(world, *link, *identity, request);
    }
}

// Routes about the device and not the member's profile: its legacy token, push setting, binding to
// a member and push receipts.
void installDevices(Router& router, ServiceWorld& world) {
    // The device's legacy token.
    router.json("POST", "/users/signup/v1", Access::Device, [&world](ServiceRequest& request) {
        // Comes before the UPDATE, which changes existing rows only and would otherwise have
        // nothing to change for a device not seen before.
        world.bindDevice(request, std::nullopt);
        std::string token = kits::RandomToken::hex(16);
        world.db().run("UPDATE devices SET legacy_token = ? WHERE uuid = ?",
                       {token, request.text("uuid")});
        return Json{{"token", token}};
    });
    router.json("POST", "/users/login/v1", Access::Device, [&world](ServiceRequest& request) {
        world.bindDevice(request, std::nullopt);
        // The token counts only together with the uuid it was given to; another device's token is
        // treated as unknown.
        auto known = world.db().integer("SELECT 1 FROM devices WHERE uuid = ? AND legacy_token = ?",
                                        {request.text("uuid"), request.text("token")});
        std::string token = request.text("token");
        // An unknown token is not refused. The device gets a fresh one, stored in place of the
        // old, so the program must keep the token from the answer and not the one it sent.
        if (!known) {
            token = kits::RandomToken::hex(16);
            world.db().run("UPDATE devices SET legacy_token = ? WHERE uuid = ?",
                           {token, request.text("uuid")});
        }
        return Json{{"token", token}};
    });
    router.json("POST", "/devices/settings/v1", Access::Device, [&world](ServiceRequest& request) {
        std::string pushSetting = request.text("pushSetting");
        if (pushSetting != "0" && pushSetting != "1")
            throw ServiceError(ServiceError::kBadRequest, "pushSetting is 0 or 1");
        // The device can be named by its push token or by its legacy token; either match is
        // enough. The result is the number of rows changed, which the next check uses to notice an
        // unknown device.
        int changed = world.db().run(
            "UPDATE devices SET push_setting = ? WHERE device_token = ? OR "
            "(legacy_token IS NOT NULL AND legacy_token = ?)",
            {std::int64_t(pushSetting == "1"), request.text("deviceToken"),
             request.text("token", "")});
        if (changed == 0)
            throw ServiceError(ServiceError::kNotFound, "no such device");
        return Json::object();
    });
    router.json("POST", "/accounts/activate/v1", Access::Device, [&world](ServiceRequest& request) {
        // The member comes from the token in the request, and the proof, when one is given, is
        // checked against that member. Both stand before bindDevice, so a wrong proof leaves the
        // binding as it was.
        std::int64_t member = world.memberForToken(request.text("token"), request, false);
        if (auto ids = request.parameter("idsToken"))
            checkIDSToken(world, member, *ids);
        world.bindDevice(request, member);
        return Json::object();
    });
    router.json("GET", "/accounts/startup/v1/:token", Access::Member,
                [&world](ServiceRequest& request) {
                    // The member's id is not needed; the call is made for its check of the
                    // session, and the empty answer tells the program that it still holds.
                    world.authenticate(request);
                    return Json::object();
                });
    router.json("POST", "/pushes/delivered/v1", Access::None, [&world](ServiceRequest& request) {
        // The defaults make both fields strings even when the request lacks them. The loop below
        // relies on that, as get_ref to a string throws for a value of another type.
        Json record{{"pushIdentifier", request.text("pushIdentifier", "")},
                    {"deviceToken", request.text("deviceToken", "")}};
        // A device token is 32 bytes (64 hexadecimal digits); a push identifier shorter.
        constexpr std::size_t kLongestPushField = 256;
        // The route asks for no login, so the sizes are limited before anything is kept. The limit
        // counts bytes: 256 pass, 257 are refused.
        for (const auto& [name, value] : record.items())
            if (value.get_ref<const std::string&>().size() > kLongestPushField)
                throw ServiceError(ServiceError::kBadRequest, name + " is too long");
        // Kept as the JSON text of one record, after both fields have passed.
        world.keepRecords("push", {record.dump()});
        return Json::object();
    });
}

void installMembership(Router& router, ServiceWorld& world) {
    router.json("POST", "/accounts/idCheck/v1", Access::None, [&world](ServiceRequest& request) {
        // No account exists yet, so 0 stands for the caller and each value that is held counts as
        // taken.
        checkUnique(world, request, 0);
        return Json::object();
    });
    router.json("POST", "/accounts/uniqueCheck/v1", Access::Member,
                [&world](ServiceRequest& request) {
                    // The caller's own id is passed, so the values it already has are not reported
                    // as taken.
                    checkUnique(world, request, world.authenticate(request));
                    return Json::object();
                });
    // Checks everything first and writes afterwards: name, device key, uniqueness and network
    // proofs can all refuse the request before a row exists.
    router.json("POST", "/accounts/signup/v1", Access::Device, [&world](ServiceRequest& request) {
        std::string name = request.text("displayName");
        checkDisplayName(name);
        // Worked out early although it is used only in the answer. A missing or short uuid must
        // stop the sign-up here, not after the member has been stored.
        std::string key = deviceKey(request);
        checkUnique(world, request, 0);
        requireLinkProofs(world, request, 0);
        // The emergency token has 16 characters because it is used as an AES-128 key. The user id
        // is 'u' followed by random hexadecimal digits. These values stand unless the block below
        // finds an earlier identity.
        Identity identity{randomAlphanumeric(16), kits::RandomToken::hex(16),
                          kits::RandomToken::hex(8).insert(0, 1, 'u')};
        // A device that kept its token-server identity from an earlier membership keeps it.
        if (auto userId = request.parameter("userId"); userId && request.has("idsToken")) {
            // The userId alone is not enough: the idsToken sent with it must open under the
            // earlier row's emergency token and give that row's token. If it does not, the new
            // identity is kept and the sign-up goes on without an error. Several rows can share an
            // ids_user_id, as each renewed membership copies it, hence the LIMIT.
            world.db().run(
                "SELECT emergency_token, ids_token FROM members WHERE ids_user_id = ? LIMIT 1",
                {*userId}, [&](const SqlRow& row) {
                    auto plain = world.unwrapFirstField(request.text("idsToken"), row.text(0));
                    if (plain && *plain == row.text(1))
                        identity = Identity{row.text(0), row.text(1), *userId};
                });
        }
        // Declared outside the transaction because the answer below needs the id that the insert
        // gives.
        std::int64_t member = 0;
        world.db().transaction([&] {
            // The values must stay in the order of the column list. Identities that were not given
            // are stored as NULL through optionalText.
            member = world.db().insert(
                "INSERT INTO members(display_name, facebook_id, facebook_token, facebook_name, "
                "twitter_id, twitter_token, twitter_token_secret, twitter_name, "
                "twitter_screen_name, emergency_token, ids_token, ids_user_id, created) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {name, optionalText(request, "facebookId"), optionalText(request, "facebookToken"),
                 optionalText(request, "facebookName"), optionalText(request, "twitterId"),
                 optionalText(request, "twitterToken"), optionalText(request, "twitterTokenSecret"),
                 optionalText(request, "twitterName"), optionalText(request, "twitterScreenName"),
                 identity.emergencyToken, identity.idsToken, identity.idsUserId, world.now()});
            // The icon waits for the insert, as its file name is made from the member's id. Being
            // inside the transaction, a refused picture also takes back the new member.
            if (request.file("iconFile")) {
                // A request holding nothing but the files makes applyProfile skip its other parts,
                // whose values the insert has already stored.
                ServiceRequest iconOnly;
                iconOnly.files = request.files;
                applyProfile(world, member, iconOnly);
            }
        });
        // The emergency token goes out under the device key and the token-server token under the
        // emergency token, as in loginAnswer, so the program opens both answers in the same way.
        return Json{{"identifier", member},
                    {"token", world.currentToken(member)},
                    {"emergencyToken", world.wrap(identity.emergencyToken, key)},
                    {"idsToken", world.wrap(identity.idsToken, identity.emergencyToken)},
                    {"userId", identity.idsUserId}};
    });
    router.json(
        "POST", "/verifyEmails/emailLogin/v1", Access::Device, [&world](ServiceRequest& request) {
            // Despite its name the parameter may hold a user name too; the query below tries both.
            std::string login = request.text("email");
            std::string password = request.text("password");
            std::optional<std::int64_t> member;
            std::string stored;
            // ?1 stands twice for the one bound value. An address counts only once confirmed, so
            // an unconfirmed one cannot be used to log in, and members without a password are left
            // out from the start.
            world.db().run(
                "SELECT id, password_hash FROM members WHERE password_hash IS NOT NULL AND "
                "((email = ?1 AND email_verified = 1) OR lirvane_id = ?1)",
                {login}, [&](const SqlRow& row) {
                    member = row.integer(0);
                    stored = row.text(1);
                });
            // An unknown login and a wrong password get the same answer, so the reply does not
            // tell which it was. The test for a member comes first, as there is no stored hash
            // without one.
            if (!member || !PasswordHash::verify(password, stored))
                throw ServiceError(ServiceError::kLoginFailed, "the address or password is wrong");
            return loginAnswer(world, *member, request);
        });
    // A network identity signs in only with the proof that the caller holds that network's
    // session: the token (and secret) stored for the identity, or one the network itself
    // vouches for, which then replaces the stored one.
    router.json(
        "POST", "/snsLogins/auth/facebook/v1", Access::Device, [&world](ServiceRequest& request) {
            return loginAnswer(world, signInWithNetwork(world, kFacebookLink, request), request);
        });
    router.json(
        "POST", "/snsLogins/auth/twitter/v1", Access::Device, [&world](ServiceRequest& request) {
            return loginAnswer(world, signInWithNetwork(world, kTwitterLink, request), request);
        });
    router.json("POST", "/accounts/logout/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        auto uuid = request.parameter("uuid");
        // Both the uuid and the member must match, so a member cannot log out a device that now
        // belongs to another. A request without a uuid looks for the empty string.
        int changed =
            world.db().run("UPDATE devices SET member_id = NULL WHERE uuid = ? AND member_id = ?",
                           {uuid.value_or(""), member});
        // No row changed means that the device was not bound to this member, and the program is
        // told so instead of getting a success.
        if (changed == 0)
            throw ServiceError(ServiceError::kNotLoggedIn, "the device is not logged in");
        return Json::object();
    });
    router.json(
        "DELETE", "/accounts/reflesh/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            (void)request.integer("reason");
            auto& db = world.db();
            // Removes a member's traces: likes and hashtags are deleted, while comments and posts
            // stay as rows marked deleted. The order matters, as the affected posts and comments
            // must be listed while the member's likes and comments can still be found.
            db.transaction([&] {
                // The counts of what the member liked or commented on are counted again from
                // the rows that stay: a member may have left several comments on one post.
                const auto posts = world.ids(
                    "SELECT post_id FROM likes WHERE member_id = ?1 UNION "
                    "SELECT post_id FROM comments WHERE member_id = ?1 AND deleted = 0",
                    {member});
                // A comment_id of 0 marks a like of the post itself; other values name the liked
                // comment, whose own count has to be corrected below.
                const auto comments = world.ids(
                    "SELECT comment_id FROM likes WHERE member_id = ? AND comment_id != 0",
                    {member});
                db.run("DELETE FROM likes WHERE member_id = ?", {member});
                db.run("UPDATE comments SET deleted = 1 WHERE member_id = ?", {member});
                // Counting afresh copes with several rows by one member. A post with 5 comments, 2
                // of them by this member, comes out at 3, where taking off one per post would give
                // 4.
                for (auto post : posts)
                    db.run(
                        "UPDATE posts SET like_count = (SELECT COUNT(*) FROM likes WHERE post_id = "
                        "?1 "
                        "AND comment_id = 0), comment_count = (SELECT COUNT(*) FROM comments WHERE "
                        "post_id = ?1 AND deleted = 0) WHERE id = ?1",
                        {post});
                // Likes of comments are counted on the comment's own row, separately from the
                // post's count, which takes only rows with comment_id 0.
                for (auto comment : comments)
                    db.run(
                        "UPDATE comments SET like_count = (SELECT COUNT(*) FROM likes WHERE "
                        "comment_id = ?1) WHERE id = ?1",
                        {comment});
                // Finds the posts through their member_id, which marking them deleted does not
                // change.
                db.run(
                    "DELETE FROM hashtags WHERE post_id IN (SELECT id FROM posts WHERE member_id = "
                    "?)",
                    {member});
                db.run("UPDATE posts SET deleted = 1 WHERE member_id = ?", {member});
            });
            return Json::object();
        });
}

// These routes need no login: a program whose session has run out must still be able to reach
// them. The enciphered idsToken proves who is asking for a token.
void installTokenServer(Router& router, ServiceWorld& world) {
    router.json("POST", "/apptoken/redistribution/v1", Access::None,
                [&world](ServiceRequest& request) {
                    std::int64_t member = request.integer("userIdentifier");
                    // The userIdentifier is only a claim until this check passes, so it must stand
                    // before any token is read.
                    checkIDSToken(world, member, request.text("idsToken"));
                    return Json{{"token", world.currentToken(member)}};
                });
    router.json("POST", "/apptoken/renew/v1", Access::None, [&world](ServiceRequest& request) {
        std::int64_t member = request.integer("userIdentifier");
        // Stands before renewToken, so a caller without the proof cannot cause a member's token to
        // be renewed.
        checkIDSToken(world, member, request.text("idsToken"));
        return Json{{"newAppToken", world.renewToken(member)}};
    });
    router.json("POST", "/apptoken/complete/v1", Access::None, [&world](ServiceRequest& request) {
        std::int64_t member = request.integer("userIdentifier");
        // Looks only among tokens that have not been replaced, so the one from before a renewal is
        // refused. The route changes nothing; it confirms that the token the program holds is the
        // member's valid one.
        auto owner =
            world.db().integer("SELECT member_id FROM tokens WHERE token = ? AND replaced = 0",
                               {request.text("appToken")});
        if (!owner || *owner != member)
            throw ServiceError(ServiceError::kTokenUnknown, "the token is not the member's");
        return Json::object();
    });
}

void installSettings(Router& router, ServiceWorld& world) {
    router.json(
        "GET", "/accounts/getLinkid/v1/:token", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            Json settings = world.settingsJSON(member);
            Json answer = Json::object();
            // Picks the names and linked identities out of the full settings, so the other
            // settings do not travel with this answer.
            for (const char* key : {"lirvaneId", "displayName", "facebookId", "facebookToken",
                                    "facebookName", "twitterId", "twitterToken",
                                    "twitterTokenSecret", "twitterName", "twitterScreenName"})
                answer[key] = settings[key];
            return answer;
        });
    router.json("GET", "/settings/get/v1/:token", Access::Member,
                [&world](ServiceRequest& request) {
                    return Json{{"settings", world.settingsJSON(world.authenticate(request))}};
                });
    router.json("POST", "/settings/update/v2", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        auto& db = world.db();
        // The user name and the numbers are saved together: if a later value is refused, an
        // already changed name is taken back.
        db.transaction([&] {
            if (auto name = request.parameter("lirvaneId")) {
                // Checks the form of the name as well as whether it is free. Being in the same
                // transaction as the update keeps the check and the write together.
                checkUnique(world, request, member);
                db.run("UPDATE members SET lirvane_id = ? WHERE id = ?", {*name, member});
            }
            // Maps the parameters to their columns. The column names go into the SQL text, so only
            // names from this list can get there.
            const std::pair<const char*, const char*> numbers[] = {
                {"openLirvaneIdType", "open_lirvane_id_type"},
                {"pushLikeType", "push_like"},
                {"pushCommentType", "push_comment"},
                {"pushFollowType", "push_follow"},
            };
            for (const auto& [parameter, column] : numbers) {
                if (request.has(parameter))
                    db.run(std::string("UPDATE members SET ") + column + " = ? WHERE id = ?",
                           {request.integer(parameter), member});
            }
        });
        // Read again after the transaction, so the answer shows what is stored and not what was
        // asked for.
        return Json{{"settings", world.settingsJSON(member)}};
    });
    router.json("POST", "/accounts/modify/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        world.db().transaction([&] {
            // The conflicts are looked for first, then the network proofs, and the profile is
            // written only when both have passed.
            checkUnique(world, request, member);
            requireLinkProofs(world, request, member);
            applyProfile(world, member, request);
        });
        return Json{{"settings", world.settingsJSON(member)}};
    });
    // Builds a handler for a fixed list of assignments. The text is kept as a bare pointer and
    // joined into the statement, so it must be a string literal of the code, which lives as long
    // as the program.
    auto release = [&world](const char* columns) {
        return [&world, columns](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            world.db().run(std::string("UPDATE members SET ") + columns + " WHERE id = ?",
                           {member});
            return Json::object();
        };
    };
    // The token and name go with the identity, so no session remains stored that a later sign-in
    // could be compared with.
    router.json("POST", "/accounts/releaseFacebook/v1", Access::Member,
                release("facebook_id = NULL, facebook_token = NULL, facebook_name = NULL"));
    router.json("POST", "/accounts/releaseTwitter/v1", Access::Member,
                release("twitter_id = NULL, twitter_token = NULL, twitter_token_secret = NULL, "
                        "twitter_name = NULL, twitter_screen_name = NULL"));
}

// Routes for addresses and passwords. A confirmed address comes about in one way here:
// mailConfirmation writes a mails row, and registerEmail turns it into a confirmed address with a
// password.
void installMail(Router& router, ServiceWorld& world) {
    router.json(
        "POST", "/verifyEmails/getStatus/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::string address;
            // Without a confirmed address no row arrives and the string stays empty, which is how
            // the answer says that there is none.
            world.db().run("SELECT email FROM members WHERE id = ? AND email_verified = 1",
                           {member}, [&](const SqlRow& row) { address = row.text(0); });
            auto identity = identityOf(world, member);
            // Shaped like the credentials the program sends in "verify". The password field is
            // left empty, as only a hash of it is stored.
            Json plain{{"timestamp", std::to_string(static_cast<long>(world.now()))},
                       {"username", address},
                       {"password", ""},
                       {"type", "response"}};
            return Json{{"verify",
                         security::AES128::encryptToBase64(plain.dump(2), identity->emergencyToken)
                             .value_or("")}};
        });
    router.json(
        "POST", "/verifyEmails/checkYourMail/v1", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::string address = foundation::json::string(
                credentials(world, member, request.text("verify")), "username");
            // A badly formed address is answered with 0 and not with an error. With 1 the address
            // is still unconfirmed; nothing changes for the member until the link is used.
            return Json{{"result", mailConfirmation(world, member, address, "register") ? 1 : 0}};
        });
    // The password a mail's link leads to, typed in the member's program: the token alone buys
    // nothing, since only the owner's programs reach this route. A reset's token names its member,
    // who cannot be signed in without the password; the other mails' tokens act only for the
    // member they were mailed to, as that member's program sends them.
    router.json("POST", "/ridds/registerEmail/v1", Access::None, [&world](ServiceRequest& request) {
        const std::string token = request.text("emailToken");
        std::optional<std::int64_t> owner;
        std::string address;
        std::string purpose;
        double created = 0;
        // Asking for used = 0 makes a spent link look like one that never existed. In both cases
        // owner stays empty and the check below refuses it.
        world.db().run(
            "SELECT member_id, address, purpose, created FROM mails WHERE token = ? AND "
            "used = 0",
            {token}, [&](const SqlRow& row) {
                owner = row.integer(0);
                address = row.text(1);
                purpose = row.text(2);
                created = row.real(3);
            });
        // When no row was found the purpose is empty, so the request is treated as a member's and
        // not as a reset.
        const bool reset = purpose == "reset";
        // A session that has run out is renewed and the request sent again, as for any
        // member's request; only then is the link judged.
        const std::optional<std::int64_t> member = reset || !request.has("token")
                                                       ? std::nullopt
                                                       : std::optional(world.authenticate(request));
        // An empty member never equals a set owner, so a "register" or "change" link sent without
        // a session is refused. The age may be exactly 24 * 3600 = 86400 seconds; one second more
        // is too old.
        if (!owner || (!reset && member != owner) || world.now() - created > kMailLinkLifetime)
            throw ServiceError(ServiceError::kMailTokenExpired, "the mail link is not valid");
        const std::string password = request.text("password");
        // Counted in bytes, from 6 to 64 inclusive. The link has not been spent at this point, so
        // the member can try again with another password.
        if (password.size() < 6 || password.size() > 64)
            throw ServiceError(ServiceError::kAddressOrPasswordInvalid, "the password is refused");
        // Another member may have confirmed the same address since this mail was sent. The answer
        // is then valid 0, and the link stays unspent.
        auto holder = memberWith(world, "email", address);
        if (holder && *holder != *owner)
            return Json{{"valid", 0}};
        // Made before the transaction, which then holds just the two updates. Their parameters are
        // numbered so that one list serves either statement: ?1 the hash, ?2 the address, ?3 the
        // member.
        const std::string hash = PasswordHash::make(password);
        world.db().transaction([&] {
            // Spent once, however many sends race; a reset is for the address the member
            // still has confirmed. Either failing leaves the link and the member as they were.
            if (world.db().run("UPDATE mails SET used = 1 WHERE token = ? AND used = 0", {token}) ==
                    0 ||
                world.db().run(reset ? "UPDATE members SET password_hash = ?1 WHERE id = ?3 "
                                       "AND email = ?2 AND email_verified = 1"
                                     : "UPDATE members SET email = ?2, password_hash = ?1, "
                                       "email_verified = 1 WHERE id = ?3",
                               {hash, address, *owner}) == 0)
                throw ServiceError(ServiceError::kMailTokenExpired, "the mail link is not valid");
        });
        return Json{{"valid", 1}};
    });
    // The member proves its password ("verify": the credentials under its emergency
    // token), changes it, or asks for a confirmation mail to a new address.
    router.json("POST", "/verifyEmails/auth/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        Json given = credentials(world, member, request.text("verify"));
        std::string stored;
        // The username may be the confirmed address or the user name, as in emailLogin, but here
        // the row must also be the logged-in member's own.
        world.db().run(
            "SELECT password_hash FROM members WHERE id = ?1 AND password_hash IS NOT NULL AND "
            "((email = ?2 AND email_verified = 1) OR lirvane_id = ?2)",
            {member, foundation::json::string(given, "username")},
            [&](const SqlRow& row) { stored = row.text(0); });
        // The string is empty when no row matched, so it is tested before the hash is verified.
        // Both cases are refused alike.
        if (stored.empty() ||
            !PasswordHash::verify(foundation::json::string(given, "password"), stored))
            throw ServiceError(ServiceError::kLoginFailed, "the address or password is wrong");
        return Json::object();
    });
    router.json("POST", "/verifyEmails/editYourPassword/v1", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    Json given = credentials(world, member, request.text("verify"));
                    std::string password = foundation::json::string(given, "password");
                    // The limits are those of registerEmail, but here a refused password is
                    // answered with result 0 and not with an error.
                    if (password.size() < 6 || password.size() > 64)
                        return Json{{"result", 0}};
                    // The username must be the member's confirmed address; a user name matches no
                    // row here, and the result is then 0.
                    int changed = world.db().run(
                        "UPDATE members SET password_hash = ? WHERE id = ? AND email = ? AND "
                        "email_verified = 1",
                        {PasswordHash::make(password), member,
                         foundation::json::string(given, "username")});
                    return Json{{"result", changed > 0 ? 1 : 0}};
                });
    router.json(
        "POST", "/verifyEmails/changeEmail/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::string address = foundation::json::string(
                credentials(world, member, request.text("verify")), "username");
            // The present address stays in force until the link in the mail is used, since only
            // registerEmail writes the new one.
            return Json{{"result", mailConfirmation(world, member, address, "change") ? 1 : 0}};
        });
    // Whether the address is known is not told: the answer is the same either way.
    router.json(
        "POST", "/verifyEmails/resetPassword/v1", Access::None, [&world](ServiceRequest& request) {
            std::string address = request.text("email");
            // Only a confirmed address gets a reset mail. registerEmail checks this again when the
            // link is used, because the address may have changed in between.
            if (auto member = world.db().integer(
                    "SELECT id FROM members WHERE email = ? AND email_verified = 1", {address}))
                mailConfirmation(world, *member, address, "reset");
            return Json{{"result", 1}};
        });
    router.json(
        "GET", "/ridds/getEmail/v1/:token/:mailToken", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            // The member must be the one the mail was made for. This only reads the address and
            // does not spend the link; registerEmail does that.
            auto address =
                world.db().text("SELECT address FROM mails WHERE token = ? AND member_id = ?",
                                {request.text("mailToken"), member});
            if (!address)
                throw ServiceError(ServiceError::kMailTokenExpired, "the mail link is not valid");
            return Json{{"email", *address}};
        });
    router.json(
        "GET", "/ridds/getMmStatus/v1/:token", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            auto on =
                world.db().integer("SELECT mail_magazine FROM members WHERE id = ?", {member});
            // The number in the column becomes one of two letters codes: "H" when it is set, "0"
            // when it is zero or nothing was read. setMmStatus translates back the same way.
            return Json{{"lirvaneMmKbn", on.value_or(0) ? "H" : "0"}};
        });
    router.json("POST", "/ridds/setMmStatus/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::string value = request.text("lirvaneMmKbn");
        // Checked before the update, because the comparison with "H" below would quietly store any
        // other text as off.
        if (value != "H" && value != "0")
            throw ServiceError(ServiceError::kBadRequest, "lirvaneMmKbn is H or 0");
        world.db().run("UPDATE members SET mail_magazine = ? WHERE id = ?",
                       {std::int64_t(value == "H"), member});
        return Json{{"lirvaneMmKbn", value}};
    });
    router.json("GET", "/ridds/getStatus/v1/:token", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    // userStatus is 0 in each answer; the other two fields are filled from the
                    // member's row.
                    Json answer{{"userStatus", 0}};
                    world.db().run("SELECT email_verified, questionnaire FROM members WHERE id = ?",
                                   {member}, [&](const SqlRow& row) {
                                       answer["emailStatus"] = row.integer(0);
                                       answer["questionnaireStatus"] = row.integer(1);
                                   });
                    return answer;
                });
    // Makes the handlers of both questionnaire routes, so checking and submitting apply the same
    // rules. submit is copied into the handler, as the outer call has ended by the time a request
    // arrives.
    auto questionnaire = [&world](bool submit) {
        return [&world, submit](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            Json errors = Json::object();
            // Collects the errors of all fields instead of stopping at the first, so the program
            // can mark them together. Names are limited to 20 characters, and a missing one counts
            // as blank.
            for (const char* field : {"lastName", "firstName"}) {
                std::string value = request.text(field, "");
                if (foundation::text::isBlank(value))
                    errors[field] = "ridd.err.001";
                else if (ServiceWorld::characterCount(value) > 20)
                    errors[field] = "ridd.err.003";
            }
            // Only the presence of the birthday is tested, not its form.
            if (!request.has("birthday"))
                errors["birthday"] = "ridd.err.001";
            // Errors in the form are an ordinary answer with a flag, not a ServiceError, so the
            // program receives the code for each field.
            if (!errors.empty())
                return Json{{"hasValidationError", 1}, {"validationErrors", errors}};
            // Sets the flag that getStatus reports as questionnaireStatus; the validating route
            // stops short of this.
            if (submit)
                world.db().run("UPDATE members SET questionnaire = 1 WHERE id = ?", {member});
            return Json{{"hasValidationError", 0}};
        };
    };
    router.json("POST", "/ridds/validateQuestionnaire/v1", Access::Member, questionnaire(false));
    router.json("POST", "/ridds/addQuestionnaire/v1", Access::Member, questionnaire(true));
}

}  // namespace

// The handlers keep a reference to the world, so it must outlive the router they are registered
// with.
void AccountEndpoints::install(Router& router, ServiceWorld& world) {
    installDevices(router, world);
    installMembership(router, world);
    installTokenServer(router, world);
    installSettings(router, world);
    installMail(router, world);
}

}  // namespace localservice
