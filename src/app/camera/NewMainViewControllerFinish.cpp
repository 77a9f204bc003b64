// The edit screen's way out: Finish (the full render, the save to the photo library and
// the share screen), the save before an incentive prompt leaves, and Back.

#include "app/camera/NewMainViewController.h"
#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"

namespace {

// The saved notice's mask and the prompts' black mask.
constexpr unsigned long kBlackMask = 1;

}  // namespace

std::string NewMainViewController::selectedFilterName() const {
    const auto& selected = renderSession_->selected();
    return selected && selected->filter ? selected->filter->displayName().value_or("")
                                        : std::string();
}

void NewMainViewController::pressFinishButton() {
    UserLogManager::sharedManager().stamp(UsageEvent::EditorSaveTapped);
    if (!LRVAlbumLibraryManager::sharedManager().isAccessable()) {
        accessAlbumLibraryDenied();
        return;
    }
    if (LRVAccountManager::currentAccount().isROMUser()) {
        Rovinel::setSource("10");
        Rovinel::userDidSignificantEvent(true);
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
    gotoShareViewController();
}

void NewMainViewController::gotoShareViewController() {
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    editImageWithSelection([weak](const graphics::Image& image) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->editedImage_ = image;
        screen->isProcessingSavePhoto_ = true;
        LRVAlbumLibraryManager::sharedManager().saveImage(image);
        LRVUserLogAttribute::countUpSave();
    });
}

void NewMainViewController::editImageWithOriginalImage(
    const graphics::Image& image, const ui::IndexPath& indexPath,
    std::function<void(const graphics::Image&)> completeHandler) {
    renderSession_->renderFinal(image, choiceOfIndexPath(indexPath), std::move(completeHandler));
}

void NewMainViewController::editImageWithSelection(
    std::function<void(const graphics::Image&)> completeHandler) {
    renderSession_->renderFinal(originalImage(),
                                renderSession_->selected().value_or(EditRenderSession::Choice{}),
                                std::move(completeHandler));
}

void NewMainViewController::saveImage(std::function<void()> block) {
    if (AssetsLibraryHelper::isNotAuthorized()) {
        ui::ProgressOverlay::dismiss();
        popupWarningOnNoAccessToLocalLibrary();
        return;
    }
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    editImageWithSelection([weak, block](const graphics::Image& image) {
        AssetsLibraryHelper::writeImageToSavedPhotosAlbum(
            image, [weak, block](const std::optional<std::string>&,
                                 const std::optional<foundation::Error>& error) {
                auto screen = weak.lock();
                const std::string name = screen ? screen->selectedFilterName() : std::string();
                UserLogManager::sharedManager().stamp(
                    UsageEvent::EditorSaved,
                    Json{{"filter_type", name}, {"done_flg", error ? "0" : "1"}});
                if (block)
                    block();
            });
    });
}

void NewMainViewController::succeedToSaveImageToAlbumLibraryWithURL(const std::string&) {
    ui::ProgressOverlay::dismiss();
    if (!isProcessingSavePhoto_)
        return;
    isProcessingSavePhoto_ = false;
    UserLogManager::sharedManager().stamp(
        UsageEvent::EditorSaved, Json{{"filter_type", selectedFilterName()}, {"done_flg", "1"}});
    auto notice = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("C_POST_SAVED"));
    notice->setTopImage(graphics::Image::named("c_alert_save_icon_check.png"));
    notice->setBackgroundImageName(std::string("c_alert_save_bg.png"));
    notice->setBackgroundImageResizableInsets({6, 6, 6, 6});
    notice->setMessageAlign(static_cast<long>(ui::TextAlignment::Center));
    notice->setMessageColor(graphics::Color::white());
    notice->setMessageFont(graphics::Font::boldSystemFont(18));
    notice->setCloseTimeInterval(0.3f);
    notice->showWithMaskType(kBlackMask);
    view()->setUserInteractionEnabled(true);
    auto storyboard = ui::Storyboard::storyboardWithName(ShareHandOvers::kStoryboardName);
    auto share =
        storyboard
            ? storyboard->instantiateViewControllerWithIdentifier(ShareHandOvers::kShareIdentifier)
            : nullptr;
    if (!share || !ScreenHandOver::give(*share, SharePhotoHandOver{editedImage_}))
        return;
    if (auto navigation = navigationController())
        navigation->pushViewController(share, true);
}

void NewMainViewController::failedToSaveImageToAlbumLibraryWithError(const foundation::Error&) {
    ui::ProgressOverlay::dismiss();
    popupWarningOnNoAccessToLocalLibrary();
    if (isProcessingSavePhoto_) {
        isProcessingSavePhoto_ = false;
        UserLogManager::sharedManager().stamp(
            UsageEvent::EditorSaved,
            Json{{"filter_type", selectedFilterName()}, {"done_flg", "0"}});
    }
}

void NewMainViewController::accessAlbumLibraryDenied() {
    ui::ProgressOverlay::dismiss();
    popupWarningOnNoAccessToLocalLibrary();
}

void NewMainViewController::popupWarningOnNoAccessToLocalLibrary() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO"));
    alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(kBlackMask);
    view()->setUserInteractionEnabled(true);
}

void NewMainViewController::pressBackButton() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_RETAKE_ATTENTION"));
    alert->addCancelButtonWithTitle(
        foundation::localizedString("ALERT_CANCEL_BUTTON_RETAKE_ATTENTION"), nullptr);
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION"),
        [weak](KVTCustomAlertView&) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
            screen->setOriginalImage({});
            UserLogManager::sharedManager().stamp(UsageEvent::EditorBackTapped);
        });
    alert->showWithMaskType(kBlackMask);
}
