/*
 * Draws one offer that earns points, as a row that is either closed, with one line of description,
 * or open, with all of it. setPointItem stores the offer and the open flag, fills the views and
 * forces a layout, which places description, toggle and rule by that flag. The table needs the row
 * height before that, so heightForCellWithPointItem measures the same text on its own, and its
 * font, width and spacing must agree with the layout. Taps go to the delegate with the offer or
 * the wanted open state; the row does not resize itself.
 */
#include "app/points/LRVRewardPointItemCell.h"

#include <algorithm>
#include <cmath>

#include "app/points/LRVMoreReadButton.h"
#include "app/points/LRVPointItem.h"
#include "app/service/SignedInMember.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// With the 60 wide toggle, this makes the closed description 65 narrower than the open one.
constexpr double kMoreReadGap = 5;
// The points sit under the name, beside the icon.
constexpr double kPointsTop = 63;

// The name takes two lines above the points. A line of Japanese stands taller than one of
// Latin text in the same font, and a label shows only the lines that fit in it: the label is
// as tall as two lines of either, growing upwards from the points.
Rect nameFrame(const Font& font) {
    // Latin and kanji stand in both sample lines, so the result is the height of the taller script
    // whichever the name uses.
    const double twoLines =
        std::ceil(graphics::TextLayout::sizeOfText("Ag\u6f22\u5b57\nAg\u6f22\u5b57", font,
                                                   {130, graphics::TextLayout::unlimited},
                                                   graphics::LineBreakMode::WordWrap)
                      .height);
    const double height = std::max(34.0, twoLines);
    // The bottom edge stays at 63. A measured 32 gives height 34 and top 29; a measured 40 gives
    // height 40 and top 23.
    return Rect(80, std::min(29.0, kPointsTop - height), 130, height);
}
// Room below the open description: 30 for the toggle, 4 of gap and 1 for the rule make 35, which
// leaves 10 under the rule. Change it together with layoutSubviews.
constexpr double kOpenBottom = 45;

std::shared_ptr<ui::Label> offerLabel(const Rect& frame, const Font& font, const Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

struct ApplyLook {
    const char* title;
    const char* background;
};

// kApplyAction and kApplyOther both end in the default look. kApplyGot names the open background
// too, but setPointItem disables that button, so its disabled image is what appears.
ApplyLook applyLook(long type) {
    switch (type) {
        case LRVRewardPointItemCell::kApplyInstall:
            return {"REWARD_POINTGET_BUTTON_TYPE2", "s_limited_pointList_btn_open.png"};
        case LRVRewardPointItemCell::kApplySignUp:
            return {"REWARD_POINTGET_BUTTON_TYPE4", "s_limited_pointList_btn_open.png"};
        case LRVRewardPointItemCell::kApplyGot:
            return {"REWARD_POINTGET_BUTTON_TYPE3", "s_limited_pointList_btn_open.png"};
        case LRVRewardPointItemCell::kApplyCollect:
            return {"OTHER_MENU_TITLE_REWARD_POINTGET", "s_limited_pointList_btn_get.png"};
        default:
            return {"REWARD_POINTGET_BUTTON_TYPE1", "s_limited_pointList_btn_open.png"};
    }
}

}  // namespace

