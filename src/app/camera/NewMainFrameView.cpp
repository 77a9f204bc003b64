/*
 * Offers the frame choices as a row of buttons and turns the chosen index into a picture's file
 * name. A press reads the index from the button's tag, marks the choice, stamps it and then tells
 * the delegate, while setFrameIndex called from code only marks it. The button row and the marking
 * are static helpers that the blur panel uses too, so a change to them alters both panels.
 */
#include "app/camera/NewMainFrameView.h"

#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

namespace {

// The position here is the frame index; selectedFrameFileName repeats the names and must stay in
// step.
const char* const kFrameButtonImages[] = {"c_edit_frame_btn_off", "frame01", "frame02", "frame03",
                                          "frame04"};
const char* const kFrameLabels[] = {"No frame", "Frame 1", "Frame 2", "Frame 3", "Frame 4"};
constexpr double kSide = 52;

}  // namespace

NewMainFrameView::NewMainFrameView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log)
    : ui::View(frame), log_(std::move(log)) {
    std::vector<graphics::Image> images;
    for (const char* name : kFrameButtonImages) {
        // The frames themselves, drawn small: 40 points at two pixels a point.
        auto picture = graphics::Image::named(std::string(name) + ".png");
        // An empty picture is not resized but is still added below, so the tags of the buttons
        // after it stay right.
        if (!picture.empty()) {
            picture = picture.resized(80, 80, graphics::InterpolationQuality::High);
            picture.setScale(2);
        }
        images.push_back(picture);
    }
    buttons_ = choiceButtons(*this, images, {std::begin(kFrameLabels), std::end(kFrameLabels)});
    for (const auto& button : buttons_)
        button->addTarget(this, &NewMainFrameView::pressFrameButton, ui::ControlEventTouchUpInside);
    // Marks "No frame" without a stamp or a call to the delegate.
    setFrameIndex(0);
}

std::vector<std::shared_ptr<ui::Button>> NewMainFrameView::choiceButtons(
    ui::View& panel, const std::vector<graphics::Image>& images,
    const std::vector<std::string>& labels) {
    // Opaque: the filter strip lies under the panel, and its names must not show through.
    panel.setBackgroundColor(graphics::Color::white(0.1));
    const auto size = panel.bounds().size;
    const double count = static_cast<double>(images.size());
    // Equal gaps go between the buttons and at both ends. Five buttons in a 320-point panel leave
    // (320 - 260) / 6 = 10, so they start at 10, 72, 134, 196 and 258.
    const double gap = (size.width - count * kSide) / (count + 1);
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({gap + static_cast<double>(i) * (kSide + gap), (size.height - kSide) / 2,
                          kSide, kSide});
        // Both panels' press handlers read this tag back as the choice.
        button->setTag(static_cast<long>(i));
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_base.png"),
                                   ui::ControlStateNormal);
        button->setBackgroundImage(graphics::Image::named("c_edit_frame_btn_selected.png"),
                                   ui::ControlStateSelected);
        button->setImage(images[i], ui::ControlStateNormal);
        // Images beyond the last label get a button without an accessibility label.
        if (i < labels.size())
            button->setAccessibilityLabel(labels[i]);
        panel.addSubview(button);
        buttons.push_back(button);
    }
    return buttons;
}

// Goes over the whole row, so the earlier choice becomes pressable again. An index past the end
// leaves no button selected and all of them pressable.
void NewMainFrameView::markChoice(const std::vector<std::shared_ptr<ui::Button>>& buttons,
                                  unsigned index) {
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setSelected(k == index);
        buttons[k]->setUserInteractionEnabled(k != index);
    }
}

void NewMainFrameView::setFrameIndex(unsigned index) {
    frameIndex_ = index;
    markChoice(buttons_, index);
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
        // Covers 0 and any index above 4.
        default:
            return std::nullopt;
    }
}

void NewMainFrameView::pressFrameButton(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    // The index is stored before the stamp and the delegate call, since both use the new value.
    setFrameIndex(static_cast<unsigned>(sender->tag()));
    log_->stamp(UsageEvent::EditorFrameTypeTapped, Json{{"type", std::to_string(frameIndex_)}});
    if (auto delegate = delegate_.lock())
        delegate->frameMenuViewDidChangeIndex(*this);
}
