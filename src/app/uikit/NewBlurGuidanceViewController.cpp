#include "app/uikit/NewBlurGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void NewBlurGuidanceViewController::buildScene(ui::View& root) {
    bgView = backgroundView(root.bounds());
    root.addSubview(bgView);
    guidanceView = std::make_shared<ui::View>(root.bounds());
    guidanceView->setBackgroundColor(graphics::Color::clear());
    root.addSubview(guidanceView);
    guideImageView = std::make_shared<ui::ImageView>(ui::Rect(100, 180, 120, 120));
    guideImageView->setImage(localizedPicture("guidance_blur_guide.png"));
    guidanceView->addSubview(guideImageView);
    leftLabel = guideLabel(*guidanceView, {16, 316, 136, 44}, 13);
    rightLabel = guideLabel(*guidanceView, {168, 316, 136, 44}, 13);
    leftLabel->setTextAlignment(graphics::TextAlignment::Center);
    rightLabel->setTextAlignment(graphics::TextAlignment::Center);
}

void NewBlurGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    bgView->setAlpha(0);
    guidanceView->setAlpha(0);
    showText(leftLabel, "C_EDIT_EDIT_GUIDANCE_BLUR_POSITION");
    showText(rightLabel, "C_EDIT_EDIT_GUIDANCE_BLUR_SIZE");
    UserLogManager::sharedManager().stamp(UsageEvent::EditorBlurGuidanceShown);
}

std::vector<std::shared_ptr<AAMCommand>> NewBlurGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(bgView), fadeIn(guidanceView)};
}

std::vector<std::shared_ptr<AAMCommand>> NewBlurGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.2, 0.2, ui::ViewAnimationOptionCurveEaseIn)};
}
