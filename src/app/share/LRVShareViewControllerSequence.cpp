// The share button of the share screen: the photo to the own service, then Facebook,
// Twitter and mixi in that order, then the errors, the post incentive, the reward
// wallpaper and the way back to the timeline.

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/StoredWallpaperList.h"
#include "app/share/LRVShareUsersConfigure.h"
#include "app/share/LRVShareViewController.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/social/ReplyTextView.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using Error = std::optional<foundation::Error>;

constexpr unsigned long kSequenceBlackMask = 1;
// The registration flow's previous-view type of a share.
constexpr long kShareViewType = 4;
// Hashtags the user wrote.
constexpr std::int32_t kWrittenHashtagType = 2;
constexpr long kPostIncentive = 2;
constexpr int kIncentiveGranted = 2;
constexpr int kTimelineTab = 0;

// "photo_id": a number as is, decimal text converted, anything else none.
std::optional<std::int64_t> photoIdentifierOf(const Json& answer) {
    const Json* value = foundation::json::get(answer, "photo_id");
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (number == static_cast<double>(static_cast<std::int64_t>(number)))
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value->is_string()) {
        const std::string text = foundation::text::trimmed(value->get<std::string>());
        if (text.empty() || text.size() > 18 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// "url": none when missing, blank or not a URL.
std::optional<std::string> sharePageOf(const Json& answer) {
    auto text = LRVUtilities::nonEmptyTrimmedStringOrNil(
        foundation::json::stringFromValue(foundation::json::get(answer, "url")));
    if (!text || !foundation::URL::parse(*text))
        return std::nullopt;
    return text;
}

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
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
    // Every step starts only while the screen is still there.
    auto alive = [weak]() -> std::shared_ptr<LRVShareViewController> {
        auto screen = weak.lock();
        if (!screen)
            ui::ProgressOverlay::dismiss();
        return screen;
    };

    // A function object rather than a lambda called in place: inlined into the call below
    // with empty values, GCC 12 takes the empty page address for uninitialised.
    const PostCompletion afterOwnPost = [alive](std::optional<std::int64_t> photoIdentifier,
                                                std::optional<std::string> sharePage) {
        auto screen = alive();
        if (!screen)
            return;
        screen->sharePageURL_ = sharePage;
        screen->postFacebookWithCompletion([alive, photoIdentifier, sharePage](bool,
                                                                               Error facebook) {
            auto screen = alive();
            if (!screen)
                return;
            ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
            screen->postTwitterWithSharePageURL(
                sharePage, [alive, photoIdentifier, sharePage, facebook](bool, Error twitter) {
                    auto screen = alive();
                    if (!screen)
                        return;
                    screen->postMixiWithSharePageURL(
                        sharePage, [alive, photoIdentifier, facebook, twitter](bool, Error mixi) {
                            if (auto screen = alive())
                                screen->finishSharing(photoIdentifier, facebook, twitter, mixi);
                        });
                });
        });
    };

    if (!lirvaneToggleButton_->on()) {
        afterOwnPost(std::nullopt, std::nullopt);
        return;
    }
    postForLirvaneWithCompletion(afterOwnPost, [alive](const foundation::Error&) {
        auto screen = alive();
        if (!screen)
            return;
        ui::ProgressOverlay::dismiss();
        screen->showErrorMessage(foundation::localizedString("HUD_MESSAGE_ERROR_08"));
    });
}

void LRVShareViewController::postForLirvaneWithCompletion(PostCompletion completion,
                                                          Failure failure) {
    const auto jpeg = graphics::encodeJPEG(editImage_, 0.9);
    LirvaneSNSPhotoContributor::postPhotoData(
        std::string(jpeg.begin(), jpeg.end()), LRVTWManager::sharedManager().twitterID(),
        LRVFBManager::sharedManager().facebookID(), commentView_->getMustacheString(),
        commentView_->getMentionUserListJSONString(),
        [completion](const Json& answer) {
            UserLogManager::sharedManager().stamp(UsageEvent::PostAction, userStatusAttributes());
            if (completion)
                completion(photoIdentifierOf(answer), sharePageOf(answer));
        },
        [failure](const foundation::Error& error) {
            if (failure)
                failure(error);
        });
}

void LRVShareViewController::postFacebookWithCompletion(StepCompletion completion) {
    if (!facebookToggleButton_->on()) {
        completion(false, std::nullopt);
        return;
    }
    LRVFBManager::sharedManager().shareImage(
        editImage_, commentView_->text(), false,
        [completion] {
            stampShare(0);
            completion(true, std::nullopt);
        },
        [completion] { completion(false, std::nullopt); },
        [completion](const foundation::Error& error) { completion(false, error); });
}

void LRVShareViewController::postTwitterWithSharePageURL(
    const std::optional<std::string>& sharePageURL, StepCompletion completion) {
    if (!twitterToggleButton_->on()) {
        completion(false, std::nullopt);
        return;
    }
    LRVTWManager::sharedManager().shareImage(
        editImage_, commentView_->text(), sharePageURL.value_or(URLLinkManager::productSiteURL()),
        true,
        [completion] {
            stampShare(1);
            completion(true, std::nullopt);
        },
        [completion] { completion(false, std::nullopt); },
        [completion](const foundation::Error& error) { completion(false, error); });
}

void LRVShareViewController::postMixiWithSharePageURL(
    const std::optional<std::string>& sharePageURL, StepCompletion completion) {
    if (!mixiToggleButton_->on()) {
        completion(false, std::nullopt);
        return;
    }
    const std::string title =
        commentView_->text() + " " + sharePageURL.value_or(URLLinkManager::productSiteURL());
    MixiShareHelper::sharedInstance().post(
        editImage_, title,
        [completion] {
            foundation::dispatch::main([completion] {
                stampShare(2);
                completion(true, std::nullopt);
            });
        },
        [completion] {
            completion(false,
                       foundation::Error(
                           "Lirvane", 0,
                           {{foundation::kLocalizedDescriptionKey,
                             foundation::localizedString("SHAREVIEW_ALERT_MIXI_POST_FAILED")}}));
        });
}

void LRVShareViewController::finishSharing(std::optional<std::int64_t> photoIdentifier,
                                           const Error& facebookError, const Error& twitterError,
                                           const Error& mixiError) {
    ui::ProgressOverlay::dismiss();
    for (const auto* error : {&facebookError, &twitterError, &mixiError}) {
        if (*error)
            showErrorMessage((*error)->localizedDescription());
    }
    const bool anyError = facebookError || twitterError || mixiError;
    const bool straightBack =
        LRVAccountManager::currentAccount().isSNSUser() && lirvaneToggleButton_->on();
    std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
    openPostIncentiveWithPostId(photoIdentifier, [weak, anyError, straightBack](bool) {
        auto screen = weak.lock();
        if (!screen || anyError)
            return;
        if (straightBack) {
            screen->goTimeline();
            return;
        }
        ui::ProgressOverlay::showSuccessWithStatus(
            foundation::localizedString("SNS_POST_ACTIONSHEET_TWEET_COMPLETE"));
        foundation::dispatch::after(kSuccessMessageDelay, [weak] {
            if (auto screen = weak.lock())
                screen->goTimeline();
        });
    });
    releaseGallery();
    UserLogManager::sharedManager().stamp(UsageEvent::SharePostAlertShown);
}

void LRVShareViewController::openPostIncentiveWithPostId(
    std::optional<std::int64_t> postId, std::function<void(bool granted)> completion) {
    auto& incentives = IncentiveDataManager::sharedManager();
    if (incentives.checkCompleteAction(kPostIncentive) ||
        LRVAccountManager::currentAccount().isROMUser()) {
        completion(false);
        return;
    }
    incentives.permitIncentive(kPostIncentive, [postId, completion](int result, int code) {
        const bool granted = result == kIncentiveGranted && code == 0;
        if (granted)
            UserLogManager::sharedManager().stamp(UsageEvent::PostRewardGranted,
                                                  Json{{"photo_id", postId.value_or(0)}});
        completion(granted);
    });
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
