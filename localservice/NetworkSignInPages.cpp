#include "NetworkSignInPages.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/crypto.h>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "WorldPage.h"
#include "platform/foundation/Text.h"
#include "platform/kits/OAuth1.h"
#include "platform/kits/ProofKey.h"
#include "platform/kits/RandomToken.h"
#include "platform/net/FormURLEncoding.h"

namespace localservice {
namespace {

constexpr std::size_t kLongestText = 512;
// Facebook's tokens last about sixty days.
constexpr long kFacebookTokenSeconds = 5184000;

std::string limited(const ServiceRequest& request, const char* name) {
    auto value = request.parameter(name).value_or("");
    if (value.size() > kLongestText)
        throw ServiceError(ServiceError::kBadRequest, std::string(name) + " is too long");
    return value;
}

bool sameInConstantTime(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string escaped(const std::string& text) {
    return foundation::text::xmlEscaped(text);
}

ServiceAnswer networkPage(const std::string& network, const std::string& title,
                          const std::string& content, int status = 200) {
    return WorldPage::answer(network + ": " + title,
                             "<h2>" + escaped(title) + "</h2>" + content + "<p>The " +
                                 escaped(network) +
                                 " of this machine's local world, not the real one.</p>",
                             status);
}

std::string link(const std::string& href, const std::string& text) {
    return "<p><a href=\"" + escaped(href) + "\">" + escaped(text) + "</a></p>";
}

// A button that posts `fields` to `action`: what changes state is a POST, which the service
// takes from its own pages only (a page of another site cannot make a browser send it).
std::string button(const std::string& action,
                   const std::vector<std::pair<std::string, std::string>>& fields,
                   const std::string& text) {
    std::string form = "<form method=\"post\" action=\"" + escaped(action) + "\">";
    for (const auto& [name, value] : fields)
        form += "<input type=\"hidden\" name=\"" + escaped(name) + "\" value=\"" + escaped(value) +
                "\">";
    return form + "<p><button type=\"submit\">" + escaped(text) + "</button></p></form>";
}

std::string query(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Json parameters = Json::object();
    for (const auto& [name, value] : pairs)
        parameters[name] = value;
    return net::FormURLEncoding::queryStringFromParameters(parameters);
}

std::string withQuery(const std::string& url, const std::string& pairs) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + pairs;
}

// A new identity of a network: its number and a name for it.
std::pair<std::string, std::string> newIdentity(const std::string& prefix) {
    std::string digits;
    for (char c : kits::RandomToken::hex(8)) {
        digits += static_cast<char>('0' + (c >= 'a' ? c - 'a' + 10 : c - '0') % 10);
        if (digits.size() == 1 && digits[0] == '0')
            digits[0] = '1';
    }
    return {digits, prefix + digits.substr(digits.size() - 6)};
}

// The name of an identity of `network` this world knows (one a session was opened for);
// nullopt for one it does not know.
std::optional<std::string> knownName(ServiceWorld& world, const std::string& network,
                                     const std::string& identity) {
    return world.db().text(
        "SELECT name FROM network_sessions WHERE network = ? AND identity = ? "
        "ORDER BY rowid DESC LIMIT 1",
        {network, identity});
}

// The identity of `network` this world knows by the name `name` (the latest signed in).
std::optional<std::string> identityNamed(ServiceWorld& world, const std::string& network,
                                         const std::string& name) {
    return world.db().text(
        "SELECT identity FROM network_sessions WHERE network = ? AND name = ? "
        "ORDER BY rowid DESC LIMIT 1",
        {network, name});
}

void openSession(ServiceWorld& world, const std::string& network, const std::string& token,
                 const std::string& secret, const std::string& identity, const std::string& name) {
    world.db().run(
        "INSERT OR REPLACE INTO network_sessions(network, token, secret, identity, name) "
        "VALUES(?, ?, ?, ?, ?)",
        {network, token, secret, identity, name});
}

// What a page offers, each choice known by a proof of its own: the identity it names ("" for a
// new one).
using Choices = std::map<std::string, std::string>;

// Adds a choice of `identity` to `choices`; its proof.
std::string offer(Choices& choices, const std::string& identity) {
    const std::string proof = kits::RandomToken::hex();
    choices[proof] = identity;
    return proof;
}

// Whether `proof` is one of `choices` and names `identity`.
bool offered(const Choices& choices, const std::string& proof, const std::string& identity) {
    if (proof.empty())
        return false;
    auto it = choices.find(proof);
    return it != choices.end() && it->second == identity;
}

// What waits for a person or a program, by a key of its own, at most kMaximumWaiting (the
// oldest forgotten first).
template <class Entry>
class Waiting {
  public:
    void put(const std::string& key, Entry entry) {
        std::lock_guard lock(mutex_);
        if (entries_.count(key) == 0)
            order_.push_back(key);
        entries_[key] = std::move(entry);
        while (order_.size() > static_cast<std::size_t>(NetworkSignInPages::kMaximumWaiting)) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }
    std::optional<Entry> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        return it == entries_.end() ? std::nullopt : std::optional(it->second);
    }
    // Changes the entry when `change` agrees (it answers whether it changed it): at once, so
    // that of two requests for one entry only one finds it as it was.
    bool change(const std::string& key, const std::function<bool(Entry&)>& change) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        return it != entries_.end() && change(it->second);
    }
    // Takes the entry out when `accept` agrees; whatever it answers, `always` takes it out.
    std::optional<Entry> take(const std::string& key,
                              const std::function<bool(const Entry&)>& accept, bool always) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end())
            return std::nullopt;
        const bool accepted = accept(it->second);
        if (!accepted && !always)
            return std::nullopt;
        auto entry = std::move(it->second);
        entries_.erase(it);
        std::erase(order_, key);
        return accepted ? std::optional(std::move(entry)) : std::nullopt;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::deque<std::string> order_;
};

