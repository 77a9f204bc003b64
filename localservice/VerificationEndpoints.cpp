#include "VerificationEndpoints.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "Router.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "platform/kits/RandomToken.h"

namespace localservice {
namespace {

constexpr double kResendSeconds = 60;
constexpr int kAllowedFailures = 3;
// How long a call may follow the request for the number to call.
constexpr double kCallSeconds = 600;
constexpr const char* kCallNumber = "+81120000000";

// How long an SMS code can be typed in.
constexpr double kCodeSeconds = 600;
// Verifications in progress at once (numbers with a live code or call); past that the
// host is busy, so that a flood of requests cannot grow what it keeps without bound.
constexpr std::size_t kMostInProgress = 1000;

struct Code {
    std::string number;
    std::string code;
    double sent = 0;
    int failures = 0;
};

// What the host remembers between requests (not across restarts: codes are short-lived).
// Each number has at most one live code (a new SMS replaces it) and every entry ends with
// its time, so what is kept stays bounded by the numbers in progress.
struct Verifications {
    std::mutex mutex;
    std::map<std::string, Code> codes;         // by authKey
    std::map<std::string, std::string> keyOf;  // the live authKey, by number
    std::map<std::string, double> callAsked;   // by number

    // Forgets codes and calls past their time, and the SMS files of the forgotten codes.
    void prune(double now, const std::filesystem::path& outbox) {
        for (auto it = codes.begin(); it != codes.end();) {
            if (now - it->second.sent >= kCodeSeconds) {
                forgetFile(outbox, it->first);
                auto owner = keyOf.find(it->second.number);
                if (owner != keyOf.end() && owner->second == it->first)
                    keyOf.erase(owner);
                it = codes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = callAsked.begin(); it != callAsked.end();)
            it = now - it->second > kCallSeconds ? callAsked.erase(it) : std::next(it);
    }
    // By value: the key may be the map entry that goes.
    void forget(std::string key, const std::filesystem::path& outbox) {
        auto found = codes.find(key);
        if (found == codes.end())
            return;
        auto owner = keyOf.find(found->second.number);
        if (owner != keyOf.end() && owner->second == key)
            keyOf.erase(owner);
        codes.erase(found);
        forgetFile(outbox, key);
    }
    static std::filesystem::path fileOf(const std::filesystem::path& outbox,
                                        const std::string& key) {
        return outbox / ("sms-" + key + ".txt");
    }
    static void forgetFile(const std::filesystem::path& outbox, const std::string& key) {
        std::error_code ec;
        std::filesystem::remove(fileOf(outbox, key), ec);
    }
};

ServiceAnswer ok(Json answer) {
    answer["status"] = "1";
    return ServiceAnswer::json(answer);
}

// The host's failures: a text "status" and the error's code, outside 2xx.
ServiceAnswer refused(const char* code, const std::string& message) {
    return ServiceAnswer::json({{"status", "0"}, {"error", {{"code", code}, {"message", message}}}},
                               400);
}

// An international number: "+" and 7 to 15 digits.
bool isNumber(const std::string& number) {
    return number.size() >= 8 && number.size() <= 16 && number[0] == '+' &&
           number.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

void VerificationEndpoints::install(Router& router, ServiceWorld& world) {
    auto state = std::make_shared<Verifications>();
    router.add("POST", "/sms/send", Access::None, [&world, state](ServiceRequest& request) {
        const std::string number = request.text("number", "");
        if (!isNumber(number))
            return refused("err.001", "the number is malformed");
        const double now = world.now();
        std::string key = kits::RandomToken::hex(16);
        std::string code =
            std::to_string(10000 + std::stoul(key.substr(0, 6), nullptr, 16) % 90000);
        {
            std::lock_guard lock(state->mutex);
            state->prune(now, world.mailDirectory());
            auto live = state->keyOf.find(number);
            if (live != state->keyOf.end()) {
                if (now - state->codes[live->second].sent < kResendSeconds)
                    return refused("err.004", "one SMS a minute");
                state->forget(live->second, world.mailDirectory());
            } else if (state->codes.size() + state->callAsked.size() >= kMostInProgress) {
                return refused("err.004", "too many verifications in progress");
            }
            state->codes[key] = Code{number, code, now, 0};
            state->keyOf[number] = key;
            ServiceWorld::writePrivateFile(Verifications::fileOf(world.mailDirectory(), key),
                                           "To: " + number + "\nYour code: " + code + "\n");
        }
        return ok({{"authKey", key}});
    });
    router.add("POST", "/sms/auth", Access::None, [&world, state](ServiceRequest& request) {
        const std::string key = request.text("authKey", "");
        const std::string typed = request.text("authCode", "");
        std::lock_guard lock(state->mutex);
        state->prune(world.now(), world.mailDirectory());
        auto found = state->codes.find(key);
        if (found == state->codes.end())
            return refused("err.003", "no such code");
        Code& code = found->second;
        if (code.failures >= kAllowedFailures)
            return refused("err.003", "the code is closed after three wrong tries");
        if (typed != code.code) {
            ++code.failures;
            return refused("err.002", "wrong code");
        }
        state->forget(key, world.mailDirectory());
        return ok(Json::object());
    });
    router.add("GET", "/ivr/number", Access::None, [&world, state](ServiceRequest& request) {
        const std::string number = request.text("number", "");
        if (!isNumber(number))
            return refused("err.001", "the number is malformed");
        std::lock_guard lock(state->mutex);
        state->prune(world.now(), world.mailDirectory());
        if (!state->callAsked.count(number) &&
            state->codes.size() + state->callAsked.size() >= kMostInProgress)
            return refused("err.004", "too many verifications in progress");
        state->callAsked[number] = world.now();
        return ok({{"number", kCallNumber}});
    });
    router.add("POST", "/ivr/auth", Access::None, [&world, state](ServiceRequest& request) {
        const std::string number = request.text("number", "");
        std::lock_guard lock(state->mutex);
        auto asked = state->callAsked.find(number);
        if (asked == state->callAsked.end() || world.now() - asked->second > kCallSeconds)
            return refused("err.005", "no call from this number");
        state->callAsked.erase(asked);
        return ok(Json::object());
    });
}

}  // namespace localservice
