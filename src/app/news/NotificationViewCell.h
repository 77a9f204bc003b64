#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <functional>
#include "app/news/Notification.h"

#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class CellButton;
class NewsPictures;
class NoticePostButton;
class NotificationUser;
namespace ui {
class Button;
class ImageView;
class Label;
class LinkLabel;
}  // namespace ui

// A row of the news tab, laid out by the item's action: the acting user's masked icon
// (or the application icon, or a reward icon), the sentence with its links, the relative
// date, and on the right one post picture or a follow button; items about several posts
// show up to 8 thumbnails under the date. Taps go to the news screen.
class NotificationViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "Cell";
    static constexpr const char* kIconMask = "sns_usericon_mask.png";
    static constexpr std::size_t kThumbnails = 8;

    // `pictures`: where the row's icons and photos come from, given by the screen.
    NotificationViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                         std::shared_ptr<NewsPictures> pictures);
    void awakeFromNib() override;

    // Lays the cell out; `type` 1 for the own list, 0 for the following list.
    void setNotification(const std::shared_ptr<Notification>& notification, long withType,
                         const ui::IndexPath& withIndexPath);
    void setLeftImageButton(const std::optional<std::string>& url, bool withEnabled,
                            const ui::IndexPath& withIndexPath);
    void setRightImageButton(const std::optional<std::string>& url, bool withEnabled,
                             const ui::IndexPath& withIndexPath);
    void setPostButtonsWithPosts(const Notification::Posts* posts,
                                 const ui::IndexPath& withIndexPath);
    // The follow button's look for following (yes) or not.
    static void setButton(ui::Button& button, bool withFollow);
    void initializeButtons();

    const std::shared_ptr<Notification>& notification() const { return notification_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    std::shared_ptr<ui::LinkLabel> attributedLabel() const { return attributedLabel_; }
    std::shared_ptr<ui::Button> userImageButton() const { return userImageButton_; }
    std::shared_ptr<ui::Button> targetUserImageButton() const { return targetUserImageButton_; }
    std::shared_ptr<CellButton> targetPostButton() const { return targetPostButton_; }
    std::shared_ptr<ui::View> postsView() const { return postsView_; }
    std::shared_ptr<ui::Button> followButton() const { return followButton_; }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_; }
    std::shared_ptr<ui::ImageView> lineImageView() const { return lineImageView_; }
    const std::vector<std::shared_ptr<NoticePostButton>>& buttons() const { return buttons_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& buttonsShadows() const {
        return buttonsShadows_;
    }

  private:
    // Asks the pictures for `url`; `show` gets the cached picture at once and a later
    // one only while the cell still shows `path`.
    void loadPicture(const std::optional<std::string>& url, const ui::IndexPath& path,
                     std::function<void(NotificationViewCell&, const graphics::Image&)> show);
    static const graphics::Image& iconMask();

    std::shared_ptr<NewsPictures> pictures_;
    std::shared_ptr<Notification> notification_;
    ui::IndexPath indexPath_;
    std::shared_ptr<ui::LinkLabel> attributedLabel_;
    std::shared_ptr<ui::Button> userImageButton_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::Button> targetUserImageButton_;
    std::shared_ptr<CellButton> targetPostButton_;
    std::shared_ptr<ui::View> postsView_;
    std::shared_ptr<ui::Button> followButton_;
    std::shared_ptr<ui::ImageView> lineImageView_;
    std::vector<std::shared_ptr<NoticePostButton>> buttons_;
    std::vector<std::shared_ptr<ui::ImageView>> buttonsShadows_;
};
