#include "NetworkSignInPages.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "WorldPage.h"
#include "platform/foundation/Text.h"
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

// An identity of a network this world knows: one a session was opened for.
struct KnownIdentity {
    std::string identity;
    std::string name;
};

// The identities of `network` this world knows, the most recently signed in first: a
// network's own page shows the person already signed in there, so that one who joined with
// it comes back as the same member.
std::vector<KnownIdentity> knownIdentities(ServiceWorld& world, const std::string& network) {
    std::vector<KnownIdentity> known;
    world.db().run(
        "SELECT identity, name FROM network_sessions WHERE network = ? GROUP BY identity "
        "ORDER BY MAX(rowid) DESC LIMIT ?",
        {network, std::int64_t(NetworkSignInPages::kMostIdentitiesShown)}, [&](const SqlRow& row) {
            known.push_back({row.text(0), row.text(1)});
        });
    return known;
}

// The name of a known identity of `network`; nullopt for one this world does not know.
std::optional<std::string> knownName(ServiceWorld& world, const std::string& network,
                                     const std::string& identity) {
    return world.db().text(
        "SELECT name FROM network_sessions WHERE network = ? AND identity = ? "
        "ORDER BY rowid DESC LIMIT 1",
        {network, identity});
}

// The identity a person agreed as: the known one the request names ("identity"), only for
// the person the world belongs to (`owner`), or a new one named from `newPrefix`; nullopt for
// an identity this world does not know or a caller who may not choose one.
std::optional<std::pair<std::string, std::string>> chosenIdentity(ServiceWorld& world,
                                                                  const std::string& network,
                                                                  const ServiceRequest& request,
                                                                  const std::string& newPrefix,
                                                                  bool owner) {
    const std::string identity = limited(request, "identity");
    if (identity.empty())
        return newIdentity(newPrefix);
    if (!owner)
        return std::nullopt;
    const auto name = knownName(world, network, identity);
    if (!name)
        return std::nullopt;
    return std::pair(identity, *name);
}

void openSession(ServiceWorld& world, const std::string& network, const std::string& token,
                 const std::string& secret, const std::string& identity, const std::string& name) {
    world.db().run(
        "INSERT OR REPLACE INTO network_sessions(network, token, secret, identity, name) "
        "VALUES(?, ?, ?, ?, ?)",
        {network, token, secret, identity, name});
}

// The value of one parameter of an OAuth 1.0a "Authorization" header, unescaped.
std::optional<std::string> oauthParameter(const std::string& header, const std::string& name) {
    const std::string key = name + "=\"";
    std::size_t at = 0;
    while ((at = header.find(key, at)) != std::string::npos) {
        const char before = at == 0 ? ' ' : header[at - 1];
        if (before == ' ' || before == ',') {
            const auto start = at + key.size();
            const auto end = header.find('"', start);
            if (end == std::string::npos)
                return std::nullopt;
            return net::FormURLEncoding::percentUnescape(header.substr(start, end - start));
        }
        at += key.size();
    }
    return std::nullopt;
}

std::string formAnswerOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return query(pairs);
}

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

// A Twitter sign-in under way: the request token's secret, where the person goes back, and
// once they agreed, the verifier and the member's session.
struct TwitterRequest {
    std::string secret;
    std::string callback;
    std::string verifier;
    std::string identity;
    std::string name;
    std::string token;
    std::string tokenSecret;
    // Its page was opened with the owner's ticket: it may agree as a known identity.
    bool owner = false;
};

class TwitterRequests {
  public:
    std::string add(TwitterRequest request) {
        std::lock_guard lock(mutex_);
        const std::string token = kits::RandomToken::hex();
        requests_[token] = std::move(request);
        order_.push_back(token);
        while (order_.size() > static_cast<std::size_t>(NetworkSignInPages::kMaximumWaiting)) {
            requests_.erase(order_.front());
            order_.pop_front();
        }
        return token;
    }
    std::optional<TwitterRequest> find(const std::string& token) {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(token);
        return it == requests_.end() ? std::nullopt : std::optional(it->second);
    }
    void update(const std::string& token, const TwitterRequest& request) {
        std::lock_guard lock(mutex_);
        if (auto it = requests_.find(token); it != requests_.end())
            it->second = request;
    }
    // Takes the request whose verifier matches, once.
    std::optional<TwitterRequest> take(const std::string& token, const std::string& verifier) {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(token);
        if (it == requests_.end() || it->second.verifier.empty() || it->second.verifier != verifier)
            return std::nullopt;
        auto request = std::move(it->second);
        requests_.erase(it);
        std::erase(order_, token);
        return request;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, TwitterRequest> requests_;
    std::deque<std::string> order_;
};

// The values whose owner's ticket was taken already, each once (the newest kMostRemembered):
// a ticket in the address of a page a browser was started with stays in that browser's
// command line, which every user of the machine may read.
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

// What the owner's dialog page gives its choices of a known identity, for the allow route to
// know them by: made with the service's secret, so that only that page's reader has it.
std::string facebookChoiceMessage(const std::string& state) {
    return "facebook owner's choice\n" + state;
}

std::string withQuery(const std::string& url, const std::string& pairs) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + pairs;
}

