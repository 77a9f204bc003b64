/*
 * Declares the table row for one comment, which a caller measures with heightForComment and fills
 * with setComment. Both write to the same text label, so a cell used for measuring holds the
 * measured text until it is filled again. The subviews and the link delegate are held weakly and
 * their accessors can return null, while the comment, the picture source and the selection overlay
 * are kept alive by the cell.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui
class Comment;
class PostViewButton;
class TimelinePictures;
class URLLinkDelegate;

// One comment of the single-post screen: the author's icon and name, the date, the text
// with its mention and hashtag links, and the comment's like controls under it.
class PostCommentCell : public ui::TableViewCell, public ui::LinkLabelDelegate {
  public:
    // Also fixes the right edge of the name line, so changing it moves the date and the point
    // where long names are cut.
    static constexpr double kTextWidth = 255;
    // The row's height without its text.
    static constexpr double kHeightWithoutText = 53;

    // `pictures` serves the authors' icons.
    PostCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                    std::shared_ptr<TimelinePictures> pictures);

    // The constructor does not call this; until it has run, the like button has no localized title
    // and link taps have no delegate.
    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;

    // The path is kept as well as the comment, because a late icon is accepted only if the cell
    // still shows the same path.
    void setComment(const std::shared_ptr<Comment>& comment, const ui::IndexPath& withIndexPath);
    // The comment text's height laid out at 255 points.
    float getCommentTextlabelHeight(const Comment& comment);
    // Changes the label's text and frame while measuring.
    double heightForComment(const Comment& comment);
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    const std::shared_ptr<Comment>& comment() const { return comment_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    // Null when none was set or the delegate is gone, so check it before use.
    std::shared_ptr<URLLinkDelegate> urlLinkDelegate() const { return urlLinkDelegate_.lock(); }
    void setUrlLinkDelegate(const std::shared_ptr<URLLinkDelegate>& d) { urlLinkDelegate_ = d; }
    std::shared_ptr<ui::Label> userNameLabel() const { return userNameLabel_.lock(); }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<ui::LinkLabel> commentLabel() const { return commentLabel_.lock(); }
    std::shared_ptr<ui::Button> iconImageButton() const { return iconImageButton_.lock(); }
    std::shared_ptr<PostViewButton> likeButton() const { return likeButton_.lock(); }
    std::shared_ptr<ui::Button> miniLikeButton() const { return miniLikeButton_.lock(); }
    std::shared_ptr<ui::Label> likeCountLabel() const { return likeCountLabel_.lock(); }
    std::shared_ptr<ui::Button> commentLikeListButton() const {
        return commentLikeListButton_.lock();
    }
    std::shared_ptr<ui::View> likeView() const { return likeView_.lock(); }
    std::shared_ptr<ui::Button> userNameButton() const { return userNameButton_.lock(); }

  private:
    double layOutText(const graphics::AttributedString& text);

    std::shared_ptr<TimelinePictures> pictures_;
    std::shared_ptr<Comment> comment_;
    ui::IndexPath indexPath_;
    // Set only while the row is selected; a fading overlay has already been let go.
    std::shared_ptr<ui::View> blackView_;
    std::weak_ptr<URLLinkDelegate> urlLinkDelegate_;
    // These and the members below point to views that the view tree owns.
    std::weak_ptr<ui::Label> userNameLabel_;
    std::weak_ptr<ui::Label> dateLabel_;
    std::weak_ptr<ui::LinkLabel> commentLabel_;
    std::weak_ptr<ui::Button> iconImageButton_;
    std::weak_ptr<PostViewButton> likeButton_;
    std::weak_ptr<ui::Button> miniLikeButton_;
    std::weak_ptr<ui::Label> likeCountLabel_;
    std::weak_ptr<ui::Button> commentLikeListButton_;
    std::weak_ptr<ui::View> likeView_;
    std::weak_ptr<ui::Button> userNameButton_;
};