// The values whose owner's ticket was taken already, each once (the newest kMostRemembered).
class TakenTickets {
  public:
    static constexpr std::size_t kMostRemembered = 1024;
    // True the first time `value` comes.
    bool takeFirst(const std::string& value) {
        std::lock_guard lock(mutex_);
        if (!taken_.insert(value).second)
            return false;
        order_.push_back(value);
        if (order_.size() > kMostRemembered) {
            taken_.erase(order_.front());
            order_.pop_front();
        }
        return true;
    }

  private:
    std::mutex mutex_;
    std::set<std::string> taken_;
    std::deque<std::string> order_;
};

ServiceAnswer refusedChoicePage(const std::string& network) {
    return networkPage(network, "Sign-in refused",
                       "<p>This page did not offer that choice, or it is no longer open. Start "
                       "the sign-in again in Lirvane.</p>",
                       403);
}

// The choice made on a page of a sign-in (by the proof it carried and the identity it named), so
// that the same press again (a double click, a tab kept open) is told the sign-in is done, and
// another choice of that page that it ended, instead of a refusal; neither gives anything.
struct MadeChoice {
    std::string proof;
    std::string identity;
};

// What a page's choice is answered once its sign-in took a choice, or nothing waits for one.
ServiceAnswer afterTheChoice(Waiting<MadeChoice>& made, const std::string& network,
                             const std::string& signIn, const std::string& proof,
                             const std::string& identity) {
    const auto choice = made.find(signIn);
    if (!choice)
        return refusedChoicePage(network);
    if (!proof.empty() && sameInConstantTime(choice->proof, proof) && choice->identity == identity)
        return networkPage(network, "Signed in",
                           "<p>You made this choice already: the sign-in is done. Go back to "
                           "Lirvane.</p>");
    return networkPage(network, "This sign-in has ended",
                       "<p>A choice was made on this page already. Go back to Lirvane; to sign "
                       "in another way, start the sign-in again there.</p>",
                       403);
}

// --- Facebook ------------------------------------------------------------------------------

// The Facebook callback the dialog may send the browser back to: the application's own
// "fb<client_id>://authorize…", nowhere else.
bool isFacebookCallback(const std::string& clientID, const std::string& redirect) {
    if (clientID.empty() || clientID.size() > 64)
        return false;
    for (char c : clientID) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return redirect.rfind("fb" + clientID + "://authorize", 0) == 0;
}

// A login dialog shown: the application, where to send the browser back, the sign-in's state and
// PKCE challenge, and what its buttons offer.
struct FacebookDialog {
    std::string client;
    std::string redirect;
    std::string state;
    std::string challenge;
    Choices choices;
};

