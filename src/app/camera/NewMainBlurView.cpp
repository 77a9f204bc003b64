#include "app/camera/NewMainBlurView.h"

#include "app/shell/UserLogManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

namespace {

const char* const kButtonImages[] = {"c_edit_blur_btn_off.png", "c_edit_blur_btn_circle.png",
                                     "c_edit_blur_btn_line.png"};
const char* const kLabels[] = {"No blur", "Circle blur", "Line blur"};
constexpr double kSide = 52;

}  // namespace

NewMainBlurView::NewMainBlurView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(graphics::Color::white(0.1, 0.92));
    const double gap = (frame.size.width - 3 * kSide) / 4;
    for (long i = 0; i < 3; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({gap + i * (kSide + gap), (frame.size.height - kSide) / 2, kSide, kSide});
        button->setTag(i);
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_base.png"),
                                   ui::ControlStateNormal);
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_selected.png"),
                                   ui::ControlStateSelected);
        button->setImage(graphics::Image::named(kButtonImages[i]), ui::ControlStateNormal);
        button->setAccessibilityLabel(std::string(kLabels[i]));
        button->addTarget(this, &NewMainBlurView::pressBlurTypeButton,
                          ui::ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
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
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setSelected(i == type);
        buttons_[i]->setUserInteractionEnabled(i != type);
    }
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
