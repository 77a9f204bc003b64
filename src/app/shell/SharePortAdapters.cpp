#include "app/shell/SharePortAdapters.h"

#include <memory>
#include <utility>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/StoredWallpaperList.h"
#include "app/share/LRVShareUsersConfigure.h"
#include "app/share/SharePorts.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"

namespace {

using ShareOutcome = ShareSequence::Outcome;
using ShareDone = std::function<void(ShareOutcome, ShareSequence::Error)>;
using Target = ShareTargets::Target;

constexpr const char* kExplanationKey = "is_explanation";

class LirvanePost final : public ShareSequence::OwnService {
  public:
    void postPhoto(const graphics::Image& photo, const std::string& message,
                   const std::string& mentions, std::function<void(const Json&)> completion,
                   std::function<void(const foundation::Error&)> failure) override {
        const auto jpeg = graphics::encodeJPEG(photo, 0.9);
        LirvaneSNSPhotoContributor::postPhotoData(
            std::string(jpeg.begin(), jpeg.end()), LRVTWManager::sharedManager().twitterID(),
            LRVFBManager::sharedManager().facebookID(), message, mentions, std::move(completion),
            std::move(failure));
    }
};

// One shape for the three networks: each calls its manager with what it needs and answers
// the outcome.
class NetworkShare final : public ShareSequence::OutsideNetwork {
  public:
    using Send = std::function<void(const graphics::Image& photo, const std::string& caption,
                                    const std::string& sharePageURL, ShareDone done)>;
    explicit NetworkShare(Send send) : send_(std::move(send)) {}
    void share(const graphics::Image& photo, const std::string& caption,
               const std::string& sharePageURL, ShareDone done) override {
        send_(photo, caption, sharePageURL, std::move(done));
    }

  private:
    Send send_;
};

std::shared_ptr<NetworkShare> facebookShare() {
    return std::make_shared<NetworkShare>([](const graphics::Image& photo,
                                             const std::string& caption, const std::string&,
                                             ShareDone done) {
        LRVFBManager::sharedManager().shareImage(
            photo, caption, false, [done] { done(ShareOutcome::Posted, std::nullopt); },
            [done] { done(ShareOutcome::Cancelled, std::nullopt); },
            [done](const foundation::Error& error) { done(ShareOutcome::Failed, error); });
    });
}

std::shared_ptr<NetworkShare> twitterShare() {
    return std::make_shared<NetworkShare>([](const graphics::Image& photo,
                                             const std::string& caption,
                                             const std::string& sharePageURL, ShareDone done) {
        LRVTWManager::sharedManager().shareImage(
            photo, caption, sharePageURL, true,
            [done] { done(ShareOutcome::Posted, std::nullopt); },
            [done] { done(ShareOutcome::Cancelled, std::nullopt); },
            [done](const foundation::Error& error) { done(ShareOutcome::Failed, error); });
    });
}

std::shared_ptr<NetworkShare> mixiShare() {
    return std::make_shared<NetworkShare>([](const graphics::Image& photo,
                                             const std::string& caption,
                                             const std::string& sharePageURL, ShareDone done) {
        MixiShareHelper::sharedInstance().post(
            photo, caption + " " + sharePageURL,
            [done] {
                foundation::dispatch::main([done] { done(ShareOutcome::Posted, std::nullopt); });
            },
            [done] {
                done(ShareOutcome::Failed,
                     foundation::Error(
                         "Lirvane", 0,
                         {{foundation::kLocalizedDescriptionKey,
                           foundation::localizedString("SHAREVIEW_ALERT_MIXI_POST_FAILED")}}));
            });
    });
}

class PostIncentives final : public ShareSequence::Incentives {
  public:
    bool isPostIncentiveCompleted() override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(
            ShareSequence::kPostIncentive);
    }
    void permitPostIncentive(std::function<void(int, int)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(ShareSequence::kPostIncentive,
                                                              std::move(done));
    }
};

class WallpaperGallery final : public ShareSequence::Gallery {
  public:
    void releaseNext() override { SharePortAdapters::releaseGallery(); }
};

class UsageLog final : public ShareSequence::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    Json userStatusAttributes() override {
        auto& account = LRVAccountManager::currentAccount();
        Json attributes = LRVLogUserStatus::sharedObject().logAttributes();
        attributes["user_type"] = LRVUserLog::accountLevelForUserLog(account);
        attributes["user_id"] = account.SNSIdentifier().value_or(0);
        return attributes;
    }
};

