#include "app/shell/PointsPortAdapters.h"

#include "app/points/PointsPorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

class PointsMemberAdapter final : public PointsPorts::Member {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    bool isROMUser() override { return LRVAccountManager::currentAccount().isROMUser(); }
    std::int64_t SNSIdentifier() override {
        return LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    }
    std::string deviceLanguageCode() override {
        return LRVAccountManager::currentAccount().deviceLanguageCode();
    }
};

class PointsLogAdapter final : public PointsPorts::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        if (attributes.is_null())
            UserLogManager::sharedManager().stamp(event);
        else
            UserLogManager::sharedManager().stamp(event, attributes);
    }
    Json sellerStatusAttributes(std::optional<std::int64_t> target) override {
        auto& status = LRVLogUserStatus::sharedObject();
        if (target)
            status.logCelebrityWithUserIdentifier(*target);
        auto& account = LRVAccountManager::currentAccount();
        Json attributes = status.logAttributes();
        attributes["user_type"] = LRVUserLog::accountLevelForUserLog(account);
        attributes["user_id"] = account.SNSIdentifier().value_or(0);
        attributes["target_id"] = target.value_or(0);
        return attributes;
    }
};

class PointsSystemAdapter final : public PointsPorts::System {
  public:
    void openURL(const std::string& url) override {
        ui::Application::sharedApplication().openURL(url);
    }
    std::string storePageURL() override {
        return foundation::Config::shared().string("shop.storePageURL", Rovinel::storeURL());
    }
    std::shared_ptr<ui::ViewController> rootScreen() override {
        auto window = ui::Application::sharedApplication().keyWindow();
        return window ? window->rootViewController() : nullptr;
    }
};

}  // namespace

PointsPorts PointsPortAdapters::make() {
    PointsPorts ports;
    ports.member = std::make_shared<PointsMemberAdapter>();
    ports.log = std::make_shared<PointsLogAdapter>();
    ports.system = std::make_shared<PointsSystemAdapter>();
    return ports;
}
