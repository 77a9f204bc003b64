// The share button of the share screen, and the share sequence wired to the ports the shell
// gives and to this screen. The order of the steps and what each outcome means are
// ShareSequence's.

#include "app/service/SignedInMember.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ShareSequence.h"
#include "app/share/ShareTargets.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/ReplyTextView.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

constexpr unsigned long kSequenceBlackMask = 1;
// The registration flow's previous-view type of a share.
constexpr long kShareViewType = 4;
// Hashtags the user wrote.
constexpr std::int32_t kWrittenHashtagType = 2;
constexpr int kTimelineTab = 0;

// Stands between the share sequence and the view controller. It holds the screen weakly, so a
// share still running does not keep a closed screen alive, and each call locks the pointer anew
// and does nothing once the screen is gone.
class ShareScreen final : public ShareSequence::Screen {
  public:
    explicit ShareScreen(std::weak_ptr<LRVShareViewController> screen)
        : screen_(std::move(screen)) {}
    bool isPresent() override { return !screen_.expired(); }
    void showErrorMessage(const std::string& message) override {
        if (auto screen = screen_.lock())
            screen->showErrorMessage(message);
    }
    void setSharePageURL(const std::optional<std::string>& url) override {
        if (auto screen = screen_.lock())
            screen->setSharePageURL(url);
    }
    // Stores the progress on the screen rather than in the sequence, because each press of the
    // share button builds a new sequence and startSharingPhoto seeds its request from this value.
    void setDelivered(const ShareSequence::Delivered& delivered) override {
        if (auto screen = screen_.lock())
            screen->setDelivered(delivered);
    }
    void goTimeline() override {
        if (auto screen = screen_.lock())
            screen->goTimeline();
    }

  private:
    std::weak_ptr<LRVShareViewController> screen_;
};

}  // namespace

// Ignores its sender, which lets the registration callback run it again with a null button.
void LRVShareViewController::tapShareButton(const std::shared_ptr<ui::Button>&) {
    dismissKeyboard();
    // A copy taken before the own-service toggle may be switched on below. With all the toggles
    // off, the check still gets the copy with everything off, while startSharingPhoto calls
    // showing() again and picks up the toggle as it then stands.
    const ShareSequence::Targets showing = this->showing();
    if (!showing.facebook && !showing.twitter && !showing.mixi)
        lirvaneToggleButton_->setOn(true);
    if (!targets_->readyToShare(showing)) {
        std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
        LRVRegistrationNavigationController::showFromViewController(
            self<LRVShareViewController>(), kShareViewType, [weak] {
                // Starts over from the top instead of going straight to the share, so the toggles
                // and the target check are evaluated again after registration. The weak pointer
                // makes this a no-op if the screen has gone meanwhile.
                if (auto screen = weak.lock())
                    screen->tapShareButton(nullptr);
            });
        // Nothing has been saved or sent at this point; the hashtags and the share wait for the
        // rerun.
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
    // Filled by position, so the order here must follow the member order of ShareSequence::Ports.
    ShareSequence::Ports ports{ports_.ownService,
                               ports_.networks,
                               ports_.rewards,
                               ports_.usageLog,
                               ports_.status,
                               ports_.overlay,
                               std::make_shared<ShareScreen>(self<LRVShareViewController>())};
    // The request captures the caption, toggles and membership as they are at this press; later
    // changes on the screen are not written into it.
    ShareSequence::Request request;
    request.photo = editImage_;
    request.caption = commentView_->text();
    request.message = commentView_->getMustacheString();
    request.mentions = commentView_->getMentionUserListJSONString();
    request.targets = showing();
    request.member = ports_.member->isMember();
    // Always the exact opposite of member, so the two flags can never agree.
    request.deviceOnly = !request.member;
    request.productSiteURL = URLLinkManager::productSiteURL();
    // Carries over what earlier presses already delivered, for example when a second press follows
    // a failed network.
    request.delivered = delivered_;
    // The screen keeps no reference to the sequence, so its lifetime after start() does not depend
    // on this class.
    ShareSequence::make(std::move(ports), std::move(request))->start();
}

void LRVShareViewController::goTimeline() {
    // This screen hides the status bar through prefersStatusBarHidden, so it is brought back
    // before leaving.
    ports_.applications->setStatusBarHidden(false);
    auto& defaults = foundation::UserDefaults::standard();
    // Written before the scene switch, so that code run by the switch already finds the flag set.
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
    // Centred on every line: a message that wraps stays centred under the icon, rather than
    // the application's usual left-aligned wrapped text.
    alert->setLabelAlignMode(0);
    alert->setMessageAlign(static_cast<long>(ui::TextAlignment::Center));
    alert->setMessageColor(graphics::Color::white());
    alert->setMessageFont(graphics::Font::boldSystemFont(18));
    alert->setCloseTimeInterval(2.0f);
    alert->showWithMaskType(kSequenceBlackMask);
}
