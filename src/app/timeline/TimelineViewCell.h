#pragma once

#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class CircularProgressView;
class ImageView;
class Label;
class View;
}  // namespace ui
class Post;
class TimelineViewCellDelegate;
class URLLinkDelegate;

// One post in full: the author line, the text with its links, the square photo with its
// download progress, the view and like counts, and the like and comment buttons. The
// screen wires the buttons; links and the photo go to the two delegates.
class TimelineViewCell : public ui::TableViewCell, public ui::LinkLabelDelegate {
  public:
    static constexpr double kTextWidth = 304;
    // The row's height without its text: author line, photo, counts, buttons and line.
    static constexpr double kHeightWithoutText = 452;
    static constexpr double kTextGap = 12;

    TimelineViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void awakeFromNib() override;

    void setPost(const std::shared_ptr<Post>& post, const ui::IndexPath& withIndexPath,
                 bool withCommentVisible);
    // The height of the post's text laid out at 304 points (the label keeps it).
    float getPostTextLabelHeight(const Post& post);
    // The whole row's height for `post`, measured on this cell.
    double heightForPost(const Post& post);

    void pressImageViewBtn(const std::shared_ptr<ui::Button>& sender);
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    // Restyles the like button for a liked or not liked post.
    static void styleLikeButton(ui::Button& button, bool liked);

    const std::shared_ptr<Post>& post() const { return post_; }
    bool fromPostViewController() const { return fromPostViewController_; }
    void setFromPostViewController(bool on) { fromPostViewController_ = on; }
    std::shared_ptr<TimelineViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TimelineViewCellDelegate>& d) { delegate_ = d; }
    std::shared_ptr<URLLinkDelegate> urlLinkDelegate() const { return urlLinkDelegate_.lock(); }
    void setUrlLinkDelegate(const std::shared_ptr<URLLinkDelegate>& d) { urlLinkDelegate_ = d; }

    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }
    std::shared_ptr<ui::Button> userNameButton() const { return userNameButton_.lock(); }
    std::shared_ptr<ui::Button> userIconImageButton() const { return userIconImageButton_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::ImageView> clockImageView() const { return clockImageView_.lock(); }
    std::shared_ptr<ui::Button> menuButton() const { return menuButton_.lock(); }
    std::shared_ptr<ui::Label> viewCountLabel() const { return viewCountLabel_.lock(); }
    std::shared_ptr<ui::View> photoView() const { return photoView_.lock(); }
    std::shared_ptr<ui::ImageView> photoImageBackView() const { return photoImageBackView_.lock(); }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_.lock(); }
    std::shared_ptr<ui::Button> photoImageBtn() const { return photoImageBtn_.lock(); }
    std::shared_ptr<ui::Button> likeButton() const { return likeButton_.lock(); }
    std::shared_ptr<ui::Button> commentButton() const { return commentButton_.lock(); }
    std::shared_ptr<ui::Label> likeLabel() const { return likeLabel_.lock(); }
    std::shared_ptr<ui::View> likeView() const { return likeView_.lock(); }
    std::shared_ptr<ui::LinkLabel> commentTextLabel() const { return commentTextLabel_.lock(); }
    std::shared_ptr<ui::Button> likeCountButton() const { return likeCountButton_.lock(); }
    std::shared_ptr<ui::View> buttonsView() const { return buttonsView_.lock(); }
    std::shared_ptr<ui::ImageView> lineImageView() const { return lineImageView_.lock(); }
    std::shared_ptr<ui::CircularProgressView> progressView() const { return progressView_.lock(); }

  private:
    void loadIcon(const Post& post);
    void loadPhoto(const Post& post);
    // Lays the text label out at 304 points with `text`; its height.
    double layOutText();

    std::shared_ptr<Post> post_;
    bool fromPostViewController_ = false;
    std::weak_ptr<TimelineViewCellDelegate> delegate_;
    std::weak_ptr<URLLinkDelegate> urlLinkDelegate_;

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
    std::weak_ptr<ui::Button> likeButton_;
    std::weak_ptr<ui::Button> commentButton_;
    std::weak_ptr<ui::Label> likeLabel_;
    std::weak_ptr<ui::View> likeView_;
    std::weak_ptr<ui::LinkLabel> commentTextLabel_;
    std::weak_ptr<ui::Button> likeCountButton_;
    std::weak_ptr<ui::View> buttonsView_;
    std::weak_ptr<ui::ImageView> lineImageView_;
    std::weak_ptr<ui::CircularProgressView> progressView_;
};
