#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class OtherMenuBudgeView;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A row of the older other menu. Its reuse identifier picks the row's layout (header,
// banner, notices heading and items, official pages, wallpapers, sibling applications,
// settings, support, footer); rows that offer two choices carry two buttons.
class OtherMenuViewCell : public ui::TableViewCell {
  public:
    OtherMenuViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> subLabel1() const { return subLabel1_; }
    std::shared_ptr<ui::Label> subLabel2() const { return subLabel2_; }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_; }
    std::shared_ptr<OtherMenuBudgeView> budgeView() const { return budgeView_; }
    // The row's buttons, left then right (the banner has only the first); null otherwise.
    std::shared_ptr<ui::Button> firstButton() const { return firstButton_; }
    std::shared_ptr<ui::Button> secondButton() const { return secondButton_; }

  private:
    void layOutPicture(const char* imageName, double height);
    void layOutBanner();
    void layOutTitleRow(bool heading, bool badge);
    void layOutPair(double top, const char* leftImage, const char* rightImage, double width,
                    double height);

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subLabel1_;
    std::shared_ptr<ui::Label> subLabel2_;
    std::shared_ptr<ui::ImageView> iconImageView_;
    std::shared_ptr<OtherMenuBudgeView> budgeView_;
    std::shared_ptr<ui::Button> firstButton_;
    std::shared_ptr<ui::Button> secondButton_;
};
