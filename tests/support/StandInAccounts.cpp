/*
 * Plays an account server for tests: routes set up in the constructor read and change one shared
 * state, which the test fills and inspects through the public methods. A request passes first
 * through the scripted answers and only then reaches its route's handler. One mutex guards the
 * state on both sides, and the routes hold the state weakly, so they may outlive the object that
 * installed them.
 */
#include "support/StandInAccounts.h"

#include <mutex>

#include "platform/foundation/Text.h"
#include "platform/security/AES128.h"

namespace testsupport {

// The mutex is not recursive: a handler runs with it held and must not call a public method that
// locks it again. The two helpers below take no lock and rely on the caller's.
struct StandInAccounts::State {
    mutable std::mutex mutex;
    std::vector<Member> members;
    std::int64_t nextIdentifier = 1001;
    Json candidates = Json::array();
    Json incentives = Json::array();
    // Scripted answers by path (a request whose path begins with the key).
    std::map<std::string, CannedResponse> overrides;

    // Keys are tried in sorted order and the first one that begins the path wins, so a shorter key
    // beats a longer one: with "/follows" and "/follows/bulkFollow/v1" both scripted, a bulk
    // follow gets the answer of "/follows".
    std::optional<CannedResponse> overrideFor(const std::string& path) const {
        for (const auto& [key, response] : overrides) {
            if (path.compare(0, key.size(), key) == 0)
                return response;
        }
        return std::nullopt;
    }
    // The pointer leads into the vector, so it holds only while the lock is kept and no member is
    // added.
    Member* memberWhere(const std::function<bool(const Member&)>& test) {
        for (auto& member : members) {
            if (test(member))
                return &member;
        }
        return nullptr;
    }
};

namespace {

CannedResponse ok(Json body = Json::object()) {
    body["status"] = 1;
    return CannedResponse::json(body);
}

CannedResponse failure(const std::string& code) {
    return CannedResponse::json(Json{{"status", 0}, {"error", {{"code", code}}}});
}

// Makes a missing field and an empty one look alike; handlers that must tell them apart ask the
// request itself.
std::string formValue(const RecordedRequest& request, const char* name) {
    return request.formValue(name).value_or("");
}

}  // namespace

std::string StandInAccounts::prefix() {
    for (const auto& info : StandInService::endpoints()) {
        if (info.endpoint == StandInService::Endpoint::Service)
            return info.prefix;
    }
    return "";
}

// A failed encryption yields an empty string, not an error.
std::string StandInAccounts::encipher(const std::string& plain, const std::string& key) {
    return security::AES128::encryptToBase64(plain, key).value_or("");
}

// The two tokens form a chain: the device opens the first with its own uuid, and the value inside,
// 16 characters long as an AES-128 key must be, opens the second. In both, the value is the middle
// of three comma-separated parts, as in "x,ids-plain,1".
Json StandInAccounts::memberAnswer(const Member& member, const std::string& deviceUUID) {
    std::string deviceKey = deviceUUID.substr(0, 16);
    return Json{
        {"status", 1},
        {"identifier", member.identifier},
        {"token", member.token},
        {"displayName", member.displayName},
        {"emergencyToken", encipher(std::string("x,") + kEmergencyToken + ",1", deviceKey)},
        {"idsToken", encipher(std::string("x,") + kIDSToken + ",1", kEmergencyToken)},
        {"userId", "user-" + std::to_string(member.identifier)},
    };
}

StandInAccounts::StandInAccounts(StandInService& service)
    : service_(service), state_(std::make_shared<State>()) {
    // A strong pointer here would keep the state alive for as long as the service keeps its
    // routes.
    std::weak_ptr<State> weak = state_;
    const std::string base = prefix();
    // Every route first answers what a test scripted for its path.
    auto on = [this, weak, base](
                  const std::string& method, const std::string& path,
                  std::function<CannedResponse(State&, const RecordedRequest&)> handle) {
        std::string pattern = base + path;
        service_.route(method, pattern, [weak, base, handle](const RecordedRequest& request) {
            // Taken before the lock, so that it is released after it: the mutex is unlocked before
            // the state can be destroyed.
            auto state = weak.lock();
            if (!state)
                return CannedResponse::json(Json::object(), 503);
            std::lock_guard lock(state->mutex);
            // The prefix is cut off because scripted keys are written without it. A scripted
            // answer skips the handler, so a refused sign-up adds no member and uses up no
            // identifier.
            if (auto scripted = state->overrideFor(request.path.substr(base.size())))
                return *scripted;
            return handle(*state, request);
        });
    };

    on("POST", "/accounts/idCheck/v1", [](State& state, const RecordedRequest& request) {
        auto facebook = formValue(request, "facebookId");
        auto twitter = formValue(request, "twitterId");
        // A blank field is not looked up, since a member may hold an empty ID. When both IDs are
        // taken, the Facebook code is the one answered.
        if (!facebook.empty() &&
            state.memberWhere([&](const Member& m) { return m.facebookID == facebook; }))
            return failure("err.003");
        if (!twitter.empty() &&
            state.memberWhere([&](const Member& m) { return m.twitterID == twitter; }))
            return failure("err.004");
        return ok();
    });
    on("POST", "/accounts/signup/v1", [](State& state, const RecordedRequest& request) {
        Member member;
        member.identifier = state.nextIdentifier++;
        member.displayName = formValue(request, "displayName");
        member.token = "token-" + std::to_string(member.identifier);
        // The ID is set only when the field was sent; otherwise it stays unset and no login can
        // match it.
        if (auto facebook = request.formValue("facebookId"))
            member.facebookID = facebook;
        if (auto twitter = request.formValue("twitterId"))
            member.twitterID = twitter;
        state.members.push_back(member);
        return CannedResponse::json(memberAnswer(member, formValue(request, "uuid")));
    });
    on("POST", "/accounts/activate/v1", [](State&, const RecordedRequest&) { return ok(); });
    on("POST", "/verifyEmails/emailLogin/v1", [](State& state, const RecordedRequest& request) {
        auto login = request.formValue("email");
        auto password = request.formValue("password");
        // Testing that the login is set matters: a request without the field would otherwise equal
        // a member who has no login. The two identity logins below guard their IDs likewise.
        const Member* member = state.memberWhere(
            [&](const Member& m) { return m.login && m.login == login && m.password == password; });
        if (!member)
            return failure("err.004");
        return CannedResponse::json(memberAnswer(*member, formValue(request, "uuid")));
    });
    on("POST", "/snsLogins/auth/facebook/v1", [](State& state, const RecordedRequest& request) {
        auto identity = request.formValue("facebookId");
        const Member* member = state.memberWhere(
            [&](const Member& m) { return m.facebookID && m.facebookID == identity; });
        if (!member)
            return failure("err.097");
        return CannedResponse::json(memberAnswer(*member, formValue(request, "uuid")));
    });
    on("POST", "/snsLogins/auth/twitter/v1", [](State& state, const RecordedRequest& request) {
        auto identity = request.formValue("twitterId");
        const Member* member = state.memberWhere(
            [&](const Member& m) { return m.twitterID && m.twitterID == identity; });
        if (!member)
            return failure("err.096");
        return CannedResponse::json(memberAnswer(*member, formValue(request, "uuid")));
    });
    on("GET", "/follows/getCandidateList/v1/*", [](State& state, const RecordedRequest&) {
        return ok(Json{{"candidates", state.candidates}});
    });
    on("POST", "/follows/bulkFollow/v1", [](State& state, const RecordedRequest& request) {
        auto token = formValue(request, "token");
        // A request without a token finds nobody, because sign-up and addMember both see to it
        // that no member's token is empty.
        Member* member = state.memberWhere([&](const Member& m) { return m.token == token; });
        if (!member)
            return failure("err.037");
        // Identifiers are appended without a check for repeats: "5,6" followed by "6" leaves 5, 6,
        // 6.
        for (const auto& identifier :
             foundation::text::split(formValue(request, "userIdentifiers"), ","))
            member->follows.push_back(identifier);
        return ok();
    });
    on("POST", "/incentive/add/v1", [](State&, const RecordedRequest&) { return ok(); });
    on("GET", "/incentive/getAll/v2/*", [](State& state, const RecordedRequest&) {
        return ok(Json{{"incentiveFiltersInfo", state.incentives}});
    });
    on("GET", "/incentiveWallpapers/getAll/*", [](State&, const RecordedRequest&) {
        return ok(Json{{"wallpaperGroupDtoList", Json::array()}});
    });
}

// Drops the lasting hold on the state but leaves the routes installed; from then on they answer
// 503.
StandInAccounts::~StandInAccounts() = default;

// The identifier passed in is overwritten from the counter that sign-up shares, so the two never
// collide. A given token is kept; an empty one becomes, for the first member, "token-1001".
std::int64_t StandInAccounts::addMember(Member member) {
    std::lock_guard lock(state_->mutex);
    member.identifier = state_->nextIdentifier++;
    if (member.token.empty())
        member.token = "token-" + std::to_string(member.identifier);
    state_->members.push_back(member);
    return member.identifier;
}

// Returns a copy, which later requests do not change.
std::vector<StandInAccounts::Member> StandInAccounts::members() const {
    std::lock_guard lock(state_->mutex);
    return state_->members;
}

std::optional<StandInAccounts::Member> StandInAccounts::member(std::int64_t identifier) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& member : state_->members) {
        if (member.identifier == identifier)
            return member;
    }
    return std::nullopt;
}

void StandInAccounts::setCandidates(Json candidates) {
    std::lock_guard lock(state_->mutex);
    state_->candidates = std::move(candidates);
}

void StandInAccounts::setIncentives(Json incentives) {
    std::lock_guard lock(state_->mutex);
    state_->incentives = std::move(incentives);
}

// Takes no lock itself, because answer() does.
void StandInAccounts::refuse(const std::string& path, const std::string& errorCode) {
    answer(path, failure(errorCode));
}

void StandInAccounts::answer(const std::string& path, CannedResponse answer) {
    std::lock_guard lock(state_->mutex);
    state_->overrides[path] = std::move(answer);
}

// Removes the exact key only: lifting "/follows/bulkFollow/v1" leaves a script for "/follows" in
// force.
void StandInAccounts::lift(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->overrides.erase(path);
}

std::vector<RecordedRequest> StandInAccounts::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    std::string full = prefix() + path;
    bool wildcard = !path.empty() && path.back() == '*';
    if (wildcard)
        full.pop_back();
    for (auto& request : service_.requests()) {
        if (wildcard ? request.path.compare(0, full.size(), full) == 0 : request.path == full)
            found.push_back(request);
    }
    return found;
}

}  // namespace testsupport
