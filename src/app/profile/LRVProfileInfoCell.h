/*
 * Declares the table cell that heads a profile and shows one user's data. In the timeline's data
 * source the cell gets its delegate first and its user second, and a null user when it is cleared.
 * Taps reach that data source through the delegate, which opens lists, editing or sign-up. The
 * cell owns its user but refers to its delegate and its subviews weakly, so a getter for one of
 * these can return null.
 */
#pragma once

#include <memory>
#include <string>

#include "app/profile/ProfilePorts.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class LRVFollowButton;
class LRVLikePhotoLabelView;
class LRVProfileInfoDelegate;
class User;

// The first row of a seller's timeline: the counts as buttons, the follow button, the
// edit button and the banner. It keeps the follower count in step with its follow button.
class LRVProfileInfoCell : public ui::TableViewCell {
  public:
    // The two heights differ by 70, the room the banner adds to the row.
    static constexpr double kHeightWithBanner = 200;
    static constexpr double kHeight = 130;

    LRVProfileInfoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                       const ProfilePorts& ports);

    // Static because the table asks for the row's height from the user alone, before it has a
    // cell.
    static double preferredHeightForUser(const std::shared_ptr<User>& user);

    void awakeFromNib() override;
    void setUp();
    void localize();
    // Null is a valid argument: the data source passes it to empty the cell.
    void setUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    void setBannerWithUser(const std::shared_ptr<User>& user);
    std::shared_ptr<LRVProfileInfoDelegate> delegate() const { return delegate_.lock(); }
    // The cell does not keep the delegate alive, so someone else has to own it. Once it is gone,
    // delegate() returns null.
    void setDelegate(const std::shared_ptr<LRVProfileInfoDelegate>& delegate) {
        delegate_ = delegate;
    }

    void pressPhotoCountButton();
    void pressFollowCountButton();
    void pressFollowerCountButton();
    void pressLikePhotoCountButton();
    void pressSettingButton();
    void pressBannerButton();
    void pressFollowButton();

    // This getter and the ones below lock a weak pointer, so check the result for null before use.
    std::shared_ptr<ui::Button> photoButton() const { return photoButton_.lock(); }
    std::shared_ptr<ui::Button> followerButton() const { return followerButton_.lock(); }
    std::shared_ptr<ui::Button> followButton() const { return followButton_.lock(); }
    std::shared_ptr<ui::Button> likePhotoButton() const { return likePhotoButton_.lock(); }
    std::shared_ptr<LRVFollowButton> userFollowButton() const { return userFollowButton_.lock(); }
    std::shared_ptr<ui::Label> photoLabel() const { return photoLabel_.lock(); }
    std::shared_ptr<ui::Label> followerLabel() const { return followerLabel_.lock(); }
    std::shared_ptr<ui::Label> followLabel() const { return followLabel_.lock(); }
    std::shared_ptr<LRVLikePhotoLabelView> likePhotoCountView() const {
        return likePhotoCountView_.lock();
    }
    std::shared_ptr<ui::Button> bannerButton() const { return bannerButton_.lock(); }
    std::shared_ptr<ui::Button> settingButton() const { return settingButton_.lock(); }

  private:
    ProfilePorts ports_;
    std::weak_ptr<LRVProfileInfoDelegate> delegate_;
    std::shared_ptr<User> user_;
    std::weak_ptr<ui::Button> photoButton_;
    std::weak_ptr<ui::Button> followerButton_;
    std::weak_ptr<ui::Button> followButton_;
    std::weak_ptr<ui::Button> likePhotoButton_;
    std::weak_ptr<LRVFollowButton> userFollowButton_;
    std::weak_ptr<ui::Label> photoLabel_;
    std::weak_ptr<ui::Label> followerLabel_;
    std::weak_ptr<ui::Label> followLabel_;
    std::weak_ptr<LRVLikePhotoLabelView> likePhotoCountView_;
    std::weak_ptr<ui::Button> bannerButton_;
    std::weak_ptr<ui::Button> settingButton_;
};