// What a Facebook login dialog was asked: the application, where to send the browser back,
// and the state that ties the answer to the request.
struct FacebookDialog {
    std::string client;
    std::string redirect;
    std::string state;
};

std::optional<FacebookDialog> facebookDialogOf(const ServiceRequest& request) {
    FacebookDialog dialog{limited(request, "client_id"), limited(request, "redirect_uri"),
                          limited(request, "state")};
    if (!isFacebookCallback(dialog.client, dialog.redirect))
        return std::nullopt;
    return dialog;
}

ServiceAnswer refusedDialogPage() {
    return networkPage("Facebook", "Sign-in refused",
                       "<p>The application asking is not the one it says it is.</p>", 400);
}

ServiceAnswer ownersOnlyPage(const std::string& network) {
    return networkPage(network, "Sign-in refused",
                       "<p>Only the person signed in here may continue as one of their "
                       "identities. Start the sign-in again from the application.</p>",
                       403);
}

void installFacebook(Router& router, ServiceWorld& world) {
    auto taken = std::make_shared<TakenTickets>();
    router.add(
        "GET", "/facebook/dialog/oauth", Access::None, [&world, taken](ServiceRequest& request) {
            const auto dialog = facebookDialogOf(request);
            if (!dialog)
                return refusedDialogPage();
            const std::string allow = "/facebook/dialog/oauth/allow";
            const std::vector<std::pair<std::string, std::string>> asked = {
                {"client_id", dialog->client},
                {"redirect_uri", dialog->redirect},
                {"state", dialog->state}};
            // The identities signed in here only for the person the world belongs to, once
            // per sign-in.
            const bool owner = world.standIn().isOwnerTicket("facebook", dialog->state,
                                                             limited(request, "owner_ticket")) &&
                               taken->takeFirst(dialog->state);
            std::string choices;
            if (owner) {
                const std::string proof =
                    world.standIn().sign(facebookChoiceMessage(dialog->state));
                for (const auto& known : knownIdentities(world, "facebook")) {
                    auto fields = asked;
                    fields.emplace_back("identity", known.identity);
                    fields.emplace_back("owner_proof", proof);
                    choices += button(allow, fields, "Continue as " + known.name);
                }
            }
            choices += button(allow, asked, "Continue as a new Facebook member");
            const auto refuse = dialog->redirect + "#" +
                                query({{"error", "access_denied"},
                                       {"error_reason", "user_denied"},
                                       {"state", dialog->state}});
            return networkPage("Facebook", "Sign in to Lirvane with Facebook",
                               "<p>Lirvane will receive your public profile.</p>" + choices +
                                   link(refuse, "Cancel"));
        });
    // Agreeing opens a session: a POST of the dialog's own page, as the person agrees as a
    // new identity, or, on the page the owner's ticket opened, as one of those it shows.
    router.add("POST", "/facebook/dialog/oauth/allow", Access::None,
               [&world](ServiceRequest& request) {
                   const auto dialog = facebookDialogOf(request);
                   if (!dialog)
                       return refusedDialogPage();
                   const bool owner = !dialog->state.empty() &&
                                      world.standIn().verifies(facebookChoiceMessage(dialog->state),
                                                               limited(request, "owner_proof"));
                   if (!owner && !limited(request, "identity").empty())
                       return ownersOnlyPage("Facebook");
                   const auto chosen =
                       chosenIdentity(world, "facebook", request, "Facebook member ", owner);
                   if (!chosen)
                       return refusedDialogPage();
                   const auto& who = *chosen;
                   const std::string token = kits::RandomToken::hex(24);
                   openSession(world, "facebook", token, "", who.first, who.second);
                   return ServiceAnswer::redirect(
                       dialog->redirect + "#" +
                       query({{"access_token", token},
                              {"expires_in", std::to_string(kFacebookTokenSeconds)},
                              {"state", dialog->state}}));
               });
}

ServiceAnswer expiredSignInPage() {
    return networkPage("Twitter", "This sign-in has expired",
                       "<p>Go back to the application and start again.</p>", 404);
}

