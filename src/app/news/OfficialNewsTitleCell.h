#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class OfficialNew;
namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// The title row of a notice on the older news screen: title, local time, the new mark
// until the notice is read, and the open/close arrow.
class OfficialNewsTitleCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "TitleCell";

    OfficialNewsTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void setTitleCell(const OfficialNew& notice);
    bool opened() const { return opened_; }
    void setOpened(bool opened);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_; }
    std::shared_ptr<ui::ImageView> neoImage() const { return neoImage_; }
    std::shared_ptr<ui::ImageView> openImage() const { return openImage_; }
    std::shared_ptr<ui::View> sepaView() const { return sepaView_; }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::ImageView> neoImage_;
    std::shared_ptr<ui::ImageView> openImage_;
    std::shared_ptr<ui::View> sepaView_;
    bool opened_ = false;
};
