#pragma once

#include <memory>
#include <string>

#include "app/social/LRVLikeButtonDelegate.h"
#include "app/social/PostCardCell.h"
#include "platform/ui/LinkLabel.h"

class LRVLikeButton;
class LRVPostViewCellDelegate;
class Post;
class User;

// The profile's post card: its height comes from the post alone, its like button sends
// the like itself, and every tap goes to the delegate.
class LRVPostViewCell : public PostCardCell,
                        public ui::LinkLabelDelegate,
                        public LRVLikeButtonDelegate {
  public:
    static constexpr double kTextWidth = 300;
    static constexpr double kTextGap = PostCardCell::kTextGap;
    static constexpr double kFixedHeight = 375 + 62 + 16;

    LRVPostViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    static double heightForPost(const Post& post, double withWidth);

    void awakeFromNib() override;
    void setup();
    void setPost(const std::shared_ptr<Post>& post);
    std::shared_ptr<LRVPostViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVPostViewCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setPostComment(const Post& post);
    using PostCardCell::setDate;
    using PostCardCell::setPhotoImageWithPost;
    using PostCardCell::setUserIconImage;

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

    std::shared_ptr<LRVLikeButton> likeButton() const;

  private:
    std::weak_ptr<LRVPostViewCellDelegate> delegate_;
};
