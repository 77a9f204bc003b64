#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

namespace ui {

class Label;
class NavigationItem;

enum class BarMetrics { Default, LandscapePhone };

// The look of a bar's title.
struct TitleTextAttributes {
    std::optional<graphics::Font> font;
    std::optional<graphics::Color> color;
    std::optional<graphics::Color> shadowColor;
    std::optional<Size> shadowOffset;
    bool operator==(const TitleTextAttributes&) const = default;
};

// The bar at the top of a navigation controller: shows the top item's title (or title
// view) and bar items, and a back button when there is an item below and the top one
// has no left item.
class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44.0;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(const std::vector<std::shared_ptr<NavigationItem>>& items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const {
        return items_.empty() ? nullptr : items_.back();
    }
    std::shared_ptr<NavigationItem> backItem() const;
    // Called when the back button is pressed.
    void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }

    const TitleTextAttributes& titleTextAttributes() const { return titleTextAttributes_; }
    void setTitleTextAttributes(const TitleTextAttributes& attributes);
    double titleVerticalPositionAdjustmentForBarMetrics(BarMetrics metrics) const {
        return titleAdjustment_;
    }
    void setTitleVerticalPositionAdjustment(double adjustment, BarMetrics forBarMetrics);
    graphics::Image backgroundImageForBarMetrics(BarMetrics metrics) const {
        return backgroundImage_;
    }
    void setBackgroundImage(const graphics::Image& image, BarMetrics forBarMetrics);
    const graphics::Image& shadowImage() const { return shadowImage_; }
    void setShadowImage(const graphics::Image& image);
    const std::optional<graphics::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(const std::optional<graphics::Color>& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }

    // What is shown now.
    std::shared_ptr<View> titleViewShown() const { return titleShown_; }
    std::shared_ptr<View> backButton() const { return backButton_; }
    const std::vector<std::shared_ptr<View>>& leftViews() const { return leftShown_; }
    const std::vector<std::shared_ptr<View>>& rightViews() const { return rightShown_; }
    // The top item's title view, or the label made for its title.
    const std::shared_ptr<View>& titleShownView() const { return titleShown_; }
    // Rebuilds the shown views from the top item.
    void reloadItems();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) override;
    // The background image stretched over the bar, else the bar tint colour.
    void drawRect(const Rect& rect) override;
    // The bounds, and the strip above them that carries the bar's colour up behind the status
    // bar.
    Rect drawingExtent() const override;

  private:
    void applyTitleAttributes();

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::function<void()> onBack_;
    TitleTextAttributes titleTextAttributes_;
    double titleAdjustment_ = 0;
    graphics::Image backgroundImage_;
    graphics::Image shadowImage_;
    std::optional<graphics::Color> barTintColor_;
    bool translucent_ = true;
    BarStyle barStyle_ = BarStyle::Default;
    std::shared_ptr<View> titleShown_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> backButton_;
    std::vector<std::shared_ptr<View>> leftShown_;
    std::vector<std::shared_ptr<View>> rightShown_;
};

}  // namespace ui
