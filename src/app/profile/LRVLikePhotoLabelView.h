#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The liked-posts count of the profile info row: an icon and the number, centred together
// while they fit, else from the left edge (the view clips the rest).
class LRVLikePhotoLabelView : public ui::View {
  public:
    static constexpr double kGap = 4;

    explicit LRVLikePhotoLabelView(const ui::Rect& frame);

    void awakeFromNib() override;
    void layoutSubviews() override;
    std::optional<std::string> text() const;
    void setText(const std::optional<std::string>& text);

    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::Label> label() const { return label_.lock(); }

  private:
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> label_;
};
