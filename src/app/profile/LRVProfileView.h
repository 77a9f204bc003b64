/*
 * Declares a header that is filled through setUser() and holds its subviews weakly, leaving their
 * ownership to the view tree. The two static banner functions work without an instance, so another
 * view can reuse them. Height and layout are computed separately, and a change to one usually
 * calls for a change to the other.
 */
#pragma once

#include <memory>
#include <string>

#include "app/profile/ProfilePorts.h"
#include "app/social/LRVProfileBaseView.h"

namespace ui {
// Declarations are enough for the pointers held here; code that uses a widget returned by a getter
// has to include that widget's header.
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui
class LRVFollowButton;

// The header of an ordinary user's profile: the base part, the counts (posts, followers,
// follows, liked posts), the follow button or, on the member's own profile, the edit
// button, and the banner of official users.
class LRVProfileView : public LRVProfileBaseView {
  public:
    // The width heightForFrame() wraps the introduction at; it matches the label's width in a
    // header 320 wide.
    static constexpr double kDescriptionWidth = 300;
    // Used both to draw the introduction and to measure it, so the two stay in step.
    static constexpr double kDescriptionFontSize = 12;

    LRVProfileView(const ui::Rect& frame, const ProfilePorts& ports);
    static std::shared_ptr<LRVProfileView> create(const ui::Rect& frame, const ProfilePorts& ports);

    void setUser(const std::shared_ptr<User>& user) override;
    // Expects the user already stored by setUser(), since the follow button is given the stored
    // one.
    void settingStatusButtonsWithUser(const User& user);
    void setBannerWithUser(const User& user);
    void localize() override;
    // Its fixed amounts stand for the gaps and heights that setUser() lays out.
    double heightForFrame() override;

    void pressPhotoCountButton();
    void pressFollowCountButton();
    void pressFollowerCountButton();
    void pressLikePhotoCountButton();
    void pressEditProfileButton();
    void pressFollowButton();
    // The one handler that needs no delegate.
    void pressBannerButton();

    // Shared with the profile info row: the banner picture fitted to its button, and a tap
    // that opens the banner's address outside the application.
    static void loadBanner(PointsPorts::Pictures& pictures,
                           const std::shared_ptr<ui::Button>& button, const std::string& url);
    static void openBannerOfUser(const ProfilePorts& ports, const User& user);

    // Each getter locks its weak pointer and returns null once the subview no longer exists.
    std::shared_ptr<ui::Button> photoButton() const { return photoButton_.lock(); }
    std::shared_ptr<ui::Button> followerButton() const { return followerButton_.lock(); }
    // The follows count, not the button that follows this user; that is userFollowButton().
    std::shared_ptr<ui::Button> followButton() const { return followButton_.lock(); }
    std::shared_ptr<ui::Button> likePhotoButton() const { return likePhotoButton_.lock(); }
    std::shared_ptr<LRVFollowButton> userFollowButton() const { return userFollowButton_.lock(); }
    std::shared_ptr<ui::Label> photoLabel() const { return photoLabel_.lock(); }
    std::shared_ptr<ui::Label> followerLabel() const { return followerLabel_.lock(); }
    std::shared_ptr<ui::Label> followLabel() const { return followLabel_.lock(); }
    std::shared_ptr<ui::Label> likePhotoCountLabel() const { return likePhotoCountLabel_.lock(); }
    std::shared_ptr<ui::Button> bannerButton() const { return bannerButton_.lock(); }
    std::shared_ptr<ui::View> buttonsView() const { return buttonsView_.lock(); }
    std::shared_ptr<ui::ImageView> bgImageView() const { return bgImageView_.lock(); }
    // The edit button, hidden unless the profile is the member's own.
    std::shared_ptr<ui::Button> settingButton() const { return settingButton_.lock(); }
    std::shared_ptr<ui::ImageView> lineImageView() const { return lineImageView_.lock(); }

  private:
    void loadIcon(const User& user);

    // A copy, so the object passed to the constructor need not outlive the view.
    ProfilePorts ports_;
    // Keeps the button's right edge 10 from the header's edge; to be called again whenever its
    // width may have changed.
    void anchorFollowButton();

    std::weak_ptr<ui::Button> photoButton_;
    std::weak_ptr<ui::Button> followerButton_;
    std::weak_ptr<ui::Button> followButton_;
    std::weak_ptr<ui::Button> likePhotoButton_;
    std::weak_ptr<LRVFollowButton> userFollowButton_;
    std::weak_ptr<ui::Label> photoLabel_;
    std::weak_ptr<ui::Label> followerLabel_;
    std::weak_ptr<ui::Label> followLabel_;
    std::weak_ptr<ui::Label> likePhotoCountLabel_;
    std::weak_ptr<ui::Button> bannerButton_;
    std::weak_ptr<ui::View> buttonsView_;
    std::weak_ptr<ui::ImageView> bgImageView_;
    std::weak_ptr<ui::Button> settingButton_;
    std::weak_ptr<ui::ImageView> lineImageView_;
};
