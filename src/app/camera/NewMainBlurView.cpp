#include "app/camera/NewMainBlurView.h"

#include "app/camera/NewMainFrameView.h"
#include "app/shell/UserLogManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

namespace {

const char* const kBlurButtonImages[] = {"c_edit_blur_btn_off.png", "c_edit_blur_btn_circle.png",
                                         "c_edit_blur_btn_line.png"};
const char* const kBlurLabels[] = {"No blur", "Circle blur", "Line blur"};

}  // namespace

NewMainBlurView::NewMainBlurView(const ui::Rect& frame) : ui::View(frame) {
    std::vector<graphics::Image> images;
    for (const char* name : kBlurButtonImages)
        images.push_back(graphics::Image::named(name));
    buttons_ = NewMainFrameView::choiceButtons(*this, images,
                                               {std::begin(kBlurLabels), std::end(kBlurLabels)});
    for (const auto& button : buttons_)
        button->addTarget(this, &NewMainBlurView::pressBlurTypeButton,
                          ui::ControlEventTouchUpInside);
    initBlurParamters();
}

void NewMainBlurView::initBlurParamters() {
    blurSize_ = 2.0f;
    blurRadius_ = 0.25f;
    blurPoint_ = {0.5, 0.5};
    blurAngle_ = 0;
    blurWidth_ = 0.09375f;
    setBlurType(0);
}

void NewMainBlurView::setBlurType(unsigned type) {
    blurType_ = type;
    NewMainFrameView::markChoice(buttons_, type);
    if (auto delegate = delegate_.lock())
        delegate->applyBlurEffect(type);
    UserLogManager::sharedManager().stamp(std::string("4390"),
                                          Json{{"type", std::to_string(type)}});
    auto& defaults = UserDefaultManager::sharedManager();
    if (type != 0 && !defaults.getBoolValueForKey("KEY_SHOW_GUIDANCE_BLUR")) {
        defaults.setBoolValue(true, "KEY_SHOW_GUIDANCE_BLUR");
        GuidanceManager::sharedManager().showGuidanceWithType(4);
    }
}

void NewMainBlurView::pressBlurTypeButton(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        setBlurType(static_cast<unsigned>(sender->tag()));
}

void NewMainBlurView::setBlurMenuDispFlg(bool armed) {
    blurMenuDispFlg_ = armed;
    blurMoveLogFlg_ = blurScailLogFlg_ = blurRotateLogFlg_ = armed;
}

void NewMainBlurView::setTapRecognizerEnabled(bool enabled) {
    tapRecognizerEnabled_ = enabled;
}