// A code the dialog gave: what it was given for, until when.
struct FacebookCode {
    std::string client;
    std::string redirect;
    std::string challenge;
    std::string identity;
    std::string name;
    double expires = 0;
};

ServiceAnswer refusedDialogPage(const std::string& why) {
    return networkPage("Facebook", "Sign-in refused", "<p>" + escaped(why) + "</p>", 400);
}

ServiceAnswer ownersOnlyDialogPage(bool openedBefore) {
    return networkPage("Facebook", "Sign-in refused",
                       openedBefore
                           ? "<p>This sign-in page was opened already, in another tab or window. "
                             "Go on there, or start the sign-in again in Lirvane.</p>"
                           : "<p>This sign-in page works only for the person this local world "
                             "belongs to, opened from their own Lirvane. Nothing was shared with "
                             "anyone.</p><p>If this world is yours, start the sign-in again in "
                             "Lirvane.</p>",
                       403);
}

// The Graph API's refusal of a token request.
ServiceAnswer tokenRefusal(const std::string& message) {
    return ServiceAnswer::json(
        {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", 100}}}}, 400);
}

struct FacebookState {
    Waiting<FacebookDialog> dialogs;
    Waiting<MadeChoice> made;
    Waiting<FacebookCode> codes;
    TakenTickets tickets;
};

void installFacebook(Router& router, ServiceWorld& world) {
    auto state = std::make_shared<FacebookState>();
    // The dialog opens in the person's browser, which holds no owner key: through the page the
    // person's program wrote for it, with the owner's ticket for this one sign-in.
    auto dialogPage = [&world, state](ServiceRequest& request) {
        FacebookDialog dialog{limited(request, "client_id"),
                              limited(request, "redirect_uri"),
                              limited(request, "state"),
                              limited(request, "code_challenge"),
                              {}};
        if (!isFacebookCallback(dialog.client, dialog.redirect))
            return refusedDialogPage(
                "The application that opened this page is not the one it names, so nothing was "
                "shared with it.");
        if (limited(request, "response_type") != "code" ||
            limited(request, "code_challenge_method") != "S256" ||
            !kits::ProofKey::isWellFormed(dialog.challenge) || dialog.state.empty())
            return refusedDialogPage(
                "This sign-in was not asked for the way Lirvane asks for it, so the page cannot "
                "go on and nothing was shared. Start the sign-in again in Lirvane.");
        if (!world.standIn().isOwnerKey(request.header(kOwnerKeyHeader).value_or(""))) {
            if (!world.standIn().isOwnerTicket("facebook", dialog.state + "\n" + dialog.challenge,
                                               limited(request, "owner_ticket")))
                return ownersOnlyDialogPage(false);
            if (!state->tickets.takeFirst(dialog.state))
                return ownersOnlyDialogPage(true);
        }
        const std::string allow = "/facebook/dialog/oauth/allow";
        std::string choices;
        const std::string hint = limited(request, "login_hint");
        if (const auto name = hint.empty() ? std::nullopt : knownName(world, "facebook", hint)) {
            choices += button(allow,
                              {{"state", dialog.state},
                               {"identity", hint},
                               {"proof", offer(dialog.choices, hint)}},
                              "Continue as " + *name);
        }
        choices += button(allow, {{"state", dialog.state}, {"proof", offer(dialog.choices, "")}},
                          "Continue as a new Facebook member");
        const auto refuse = withQuery(dialog.redirect, query({{"error", "access_denied"},
                                                              {"error_reason", "user_denied"},
                                                              {"state", dialog.state}}));
        state->dialogs.put(dialog.state, dialog);
        return networkPage(
            "Facebook", "Sign in to Lirvane with Facebook",
            "<p>Lirvane will receive your public profile.</p>" + choices + link(refuse, "Cancel"));
    };
    router.add("GET", "/facebook/dialog/oauth", Access::None, dialogPage, Reach::OwnProof);
    // Agreeing gives the browser a code for the program: a POST of the dialog's own page, with
    // the proof of the choice it offered, once for the whole page.
    router.add(
        "POST", "/facebook/dialog/oauth/allow", Access::None,
        [&world, state](ServiceRequest& request) {
            const std::string identity = limited(request, "identity");
            const std::string proof = limited(request, "proof");
            const std::string signIn = limited(request, "state");
            std::pair<std::string, std::string> who = newIdentity("Facebook member ");
            if (!identity.empty()) {
                const auto name = knownName(world, "facebook", identity);
                if (!name)
                    return refusedChoicePage("Facebook");
                who = {identity, *name};
            }
            // The choice is noted as the page is taken, so that a second press finds one or
            // the other however close behind it comes.
            const auto dialog = state->dialogs.take(
                signIn,
                [&](const FacebookDialog& shown) {
                    if (!offered(shown.choices, proof, identity))
                        return false;
                    state->made.put(signIn, {proof, identity});
                    return true;
                },
                false);
            if (!dialog)
                return afterTheChoice(state->made, "Facebook", signIn, proof, identity);
            const std::string code = kits::RandomToken::hex(32);
            state->codes.put(code, {dialog->client, dialog->redirect, dialog->challenge, who.first,
                                    who.second, world.now() + NetworkSignInPages::kCodeSeconds});
            return ServiceAnswer::redirect(
                withQuery(dialog->redirect, query({{"code", code}, {"state", dialog->state}})));
        },
        Reach::OwnProof);
    // The program exchanges the code over its own connection, with the verifier of the
    // challenge the dialog was opened with. A code is taken by its first exchange, whatever
    // comes of it.
    auto exchange = [&world, state](ServiceRequest& request) {
        const std::string verifier = limited(request, "code_verifier");
        const std::string client = limited(request, "client_id");
        const std::string redirect = limited(request, "redirect_uri");
        const auto granted = state->codes.take(
            limited(request, "code"), [](const FacebookCode&) { return true; }, true);
        if (!granted)
            return tokenRefusal("This authorization code is not valid: unknown, or used already.");
        if (world.now() > granted->expires)
            return tokenRefusal("This authorization code has expired.");
        if (client != granted->client || redirect != granted->redirect)
            return tokenRefusal("The code was given to another client or redirect_uri.");
        if (!kits::ProofKey::isWellFormed(verifier) ||
            !sameInConstantTime(kits::ProofKey::challengeOf(verifier), granted->challenge))
            return tokenRefusal("The code verifier does not match the code's challenge.");
        const std::string token = kits::RandomToken::hex(24);
        openSession(world, "facebook", token, "", granted->identity, granted->name);
        return ServiceAnswer::json({{"access_token", token},
                                    {"token_type", "bearer"},
                                    {"expires_in", kFacebookTokenSeconds},
                                    {"user_id", granted->identity}});
    };
    router.add("GET", "/facebook/oauth/access_token", Access::None, exchange);
    router.add("POST", "/facebook/oauth/access_token", Access::None, exchange);
}

// --- Twitter -------------------------------------------------------------------------------

// The parameters of an OAuth 1.0a "Authorization" header, unescaped, in their order.
kits::OAuth1::Parameters oauthParameters(const std::string& header) {
    kits::OAuth1::Parameters parameters;
    if (header.rfind("OAuth ", 0) != 0)
        return parameters;
    std::size_t at = 6;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ','))
            ++at;
        const auto equals = header.find("=\"", at);
        if (equals == std::string::npos)
            break;
        const auto end = header.find('"', equals + 2);
        if (end == std::string::npos)
            break;
        parameters.emplace_back(
            net::FormURLEncoding::percentUnescape(header.substr(at, equals - at)),
            net::FormURLEncoding::percentUnescape(header.substr(equals + 2, end - equals - 2)));
        at = end + 1;
    }
    return parameters;
}