void installTwitter(Router& router, ServiceWorld& world) {
    auto requests = std::make_shared<TwitterRequests>();
    router.add("POST", "/twitter/oauth/request_token", Access::None,
               [requests, &world](ServiceRequest& request) {
                   const std::string header = request.header("authorization").value_or("");
                   const auto callback = oauthParameter(header, "oauth_callback");
                   const auto consumer = oauthParameter(header, "oauth_consumer_key");
                   const std::string base = world.baseURL();
                   const std::vector<std::string> ownHosts = {
                       request.header("host").value_or(""),
                       base.substr(std::min(base.size(), base.find("://") + 3))};
                   if (!callback || callback->size() > kLongestText ||
                       !isTwitterCallback(*callback, ownHosts) || !consumer || consumer->empty())
                       return ServiceAnswer::raw("Failed to validate oauth signature and token",
                                                 "text/plain", 401);
                   TwitterRequest waiting;
                   waiting.secret = kits::RandomToken::hex();
                   waiting.callback = *callback;
                   const std::string secret = waiting.secret;
                   const std::string token = requests->add(std::move(waiting));
                   return ServiceAnswer::raw(formAnswerOf({{"oauth_token", token},
                                                           {"oauth_token_secret", secret},
                                                           {"oauth_callback_confirmed", "true"}}),
                                             "application/x-www-form-urlencoded");
               });
    // The page opens in the application's own web page, which follows links only: its
    // links name the sign-in's request token, which only the application's signed request
    // could get.
    // The identities signed in here are shown, and may be chosen, only once the page was
    // opened with the owner's ticket for its request token.
    auto authorizePage = [requests, &world](ServiceRequest& request) {
        const std::string token = limited(request, "oauth_token");
        auto waiting = requests->find(token);
        if (!waiting)
            return expiredSignInPage();
        if (!waiting->owner &&
            world.standIn().isOwnerTicket("twitter", token, limited(request, "owner_ticket"))) {
            waiting->owner = true;
            requests->update(token, *waiting);
        }
        std::string choices;
        for (const auto& known :
             waiting->owner ? knownIdentities(world, "twitter") : std::vector<KnownIdentity>())
            choices += link("/twitter/oauth/allow?" +
                                query({{"oauth_token", token}, {"identity", known.identity}}),
                            "Authorize app as " + known.name);
        choices += link("/twitter/oauth/allow?" + query({{"oauth_token", token}}),
                        "Authorize app as a new Twitter member");
        return networkPage(
            "Twitter", "Authorize Lirvane to use your account?",
            choices + link(withQuery(waiting->callback, query({{"denied", token}})), "Cancel"));
    };
    router.add("GET", "/twitter/oauth/authenticate", Access::None, authorizePage);
    router.add("GET", "/twitter/oauth/authorize", Access::None, authorizePage);
    router.add(
        "GET", "/twitter/oauth/allow", Access::None, [requests, &world](ServiceRequest& request) {
            const std::string token = limited(request, "oauth_token");
            auto waiting = requests->find(token);
            if (!waiting)
                return expiredSignInPage();
            if (waiting->verifier.empty()) {
                if (!waiting->owner && !limited(request, "identity").empty())
                    return ownersOnlyPage("Twitter");
                const auto chosen = chosenIdentity(world, "twitter", request, "tw", waiting->owner);
                if (!chosen)
                    return expiredSignInPage();
                const auto& who = *chosen;
                waiting->identity = who.first;
                waiting->name = who.second;
                waiting->verifier = kits::RandomToken::hex(8);
                waiting->token = who.first + "-" + kits::RandomToken::hex();
                waiting->tokenSecret = kits::RandomToken::hex();
                openSession(world, "twitter", waiting->token, waiting->tokenSecret,
                            waiting->identity, waiting->name);
                requests->update(token, *waiting);
            }
            return ServiceAnswer::redirect(
                withQuery(waiting->callback,
                          query({{"oauth_token", token}, {"oauth_verifier", waiting->verifier}})));
        });
    router.add(
        "POST", "/twitter/oauth/access_token", Access::None, [requests](ServiceRequest& request) {
            const std::string header = request.header("authorization").value_or("");
            const std::string token = oauthParameter(header, "oauth_token").value_or("");
            const std::string verifier = oauthParameter(header, "oauth_verifier")
                                             .value_or(limited(request, "oauth_verifier"));
            const auto granted = requests->take(token, verifier);
            if (!granted)
                return ServiceAnswer::raw("Invalid request token.", "text/plain", 401);
            return ServiceAnswer::raw(formAnswerOf({{"oauth_token", granted->token},
                                                    {"oauth_token_secret", granted->tokenSecret},
                                                    {"user_id", granted->identity},
                                                    {"screen_name", granted->name}}),
                                      "application/x-www-form-urlencoded");
        });
}

}  // namespace

void NetworkSignInPages::install(Router& router, ServiceWorld& world) {
    installFacebook(router, world);
    installTwitter(router, world);
}

}  // namespace localservice
