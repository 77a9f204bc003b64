#include "app/uikit/NewFilterGuidanceViewController.h"

#include "app/shell/UserLogManager.h"
#include "app/uikit/AAMCommand.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void NewFilterGuidanceViewController::buildScene(ui::View& root) {
    bgView = backgroundView(root.bounds());
    root.addSubview(bgView);
    guidanceView = std::make_shared<ui::View>(root.bounds());
    guidanceView->setBackgroundColor(graphics::Color::clear());
    root.addSubview(guidanceView);
    finishButtonView = std::make_shared<ui::ImageView>(ui::Rect(260, 27, 56, 30));
    finishButtonView->setImage(localizedPicture("guidance_finish_frame.png"));
    guidanceView->addSubview(finishButtonView);
    finishButtonLabel = guideLabel(*guidanceView, {268, 32, 40, 20}, 14);
    finishButtonLabel->setNumberOfLines(1);
    finishInfoLabel = guideLabel(*guidanceView, {24, 64, 220, 40}, 13);
    finishInfoLabel->setTextAlignment(graphics::TextAlignment::Right);
    filterInfoLabel = guideLabel(*guidanceView, {20, 372, 280, 24}, 13);
    filterInfoLabel->setTextAlignment(graphics::TextAlignment::Center);
    std::shared_ptr<ui::Label>* tools[] = {&frameInfoLabel, &blurInfoLabel, &colorInfoLabel,
                                           &brightInfoLabel};
    for (int i = 0; i < 4; ++i) {
        *tools[i] = guideLabel(*guidanceView, {i * 80.0, 430, 80, 32}, 12);
        (*tools[i])->setTextAlignment(graphics::TextAlignment::Center);
    }
}

void NewFilterGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    bgView->setAlpha(0);
    showText(finishButtonLabel, "C_EDIT_FINISH_BUTTON");
    showText(finishInfoLabel, "C_EDIT_EDIT_GUIDANCE_FINISH_EDIT");
    showText(frameInfoLabel, "C_EDIT_EDIT_GUIDANCE_FRAME");
    showText(blurInfoLabel, "C_EDIT_EDIT_GUIDANCE_BLUR");
    showText(colorInfoLabel, "C_EDIT_EDIT_GUIDANCE_COLOR");
    showText(brightInfoLabel, "C_EDIT_EDIT_GUIDANCE_BRIGHT");
    showText(filterInfoLabel, "C_EDIT_EDIT_GUIDANCE_FILTER_SELECT");
    layoutFinishHint();
    guidanceView->setAlpha(0);
    UserLogManager::sharedManager().stamp(std::string("3950"));
}

std::vector<std::shared_ptr<AAMCommand>>
NewFilterGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(bgView), fadeIn(guidanceView)};
}

std::vector<std::shared_ptr<AAMCommand>>
NewFilterGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.2, 0.2, ui::ViewAnimationOptionCurveEaseIn)};
}

void NewFilterGuidanceViewController::layoutFinishHint() {
    finishButtonLabel->sizeToFit();
    finishButtonView->setImage(finishButtonView->image().resizableImage({3, 30, 3, 3}));
    const double labelWidth = finishButtonLabel->frame().width();
    const ui::Rect button = finishButtonView->frame();
    const double width = labelWidth > 31 ? labelWidth + 22 : button.width();
    const double x = view()->bounds().width() - width - 4;
    finishButtonView->setFrame({x, button.y(), width, button.height()});
    const ui::Rect label = finishButtonLabel->frame();
    finishButtonLabel->setFrame(
        {x + (width - labelWidth) / 2, label.y(), label.width(), label.height()});
    const ui::Rect info = finishInfoLabel->frame();
    finishInfoLabel->setFrame({info.x(), info.y(), x - info.x() + 4, info.height()});
}
