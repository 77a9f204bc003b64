#include "app/uikit/NewFilterGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The scene lies over the edit screen (its status bar hidden), so its parts point at the
// screen's own: the finish hint frames the finish button of the top bar, the strip's hint sits
// above the strip, and each tool's name sits in the gap between the strip and the menu bar,
// over its button (frame, blur, RGB, colour sliders: a quarter of the width each).
namespace {
constexpr double kMenuBarHeight = 50;
constexpr double kToolLabelHeight = 32;
constexpr double kToolLabelGap = 4;
}  // namespace

void NewFilterGuidanceViewController::buildScene(ui::View& root) {
    const double width = root.bounds().width();
    const double height = root.bounds().height();
    bgView = backgroundView(root.bounds());
    root.addSubview(bgView);
    guidanceView = std::make_shared<ui::View>(root.bounds());
    guidanceView->setBackgroundColor(graphics::Color::clear());
    guidanceView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                      ui::ViewAutoresizingFlexibleHeight);
    root.addSubview(guidanceView);
    // Around the finish button (y 6, 32 high) with 3 points to spare above and below.
    finishButtonView = std::make_shared<ui::ImageView>(ui::Rect(width - 60, 3, 56, 38));
    finishButtonView->setImage(localizedPicture("guidance_finish_frame.png"));
    guidanceView->addSubview(finishButtonView);
    finishButtonLabel = guideLabel(*guidanceView, {width - 52, 12, 40, 20}, 14);
    finishButtonLabel->setNumberOfLines(1);
    finishInfoLabel = guideLabel(*guidanceView, {24, 52, 220, 40}, 13);
    finishInfoLabel->setTextAlignment(graphics::TextAlignment::Right);
    filterInfoLabel = guideLabel(*guidanceView, {20, 348, width - 40, 24}, 13);
    filterInfoLabel->setTextAlignment(graphics::TextAlignment::Center);
    std::shared_ptr<ui::Label>* tools[] = {&frameInfoLabel, &blurInfoLabel, &colorInfoLabel,
                                           &brightInfoLabel};
    const double toolWidth = width / 4;
    const double toolY = height - kMenuBarHeight - kToolLabelGap - kToolLabelHeight;
    for (int i = 0; i < 4; ++i) {
        *tools[i] =
            guideLabel(*guidanceView, {i * toolWidth, toolY, toolWidth, kToolLabelHeight}, 12);
        (*tools[i])->setTextAlignment(graphics::TextAlignment::Center);
        (*tools[i])->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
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
    // The OK button stands over the photo, clear of the strip and the tools it explains.
    if (auto ok = okButton()) {
        const double width = view()->bounds().width();
        ok->setFrame({(width - 120) / 2, 200, 120, 40});
        ok->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                ui::ViewAutoresizingFlexibleRightMargin);
    }
    guidanceView->setAlpha(0);
    UserLogManager::sharedManager().stamp(UsageEvent::EditorFilterGuidanceShown);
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
    finishButtonLabel->setFrame({x + (width - labelWidth) / 2,
                                 button.y() + (button.height() - label.height()) / 2, label.width(),
                                 label.height()});
    const ui::Rect info = finishInfoLabel->frame();
    finishInfoLabel->setFrame({info.x(), info.y(), x - info.x() + 4, info.height()});
}
