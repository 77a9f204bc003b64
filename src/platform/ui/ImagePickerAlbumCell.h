#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class ImageView;
class Label;

// An album of the picker's list: its cover (its newest photo, a light square while it is read
// and for an album of none), its name and how many photos it holds.
class ImagePickerAlbumCell : public TableViewCell {
  public:
    static constexpr double kHeight = 64;
    static constexpr const char* kReuseIdentifier = "ImagePickerAlbumCell";

    ImagePickerAlbumCell();

    void showAlbum(const std::string& name, std::size_t count);
    void showCover(const graphics::Image& cover);

    std::shared_ptr<ImageView> coverView() const { return cover_; }
    std::shared_ptr<Label> nameLabel() const { return name_; }
    std::shared_ptr<Label> countLabel() const { return count_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

  private:
    std::shared_ptr<ImageView> cover_;
    std::shared_ptr<Label> name_;
    std::shared_ptr<Label> count_;
};

}  // namespace ui
