#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/service/LRVAccountAccess.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberSessions.h"
#include "platform/foundation/Json.h"

namespace accounttest {

// An account manager whose account lives in memory only (nothing is loaded from or repaired
// in the keychain) and whose own requests are recorded instead of sent: a test answers them
// through the handlers. The requests the manager's class functions send (sign-up, logout…)
// still go to the service, on this fake's account and parameter sets.
class FakeAccountManager : public LRVAccountAccess, public LRVUserAccountObserver {
  public:
    struct Request {
        std::string kind;  // "check", "settings", "update", "survey" or "survey-submit"
        Json parameters;
        Completion completion;
        Completion validationFailure;  // the questionnaire requests only
        Failure failure;
    };

    static constexpr const char* kDeviceUUID = "FAKE0123456789AB-4444-5555-666666666666";

    // Installs a new fake, holding a device-only account, as the account manager until the
    // shared instances are reset.
    static std::shared_ptr<FakeAccountManager> install() {
        auto manager = std::make_shared<FakeAccountManager>();
        // As the manager does, the first observer of its account: a member changed by a
        // transaction is signed in in a session of their own.
        manager->account_->addObserver(std::static_pointer_cast<LRVUserAccountObserver>(manager));
        LRVAccountManager::install(std::static_pointer_cast<LRVAccountAccess>(manager));
        return manager;
    }

    FakeAccountManager() : account_(std::make_shared<LRVUserAccount>()) {
        account_->setValue(0, "level");
        account_->setValue(kDeviceUUID, "deviceUUID");
        account_->setValue("en", "deviceLanguageCode");
        sessions_.begin(std::nullopt, std::nullopt, MemberSession::Start::Launch);
    }

    LRVUserAccount& account() { return *account_; }
    // Makes the account member `identifier` (token "token-<identifier>"), in memory only, in a
    // session of their own.
    void setMember(std::int64_t identifier) {
        account_->setValue(1, "level");
        account_->setValue(identifier, "SNSIdentifier");
        account_->setValue("token-" + std::to_string(identifier), "SNSToken");
        account_->setValue("ids-token", "IDSToken");
        account_->setValue("EMERGENCY0123456", "IDSEmergencyToken");
        account_->setValue("ids-user", "IDSUserID");
        sessions_.begin(identifier, "token-" + std::to_string(identifier),
                        MemberSession::Start::MemberChange);
    }

    std::vector<Request>& requests() { return requests_; }

    const std::shared_ptr<LRVUserAccount>& currentAccountPointer() const override {
        return account_;
    }
    std::shared_ptr<MemberSession> memberSession() const override { return sessions_.current(); }
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override {
        sessions_.begin(account.SNSIdentifier(), account.SNSToken(),
                        MemberSession::Start::MemberChange);
    }
    void userAccountDidUpdate(LRVUserAccount& account,
                              const std::set<std::string>& changedKeys) override {
        if (changedKeys.count("SNSToken") && !changedKeys.count("SNSIdentifier"))
            sessions_.renewToken(account.SNSToken());
    }
    void beginMemberSessionAfterContentReset() override {
        sessions_.begin(account_->SNSIdentifier(), account_->SNSToken(),
                        MemberSession::Start::ContentReset);
    }
    Json createROMRequestParameters() const override {
        return LRVAccountManager::ROMRequestParametersForAccount(*account_);
    }
    Json createSNSRequestParameters() const override {
        return LRVAccountManager::SNSRequestParametersWithToken(*account_,
                                                                sessions_.current()->token());
    }
    void requestCheckAccountExistsWithInitialParameters(const Json& initialParameters,
                                                        Completion completion,
                                                        Failure failure) override {
        requests_.push_back({"check", initialParameters, completion, nullptr, failure});
    }
    void requestReloadSNSAccountSettingsWithParameters(const Json& parameters,
                                                       Completion completion,
                                                       Failure failure) override {
        requests_.push_back({"settings", parameters, completion, nullptr, failure});
    }
    void requestSNSAccountUpdateWithParameters(const Json& parameters, Completion completion,
                                               Failure failure) override {
        requests_.push_back({"update", parameters, completion, nullptr, failure});
    }
    void requestAnswerSNSGRIDSurveyWithAnswers(std::shared_ptr<LRVGRIDSurveyAnswers>, bool submit,
                                               std::int64_t sellerSNSIdentifier,
                                               Completion completion, Completion validationFailure,
                                               Failure failure) override {
        requests_.push_back({submit ? "survey-submit" : "survey",
                             Json{{"sellerSNSIdentifier", sellerSNSIdentifier}}, completion,
                             validationFailure, failure});
    }

  private:
    std::shared_ptr<LRVUserAccount> account_;
    MemberSessions sessions_;
    std::vector<Request> requests_;
};

}  // namespace accounttest
