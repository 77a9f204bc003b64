#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

namespace ui {

class ImageView;
class Label;

// A photo of the picker's grid: its thumbnail filling the cell; a light cell while it is read;
// a grey one saying why when it cannot be read.
class ImagePickerPhotoCell : public CollectionViewCell {
  public:
    explicit ImagePickerPhotoCell(const Rect& frame);

    // `index` counts from 1 in the grid's order ("Photo 3").
    void showPhoto(long index);
    void showThumbnail(const graphics::Image& thumbnail);
    // `reason` as the library says it ("the picture is too large"), or empty when it does not.
    void showFailure(const std::string& reason);

    std::shared_ptr<ImageView> imageView() const { return imageView_; }
    std::shared_ptr<Label> failureLabel() const { return failureLabel_; }
    // What it shows: the thumbnail, nothing yet, or why not.
    const graphics::Image& thumbnail() const;
    bool failed() const { return failed_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

  private:
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> failureLabel_;
    bool failed_ = false;
};

}  // namespace ui
