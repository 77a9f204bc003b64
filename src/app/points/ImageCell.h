#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class GPUImageView;
class ImageView;
}  // namespace ui

// A square picture row: a still thumbnail in front of a view that shows a GPU pipeline's
// output, both covering the row's 320 points.
class ImageCell : public ui::TableViewCell {
  public:
    static constexpr double kSide = 320;

    ImageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<ui::GPUImageView>& gpuImageView() const { return gpuImageView_; }

  private:
    std::shared_ptr<ui::ImageView> thumbnailView_;
    std::shared_ptr<ui::GPUImageView> gpuImageView_;
};
