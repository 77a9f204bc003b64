/*
 * Shows one of two looks depending on on_. setUp is the centre: it picks background, icon, title
 * and colour for the state, and both awakeFromNib and setOn run it. A tap reaches it through
 * tapSelf and setOn.
 */
#include "app/uikit/LRVToggleButton.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

LRVToggleButton::LRVToggleButton() = default;

LRVToggleButton::LRVToggleButton(const graphics::Rect& frame) : ui::Button(frame) {}

void LRVToggleButton::awakeFromNib() {
    ui::Button::awakeFromNib();
    setUp();
}

void LRVToggleButton::setUp() {
    defaultSize_ = frame().size;
    graphics::Image background = on_ ? onImage() : offImage();
    setBackgroundImage(background, ui::ControlStateNormal);
    // Sizing has to come before the title, because setTitle may widen the frame and sizing
    // afterwards would undo that.
    sizeToFitWithImage(background);
    setImage(on_ ? onIconImage_ : offIconImage_, ui::ControlStateNormal);
    setTitle(on_ ? onText() : offText(), ui::ControlStateNormal);
    setTitleColor(on_ ? onTextColor() : offTextColor(), ui::ControlStateNormal);
    // The same target and action are one registration, however often this runs.
    addTarget(this, &LRVToggleButton::tapSelf, ui::ControlEventTouchUpInside);
}

void LRVToggleButton::sizeToFitWithImage(const graphics::Image& image) {
    graphics::Rect frame = this->frame();
    // Without a picture the button shrinks to zero size, until a title widens it.
    frame.size = image.empty() ? graphics::Size{} : image.size();
    setFrame(frame);
}

void LRVToggleButton::tapSelf() {
    // Going through the virtual setOn lets a subclass act on the tap too.
    if (!ignoreAutoChange_)
        setOn(!on_);
}

void LRVToggleButton::setOn(bool on) {
    on_ = on;
    setUp();
}

void LRVToggleButton::setOnImage(const graphics::Image& image) {
    // The picture is only stored here and appears when setUp next runs.
    onImage_ = image;
    defaultSize_ = image.empty() ? graphics::Size{} : image.size();
}

void LRVToggleButton::setOffImage(const graphics::Image& image) {
    offImage_ = image;
    defaultSize_ = image.empty() ? graphics::Size{} : image.size();
}

graphics::EdgeInsets LRVToggleButton::backgroundImageResizeInsets() const {
    const auto& in = backgroundImageResizeInsets_;
    if (in.top == 0 && in.left == 0 && in.bottom == 0 && in.right == 0)
        return contentEdgeInsets();
    return in;
}

void LRVToggleButton::setTitle(const std::optional<std::string>& title, unsigned forState) {
    ui::Button::setTitle(title, forState);
    if (title) {
        double width = graphics::TextLayout::sizeOfText(*title, titleLabel()->font(),
                                                        {graphics::TextLayout::unlimited, 35},
                                                        graphics::LineBreakMode::Clip)
                           .width;
        // With a default width of 100, a title of 120 and side insets of 5, the frame becomes 120
        // + 5 + 5 + 10 = 140 wide. A title of 100 or less leaves it alone.
        if (width > defaultSize_.width) {
            graphics::EdgeInsets insets = titleEdgeInsets();
            graphics::Rect frame = this->frame();
            frame.size.width = width + insets.left + insets.right + 10;
            setFrame(frame);
        }
    }
    setBackgroundImage(backgroundImageForState(forState), forState);
}

void LRVToggleButton::setBackgroundImage(const graphics::Image& image, unsigned forState) {
    // An empty picture has nothing to stretch, so it is passed on as it is.
    if (image.empty()) {
        ui::Button::setBackgroundImage(image, forState);
        return;
    }
    ui::Button::setBackgroundImage(
        image.resizableImage(backgroundImageResizeInsets(), graphics::ResizingMode::Stretch),
        forState);
}
