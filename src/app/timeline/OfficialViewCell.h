#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class BadgeView;
class OfficialCellSources;
class SignedInMember;
class User;

// One official user of the popular screen (shop user, celebrity or ranking user): masked
// icon, name, description, three count buttons, a follow button, the limited-products
// label of sellers and their shop badge. The screen attaches the buttons' handlers.
class OfficialViewCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 92;

    // The storyboard prototype's layout; the owner gives the `sources` and the member, who
    // has no follow button on their own row.
    OfficialViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                     std::shared_ptr<OfficialCellSources> sources,
                     std::shared_ptr<SignedInMember> member);

    void awakeFromNib() override;
    void layoutSubviews() override;

    // Shows the user; the row becomes the tag of the count, follow and icon buttons.
    // A nil user only asks for a new layout.
    void setOfficial(const std::shared_ptr<User>& user, const ui::IndexPath& withIndexPath);

    std::shared_ptr<ui::Button> userIconImageButton() const { return userIconImageButton_.lock(); }
    std::shared_ptr<ui::Button> userNameButton() const { return userNameButton_.lock(); }
    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }
    std::shared_ptr<ui::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
    std::shared_ptr<ui::Button> shopButton() const { return shopButton_.lock(); }
    std::shared_ptr<ui::Button> followerCountButton() const { return followerCountButton_.lock(); }
    std::shared_ptr<ui::Button> followCountButton() const { return followCountButton_.lock(); }
    std::shared_ptr<ui::Button> photoCountButton() const { return photoCountButton_.lock(); }
    std::shared_ptr<ui::Button> followButton() const { return followButton_.lock(); }
    std::shared_ptr<BadgeView> badgeView() const { return badgeView_.lock(); }
    const ui::Rect& originalDescriptionFrame() const { return originalDescriptionFrame_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }

  private:
    void setCount(const std::shared_ptr<ui::Button>& button, const char* formatKey,
                  std::optional<std::int64_t> count, long row);
    void setFollowState(const User& user, long row);
    void setIcon(const User& user, long row);
    void setBadge(const User& user);

    std::shared_ptr<OfficialCellSources> sources_;
    std::shared_ptr<SignedInMember> member_;
    std::weak_ptr<ui::Button> userIconImageButton_;
    std::weak_ptr<ui::Button> userNameButton_;
    std::weak_ptr<ui::Label> userNameLabel_;
    std::weak_ptr<ui::Label> descriptionLabel_;
    std::weak_ptr<ui::Button> shopButton_;
    std::weak_ptr<ui::Button> followerCountButton_;
    std::weak_ptr<ui::Button> followCountButton_;
    std::weak_ptr<ui::Button> photoCountButton_;
    std::weak_ptr<ui::Button> followButton_;
    std::weak_ptr<BadgeView> badgeView_;
    ui::Rect originalDescriptionFrame_;
    ui::IndexPath indexPath_;
};