// The content view keeps the subviews alive, and the members only refer to them. The frames set
// here are for a closed row; layoutSubviews later moves the description, the toggle and the rule.
LRVRewardPointItemCell::LRVRewardPointItemCell(ui::TableViewCellStyle style,
                                               const std::string& reuseIdentifier,
                                               const PointsPorts& ports)
    : ui::TableViewCell(style, reuseIdentifier), ports_(ports) {
    setFrame(Rect(0, 0, 320, kClosedHeight));
    setBackgroundColor(Color::white());
    auto content = contentView();
    auto icon = std::make_shared<ui::ImageView>(Rect(15, 15, 55, 55));
    icon->setBackgroundColor(Color::rgb255(238, 238, 240));
    icon->setClipsToBounds(true);
    content->addSubview(icon);
    iconImageView_ = icon;
    const Rect titleFrame = nameFrame(Font::boldSystemFont(13));
    // Stays 15 above the name's top, so it rises with a taller name: name top 29 gives 14, name
    // top 23 gives 8.
    auto category = offerLabel(Rect(80, std::min(14.0, titleFrame.y() - 15), 130, 14),
                               Font::systemFont(11), Color::rgb255(143, 143, 148));
    content->addSubview(category);
    categoryLabel_ = category;
    auto title = offerLabel(titleFrame, Font::boldSystemFont(13), Color::rgb255(58, 58, 64));
    title->setNumberOfLines(2);
    content->addSubview(title);
    titleLabel_ = title;
    auto coin = std::make_shared<ui::ImageView>(Rect(80, 65, 14, 14));
    coin->setImage(graphics::Image::named("reward_point_icon"));
    content->addSubview(coin);
    pointIconImageView_ = coin;
    auto points =
        offerLabel(Rect(98, 63, 110, 18), Font::boldSystemFont(14), Color::rgb255(233, 84, 132));
    content->addSubview(points);
    pointLabel_ = points;
    auto apply = std::make_shared<ui::Button>(Rect(215, 30, 90, 30));
    apply->titleLabel()->setFont(Font::boldSystemFont(12));
    apply->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    apply->titleLabel()->setMinimumScaleFactor(0.6);
    apply->setAccessibilityLabel("Offer action");
    apply->addTarget(this, &LRVRewardPointItemCell::tapApplyButton, ui::ControlEventTouchUpInside);
    content->addSubview(apply);
    applyButton_ = apply;
    auto information = offerLabel(Rect(15, kDescriptionTop, kDescriptionWidth, 15),
                                  Font::systemFont(14), Color::rgb255(88, 88, 94));
    content->addSubview(information);
    informationLabel_ = information;
    // Starts 7 above the description so that a 30 high button is centred on a 15 high line. Its
    // right edge, 305, is also that of the apply button.
    auto more = std::make_shared<LRVMoreReadButton>(Rect(245, kDescriptionTop - 7, 60, 30));
    content->addSubview(more);
    moreReadButton_ = more;
    auto line = std::make_shared<ui::View>(Rect(0, kClosedHeight - 1, 320, 1));
    line->setBackgroundColor(Color::rgb255(224, 224, 228));
    content->addSubview(line);
    lineView_ = line;
}

// Registers a factory under both names, each call of which builds a new cell. A name that already
// exists is skipped, so a repeated call changes nothing and the ports captured the first time stay
// in use.
void LRVRewardPointItemCell::registerNib(const PointsPorts& ports) {
    for (const std::string& name :
         {std::string(kIdentifier), std::string("LRVRewardPointItemCell")}) {
        if (ui::Nib::exists(name))
            continue;
        ui::Nib::registerNib(name, [name, ports]() -> std::vector<std::shared_ptr<ui::Object>> {
            return {std::make_shared<LRVRewardPointItemCell>(ui::TableViewCellStyle::Default, name,
                                                             ports)};
        });
    }
}

// The read-more target is added here and not in the constructor, so a cell built directly must get
// this call or its toggle does nothing.
void LRVRewardPointItemCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setClipsToBounds(true);
    if (auto more = moreReadButton())
        more->addTarget(this, &LRVRewardPointItemCell::tapMoreReadButton,
                        ui::ControlEventTouchUpInside);
    if (auto apply = applyButton()) {
        apply->setBackgroundImage(graphics::Image::named("s_limited_pointList_btn_open.png"),
                                  ui::ControlStateNormal);
        apply->setBackgroundImage(graphics::Image::named("s_limited_pointList_btn_disable.png"),
                                  ui::ControlStateDisabled);
        apply->setTitleColor(Color::white(), ui::ControlStateNormal);
        apply->setTitleColor(Color::darkGray(), ui::ControlStateDisabled);
    }
}

// The status decides first, and the category counts only for an open offer: category 101 gives
// kApplySignUp while open, but kApplyGot once the points are got. An unlisted status gives
// kApplyOther, which leaves the button enabled.
long LRVRewardPointItemCell::applyButtonType(const LRVPointItem& item) {
    switch (item.pointGetStatus()) {
        case LRVPointItem::kStatusOpen: {
            const auto category = item.pointGrantType();
            if (category == LRVPointItem::kCategoryAppInstall)
                return kApplyInstall;
            if (category == 101 || category == 115 || category == 117)
                return kApplySignUp;
            return kApplyAction;
        }
        case LRVPointItem::kStatusGot:
            return kApplyGot;
        case LRVPointItem::kStatusCanGet:
            return kApplyCollect;
        default:
            return kApplyOther;
    }
}

// A missing id or name is logged as an empty string, so the record has the same keys for every
// offer.
Json LRVRewardPointItemCell::usageAttributes(const LRVPointItem& item, std::int64_t member) {
    return Json{{"productId", item.pointItemId().value_or("")},
                {"name", item.name().value_or("")},
                {"getPoint", item.getPoint()},
                {"user_id", member}};
}

