// The share button of the share screen, and the share sequence's ports wired to the own
// service, the networks' managers, the incentive registry, the wallpapers and this screen.
// The order of the steps and what each outcome means are ShareSequence's.

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/StoredWallpaperList.h"
#include "app/share/LRVShareUsersConfigure.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ShareSequence.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/social/ReplyTextView.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

constexpr unsigned long kSequenceBlackMask = 1;
// The registration flow's previous-view type of a share.
constexpr long kShareViewType = 4;
// Hashtags the user wrote.
constexpr std::int32_t kWrittenHashtagType = 2;
constexpr int kTimelineTab = 0;

using ShareOutcome = ShareSequence::Outcome;
using ShareDone = std::function<void(ShareOutcome, ShareSequence::Error)>;

// The share sequence's ports wired to the service, the network managers and this screen.
class LirvanePost final : public ShareSequence::OwnService {
  public:
    LirvanePost(std::string message, std::string mentions)
        : message_(std::move(message)), mentions_(std::move(mentions)) {}
    void postPhoto(const graphics::Image& photo, std::function<void(const Json&)> completion,
                   std::function<void(const foundation::Error&)> failure) override {
        const auto jpeg = graphics::encodeJPEG(photo, 0.9);
        LirvaneSNSPhotoContributor::postPhotoData(
            std::string(jpeg.begin(), jpeg.end()), LRVTWManager::sharedManager().twitterID(),
            LRVFBManager::sharedManager().facebookID(), message_, mentions_, std::move(completion),
            std::move(failure));
    }

  private:
    std::string message_;
    std::string mentions_;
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
    void releaseNext() override { LRVShareViewController::releaseGallery(); }
};

class UsageLog final : public ShareSequence::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    Json userStatusAttributes() override { return LRVShareViewController::userStatusAttributes(); }
};

class ShareScreen final : public ShareSequence::Screen {
  public:
    explicit ShareScreen(std::weak_ptr<LRVShareViewController> screen)
        : screen_(std::move(screen)) {}
    bool isPresent() override { return !screen_.expired(); }
    void showProgress(ShareSequence::Mask mask) override {
        ui::ProgressOverlay::showWithMaskType(mask == ShareSequence::Mask::Black
                                                  ? ui::ProgressOverlayMaskType::Black
                                                  : ui::ProgressOverlayMaskType::Gradient);
    }
    void dismissProgress() override { ui::ProgressOverlay::dismiss(); }
    void showSuccess(const std::string& message) override {
        ui::ProgressOverlay::showSuccessWithStatus(message);
    }
    void showErrorMessage(const std::string& message) override {
        if (auto screen = screen_.lock())
            screen->showErrorMessage(message);
    }
    void setSharePageURL(const std::optional<std::string>& url) override {
        if (auto screen = screen_.lock())
            screen->setSharePageURL(url);
    }
    void goTimeline() override {
        if (auto screen = screen_.lock())
            screen->goTimeline();
    }

  private:
    std::weak_ptr<LRVShareViewController> screen_;
};

}  // namespace

void LRVShareViewController::stampShare(int snsID) {
    Json attributes = userStatusAttributes();
    attributes["sns_id"] = snsID;
    UserLogManager::sharedManager().stamp(UsageEvent::OutsideNetworkPostAction, attributes);
}

Json LRVShareViewController::userStatusAttributes() {
    auto& account = LRVAccountManager::currentAccount();
    Json attributes = LRVLogUserStatus::sharedObject().logAttributes();
    attributes["user_type"] = LRVUserLog::accountLevelForUserLog(account);
    attributes["user_id"] = account.SNSIdentifier().value_or(0);
    return attributes;
}

void LRVShareViewController::tapShareButton(const std::shared_ptr<ui::Button>&) {
    dismissKeyboard();
    auto& configure = LRVShareUsersConfigure::standardConfigure();
    if (!facebookToggleButton_->on() && !twitterToggleButton_->on() && !mixiToggleButton_->on()) {
        lirvaneToggleButton_->setOn(true);
        configure.setLirvaneToggleButtonOn(true);
    }
    if (configure.lirvaneToggleButtonOn() && LRVAccountManager::currentAccount().isROMUser()) {
        std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
        LRVRegistrationNavigationController::showFromViewController(
            self<LRVShareViewController>(), kShareViewType, [weak] {
                if (auto screen = weak.lock())
                    screen->tapShareButton(nullptr);
            });
        return;
    }
    saveHashtag();
    startSharingPhoto();
}

void LRVShareViewController::saveHashtag() {
    for (const auto& hashtag : LRVHastag::hastags(commentView_->text()))
        LRVHashtag::createOrUpdate(hashtag, kWrittenHashtagType);
}

void LRVShareViewController::startSharingPhoto() {
    ShareSequence::Ports ports;
    ports.ownService = std::make_shared<LirvanePost>(commentView_->getMustacheString(),
                                                     commentView_->getMentionUserListJSONString());
    ports.facebook = facebookShare();
    ports.twitter = twitterShare();
    ports.mixi = mixiShare();
    ports.incentives = std::make_shared<PostIncentives>();
    ports.gallery = std::make_shared<WallpaperGallery>();
    ports.log = std::make_shared<UsageLog>();
    ports.screen = std::make_shared<ShareScreen>(self<LRVShareViewController>());

    const auto& account = LRVAccountManager::currentAccount();
    ShareSequence::Request request;
    request.photo = editImage_;
    request.caption = commentView_->text();
    request.targets = {lirvaneToggleButton_->on(), facebookToggleButton_->on(),
                       twitterToggleButton_->on(), mixiToggleButton_->on()};
    request.member = account.isSNSUser();
    request.deviceOnly = account.isROMUser();
    request.productSiteURL = URLLinkManager::productSiteURL();
    ShareSequence::make(std::move(ports), std::move(request))->start();
}

std::optional<std::string> LRVShareViewController::releaseGallery() {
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

void LRVShareViewController::goTimeline() {
    ui::Application::sharedApplication().setStatusBarHidden(false);
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(true, "TIMELINE_AFTER_SHOOTING");
    defaults.synchronize();
    // From the camera's stack and from anywhere else alike: the main tab bar on the timeline.
    RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeMainTabBar,
                                                  kTimelineTab, true, nullptr);
}

void LRVShareViewController::showErrorMessage(const std::string& message) {
    dismissKeyboard();
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->setTopImage(ui::ProgressOverlay::errorImage());
    alert->setBackgroundImageName(std::string("c_alert_black_bg.png"));
    alert->setBackgroundImageResizableInsets({6, 6, 6, 6});
    alert->setMessageAlign(static_cast<long>(ui::TextAlignment::Center));
    alert->setMessageColor(graphics::Color::white());
    alert->setMessageFont(graphics::Font::boldSystemFont(18));
    alert->setCloseTimeInterval(2.0f);
    alert->showWithMaskType(kSequenceBlackMask);
}
