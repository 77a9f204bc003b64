/*
 * Builds the row in code and keeps its parts in step with one optional name. The constructor makes
 * the switch and then runs awakeFromNib itself, which fills in the title and starts the row as
 * unlinked. After that, setTwitterName drives the text, the logo and the switch together, and the
 * name is read back from the detail label, so there is no second copy to keep in step.
 */
#include "app/account/LRVSettingTwitterAccountCell.h"

#include <algorithm>

#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

LRVSettingTwitterAccountCell::LRVSettingTwitterAccountCell(ui::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    accountSwitch_ = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
    accountSwitch_->addTarget(this, &LRVSettingTwitterAccountCell::accountSwitchValueChanged,
                              ui::ControlEventValueChanged);
    contentView()->addSubview(accountSwitch_);
    // Must come after accountSwitch_ is made, since awakeFromNib uses it. Called from a
    // constructor, it runs this class's version even for a derived cell.
    awakeFromNib();
}

void LRVSettingTwitterAccountCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    textLabel()->setText(foundation::localizedString("SETTING_MENU_TWITTER"));
    accountSwitch_->setAccessibilityLabel(textLabel()->text());
    setTwitterName(std::nullopt);
}

void LRVSettingTwitterAccountCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const ui::Rect own = accountSwitch_->frame();
    accountSwitch_->setFrame({bounds.width() - own.width() - 10,
                              (bounds.height() - own.height()) / 2, own.width(), own.height()});
    // The texts stop short of the switch, each keeping the room the row gave it.
    const double end = accountSwitch_->frame().x() - 8;
    for (const auto& label : {textLabel(), detailTextLabel()}) {
        ui::Rect frame = label->frame();
        // With a content width of 320 the 51-wide switch starts at 259, so end is 251: a label at
        // 15 reaching to 300 is cut to a width of 236. The max keeps the width from going negative
        // when a label starts beyond end.
        frame.size.width = std::max(0.0, std::min(frame.maxX(), end) - frame.x());
        label->setFrame(frame);
    }
}

std::optional<std::string> LRVSettingTwitterAccountCell::twitterName() {
    return detailTextLabel()->text();
}

void LRVSettingTwitterAccountCell::setTwitterName(const std::optional<std::string>& name) {
    detailTextLabel()->setText(name);
    accountSwitch_->setOn(name.has_value());
    imageView()->setImage(graphics::Image::named(name ? "t_logo_ON.png" : "t_logo.png"));
    accountSwitch_->setEnabled(true);
    setNeedsLayout();
}

void LRVSettingTwitterAccountCell::accountSwitchValueChanged(const std::shared_ptr<ui::Switch>&) {}
