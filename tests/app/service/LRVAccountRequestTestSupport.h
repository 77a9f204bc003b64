#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSData+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/security/Base64.h"
#include "platform/security/Keychain.h"
#include "support/StandInAccounts.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace accounttest {

// What a request's handlers did.
struct Outcome {
    int completions = 0;
    std::optional<foundation::Error> error;
    bool done() const { return completions > 0 || error.has_value(); }
};

// The plain token-server values a login answer hands out.
inline constexpr const char* kPlainEmergencyToken = testsupport::StandInAccounts::kEmergencyToken;
inline constexpr const char* kPlainIDSToken = testsupport::StandInAccounts::kIDSToken;

// The service's answers and the requests it received, for the account requests.
class AccountRequestFixture : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
    }

    void answer(const std::string& method, const std::string& path, const Json& body,
                int status = 200) {
        service.route(method, "/service" + path, testsupport::CannedResponse::json(body, status));
    }
    // A failure answer carrying the service's error code ("err.097").
    void answerError(const std::string& method, const std::string& path, const std::string& code) {
        answer(method, path, Json{{"status", 0}, {"error", {{"code", code}}}});
    }
    std::vector<testsupport::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<testsupport::RecordedRequest> found;
        for (auto& request : service.requests()) {
            if (request.path == "/service" + path)
                found.push_back(request);
        }
        return found;
    }
    // The paths of every request, in order, without the service prefix.
    std::vector<std::string> paths() const {
        std::vector<std::string> found;
        for (auto& request : service.requests())
            found.push_back(request.path.substr(std::string("/service").size()));
        return found;
    }

    // A new launch on an empty device (for tables of cases in one test).
    void startOver() {
        foundation::resetSharedInstances();
        security::Keychain::shared().remove({});
        service.clearRequests();
    }

    std::shared_ptr<Outcome> outcome() { return std::make_shared<Outcome>(); }
    static LRVAccountManager::Completion completes(const std::shared_ptr<Outcome>& outcome) {
        return [outcome] { ++outcome->completions; };
    }
    static LRVAccountManager::Failure fails(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const foundation::Error& error) { outcome->error = error; };
    }
    bool wait(const std::shared_ptr<Outcome>& outcome) {
        return runUntil([outcome] { return outcome->done(); });
    }
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }

    static std::string deviceKey() { return std::string(kDeviceUUID).substr(0, 16); }

    // The answer of a sign-up or login for member `identifier`, as the stand-in's account
    // routes give it.
    static Json memberAnswer(std::int64_t identifier, bool withUserID = true) {
        testsupport::StandInAccounts::Member member;
        member.identifier = identifier;
        member.token = "token-" + std::to_string(identifier);
        member.displayName = "Member " + std::to_string(identifier);
        Json answer = testsupport::StandInAccounts::memberAnswer(member, kDeviceUUID);
        if (!withUserID)
            answer.erase("userId");
        return answer;
    }
};

}  // namespace accounttest
