/*
 * Supplies the share screens with what they need around a share: posting the photo to the own
 * service, granting the reward, describing the member for the usage log, and keeping track of the
 * explanation and the questionnaire. The adapters made here declare no fields and work on shared
 * managers and stored defaults, so what has to last between shares lies there. make() adds the
 * member, overlay and usage log from SharedPorts and the shared network sessions.
 */
#include "app/shell/SharePortAdapters.h"

#include <memory>
#include <utility>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/SignedInMember.h"
#include "app/share/SharePorts.h"
#include "app/share/WallpaperRelease.h"
#include "app/shell/NetworkSessionsAdapter.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/UsageStamps.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"

namespace {

// The stored name of the flag that markExplained() tests and sets; under another name the
// explanation would count as not yet given.
constexpr const char* kExplanationKey = "is_explanation";

class SharePhotoPost final : public ShareSequence::OwnService {
  public:
    void postPhoto(const graphics::Image& photo, const std::string& message,
                   const std::string& mentions, std::function<void(const Json&)> completion,
                   std::function<void(const foundation::Error&)> failure) override {
        // Encoded at quality 0.9. The string is only a container for the bytes: built from a
        // range, it keeps zero bytes instead of stopping at the first. The network identifiers are
        // read at posting time, so they are those of the accounts connected then.
        const auto jpeg = graphics::encodeJPEG(photo, 0.9);
        LirvaneSNSPhotoContributor::postPhotoData(
            SharedPorts::member()->session(), std::string(jpeg.begin(), jpeg.end()),
            LRVTWManager::sharedManager().twitterID(), LRVFBManager::sharedManager().facebookID(),
            message, mentions, std::move(completion), std::move(failure));
    }
};

// What a finished share earns: the registry's post incentive and the next wallpaper.
class ShareRewardsAdapter final : public ShareSequence::Rewards {
  public:
    // Asks about the same incentive code that permitPostIncentive() uses; the two have to stay
    // alike, or the check would speak of another reward than the one granted.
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

// The account as the member port does not tell it: its device's language.
LRVUserAccount& shareAccount() {
    return LRVAccountManager::currentAccount();
}

// The member's status for the share stamps.
class ShareStatusAdapter final : public ShareSequence::UserStatus {
  public:
    // The share stamps name no other user.
    Json attributes() override {
        // No timer and no target are given, and the key is then removed altogether, so a stamp has
        // no empty target_id. Erasing a key that is absent does nothing.
        Json status = UsageStamps::memberStatus(nullptr, std::nullopt);
        status.erase("target_id");
        return status;
    }
};

class ShareQuestionnaireAdapter final : public ShareTargets::Questionnaire {
  public:
    // Tests and sets in one step: the result tells whether the explanation had been given before
    // this call. The first call stores the flag and returns false, and later calls return true for
    // as long as the stored value lasts. A caller must therefore ask once per occasion and keep
    // the answer.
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
    // Stores false, not true: once shown, the questionnaire has its visible flag turned off.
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
    // The application's answer is dropped, so a caller that needs to know has to ask canOpenURL()
    // beforehand.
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
    ports.rewards = std::make_shared<ShareRewardsAdapter>();
    ports.status = std::make_shared<ShareStatusAdapter>();
    ports.questionnaire = std::make_shared<ShareQuestionnaireAdapter>();
    ports.applications = std::make_shared<ShareApplicationsAdapter>();
    ports.member = SharedPorts::member();
    ports.networks = NetworkSessionsAdapter::shared();
    ports.overlay = SharedPorts::overlay();
    ports.usageLog = SharedPorts::usageLog();
    return ports;
}
