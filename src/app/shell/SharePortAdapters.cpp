#include "app/shell/SharePortAdapters.h"

#include <memory>
#include <utility>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/share/SharePorts.h"
#include "app/share/WallpaperRelease.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/UsageStamps.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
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

class SharePhotoPost final : public ShareSequence::OwnService {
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
class ShareNetworkPost final : public ShareSequence::OutsideNetwork {
  public:
    using Send = std::function<void(const graphics::Image& photo, const std::string& caption,
                                    const std::string& sharePageURL, ShareDone done)>;
    explicit ShareNetworkPost(Send send) : send_(std::move(send)) {}
    void share(const graphics::Image& photo, const std::string& caption,
               const std::string& sharePageURL, ShareDone done) override {
        send_(photo, caption, sharePageURL, std::move(done));
    }

  private:
    Send send_;
};

std::shared_ptr<ShareNetworkPost> facebookShare() {
    return std::make_shared<ShareNetworkPost>([](const graphics::Image& photo,
                                                 const std::string& caption, const std::string&,
                                                 ShareDone done) {
        LRVFBManager::sharedManager().shareImage(
            photo, caption, false, [done] { done(ShareOutcome::Posted, std::nullopt); },
            [done] { done(ShareOutcome::Cancelled, std::nullopt); },
            [done](const foundation::Error& error) { done(ShareOutcome::Failed, error); });
    });
}

std::shared_ptr<ShareNetworkPost> twitterShare() {
    return std::make_shared<ShareNetworkPost>([](const graphics::Image& photo,
                                                 const std::string& caption,
                                                 const std::string& sharePageURL, ShareDone done) {
        LRVTWManager::sharedManager().shareImage(
            photo, caption, sharePageURL, true,
            [done] { done(ShareOutcome::Posted, std::nullopt); },
            [done] { done(ShareOutcome::Cancelled, std::nullopt); },
            [done](const foundation::Error& error) { done(ShareOutcome::Failed, error); });
    });
}

std::shared_ptr<ShareNetworkPost> mixiShare() {
    return std::make_shared<ShareNetworkPost>([](const graphics::Image& photo,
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

// What a finished share earns: the registry's post incentive and the next wallpaper.
class ShareRewardsAdapter final : public ShareSequence::Rewards {
  public:
    bool isPostIncentiveCompleted() override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(
            ShareSequence::kPostIncentive);
    }
    void permitPostIncentive(std::function<void(int, int)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(ShareSequence::kPostIncentive,
                                                              std::move(done));
    }
    void releaseWallpaper() override { WallpaperRelease::releaseGallery(*SharedPorts::usageLog()); }
};

// The account as the member port does not tell it: its links with the networks, and its
// device's language.
LRVUserAccount& shareAccount() {
    return LRVAccountManager::currentAccount();
}

// The networks the account is linked with, the sessions the networks' managers hold, and the
// member's status for the share stamps.
class ShareAccountAdapter final : public ShareTargets::NetworkAccounts,
                                  public ShareSequence::UserStatus {
  public:
    std::optional<std::string> linkedID(Target network) override {
        auto& account = shareAccount();
        return network == Target::Facebook ? account.facebookID() : account.twitterID();
    }
    std::optional<std::string> linkedName(Target network) override {
        auto& account = shareAccount();
        return network == Target::Facebook ? account.facebookName() : account.twitterScreenName();
    }
    bool hasLinked(Target network) override {
        auto& account = shareAccount();
        return network == Target::Facebook ? account.hasFacebookAccount()
                                           : account.hasTwitterAccount();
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

    // The share stamps name no other user.
    Json attributes() override {
        Json status = UsageStamps::memberStatus(nullptr, std::nullopt);
        status.erase("target_id");
        return status;
    }

  private:
    static LRVFBManager& facebook() { return LRVFBManager::sharedManager(); }
    static LRVTWManager& twitter() { return LRVTWManager::sharedManager(); }
};

class ShareQuestionnaireAdapter final : public ShareTargets::Questionnaire {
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
    std::string deviceLanguageCode() override { return shareAccount().deviceLanguageCode(); }

  private:
    static LRVApplicationMetadataDefaults& metadata() {
        return LRVApplicationMetadata::sharedInstance().userDefaults();
    }
};

class ShareApplicationsAdapter final : public ShareTargets::Applications {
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

SharePorts SharePortAdapters::make() {
    SharePorts ports;
    ports.ownService = std::make_shared<SharePhotoPost>();
    ports.facebook = facebookShare();
    ports.twitter = twitterShare();
    ports.mixi = mixiShare();
    ports.rewards = std::make_shared<ShareRewardsAdapter>();
    auto account = std::make_shared<ShareAccountAdapter>();
    ports.status = account;
    ports.networks = account;
    ports.questionnaire = std::make_shared<ShareQuestionnaireAdapter>();
    ports.applications = std::make_shared<ShareApplicationsAdapter>();
    ports.member = SharedPorts::member();
    ports.overlay = SharedPorts::overlay();
    ports.usageLog = SharedPorts::usageLog();
    return ports;
}
