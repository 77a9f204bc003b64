#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// One row of the incentive wallpaper group screen: three slots, left to right, each a
// thumbnail under a button, with a lock and a caption for a wallpaper not yet unlocked.
class SettingIncentiveWallpapersViewCell : public ui::TableViewCell {
  public:
    static constexpr int kSlots = 3;

    SettingIncentiveWallpapersViewCell(ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier);

    void awakeFromNib();
    void setup();

    std::vector<std::shared_ptr<ui::View>> views() const;
    std::vector<std::shared_ptr<ui::Button>> buttons() const;
    std::vector<std::shared_ptr<ui::ImageView>> backImageViews() const;
    std::vector<std::shared_ptr<ui::View>> rockViews() const;
    std::vector<std::shared_ptr<ui::ImageView>> rockImageViews() const;
    std::vector<std::shared_ptr<ui::Label>> titleLabels() const;

    // The thumbnail each slot waits for: an image that arrives for an address the slot no
    // longer shows is dropped.
    const std::optional<std::string>& thumbnailURL(int slot) const { return thumbnailURLs_[slot]; }
    void setThumbnailURL(int slot, std::optional<std::string> url) {
        thumbnailURLs_[slot] = std::move(url);
    }

  private:
    std::array<std::shared_ptr<ui::View>, kSlots> views_;
    std::array<std::shared_ptr<ui::Button>, kSlots> buttons_;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> backImageViews_;
    std::array<std::shared_ptr<ui::View>, kSlots> rockViews_;
    std::array<std::shared_ptr<ui::ImageView>, kSlots> rockImageViews_;
    std::array<std::shared_ptr<ui::Label>, kSlots> titleLabels_;
    std::array<std::optional<std::string>, kSlots> thumbnailURLs_;
};
