/*
 * Keeps a row of segments as parallel arrays of titles, images and enabled flags, with one
 * selected index beside them. Inserting and removing change the three arrays together and shift
 * the index, so the selection stays on the same segment. A finished touch is mapped to a segment
 * by dividing the width equally, and drawing uses the same division. A tap that counts stores the
 * new index before it sends value-changed, so handlers can read it.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

SegmentedControl::SegmentedControl() : Control(Rect(0, 0, 0, 29)) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items)
    : Control(Rect(0, 0, 0, 29)) {
    // Appending at the current count keeps the order of the items. The frame is sized only
    // afterwards, because its width follows from the number of segments.
    for (auto& t : items)
        insertSegmentWithTitle(t, numberOfSegments());
    Rect f = frame();
    f.size = sizeThatFits({0, 0});
    setFrame(f);
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, long atIndex, bool) {
    // An index out of range goes to the nearest end: with three segments, 10 appends and -5
    // inserts at the front.
    auto i = static_cast<std::size_t>(std::clamp(atIndex, 0L, numberOfSegments()));
    titles_.insert(titles_.begin() + i, title);
    images_.insert(images_.begin() + i, graphics::Image());
    enabled_.insert(enabled_.begin() + i, true);
    // Inserting at or before the selected segment moves it one place right: with 1 selected, an
    // insert at 1 makes it 2. No selection is -1, which is below every insert position and so
    // stays as it is.
    if (selected_ >= static_cast<long>(i))
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(long segment, bool) {
    if (segment < 0 || segment >= numberOfSegments())
        return;
    titles_.erase(titles_.begin() + segment);
    images_.erase(images_.begin() + segment);
    enabled_.erase(enabled_.begin() + segment);
    // Removing the selected segment leaves none selected instead of passing the selection to a
    // neighbour; removing an earlier one moves the index down by one.
    if (selected_ == segment)
        selected_ = kNoSegment;
    else if (selected_ > segment)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    images_.clear();
    enabled_.clear();
    selected_ = kNoSegment;
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(long segment) const {
    if (segment < 0 || segment >= numberOfSegments())
        return std::nullopt;
    return titles_[segment];
}

void SegmentedControl::setTitle(const std::string& title, long forSegmentAtIndex) {
    if (forSegmentAtIndex >= 0 && forSegmentAtIndex < numberOfSegments())
        titles_[forSegmentAtIndex] = title;
}

void SegmentedControl::setImage(const graphics::Image& image, long forSegmentAtIndex) {
    if (forSegmentAtIndex >= 0 && forSegmentAtIndex < numberOfSegments())
        images_[forSegmentAtIndex] = image;
}

graphics::Image SegmentedControl::imageForSegmentAtIndex(long segment) const {
    if (segment < 0 || segment >= numberOfSegments())
        return {};
    return images_[segment];
}

bool SegmentedControl::isEnabledForSegmentAtIndex(long segment) const {
    return segment >= 0 && segment < numberOfSegments() && enabled_[segment];
}

void SegmentedControl::setEnabled(bool enabled, long forSegmentAtIndex) {
    if (forSegmentAtIndex >= 0 && forSegmentAtIndex < numberOfSegments())
        enabled_[forSegmentAtIndex] = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // An index out of range, kNoSegment included, clears the selection.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
    setNeedsDisplay();
}

long SegmentedControl::segmentAtPoint(Point point) const {
    // The empty check must come first: it avoids a division by zero, and the clamp below needs an
    // upper bound of at least 0.
    if (titles_.empty() || !RectContainsPoint(bounds(), point))
        return kNoSegment;
    double width = bounds().size.width / titles_.size();
    if (width <= 0)
        return kNoSegment;
    // With three segments across 180 points each is 60 wide, so x = 125 gives 2. The clamp keeps a
    // rounded result at the far edge within the last segment.
    return std::clamp(static_cast<long>((point.x - bounds().origin.x) / width), 0L,
                      numberOfSegments() - 1);
}

void SegmentedControl::endTrackingWithTouch(Touch* touch, const Event*) {
    if (!touch)
        return;
    long segment = segmentAtPoint(touch->locationInView(this));
    if (segment == kNoSegment || !isEnabledForSegmentAtIndex(segment))
        return;
    // A repeated tap on the selected segment sends nothing, except in a momentary control, where
    // each tap counts.
    if (segment == selected_ && !momentary_)
        return;
    selected_ = segment;
    sendActionsForControlEvents(ControlEventValueChanged);
    // Cleared only after the action is sent, so handlers still see which segment was tapped.
    if (momentary_)
        selected_ = kNoSegment;
    setNeedsDisplay();
}

Size SegmentedControl::sizeThatFits(Size) {
    // Three segments ask for 180 by 29; an empty control still asks for the width of one.
    return {std::max(1L, numberOfSegments()) * 60.0, 29};
}

void SegmentedControl::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context || titles_.empty())
        return;
    const Rect b = bounds();
    const graphics::Color tint = tintColor().value_or(graphics::Color::rgb255(0, 122, 255));
    const double width = b.size.width / double(titles_.size());
    context->setFillColor(tint);
    context->fillRoundedRect(b, 4);
    context->setFillColor(graphics::Color::white());
    // Covering all but one point at each side with white leaves the tint fill below showing as the
    // outline.
    context->fillRoundedRect({b.origin.x + 1, b.origin.y + 1, b.size.width - 2, b.size.height - 2},
                             3);
    const graphics::Font font = graphics::Font::systemFont(13);
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        const Rect segment{b.origin.x + width * double(i), b.origin.y, width, b.size.height};
        const bool selected = long(i) == selected_;
        if (selected) {
            context->setFillColor(tint);
            context->fillRect(segment);
        } else if (i > 0) {
            // A one-point divider centred on the boundary with the previous segment. The first
            // segment needs none, since the outline already marks its left edge.
            context->setFillColor(tint);
            context->fillRect({segment.origin.x - 0.5, b.origin.y, 1, b.size.height});
        }
        const double lineHeight = graphics::TextLayout::sizeOfLine(titles_[i], font).height;
        graphics::TextLayout::draw(
            *context, titles_[i],
            {segment.origin.x, segment.origin.y + (segment.size.height - lineHeight) / 2,
             segment.size.width, lineHeight},
            font, selected ? graphics::Color::white() : tint, graphics::LineBreakMode::Clip,
            graphics::TextAlignment::Center, 1);
    }
}

}  // namespace ui
