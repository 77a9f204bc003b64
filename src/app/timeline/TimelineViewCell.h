#pragma once

#include <memory>
#include <string>

#include "app/social/PostCardCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/LinkLabel.h"

namespace ui {
class Button;
}  // namespace ui
class Post;
class TimelineViewCellDelegate;
class UsageLogPort;
class URLLinkDelegate;

// The timeline's post card: the photo goes to the cell delegate, member and hashtag links
// to the link delegate; the screen wires the other buttons. Its like button is a plain
// button the screen restyles (styleLikeButton).
class TimelineViewCell : public PostCardCell, public ui::LinkLabelDelegate {
  public:
    static constexpr double kTextWidth = 304;
    // The row's height without its text: author line, photo, counts, buttons and line.
    static constexpr double kHeightWithoutText = 452;
    static constexpr double kTextGap = PostCardCell::kTextGap;

    // `log` stamps the links followed from the single post.
    TimelineViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                     std::shared_ptr<UsageLogPort> log);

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

    bool fromPostViewController() const { return fromPostViewController_; }
    void setFromPostViewController(bool on) { fromPostViewController_ = on; }
    std::shared_ptr<TimelineViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TimelineViewCellDelegate>& d) { delegate_ = d; }
    std::shared_ptr<URLLinkDelegate> urlLinkDelegate() const { return urlLinkDelegate_.lock(); }
    void setUrlLinkDelegate(const std::shared_ptr<URLLinkDelegate>& d) { urlLinkDelegate_ = d; }

    std::shared_ptr<ui::Button> likeButton() const { return cardLikeButton(); }

  private:
    // Lays the text label out at 304 points with `text`; its height.
    double layOutText();

    bool fromPostViewController_ = false;
    std::shared_ptr<UsageLogPort> log_;
    std::weak_ptr<TimelineViewCellDelegate> delegate_;
    std::weak_ptr<URLLinkDelegate> urlLinkDelegate_;
};
