#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class Post;
class TimelinePictures;

// The author line of a post shown in its own table section: icon, name, time with its
// clock and the menu button, over a white ground.
class TimelineSectionView : public ui::View {
  public:
    // `pictures` serves the author's icon.
    TimelineSectionView(const ui::Rect& frame, std::shared_ptr<TimelinePictures> pictures);

    void setPost(const std::shared_ptr<Post>& post, const ui::IndexPath& withIndexPath);

    const std::shared_ptr<Post>& post() const { return post_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    const std::shared_ptr<ui::Label>& userNameLabel() const { return userNameLabel_; }
    const std::shared_ptr<ui::Button>& userIconImageButton() const { return userIconImageButton_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::ImageView>& clockImageView() const { return clockImageView_; }
    const std::shared_ptr<ui::Button>& menuButton() const { return menuButton_; }

  private:
    std::shared_ptr<TimelinePictures> pictures_;
    std::shared_ptr<Post> post_;
    ui::IndexPath indexPath_;
    std::shared_ptr<ui::Label> userNameLabel_;
    std::shared_ptr<ui::Button> userIconImageButton_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::ImageView> clockImageView_;
    std::shared_ptr<ui::Button> menuButton_;
};
