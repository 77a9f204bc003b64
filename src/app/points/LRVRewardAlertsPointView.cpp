/*
 * Shows an icon, a description and a point count as one centred group. The constructor builds the
 * views inside a contents view; the two setters store a value, write it to its label and force a
 * layout at once. The layout measures both texts, puts the count right behind the description and
 * then centres the contents view as a whole.
 */
#include "app/points/LRVRewardAlertsPointView.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

}  // namespace

// The starting frames follow the same spacing as the layout: the description begins at 20, after
// the 16 wide icon and a gap of 4, and the count at 20 + 100 + 2 = 122.
LRVRewardAlertsPointView::LRVRewardAlertsPointView() : ui::View(Rect(0, 0, 200, 18)) {
    auto contents = std::make_shared<ui::View>(Rect(0, 0, 200, 18));
    contents->setBackgroundColor(Color::clear());
    addSubview(contents);
    contentsView_ = contents;
    auto icon = std::make_shared<ui::ImageView>(Rect(0, 1, 16, 16));
    icon->setImage(graphics::Image::named("reward_point_icon.png"));
    contents->addSubview(icon);
    iconImageView_ = icon;
    auto description = std::make_shared<ui::Label>(Rect(20, 0, 100, 18));
    description->setFont(Font::systemFont(13));
    description->setTextColor(Color::rgb255(58, 58, 64));
    description->setBackgroundColor(Color::clear());
    contents->addSubview(description);
    descriptionLabel_ = description;
    auto count = std::make_shared<ui::Label>(Rect(122, 0, 60, 18));
    count->setFont(Font::boldSystemFont(15));
    count->setTextColor(Color::rgb255(219, 87, 115));
    count->setBackgroundColor(Color::clear());
    contents->addSubview(count);
    pointCountLabel_ = count;
}

std::shared_ptr<LRVRewardAlertsPointView> LRVRewardAlertsPointView::rewardAlertsPointViewFromNib() {
    auto view = std::make_shared<LRVRewardAlertsPointView>();
    // The view is assembled in code, so the wake-up call that a nib loader would make is made by
    // hand.
    view->awakeFromNib();
    view->setAutoresizingMask(ui::ViewAutoresizingNone);
    return view;
}

// No count is shown as the text "(null)", which differs from a count of zero. The layout is run
// before returning, so a caller can read correct frames straight away.
void LRVRewardAlertsPointView::setPointCount(std::optional<double> count) {
    pointCount_ = count;
    if (auto label = pointCountLabel())
        label->setText(count ? foundation::decimalText(*count) : std::string("(null)"));
    setNeedsLayout();
    layoutIfNeeded();
}

// An absent description is passed on to the label and later measured as an empty string, which
// lets the count move left.
void LRVRewardAlertsPointView::setPointDescription(const std::optional<std::string>& description) {
    pointDescription_ = description;
    if (auto label = descriptionLabel())
        label->setText(description);
    setNeedsLayout();
    layoutIfNeeded();
}

// Widths run from left to right: with a description 60 wide and a count text 30 wide, the count
// starts at 20 + 60 + 2 = 82 and is 30 + 1 = 31 wide, so the contents view becomes 113 wide. In
// bounds of 200 it then starts at (200 - 113) / 2 = 43.5.
void LRVRewardAlertsPointView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto description = descriptionLabel();
    auto count = pointCountLabel();
    auto contents = contentsView();
    if (!description || !count || !contents)
        return;
    const double height = bounds().height();
    Rect frame = description->frame();
    const double previousHeight = frame.height();
    frame.size =
        graphics::TextLayout::sizeOfLine(description->text().value_or(""), description->font());
    frame.origin.y = (height - previousHeight) * 0.5;
    description->setFrame(frame);
    Rect countFrame = count->frame();
    countFrame.origin.x = frame.x() + frame.width() + 2;
    // The extra point gives the label a little more room than the measured text.
    countFrame.size.width =
        graphics::TextLayout::sizeOfLine(count->text().value_or(""), count->font()).width + 1;
    countFrame.origin.y = (height - countFrame.height()) * 0.5;
    count->setFrame(countFrame);
    // The icon needs no step of its own: it sits inside the contents view and moves along with it.
    Rect box = contents->frame();
    box.size.width = countFrame.x() + countFrame.width();
    box.origin.x = (bounds().width() - box.width()) * 0.5;
    box.origin.y = (height - box.height()) * 0.5;
    contents->setFrame(box);
}
