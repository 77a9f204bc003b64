/*
 * Keeps a page index within the page count and steps it by one when a touch ends inside the
 * control.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long pages) {
    numberOfPages_ = std::max(0L, pages);
    // Clamps the index again: going from 5 pages to 2 moves page 4 to page 1.
    setCurrentPage(currentPage_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pageCount) const {
    // Three pages give 3 * 16 - 9 + 14 = 53 wide; none give zero width.
    return {pageCount > 0 ? pageCount * 16.0 - 9.0 + 14.0 : 0.0, 37};
}

void PageControl::endTrackingWithTouch(Touch* touch, const Event* event) {
    if (!touch || !pointInside(touch->locationInView(this), event))
        return;
    long before = currentPage_;
    if (touch->locationInView(this).x < bounds().size.width / 2)
        setCurrentPage(currentPage_ - 1);
    else
        setCurrentPage(currentPage_ + 1);
    // At either end the clamp leaves the page as it was, so no event is sent.
    if (currentPage_ != before)
        sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace ui
