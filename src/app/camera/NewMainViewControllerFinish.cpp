// The edit screen's side of its prompts and its way out, as its flow decides them: the full
// render, the share screen, back to the camera, the sign-up flow and leaving the camera
// scene for an incentive.

#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/NewMainViewController.h"
#include "app/filters/LirvaneFilter.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

// Three things must hold for a name to come back: something is selected, its filter pointer is
// set, and that filter has a display name.
std::string NewMainViewController::selectedFilterName() const {
    const auto& selected = renderSession_->selected();
    return selected && selected->filter ? selected->filter->displayName().value_or("")
                                        : std::string();
}

// The index path is resolved here, at the call, so the render need not be of the strip's current
// selection.
void NewMainViewController::editImageWithOriginalImage(
    const graphics::Image& image, const ui::IndexPath& indexPath,
    std::function<void(const graphics::Image&)> completeHandler) {
    renderSession_->renderFinal(image, choiceOfIndexPath(indexPath), std::move(completeHandler));
}

void NewMainViewController::editImageWithSelection(
    std::function<void(const graphics::Image&)> completeHandler) {
    // With nothing selected an empty choice is rendered, so the handler is still handed on rather
    // than dropped.
    renderSession_->renderFinal(originalImage(),
                                renderSession_->selected().value_or(EditRenderSession::Choice{}),
                                std::move(completeHandler));
}

// `isProcessingSavePhoto` reads this same flag, so turning touches off also makes the screen
// report that a save is running.
void NewMainViewController::setTouchable(bool touchable) {
    view()->setUserInteractionEnabled(touchable);
}

void NewMainViewController::pushShareViewController(const graphics::Image& photo) {
    auto storyboard = ui::Storyboard::storyboardWithName(ShareHandOvers::kStoryboardName);
    auto share =
        storyboard
            ? storyboard->instantiateViewControllerWithIdentifier(ShareHandOvers::kShareIdentifier)
            : nullptr;
    // The photo is handed over before the push; if the storyboard, the screen or the hand-over
    // fails, nothing is pushed.
    if (!share || !ScreenHandOver::give(*share, SharePhotoHandOver{photo}))
        return;
    if (auto navigation = navigationController())
        navigation->pushViewController(share, true);
}

void NewMainViewController::discardAndGoBack() {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    // The photo is replaced by an empty image even when there was no navigation controller to pop.
    setOriginalImage({});
}

void NewMainViewController::transScreenTimeLineForIncentive() {
    // Under any other kind of navigation controller, or none, the cast gives null and the screen
    // stays where it is.
    if (auto camera =
            std::dynamic_pointer_cast<LRVCameraNavigationController>(navigationController()))
        camera->close();
}

void NewMainViewController::transScreenSearchFriendsForIncentive() {
    if (auto camera =
            std::dynamic_pointer_cast<LRVCameraNavigationController>(navigationController()))
        camera->closeWithTabIndex(3);
}

void NewMainViewController::showSignUp(long code, std::function<void()> then) {
    // The sign-up flow knows where it was opened from: the editor.
    constexpr long kPreviousViewType = 3;
    auto self = this->self<NewMainViewController>();
    // These two codes double as the registration type, so 4 opens a type 4 flow. If no flow comes
    // back, nothing opens and `then` is not called here; other codes take the general sign-up
    // below.
    if (code == 4 || code == 5) {
        if (auto flow =
                LRVRegistrationNavigationController::registrationNavigationControllerWithType(
                    static_cast<unsigned>(code)))
            LRVRegistrationNavigationController::showWithNavigationController(
                flow, self, kPreviousViewType, std::move(then));
        return;
    }
    LRVRegistrationNavigationController::showFromViewController(self, kPreviousViewType,
                                                                std::move(then));
}
