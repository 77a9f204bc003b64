#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

// A bar of items: custom views placed from the left, flexible spaces sharing what is
// left, items without a view shown as buttons.
class Toolbar : public View {
  public:
    static constexpr double kHeight = 44.0;

    Toolbar();
    explicit Toolbar(const Rect& frame);

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool animated = false);
    const std::optional<graphics::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(const std::optional<graphics::Color>& color) { barTintColor_ = color; }
    // The view shown for each item, in order (null for spaces).
    const std::vector<std::shared_ptr<View>>& itemViews() const { return views_; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) override { return {size.width > 0 ? size.width : 320, kHeight}; }

  private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> views_;
    std::optional<graphics::Color> barTintColor_;
};

}  // namespace ui