class MemberAccounts final : public ShareTargets::Accounts {
  public:
    bool isMember() override { return account().isSNSUser(); }
    bool isDeviceOnly() override { return account().isROMUser(); }
    std::optional<std::string> linkedID(Target network) override {
        return network == Target::Facebook ? account().facebookID() : account().twitterID();
    }
    std::optional<std::string> linkedName(Target network) override {
        return network == Target::Facebook ? account().facebookName()
                                           : account().twitterScreenName();
    }
    bool hasLinked(Target network) override {
        return network == Target::Facebook ? account().hasFacebookAccount()
                                           : account().hasTwitterAccount();
    }
    std::optional<std::string> sessionID(Target network) override {
        return network == Target::Facebook ? facebook().facebookID() : twitter().twitterID();
    }
    std::optional<std::string> sessionName(Target network) override {
        return network == Target::Facebook ? facebook().facebookName()
                                           : twitter().twitterScreenName();
    }
    bool isSessionOpen(Target network) override {
        switch (network) {
            case Target::Facebook:
                return facebook().isSessionOpen();
            case Target::Twitter:
                return twitter().isSessionOpen();
            case Target::Mixi:
                return MixiShareHelper::sharedInstance().mixiIsLogined();
            case Target::Lirvane:
                break;
        }
        return false;
    }
    void openSession(Target network, ShareTargets::Done completion, ShareTargets::Done cancellation,
                     ShareTargets::Failure failure) override {
        if (network == Target::Facebook)
            facebook().openSessionIfNeededWithPublishPermission(
                true, std::move(completion), std::move(cancellation), std::move(failure));
        else
            twitter().openSessionIfNeededWithCompletion(
                std::move(completion), std::move(cancellation), std::move(failure));
    }
    void closeSession(Target network) override {
        if (network == Target::Facebook)
            facebook().closeSession();
        else
            twitter().closeSession();
    }
    void linkAccount(Target network, ShareTargets::Done completion, ShareTargets::Failure exists,
                     ShareTargets::Failure failure) override {
        if (network == Target::Facebook)
            LRVAccountManager::linkSNSAccountWithFacebookManager(
                facebook(), std::move(completion), std::move(exists), std::move(failure));
        else
            LRVAccountManager::linkSNSAccountWithTwitterManager(
                twitter(), std::move(completion), std::move(exists), std::move(failure));
    }
    void reloadAccount(ShareTargets::Done completion, ShareTargets::Failure failure) override {
        LRVAccountManager::reloadSNSAccountInfoWithCompletion(std::move(completion),
                                                              std::move(failure));
    }
    void authorizeMixi(const std::shared_ptr<ui::ViewController>& from, ShareTargets::Done success,
                       ShareTargets::Done failure) override {
        MixiShareHelper::sharedInstance().auth(from, std::move(success), std::move(failure));
    }
    std::string deviceLanguageCode() override { return account().deviceLanguageCode(); }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
    static LRVFBManager& facebook() { return LRVFBManager::sharedManager(); }
    static LRVTWManager& twitter() { return LRVTWManager::sharedManager(); }
};

class StoredChoices final : public ShareTargets::Choices {
  public:
    bool isOn(Target target) override {
        auto& configure = LRVShareUsersConfigure::standardConfigure();
        switch (target) {
            case Target::Lirvane:
                return configure.lirvaneToggleButtonOn();
            case Target::Facebook:
                return configure.facebookToggleButtonOn();
            case Target::Twitter:
                return configure.twitterToggleButtonOn();
            case Target::Mixi:
                return configure.mixiToggleButtonOn();
        }
        return false;
    }
    void setOn(Target target, bool on) override {
        auto& configure = LRVShareUsersConfigure::standardConfigure();
        switch (target) {
            case Target::Lirvane:
                configure.setLirvaneToggleButtonOn(on);
                return;
            case Target::Facebook:
                configure.setFacebookToggleButtonOn(on);
                return;
            case Target::Twitter:
                configure.setTwitterToggleButtonOn(on);
                return;
            case Target::Mixi:
                configure.setMixiToggleButtonOn(on);
                return;
        }
    }
};

class MetadataQuestionnaire final : public ShareTargets::Questionnaire {
  public:
    bool markExplained() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (defaults.boolForKey(kExplanationKey))
            return true;
        defaults.setBool(true, kExplanationKey);
        return false;
    }
    bool isVisible() override { return metadata().questantIsVisible(); }
    std::optional<std::string> dialogMessage() override {
        return metadata().questantDialogMassage();
    }
    std::optional<std::string> url() override { return metadata().questantURLForROM(); }
    void setShown() override { metadata().setBool(false, "questantIsVisible"); }

  private:
    static LRVApplicationMetadataDefaults& metadata() {
        return LRVApplicationMetadata::sharedInstance().userDefaults();
    }
};

class DeviceApplications final : public ShareTargets::Applications {
  public:
    bool canOpenURL(const std::string& url) override {
        return ui::Application::sharedApplication().canOpenURL(url);
    }
    void openURL(const std::string& url) override {
        ui::Application::sharedApplication().openURL(url);
    }
    void setStatusBarHidden(bool hidden) override {
        ui::Application::sharedApplication().setStatusBarHidden(hidden);
    }
};

}  // namespace

std::optional<std::string> SharePortAdapters::releaseGallery() {
    UserLogManager::sharedManager().stamp(UsageEvent::SharePostAlertShown);
    auto& defaults = foundation::UserDefaults::standard();
    const std::int64_t count = defaults.integerForKey("wallpapers_count");
    const std::int64_t released = defaults.integerForKey("release_num");
    if (released >= count)
        return std::nullopt;
    defaults.setInteger(released + 1, "release_num");
    defaults.setInteger(defaults.integerForKey("badge_num") + 1, "badge_num");
    auto list = StoredWallpaperList::read();
    if (!list || released < 0 || static_cast<std::size_t>(released) >= list->size())
        return std::nullopt;
    return foundation::json::stringFromValue(
        foundation::json::get((*list)[static_cast<std::size_t>(released)], "name"));
}

SharePorts SharePortAdapters::make() {
    SharePorts ports;
    ports.ownService = std::make_shared<LirvanePost>();
    ports.facebook = facebookShare();
    ports.twitter = twitterShare();
    ports.mixi = mixiShare();
    ports.incentives = std::make_shared<PostIncentives>();
    ports.gallery = std::make_shared<WallpaperGallery>();
    ports.log = std::make_shared<UsageLog>();
    ports.accounts = std::make_shared<MemberAccounts>();
    ports.choices = std::make_shared<StoredChoices>();
    ports.questionnaire = std::make_shared<MetadataQuestionnaire>();
    ports.applications = std::make_shared<DeviceApplications>();
    return ports;
}
