#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class LRVRomNoticeCelebrity;
class NewsPictures;

// One example news row of the read-only news placeholder: a user's icon, the sentence of
// a like, its age and the photo it is about.
class NotificationRomExampleView : public ui::View {
  public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 60;

    // `pictures`: where the icon and the photo come from, given by the screen.
    static std::shared_ptr<NotificationRomExampleView> loadFromNib(
        std::shared_ptr<NewsPictures> pictures);

    explicit NotificationRomExampleView(std::shared_ptr<NewsPictures> pictures);

    void setNotificationRomExampleWithRomNoticeCelebrity(const LRVRomNoticeCelebrity& celebrity);
    // The like of a comment for type 1, of a photo otherwise; the name's first occurrence
    // coloured; all in the system font of 8 points.
    static graphics::AttributedString getAttributedTextWithDisplayName(
        const std::string& displayName, std::uint32_t withNewsType);

    std::shared_ptr<ui::ImageView> userImageView() const { return userImageView_; }
    std::shared_ptr<ui::ImageView> postImageView() const { return postImageView_; }
    std::shared_ptr<ui::Label> attributedLabel() const { return attributedLabel_; }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_; }

  private:
    std::shared_ptr<NewsPictures> pictures_;
    std::shared_ptr<ui::ImageView> userImageView_;
    std::shared_ptr<ui::ImageView> postImageView_;
    std::shared_ptr<ui::Label> attributedLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
};
