/*
 * Declares a small view whose two optional values drive its labels. The values are stored next to
 * weak references to the subviews, so they can be read back even when a label is gone. Setting
 * either value lays the view out again before the setter returns.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A line of description and point count, centred, inside the shop's alerts.
class LRVRewardAlertsPointView : public ui::View {
  public:
    LRVRewardAlertsPointView();
    // As laid out (200 × 18), no autoresizing.
    static std::shared_ptr<LRVRewardAlertsPointView> rewardAlertsPointViewFromNib();

    // Depends on the current label texts, so it must run after every change to them; both setters
    // see to that.
    void layoutSubviews() override;

    // Empty until a count is set, which is not the same as zero.
    const std::optional<double>& pointCount() const { return pointCount_; }
    void setPointCount(std::optional<double> count);
    const std::optional<std::string>& pointDescription() const { return pointDescription_; }
    void setPointDescription(const std::optional<std::string>& description);

    // Each of these getters can return null, as the view refers to its subviews weakly here.
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
    std::shared_ptr<ui::Label> pointCountLabel() const { return pointCountLabel_.lock(); }
    std::shared_ptr<ui::View> contentsView() const { return contentsView_.lock(); }

  private:
    std::optional<std::string> pointDescription_;
    std::optional<double> pointCount_;
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> descriptionLabel_;
    std::weak_ptr<ui::Label> pointCountLabel_;
    std::weak_ptr<ui::View> contentsView_;
};
