#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The title row of an official notice: title, local time, the new-notice mark and the
// open/close arrow.
class InfoTitleCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "TitleCell";

    InfoTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void setCell(const Json& notice, bool isShowBadge);
    // The notice is open.
    void setBtnImageSpread();

    // "yyyy-MM-dd HH:mm:ss.SSS" in GMT as "yy/MM/dd HH:mm" of the device's time zone; an
    // unreadable time gives an empty text.
    static std::string displayTime(const std::string& timestamp);

    std::shared_ptr<ui::Label> infoTitle() const { return infoTitle_; }
    std::shared_ptr<ui::Label> infoTime() const { return infoTime_; }
    std::shared_ptr<ui::ImageView> badgeImage() const { return badgeImage_; }
    std::shared_ptr<ui::ImageView> detailBtn() const { return detailBtn_; }

  private:
    std::shared_ptr<ui::Label> infoTitle_;
    std::shared_ptr<ui::Label> infoTime_;
    std::shared_ptr<ui::ImageView> badgeImage_;
    std::shared_ptr<ui::ImageView> detailBtn_;
};
