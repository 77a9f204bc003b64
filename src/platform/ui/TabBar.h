#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace ui {

// The bar of tabs at the bottom of a tab bar controller.
class TabBar : public View {
  public:
    static constexpr double kHeight = 49.0;

    TabBar();
    explicit TabBar(const Rect& frame);

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(const std::vector<std::shared_ptr<TabBarItem>>& items) {
        items_ = items;
        setNeedsDisplay();
    }
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_; }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
        selected_ = item;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(const std::optional<graphics::Color>& color) { barTintColor_ = color; }
    const graphics::Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const graphics::Image& image) { backgroundImage_ = image; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // A tap on the item at `index` (what the user's tap does).
    void selectItemAtIndex(long index);
    void setOnSelect(std::function<void(long)> onSelect) { onSelect_ = std::move(onSelect); }

    void touchesEnded(const TouchSet& touches, const Event* event) override;

  private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selected_;
    std::optional<graphics::Color> barTintColor_;
    graphics::Image backgroundImage_;
    bool translucent_ = true;
    std::function<void(long)> onSelect_;
};

}  // namespace ui
