#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/graphics/Color.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class CircularProgressView;
class ImageView;
class Label;
class LinkLabel;
class LinkLabelDelegate;
class View;
}  // namespace ui
class Post;
class User;

// The measures in which the timeline's and the profile's post cards differ.
struct PostCardStyle {
    static constexpr double kCardWidth = 320;

    // Left and right of the text, the photo, the counts and the buttons.
    double margin = 0;
    // The top of the author's icon; the name, the clock and the time sit below it.
    double headerTop = 0;
    double nameWidth = 0;
    double timeWidth = 0;
    bool timeRightAligned = false;
    // A transparent button over the name (the screen wires it to the author's profile).
    bool nameButton = false;
    double textTop = 0;
    // The photo's square and the space under it.
    double photoViewHeight = 0;
    graphics::Color likedColour{};
    std::string iconMask{};
    // A grey band under the buttons, where cards follow each other without a gap.
    bool separatorLine = false;
    // The card's height without its text and the gap under the text.
    double heightWithoutText = 0;

    double textWidth() const { return kCardWidth - 2 * margin; }

    // The home timeline and a single post.
    static PostCardStyle timeline();
    // A member's profile.
    static PostCardStyle profile();
};

// One post as a card: the author line (icon, name, clock and time), the text with its
// links, the square photo with its download progress, the view and like counts, the like,
// comment and menu buttons and, in the timeline, a separating band. What the buttons and
// links do is the showing cell's (TimelineViewCell, LRVPostViewCell).
class PostCardCell : public ui::TableViewCell {
  public:
    static constexpr double kTextGap = 12;

    // `likeButton` is the cell's own kind of like button; the card gives it its frame.
    PostCardCell(const PostCardStyle& style, ui::TableViewCellStyle cellStyle,
                 const std::string& reuseIdentifier, std::shared_ptr<ui::Button> likeButton);

    const PostCardStyle& cardStyle() const { return style_; }
    const std::shared_ptr<Post>& post() const { return post_; }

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
    std::shared_ptr<ui::Button> commentButton() const { return commentButton_.lock(); }
    std::shared_ptr<ui::Label> likeLabel() const { return likeLabel_.lock(); }
    std::shared_ptr<ui::View> likeView() const { return likeView_.lock(); }
    std::shared_ptr<ui::LinkLabel> commentTextLabel() const { return commentTextLabel_.lock(); }
    std::shared_ptr<ui::Button> likeCountButton() const { return likeCountButton_.lock(); }
    std::shared_ptr<ui::View> buttonsView() const { return buttonsView_.lock(); }
    std::shared_ptr<ui::ImageView> lineImageView() const { return lineImageView_.lock(); }
    std::shared_ptr<ui::CircularProgressView> progressView() const { return progressView_.lock(); }

  protected:
    // Once, when the cell wakes: the text's links in the brand colour going to `links`, the
    // comment button's title and the progress ring in the photo's middle.
    void setUpCard(const std::shared_ptr<ui::LinkLabelDelegate>& links);
    // Everything but the text, which the showing cell lays out first, and the like
    // button's look: the author line, the photo under the text (after the text's gap when
    // `gapUnderText`), the counts and buttons under the photo, and the band. `viewsText`
    // is the view count as the card shows it.
    void showPost(const Post& post, bool gapUnderText, const std::string& viewsText);
    void setCardPost(std::shared_ptr<Post> post) { post_ = std::move(post); }
    // The time at the right edge, the clock before it and the name up to the clock.
    void setDate(std::optional<double> created);
    void setUserIconImage(const std::shared_ptr<User>& user);
    void setPhotoImageWithPost(const Post& post);
    std::shared_ptr<ui::Button> cardLikeButton() const { return likeButton_.lock(); }

  private:
    PostCardStyle style_;
    std::shared_ptr<Post> post_;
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
