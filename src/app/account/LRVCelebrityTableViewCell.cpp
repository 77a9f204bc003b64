/*
 * Draws one suggestion and lets its tick be flipped. The tick is stored in the Celebrity and the
 * button's picture only mirrors it, so a cell can be given another suggestion without losing the
 * choice. Icon loads are keyed to the cell's icon view, and each new suggestion has to replace or
 * cancel the load of the one before.
 */
#include "app/account/LRVCelebrityTableViewCell.h"

#include "app/account/Celebrity.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const graphics::Image& iconMask() {
    // Loaded on first use and then shared by all cells.
    static const graphics::Image mask = graphics::Image::named("sns_usericon_mask.png");
    return mask;
}

}  // namespace

LRVCelebrityTableViewCell::LRVCelebrityTableViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    auto content = contentView();
    // The icon and the button are centred in the row of 60: 10 + 40 + 10 and 15 + 30 + 15.
    accountIcon_ = std::make_shared<ui::ImageView>(ui::Rect{12, 10, 40, 40});
    content->addSubview(accountIcon_);
    label_ = std::make_shared<ui::Label>(ui::Rect{62, 0, 200, kRowHeight});
    label_->setFont(graphics::Font::boldSystemFont(15));
    label_->setTextColor(graphics::Color::rgb255(58, 58, 64));
    LRVUtilities::fitMemberName(*label_);
    content->addSubview(label_);
    followBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    followBtn_->setFrame({274, 15, 30, 30});
    content->addSubview(followBtn_);
}

LRVCelebrityTableViewCell::~LRVCelebrityTableViewCell() {
    // The target holds a plain pointer to the icon view, so the load is cancelled while that view
    // still exists. The pair must match the target used in setCelebrity.
    net::WebImageManager::sharedManager().cancelCurrentImageLoad({accountIcon_.get(), 0});
}

void LRVCelebrityTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    followBtn_->setExclusiveTouch(true);
    // The constructor only builds the button; its action is connected here.
    followBtn_->addTarget(this, &LRVCelebrityTableViewCell::tapFollowButton,
                          ui::ControlEventTouchUpInside);
}

void LRVCelebrityTableViewCell::setCelebrity(const std::shared_ptr<Celebrity>& celebrity) {
    // Stored before setFollow runs below, which writes to celebrity_; otherwise the new tick would
    // land in the previous suggestion.
    celebrity_ = celebrity;
    auto& loader = net::WebImageManager::sharedManager();
    net::WebImageTarget target{accountIcon_.get(), 0};
    // The member's picture stands for an icon until it arrives, and for a member without one, as
    // in every other list of members.
    accountIcon_->setImage(ImageMask::defaultUserIcon("sns_usericon_mask.png"));
    // Only web addresses are loaded.
    auto url = celebrity ? LRVUtilities::webURLStringOrNil(celebrity->iconFile()) : std::nullopt;
    if (url) {
        std::weak_ptr<ui::ImageView> icon = accountIcon_;
        loader.loadImage(target, *url, net::WebImageNoOptions, nullptr,
                         [icon](const net::ImagePtr& image, const std::optional<foundation::Error>&,
                                net::WebImageCacheType, const std::string&) {
                             auto view = icon.lock();
                             // A failed load brings no image and leaves the default picture in
                             // place.
                             if (view && image)
                                 view->setImage(ImageMask::maskWithImage(*image, iconMask()));
                         });
    } else {
        // Without this, a load begun for the previous suggestion could still put its icon into
        // this row.
        loader.cancelCurrentImageLoad(target);
    }
    std::string name = celebrity ? celebrity->displayName().value_or("") : "";
    label_->setText(name);
    followBtn_->setAccessibilityLabel("Follow " + name);
    // Writes the suggestion's own value back to it, so only the picture changes; with no
    // suggestion the box shows as unticked.
    setFollow(celebrity && celebrity->isSelected());
}

bool LRVCelebrityTableViewCell::follow() const {
    return celebrity_ && celebrity_->isSelected();
}

void LRVCelebrityTableViewCell::setFollow(bool follow) {
    // With no suggestion only the picture changes, and follow() goes on returning false.
    if (celebrity_)
        celebrity_->setIsSelected(follow);
    followBtn_->setImage(graphics::Image::named(follow ? "welcome_bt_checkbox_on.png"
                                                       : "welcome_bt_checkbox_off.png"),
                         ui::ControlStateNormal);
}

void LRVCelebrityTableViewCell::tapFollowButton() {
    setFollow(!follow());
}
