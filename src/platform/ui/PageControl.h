#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

namespace ui {

// Dots for pages. A tap on the left or right half moves one page and sends
// value-changed.
class PageControl : public Control {
  public:
    PageControl();
    explicit PageControl(const Rect& frame);

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) {
        hidesForSinglePage_ = hides;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const std::optional<graphics::Color>& c) {
        tint_ = c;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& currentPageIndicatorTintColor() const {
        return currentTint_;
    }
    void setCurrentPageIndicatorTintColor(const std::optional<graphics::Color>& c) {
        currentTint_ = c;
        setNeedsDisplay();
    }

    Size sizeForNumberOfPages(long pageCount) const;
    Size sizeThatFits(Size size) override { return sizeForNumberOfPages(numberOfPages_); }
    void endTrackingWithTouch(Touch* touch, const Event* event) override;

  private:
    long numberOfPages_ = 0;
    long currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<graphics::Color> tint_;
    std::optional<graphics::Color> currentTint_;
};

}  // namespace ui