std::optional<std::string> valueOf(const kits::OAuth1::Parameters& parameters,
                                   const std::string& name) {
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// Whether the request is signed by `application` with the token secret `tokenSecret` (empty
// before there is a token), as the application's client signs it for the address it asked at
// (this world's, as the Host names it, and the route's path).
bool isSignedBy(const ServiceRequest& request, const std::string& path,
                const NetworkSignInPages::TwitterApplication& application,
                const std::string& tokenSecret) {
    const std::string header = request.header("authorization").value_or("");
    if (header.size() > 4 * kLongestText)
        return false;
    const auto parameters = oauthParameters(header);
    const auto signature = valueOf(parameters, "oauth_signature");
    if (!signature || valueOf(parameters, "oauth_consumer_key") != application.consumerKey ||
        valueOf(parameters, "oauth_signature_method") != "HMAC-SHA1")
        return false;
    kits::OAuth1::Parameters signedParameters;
    for (const auto& [name, value] : parameters) {
        if (name != "oauth_signature" && name != "realm")
            signedParameters.emplace_back(name, value);
    }
    kits::OAuth1::Parameters requestParameters;
    for (const auto& [name, value] : request.parameters)
        requestParameters.emplace_back(name, value);
    const std::string url = "http://" + request.header("host").value_or("") + path;
    const std::string expected = kits::OAuth1::hmacSha1Signature(
        kits::OAuth1::signatureBaseString(request.method, url, requestParameters, signedParameters),
        application.consumerSecret, tokenSecret);
    return sameInConstantTime(expected, *signature);
}

std::string formAnswerOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return query(pairs);
}

