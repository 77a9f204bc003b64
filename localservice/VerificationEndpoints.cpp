#include "VerificationEndpoints.h"

#include <fstream>
#include <iostream>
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

struct Code {
    std::string number;
    std::string code;
    int failures = 0;
};

// What the host remembers between requests (not across restarts: codes are short-lived).
struct Verifications {
    std::mutex mutex;
    std::map<std::string, Code> codes;        // by authKey
    std::map<std::string, double> lastSMS;    // by number
    std::map<std::string, double> callAsked;  // by number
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
    router.add("POST", "/sms/send", [&world, state](ServiceRequest& request) {
        const std::string number = request.text("number", "");
        if (!isNumber(number))
            return refused("err.001", "the number is malformed");
        const double now = world.now();
        std::string key = kits::RandomToken::hex(16);
        std::string code =
            std::to_string(10000 + std::stoul(key.substr(0, 6), nullptr, 16) % 90000);
        {
            std::lock_guard lock(state->mutex);
            auto last = state->lastSMS.find(number);
            if (last != state->lastSMS.end() && now - last->second < kResendSeconds)
                return refused("err.004", "one SMS a minute");
            state->lastSMS[number] = now;
            state->codes[key] = Code{number, code, 0};
        }
        std::ofstream(world.mailDirectory() / ("sms-" + key + ".txt"))
            << "To: " << number << "\nYour code: " << code << "\n";
        std::clog << "lirvane-localservice: SMS to " << number << ": code " << code << std::endl;
        return ok({{"authKey", key}});
    });
    router.add("POST", "/sms/auth", [state](ServiceRequest& request) {
        const std::string key = request.text("authKey", "");
        const std::string typed = request.text("authCode", "");
        std::lock_guard lock(state->mutex);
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
        state->codes.erase(found);
        return ok(Json::object());
    });
    router.add("GET", "/ivr/number", [&world, state](ServiceRequest& request) {
        const std::string number = request.text("number", "");
        if (!isNumber(number))
            return refused("err.001", "the number is malformed");
        std::lock_guard lock(state->mutex);
        state->callAsked[number] = world.now();
        return ok({{"number", kCallNumber}});
    });
    router.add("POST", "/ivr/auth", [&world, state](ServiceRequest& request) {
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
