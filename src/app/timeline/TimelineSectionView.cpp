/*
 * Builds the author line once with fixed frames and refills it for each post. setPost stores the
 * post and its index path, lays the time and its clock out from the right edge, and puts a default
 * icon in place before it asks for the author's own. That icon may come at once as a return value
 * or later through a callback, which compares the stored index path with the one it was asked for.
 */
#include "app/timeline/TimelineSectionView.h"

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSObject+Comments.h"
#include "app/timeline/TimelinePictures.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

graphics::Image sectionMaskedIcon(const graphics::Image& image) {
    return ImageMask::maskWithImage(image, graphics::Image::named("sns_usericon_mask.png"));
}

}  // namespace

TimelineSectionView::TimelineSectionView(const ui::Rect& frame,
                                         std::shared_ptr<TimelinePictures> pictures)
    : ui::View(frame), pictures_(std::move(pictures)) {
    userIconImageButton_ = std::make_shared<ui::Button>(Rect(10, 15, 25, 25));
    userIconImageButton_->setAccessibilityLabel(std::string("Author icon"));
    addSubview(userIconImageButton_);
    userNameLabel_ = std::make_shared<ui::Label>(Rect(43, 17, 208, 21));
    userNameLabel_->setBackgroundColor(Color::clear());
    userNameLabel_->setFont(Font::boldSystemFont(16));
    userNameLabel_->setTextColor(Color::white(0.6));
    addSubview(userNameLabel_);
    timeLabel_ = std::make_shared<ui::Label>(Rect(206, 23, 103, 12));
    timeLabel_->setBackgroundColor(Color::clear());
    timeLabel_->setTextAlignment(graphics::TextAlignment::Right);
    timeLabel_->setFont(Font::boldSystemFont(10));
    timeLabel_->setTextColor(Color::white(0.6));
    addSubview(timeLabel_);
    clockImageView_ = std::make_shared<ui::ImageView>(Rect(259, 21, 15, 15));
    clockImageView_->setImage(graphics::Image::named("sns_img_clock.png"));
    addSubview(clockImageView_);
    menuButton_ = std::make_shared<ui::Button>(Rect(275, 17, 35, 20));
    menuButton_->setImage(graphics::Image::named("btn_other.png"), ui::ControlStateNormal);
    menuButton_->setAccessibilityLabel(std::string("Post menu"));
    addSubview(menuButton_);
    setBackgroundColor(Color::white().withAlpha(0.9));
}

void TimelineSectionView::setPost(const std::shared_ptr<Post>& post,
                                  const ui::IndexPath& withIndexPath) {
    // Stored before the icon is requested, because the callback compares its own index path with
    // indexPath_.
    post_ = post;
    indexPath_ = withIndexPath;
    // With no post the author is null too: the name is cleared, the time is empty and the default
    // icon stays.
    const auto& author = post ? post->user() : nullptr;
    userNameLabel_->setText(author ? author->displayName() : std::nullopt);
    timeLabel_->setText(post && post->created()
                            ? Comments::dateStringWithDateString(*post->created())
                            : std::string());
    // The label shrinks to its new text first, as both positions follow from its width. In a view
    // 320 wide, a time 60 wide starts at 320 - 60 - 55 = 205, and the 15 wide clock at 205 - 15 -
    // 5 = 185.
    timeLabel_->sizeToFit();
    Rect timeFrame = timeLabel_->frame();
    timeFrame.origin.x = bounds().width() - timeFrame.width() - 55;
    timeLabel_->setFrame(timeFrame);
    Rect clockFrame = clockImageView_->frame();
    clockFrame.origin.x = timeFrame.x() - clockFrame.width() - 5;
    clockImageView_->setFrame(clockFrame);

    // A member without an icon, or whose icon is still on its way, shows the default one.
    userIconImageButton_->setBackgroundImage(ImageMask::defaultUserIcon("sns_usericon_mask.png"),
                                             ui::ControlStateNormal);
    if (author && author->iconFile() && !author->iconFile()->empty()) {
        // The request may outlast the view, so the callback holds it weakly and does nothing once
        // it is gone.
        std::weak_ptr<TimelineSectionView> weak = self<TimelineSectionView>();
        const ui::IndexPath shown = withIndexPath;
        auto cached = pictures_->icon(*author->iconFile(), [weak, shown](auto image) {
            auto self = weak.lock();
            // A late icon of a section this view no longer shows is dropped.
            if (!self || !image || !(self->indexPath_ == shown))
                return;
            self->userIconImageButton_->setBackgroundImage(sectionMaskedIcon(*image),
                                                           ui::ControlStateNormal);
        });
        // An icon at hand replaces the default within the same call, so the default is not seen
        // first; null leaves it until the callback runs.
        if (cached)
            userIconImageButton_->setBackgroundImage(sectionMaskedIcon(*cached),
                                                     ui::ControlStateNormal);
    }
    // The tags hold the section, not the row, so a tap's sender alone tells which section it
    // belongs to.
    userIconImageButton_->setTag(withIndexPath.section);
    userIconImageButton_->setClipsToBounds(true);
    menuButton_->setTag(withIndexPath.section);
}
