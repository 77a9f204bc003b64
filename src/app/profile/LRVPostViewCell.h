#pragma once

#include <memory>
#include <string>

#include "app/social/LRVLikeButtonDelegate.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class CircularProgressView;
class ImageView;
class Label;
class View;
}  // namespace ui
class LRVLikeButton;
class LRVPostViewCellDelegate;
class Post;
class User;

// One post on a profile timeline: author, time, text with links, the square photo with
// its download progress, views, likes and the like and comment buttons. Its height comes
// from the post alone; every tap goes to the delegate.
class LRVPostViewCell : public ui::TableViewCell,
                        public ui::LinkLabelDelegate,
                        public LRVLikeButtonDelegate {
  public:
    static constexpr double kTextWidth = 300;
    static constexpr double kTextGap = 12;
    static constexpr double kFixedHeight = 375 + 62 + 16;

    LRVPostViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    static double heightForPost(const Post& post, double withWidth);

    void awakeFromNib() override;
    void setup();
    void setPost(const std::shared_ptr<Post>& post);
    const std::shared_ptr<Post>& post() const { return post_; }
    std::shared_ptr<LRVPostViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVPostViewCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setPostComment(const Post& post);
    void setUserIconImage(const std::shared_ptr<User>& user);
    void setDate(std::optional<double> created);
    void setPhotoImageWithPost(const Post& post);

    void pressPhotoImageButton();
    void pressUserIconImageButton();
    void pressCommentButton();
    void pressMenuButton();
    void pressLikeUsersButton();
    void pressCommentUsersButton();

    // The like button's reports: a device-only user's request, and an accepted change.
    void likeButtonNeedsLogin(LRVLikeButton& button, bool selectOn) override;
    void likeButtonDidSelectOn(LRVLikeButton& button, bool on) override;

    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }
    std::shared_ptr<ui::Button> userIconImageButton() const { return userIconImageButton_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::ImageView> clockImageView() const { return clockImageView_.lock(); }
    std::shared_ptr<ui::Button> menuButton() const { return menuButton_.lock(); }
    std::shared_ptr<ui::Label> viewCountLabel() const { return viewCountLabel_.lock(); }
    std::shared_ptr<ui::View> photoView() const { return photoView_.lock(); }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_.lock(); }
    std::shared_ptr<ui::Button> photoImageBtn() const { return photoImageBtn_.lock(); }
    std::shared_ptr<LRVLikeButton> likeButton() const { return likeButton_.lock(); }
    std::shared_ptr<ui::Button> commentButton() const { return commentButton_.lock(); }
    std::shared_ptr<ui::Label> likeLabel() const { return likeLabel_.lock(); }
    std::shared_ptr<ui::View> likeView() const { return likeView_.lock(); }
    std::shared_ptr<ui::LinkLabel> commentTextLabel() const { return commentTextLabel_.lock(); }
    std::shared_ptr<ui::Button> likeCountButton() const { return likeCountButton_.lock(); }
    std::shared_ptr<ui::View> buttonsView() const { return buttonsView_.lock(); }
    const std::shared_ptr<ui::CircularProgressView>& progressView() const { return progressView_; }

  private:
    std::weak_ptr<LRVPostViewCellDelegate> delegate_;
    std::shared_ptr<Post> post_;
    std::shared_ptr<ui::CircularProgressView> progressView_;
    std::weak_ptr<ui::Label> userNameLabel_;
    std::weak_ptr<ui::Button> userNameButton_;
    std::weak_ptr<ui::Button> userIconImageButton_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::ImageView> clockImageView_;
    std::weak_ptr<ui::Button> menuButton_;
    std::weak_ptr<ui::Label> viewCountLabel_;
    std::weak_ptr<ui::View> photoView_;
    std::weak_ptr<ui::ImageView> photoImageBackView_;
    std::weak_ptr<ui::ImageView> photoImageView_;
    std::weak_ptr<ui::Button> photoImageBtn_;
    std::weak_ptr<LRVLikeButton> likeButton_;
    std::weak_ptr<ui::Button> commentButton_;
    std::weak_ptr<ui::Label> likeLabel_;
    std::weak_ptr<ui::View> likeView_;
    std::weak_ptr<ui::LinkLabel> commentTextLabel_;
    std::weak_ptr<ui::Button> likeCountButton_;
    std::weak_ptr<ui::View> buttonsView_;
};
