#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class Celebrity;

// One suggestion: the round icon, the name and the tick box that says whether to follow.
class LRVCelebrityTableViewCell : public ui::TableViewCell {
  public:
    static constexpr double kRowHeight = 60;

    explicit LRVCelebrityTableViewCell(const std::string& reuseIdentifier);
    ~LRVCelebrityTableViewCell() override;

    void awakeFromNib() override;

    const std::shared_ptr<Celebrity>& celebrity() const { return celebrity_; }
    // Shows the suggestion: its name, its tick and its icon once loaded, masked round.
    void setCelebrity(const std::shared_ptr<Celebrity>& celebrity);
    // The tick, kept in the suggestion.
    bool follow() const;
    void setFollow(bool follow);
    void tapFollowButton();

    std::shared_ptr<ui::ImageView> accountIcon() const { return accountIcon_; }
    std::shared_ptr<ui::Label> label() const { return label_; }
    std::shared_ptr<ui::Button> followBtn() const { return followBtn_; }

  private:
    std::shared_ptr<ui::ImageView> accountIcon_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Button> followBtn_;
    std::shared_ptr<Celebrity> celebrity_;
};