// The Twitter callback the pages may send the person back to: the application's own, its
// site's "/twitteroauth", where the site is this world (`ownHosts`, its host and port as
// the request named them), which the application's page catches instead of loading. Nothing
// else is ever written into a page or a redirect: a "javascript:" callback would run in the
// service's own pages.
bool isTwitterCallback(const std::string& callback, const std::vector<std::string>& ownHosts) {
    constexpr std::string_view kScheme = "http://";
    constexpr std::string_view kPath = "/twitteroauth";
    if (callback.size() <= kScheme.size() + kPath.size() ||
        !foundation::text::equalsCaseInsensitive(callback.substr(0, kScheme.size()), kScheme) ||
        callback.compare(callback.size() - kPath.size(), kPath.size(), kPath) != 0)
        return false;
    const std::string host =
        callback.substr(kScheme.size(), callback.size() - kScheme.size() - kPath.size());
    return std::any_of(ownHosts.begin(), ownHosts.end(), [&](const std::string& own) {
        return !own.empty() && foundation::text::equalsCaseInsensitive(host, own);
    });
}

// A Twitter sign-in under way: the request token's secret, where the person goes back, what its
// page offers, and once they agreed, the verifier and the identity chosen.
struct TwitterRequest {
    std::string secret;
    std::string callback;
    Choices choices;
    std::string verifier;
    std::string identity;
    std::string name;
};

ServiceAnswer expiredSignInPage() {
    return networkPage("Twitter", "This sign-in has expired",
                       "<p>Go back to the application and start again.</p>", 404);
}

ServiceAnswer invalidRequestToken() {
    return ServiceAnswer::raw("Invalid request token.", "text/plain", 401);
}