// The item, path and flag are stored first because loadIcon and the layout read them. With a null
// item the views keep what they showed, and tapApplyButton then reports nothing.
void LRVRewardPointItemCell::setPointItem(const std::shared_ptr<LRVPointItem>& item,
                                          const ui::IndexPath& indexPath, bool open) {
    pointItem_ = item;
    indexPath_ = indexPath;
    open_ = open;
    if (!item)
        return;
    titleLabel()->setText(item->name());
    categoryLabel()->setText(item->pointGrantTypeDisplayName());
    pointLabel()->setText(foundation::format("%ld", static_cast<long>(item->getPoint())));
    auto information = informationLabel();
    information->setText(item->itemDescription());
    // Zero lines means no limit, which lets the open description wrap in full.
    information->setNumberOfLines(open ? 0 : 1);
    moreReadButton()->setIsOpen(open);
    const long type = applyButtonType(*item);
    const ApplyLook look = applyLook(type);
    auto apply = applyButton();
    apply->setTitle(foundation::localizedString(look.title), ui::ControlStateNormal);
    apply->setBackgroundImage(graphics::Image::named(look.background), ui::ControlStateNormal);
    apply->setEnabled(type != kApplyGot);
    loadIcon();
    setNeedsLayout();
    // Lays the row out at once, so the description, toggle and rule match the new text and flag
    // when this returns.
    layoutIfNeeded();
}

// Needs a non-null pointItem_, which setPointItem has checked. Requests are keyed by the image
// view, so the previous offer's request is cancelled and its picture cleared before the new one is
// asked for; otherwise a reused row could show the wrong icon. An offer without a URL stays blank.
void LRVRewardPointItemCell::loadIcon() {
    auto icon = iconImageView();
    PointsPorts::Pictures& pictures = *ports_.pictures;
    pictures.cancel(icon.get());
    icon->setImage(graphics::Image());
    const auto& url = pointItem_->iconURL();
    if (!url)
        return;
    // The callback must not keep the view alive: if the cell is gone when the picture arrives, the
    // picture is dropped.
    std::weak_ptr<ui::ImageView> weakIcon = icon;
    pictures.load(icon.get(), *url,
                  [weakIcon](const std::shared_ptr<const graphics::Image>& image) {
                      if (auto view = weakIcon.lock())
                          view->setImage(*image);
                  });
}

void LRVRewardPointItemCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto information = informationLabel();
    auto more = moreReadButton();
    auto line = lineView();
    if (!information || !more || !line)
        return;
    Rect text = information->frame();
    Rect toggle = more->frame();
    if (open_) {
        // The full width is set before the label is measured, because the height depends on where
        // the text wraps. For a measured height of 51 the toggle starts 51 below the top of the
        // text and the rule lies at 85; the row reserves 51 + 45 = 96 from there.
        text.size = {kDescriptionWidth, 15};
        information->setFrame(text);
        text.size.height = LRVUtilities::sizeForText(*information).height;
        information->setFrame(text);
        toggle.origin.y = text.y() + text.height();
    } else {
        // The single line stops short of the toggle, which sits beside it rather than below.
        text.size = {kDescriptionWidth - toggle.width() - kMoreReadGap, 15};
        information->setFrame(text);
        toggle.origin.y = text.y() - 7;
    }
    more->setFrame(toggle);
    Rect rule = line->frame();
    rule.origin.y = toggle.y() + toggle.height() + 4;
    line->setFrame(rule);
}

// Uses a throwaway label and no views of a cell. Font 14, the description width and unlimited
// lines repeat what the constructor and setPointItem give the real label; if they differ, open
// text is cut off or leaves a gap. A null item is measured as having no description.
double LRVRewardPointItemCell::heightForCellWithPointItem(const std::shared_ptr<LRVPointItem>& item,
                                                          bool open) {
    if (!open)
        return kClosedHeight;
    ui::Label measure(Rect(15, kDescriptionTop, kDescriptionWidth, 15));
    measure.setFont(Font::systemFont(14));
    measure.setNumberOfLines(0);
    measure.setText(item ? item->itemDescription() : std::nullopt);
    return kDescriptionTop + LRVUtilities::sizeForText(measure).height + kOpenBottom;
}

// The type is worked out again from the item at the time of the tap, not remembered from when the
// row was filled.
void LRVRewardPointItemCell::tapApplyButton() {
    auto delegate = this->delegate();
    if (delegate && pointItem_)
        delegate->rewardPointItemCellDidSelectApplyWithPointItem(*this, pointItem_,
                                                                 applyButtonType(*pointItem_));
}

void LRVRewardPointItemCell::tapMoreReadButton() {
    // Logged for opening and closing alike, and before the delegate is told. A member without an
    // identifier is recorded as 0.
    if (pointItem_)
        ports_.usageLog->stamp(
            UsageEvent::PointOffersReadMoreTapped,
            usageAttributes(*pointItem_, ports_.member->identifier().value_or(0)));
    auto more = moreReadButton();
    // Passes the state wanted, so a closed row sends true. open_ keeps its value here until
    // setPointItem is called with the new one.
    if (auto delegate = this->delegate(); delegate && more)
        delegate->rewardPointItemCellDidChangeCellOpen(*this, !more->isOpen());
}
