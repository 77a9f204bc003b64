#include "app/camera/NewMainFrameView.h"

#include "app/shell/UserLogManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

namespace {

const char* const kButtonImages[] = {"c_edit_frame_btn_off", "frame01", "frame02", "frame03",
                                     "frame04"};
const char* const kLabels[] = {"No frame", "Frame 1", "Frame 2", "Frame 3", "Frame 4"};
constexpr double kSide = 52;

}  // namespace

NewMainFrameView::NewMainFrameView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(graphics::Color::white(0.1, 0.92));
    const double gap = (frame.size.width - 5 * kSide) / 6;
    for (long i = 0; i < 5; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({gap + i * (kSide + gap), (frame.size.height - kSide) / 2, kSide, kSide});
        button->setTag(i);
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_base.png"),
                                   ui::ControlStateNormal);
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_selected.png"),
                                   ui::ControlStateSelected);
        // The frames themselves, drawn small: 40 points at two pixels a point.
        auto picture = graphics::Image::named(std::string(kButtonImages[i]) + ".png");
        if (!picture.empty()) {
            picture = picture.resized(80, 80, graphics::InterpolationQuality::High);
            picture.setScale(2);
        }
        button->setImage(picture, ui::ControlStateNormal);
        button->setAccessibilityLabel(std::string(kLabels[i]));
        button->addTarget(this, &NewMainFrameView::pressFrameButton, ui::ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    setFrameIndex(0);
}

void NewMainFrameView::setFrameIndex(unsigned index) {
    frameIndex_ = index;
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        buttons_[k]->setSelected(k == index);
        buttons_[k]->setUserInteractionEnabled(k != index);
    }
}

std::optional<std::string> NewMainFrameView::selectedFrameFileName() const {
    switch (frameIndex_) {
        case 1:
            return "frame01.png";
        case 2:
            return "frame02.png";
        case 3:
            return "frame03.png";
        case 4:
            return "frame04.png";
        default:
            return std::nullopt;
    }
}

void NewMainFrameView::pressFrameButton(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    setFrameIndex(static_cast<unsigned>(sender->tag()));
    UserLogManager::sharedManager().stamp(std::string("4420"),
                                          Json{{"type", std::to_string(frameIndex_)}});
    if (auto delegate = delegate_.lock())
        delegate->frameMenuViewDidChangeIndex(*this);
}