void installTwitter(Router& router, ServiceWorld& world,
                    const NetworkSignInPages::TwitterApplication& application) {
    auto requests = std::make_shared<Waiting<TwitterRequest>>();
    auto made = std::make_shared<Waiting<MadeChoice>>();
    router.add("POST", "/twitter/oauth/request_token", Access::None,
               [requests, &world, application](ServiceRequest& request) {
                   const auto parameters =
                       oauthParameters(request.header("authorization").value_or(""));
                   const auto callback = valueOf(parameters, "oauth_callback");
                   const std::string base = world.baseURL();
                   const std::vector<std::string> ownHosts = {
                       request.header("host").value_or(""),
                       base.substr(std::min(base.size(), base.find("://") + 3))};
                   if (!callback || callback->size() > kLongestText ||
                       !isTwitterCallback(*callback, ownHosts) ||
                       !isSignedBy(request, "/twitter/oauth/request_token", application, ""))
                       return ServiceAnswer::raw("Failed to validate oauth signature and token",
                                                 "text/plain", 401);
                   TwitterRequest waiting;
                   waiting.secret = kits::RandomToken::hex();
                   waiting.callback = *callback;
                   const std::string secret = waiting.secret;
                   const std::string token = kits::RandomToken::hex();
                   requests->put(token, std::move(waiting));
                   return ServiceAnswer::raw(formAnswerOf({{"oauth_token", token},
                                                           {"oauth_token_secret", secret},
                                                           {"oauth_callback_confirmed", "true"}}),
                                             "application/x-www-form-urlencoded");
               });
    // The page opens in the application's own web page, which follows links only. It offers the
    // identity the application names ("screen_name"), when this world knows it, and a new one;
    // each showing of the page replaces the choices of the one before.
    auto authorizePage = [requests, &world](ServiceRequest& request) {
        const std::string token = limited(request, "oauth_token");
        const std::string hint = limited(request, "screen_name");
        const auto identity = hint.empty() ? std::nullopt : identityNamed(world, "twitter", hint);
        std::string callback;
        Choices choices;
        const std::string own = identity ? offer(choices, *identity) : "";
        const std::string fresh = offer(choices, "");
        if (!requests->change(token, [&](TwitterRequest& waiting) {
                if (!waiting.verifier.empty())
                    return false;
                waiting.choices = choices;
                callback = waiting.callback;
                return true;
            }))
            return expiredSignInPage();
        std::string links;
        if (identity)
            links +=
                link("/twitter/oauth/allow?" +
                         query({{"oauth_token", token}, {"identity", *identity}, {"proof", own}}),
                     "Authorize app as " + hint);
        links += link("/twitter/oauth/allow?" + query({{"oauth_token", token}, {"proof", fresh}}),
                      "Authorize app as a new Twitter member");
        return networkPage("Twitter", "Authorize Lirvane to use your account?",
                           links + link(withQuery(callback, query({{"denied", token}})), "Cancel"));
    };
    router.add("GET", "/twitter/oauth/authenticate", Access::None, authorizePage);
    router.add("GET", "/twitter/oauth/authorize", Access::None, authorizePage);
    router.add(
        "GET", "/twitter/oauth/allow", Access::None,
        [requests, made, &world](ServiceRequest& request) {
            const std::string token = limited(request, "oauth_token");
            const std::string identity = limited(request, "identity");
            const std::string proof = limited(request, "proof");
            std::pair<std::string, std::string> who = newIdentity("tw");
            if (!identity.empty()) {
                const auto name = knownName(world, "twitter", identity);
                if (!name)
                    return refusedChoicePage("Twitter");
                who = {identity, *name};
            }
            std::string callback;
            const std::string verifier = kits::RandomToken::hex(8);
            // The choice ends the page's others: its mark of the person ends with it.
            if (!requests->change(token, [&](TwitterRequest& waiting) {
                    if (!waiting.verifier.empty() || !offered(waiting.choices, proof, identity))
                        return false;
                    waiting.choices.clear();
                    waiting.verifier = verifier;
                    waiting.identity = who.first;
                    waiting.name = who.second;
                    callback = waiting.callback;
                    made->put(token, {proof, identity});
                    return true;
                }))
                return afterTheChoice(*made, "Twitter", token, proof, identity);
            return ServiceAnswer::redirect(
                withQuery(callback, query({{"oauth_token", token}, {"oauth_verifier", verifier}})));
        });
    // The exchange, signed with the request token's secret, which only the program that asked
    // holds; it ends the request.
    router.add(
        "POST", "/twitter/oauth/access_token", Access::None,
        [requests, &world, application](ServiceRequest& request) {
            const auto parameters = oauthParameters(request.header("authorization").value_or(""));
            const std::string token = valueOf(parameters, "oauth_token").value_or("");
            const std::string verifier =
                valueOf(parameters, "oauth_verifier").value_or(limited(request, "oauth_verifier"));
            const auto waiting = requests->find(token);
            if (!waiting || waiting->verifier.empty() ||
                !sameInConstantTime(waiting->verifier, verifier) ||
                !isSignedBy(request, "/twitter/oauth/access_token", application, waiting->secret))
                return invalidRequestToken();
            const auto granted = requests->take(
                token,
                [&](const TwitterRequest& found) { return found.verifier == waiting->verifier; },
                false);
            if (!granted)
                return invalidRequestToken();
            const std::string accessToken = granted->identity + "-" + kits::RandomToken::hex();
            const std::string accessSecret = kits::RandomToken::hex();
            openSession(world, "twitter", accessToken, accessSecret, granted->identity,
                        granted->name);
            return ServiceAnswer::raw(formAnswerOf({{"oauth_token", accessToken},
                                                    {"oauth_token_secret", accessSecret},
                                                    {"user_id", granted->identity},
                                                    {"screen_name", granted->name}}),
                                      "application/x-www-form-urlencoded");
        });
}

}  // namespace

void NetworkSignInPages::install(Router& router, ServiceWorld& world, TwitterApplication twitter) {
    installFacebook(router, world);
    installTwitter(router, world, twitter);
}

}  // namespace localservice
