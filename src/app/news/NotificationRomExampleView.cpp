/*
 * Lays out one fixed 300 by 60 news row and fills it from a single LRVRomNoticeCelebrity. The
 * constructor creates the four subviews empty, and setNotificationRomExampleWithRomNoticeCelebrity
 * then supplies both pictures, the sentence and the age. Pictures go through loadImage, which
 * shows what NewsPictures already has and otherwise leaves the view blank until its callback runs.
 * The sentence comes from the static getAttributedTextWithDisplayName, which needs no row and can
 * be called by itself.
 */
#include "app/news/NotificationRomExampleView.h"

#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/news/NewsPictures.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Fills `view` with the picture for `url`, now or when it has come in.
void loadImage(NewsPictures* pictures, const std::shared_ptr<ui::ImageView>& view,
               const std::optional<std::string>& url) {
    // The callback holds the view weakly, so a picture that comes in after the row is gone finds
    // no view and is dropped.
    std::weak_ptr<ui::ImageView> weak = view;
    NewsPictures::Picture cached;
    // Without a picture source or a URL nothing is requested; `cached` stays null and the view is
    // cleared below.
    if (pictures && url)
        cached = pictures->picture(*url, [weak](const NewsPictures::Picture& image) {
            if (auto alive = weak.lock(); alive && image)
                alive->setImage(*image);
        });
    // Setting an empty image on a miss removes what the view showed before, so an old picture does
    // not stand in while the new one loads.
    view->setImage(cached ? *cached : graphics::Image());
}

}  // namespace

std::shared_ptr<NotificationRomExampleView> NotificationRomExampleView::loadFromNib(
    std::shared_ptr<NewsPictures> pictures) {
    return std::make_shared<NotificationRomExampleView>(std::move(pictures));
}

NotificationRomExampleView::NotificationRomExampleView(std::shared_ptr<NewsPictures> pictures)
    : ui::View(ui::Rect{0, 0, kWidth, kHeight}), pictures_(std::move(pictures)) {
    setBackgroundColor(graphics::Color::white());
    userImageView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 40, 40});
    userImageView_->setBackgroundColor(graphics::Color::rgb255(230, 230, 234));
    // Half of the 40 point side, which makes the icon a circle; the clipping below cuts the
    // picture to it.
    userImageView_->layer().setCornerRadius(20);
    userImageView_->setClipsToBounds(true);
    postImageView_ = std::make_shared<ui::ImageView>(ui::Rect{kWidth - 50, 10, 40, 40});
    postImageView_->setBackgroundColor(graphics::Color::rgb255(230, 230, 234));
    postImageView_->setClipsToBounds(true);
    // The text runs from 58 to 242 (300 - 116 = 184 wide), which leaves 8 points to the icon
    // ending at 50 and to the photo starting at 250.
    attributedLabel_ = std::make_shared<ui::Label>(ui::Rect{58, 12, kWidth - 116, 22});
    attributedLabel_->setNumberOfLines(2);
    dateLabel_ = std::make_shared<ui::Label>(ui::Rect{58, 36, kWidth - 116, 12});
    dateLabel_->setFont(graphics::Font::systemFont(8));
    dateLabel_->setTextColor(graphics::Color::rgb255(143, 143, 148));
    // The list type is spelled out because image views and labels have no common pointer type to
    // deduce; each converts to a ui::View pointer.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             userImageView_, postImageView_, attributedLabel_, dateLabel_})
        addSubview(view);
}

void NotificationRomExampleView::setNotificationRomExampleWithRomNoticeCelebrity(
    const LRVRomNoticeCelebrity& celebrity) {
    loadImage(pictures_.get(), userImageView_, celebrity.userImageURL());
    loadImage(pictures_.get(), postImageView_, celebrity.postImageURL());
    attributedLabel_->setAttributedText(getAttributedTextWithDisplayName(
        celebrity.displayName().value_or(""), celebrity.newsType()));
    // Every example is three months old.
    dateLabel_->setText(
        foundation::format(foundation::localizedString("SNS_CREATED_TIME_TYPE_7"), 3));
}

graphics::AttributedString NotificationRomExampleView::getAttributedTextWithDisplayName(
    const std::string& displayName, std::uint32_t withNewsType) {
    std::string key = withNewsType == 1 ? "NEWS_V3_TEXT_03_0" : "NEWS_V3_TEXT_01_0";
    std::string text = foundation::format(foundation::localizedString(key), displayName);
    graphics::AttributedString string(text, graphics::Font::systemFont(8),
                                      graphics::Color::rgb255(58, 58, 64));
    // find() would report an empty name at position 0, so it is ruled out first and the sentence
    // stays in one colour.
    auto at = displayName.empty() ? std::string::npos : text.find(displayName);
    if (at != std::string::npos) {
        // find() counts bytes but the colour range counts UTF-16 units, so both ends are
        // converted. In the UTF-8 text "é Ann" the name starts at byte 3 but at unit 2.
        string.setColor(graphics::Color::rgb255(232, 36, 134),
                        {graphics::AttributedString::utf16Offset(text, at),
                         graphics::AttributedString::utf16Length(displayName)});
    }
    return string;
}
