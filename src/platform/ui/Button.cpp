/*
 * Implements a button that keeps titles, colours and images per control state and shows those of
 * the current state in a label and an image view. The content setters store a value and call
 * updateContent, which looks up the entries for the current state, copies them into the two
 * subviews and requests layout. layoutSubviews then insets the bounds and places image and title
 * side by side as one aligned pair. Background images are handled apart: setting one just requests
 * a redraw.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

// Fills the caller's two members through the references, so that both constructors build the same
// subviews. They start hidden, and updateContent reveals whichever has content.
void makeSubviews(Button& button, std::shared_ptr<Label>& label,
                  std::shared_ptr<ImageView>& image) {
    label = std::make_shared<Label>();
    label->setFont(graphics::Font::systemFont(graphics::Font::buttonFontSize()));
    label->setTextColor(graphics::Color::white());
    label->setLineBreakMode(LineBreakMode::TruncateMiddle);
    label->setHidden(true);
    image = std::make_shared<ImageView>();
    image->setContentMode(ContentMode::ScaleAspectFit);
    image->setHidden(true);
    // Added before the label, so the title lies over the image where they overlap.
    button.addSubview(image);
    button.addSubview(label);
}

}  // namespace

Button::Button() {
    makeSubviews(*this, titleLabel_, imageView_);
}

Button::Button(const Rect& frame) : Control(frame) {
    makeSubviews(*this, titleLabel_, imageView_);
}

// Types other than Custom get blue title colours and a 15 point font; a custom button keeps the
// white text and the font from makeSubviews.
std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto button = std::make_shared<Button>();
    button->type_ = type;
    if (type != ButtonType::Custom) {
        auto blue = graphics::Color(0, 122 / 255.0, 1);
        button->titleColors_[ControlStateNormal] = blue;
        button->titleColors_[ControlStateHighlighted] = blue.withAlpha(0.2);
        button->titleColors_[ControlStateDisabled] = graphics::Color::white(0.5, 0.5);
        button->titleLabel_->setFont(graphics::Font::systemFont(15));
    }
    // The colours were written straight into the map, bypassing setTitleColor, so the label has to
    // be refreshed here.
    button->updateContent();
    return button;
}

// Tries the exact state, then the selected state if its bit is set, then the normal state. A
// selected and highlighted button with no entry for that combination therefore uses the selected
// entry; an entry for highlighted alone is not considered.
template <class V>
std::optional<V> Button::lookup(const std::map<unsigned, V>& values, unsigned state) {
    auto it = values.find(state);
    if (it != values.end())
        return it->second;
    if (state & ControlStateSelected) {
        it = values.find(ControlStateSelected);
        if (it != values.end())
            return it->second;
    }
    it = values.find(ControlStateNormal);
    if (it != values.end())
        return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::optional<std::string>& title, unsigned forState) {
    // An absent title is stored as an entry, not erased. It stops the fallback in lookup, so a
    // state can show no title although the normal state has one.
    titles_[forState] = title;
    updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    auto v = lookup(titles_, state);
    // Two levels of optional: the outer one tells whether an entry was found, the inner one
    // whether that entry holds a title.
    return v ? *v : std::nullopt;
}

void Button::setAttributedTitle(const std::optional<graphics::AttributedString>& title,
                                unsigned forState) {
    attributedTitles_[forState] = title;
    updateContent();
}

std::optional<graphics::AttributedString> Button::attributedTitleForState(unsigned state) const {
    auto v = lookup(attributedTitles_, state);
    return v ? *v : std::nullopt;
}

void Button::setTitleColor(const std::optional<graphics::Color>& color, unsigned forState) {
    if (color)
        titleColors_[forState] = *color;
    else
        titleColors_.erase(forState);
    updateContent();
}

std::optional<graphics::Color> Button::titleColorForState(unsigned state) const {
    return lookup(titleColors_, state);
}

void Button::setTitleShadowColor(const std::optional<graphics::Color>& color, unsigned forState) {
    if (color)
        titleShadowColors_[forState] = *color;
    else
        titleShadowColors_.erase(forState);
    updateContent();
}

std::optional<graphics::Color> Button::titleShadowColorForState(unsigned state) const {
    return lookup(titleShadowColors_, state);
}

void Button::setImage(const graphics::Image& image, unsigned forState) {
    // An empty image removes the entry, so imageForState falls back to another state's image.
    if (image.empty())
        images_.erase(forState);
    else
        images_[forState] = image;
    updateContent();
}

graphics::Image Button::imageForState(unsigned state) const {
    return lookup(images_, state).value_or(graphics::Image());
}

void Button::setBackgroundImage(const graphics::Image& image, unsigned forState) {
    if (image.empty())
        backgroundImages_.erase(forState);
    else
        backgroundImages_[forState] = image;
    // The background takes no part in placing the title and image, so a redraw is enough.
    setNeedsDisplay();
}

graphics::Image Button::backgroundImageForState(unsigned state) const {
    return lookup(backgroundImages_, state).value_or(graphics::Image());
}

void Button::stateDidChange() {
    updateContent();
    Control::stateDidChange();
}

// Must run after each change to the state or to the maps it reads, because the subviews hold
// copies of the values.
void Button::updateContent() {
    unsigned s = state();
    auto attributed = attributedTitleForState(s);
    // An attributed title takes precedence over a plain one, even when the plain one is set for
    // this exact state and the attributed one is found by fallback.
    if (attributed) {
        titleLabel_->setAttributedText(attributed);
    } else {
        titleLabel_->setText(titleForState(s));
    }
    // With no colour found, the label's colour is left alone, which is how a custom button keeps
    // its initial white.
    if (auto color = titleColorForState(s))
        titleLabel_->setTextColor(*color);
    titleLabel_->setShadowColor(titleShadowColorForState(s));
    // Has to follow the text assignment above. A hidden label also makes titleSize return zero, so
    // the image is then aligned by itself.
    titleLabel_->setHidden(!titleLabel_->text() || titleLabel_->text()->empty());
    auto image = imageForState(s);
    imageView_->setImage(image);
    imageView_->setHidden(image.empty());
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    if (titleLabel_->isHidden())
        return {0, 0};
    return titleLabel_->sizeThatFits(Size{0, 0});
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return EdgeInsetsInsetRect(bounds, contentEdgeInsets_);
}

namespace {

// Returns the left edge for something of the given width. In content starting at 0 and 100 wide, a
// width of 70 gives 0 for left, 30 for right and 15 for centre. Fill is placed like left; nothing
// is stretched here.
double alignedX(ContentHorizontalAlignment a, const Rect& content, double width) {
    switch (a) {
        case ContentHorizontalAlignment::Left:
        case ContentHorizontalAlignment::Fill:
            return content.origin.x;
        case ContentHorizontalAlignment::Right:
            return content.origin.x + content.size.width - width;
        case ContentHorizontalAlignment::Center:
            break;
    }
    return content.origin.x + (content.size.width - width) / 2;
}

double alignedY(ContentVerticalAlignment a, const Rect& content, double height) {
    switch (a) {
        case ContentVerticalAlignment::Top:
        case ContentVerticalAlignment::Fill:
            return content.origin.y;
        case ContentVerticalAlignment::Bottom:
            return content.origin.y + content.size.height - height;
        case ContentVerticalAlignment::Center:
            break;
    }
    return content.origin.y + (content.size.height - height) / 2;
}

}  // namespace

namespace {

// Where one of the pair goes: image and title stand side by side, `pairWidth` wide together,
// aligned in `region` (the content rectangle less that item's own insets); the item starts
// `lead` points into the pair.
Rect placeInPair(ContentHorizontalAlignment h, ContentVerticalAlignment v, const Rect& region,
                 double pairWidth, double lead, Size size) {
    return {alignedX(h, region, pairWidth) + lead, alignedY(v, region, size.height), size.width,
            size.height};
}

// The picture keeps its own size, and shrinks (keeping its shape) only where it does not fit.
Size fittedImageSize(Size picture, const Rect& region) {
    // Insets larger than the content would make the room negative, so it is clamped to zero.
    const double roomW = std::max(0.0, region.size.width);
    const double roomH = std::max(0.0, region.size.height);
    if (picture.width <= roomW && picture.height <= roomH)
        return picture;
    // The smaller ratio wins, so both sides fit: 40 by 20 in a room of 20 by 20 scales by 0.5 to
    // 20 by 10. The tests for zero avoid a division by zero.
    const double scale = std::min(picture.width > 0 ? roomW / picture.width : 1.0,
                                  picture.height > 0 ? roomH / picture.height : 1.0);
    return {picture.width * scale, picture.height * scale};
}

}  // namespace

// Sizes the image first and gives the title the rest. In content 100 wide without insets, an image
// 30 wide leaves 70, so a title of 90 is cut to 70 and one of 40 keeps its width. Both rect
// methods use this, so they agree on the pair's width.
Button::PairSizes Button::pairSizesForContentRect(const Rect& content) const {
    PairSizes sizes;
    if (auto img = currentImage(); !img.empty()) {
        sizes.image = fittedImageSize({img.pointWidth(), img.pointHeight()},
                                      EdgeInsetsInsetRect(content, imageEdgeInsets_));
    }
    sizes.title = titleSize();
    const Rect region = EdgeInsetsInsetRect(content, titleEdgeInsets_);
    // The title takes what the image leaves; a label that shrinks its font keeps its own
    // width when nothing is left, so that it can still be measured.
    const double room = std::max(0.0, region.size.width - sizes.image.width);
    if (!(titleLabel_->adjustsFontSizeToFitWidth() && room <= 0))
        sizes.title.width = std::min(sizes.title.width, room);
    sizes.title.height = std::min(sizes.title.height, std::max(0.0, region.size.height));
    return sizes;
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    const auto [is, ts] = pairSizesForContentRect(content);
    return placeInPair(contentHorizontalAlignment(), contentVerticalAlignment(),
                       EdgeInsetsInsetRect(content, imageEdgeInsets_), is.width + ts.width, 0, is);
}

// The title starts one image width into the pair. With content 100 wide, an image of 30 and a
// title of 40, the centred pair starts at 15 and the title at 45. A left title inset of 10 narrows
// the title's region alone and moves the title to 50, while the image stays at 15.
Rect Button::titleRectForContentRect(const Rect& content) const {
    const auto [is, ts] = pairSizesForContentRect(content);
    return placeInPair(contentHorizontalAlignment(), contentVerticalAlignment(),
                       EdgeInsetsInsetRect(content, titleEdgeInsets_), is.width + ts.width,
                       is.width, ts);
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    // The content insets are applied once here; the image and title insets are applied later,
    // inside the rect methods.
    Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// A label set on the view itself comes first, then a non-empty attributed title, then the plain
// title.
std::optional<std::string> Button::accessibilityLabel() const {
    if (auto label = View::accessibilityLabel())
        return label;
    if (auto attributed = attributedTitleForState(state()); attributed && !attributed->empty())
        return attributed->string();
    return currentTitle();
}

// Ignores the proposed size, and leaves the image and title insets out of the result. An image of
// 20 by 20, a title of 60 by 18 and content insets of 10 on each side give 100 by 40.
Size Button::sizeThatFits(Size) {
    auto img = currentImage();
    auto bg = currentBackgroundImage();
    Size ts = titleSize();
    double w = img.pointWidth() + ts.width + contentEdgeInsets_.left + contentEdgeInsets_.right;
    double h =
        std::max(img.pointHeight(), ts.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    // The background image sets a minimum and gets no insets: one of 120 by 30 turns 100 by 40
    // into 120 by 40.
    w = std::max(w, bg.pointWidth());
    h = std::max(h, bg.pointHeight());
    return {w, h};
}

}  // namespace ui
