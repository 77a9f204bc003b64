/*
 * Draws the point balance strip and keeps it in step with the reward transaction manager. The
 * factory builds the view, fills in its starting texts, then registers it as an observer; from
 * then on the manager's notifications arrive at the two rewardTransactionDidChange methods, which
 * pass them to setPoint and setPointLimitDate. Those setters store the value, update the label and
 * force a layout at once, since the positions in the strip follow the widths of the texts. Button
 * taps go the other way, to the weakly held delegate.
 */
#include "app/points/LRVRewardPointView.h"

#include <cmath>

#include "app/points/LRVRewardTransactionManager.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// The rounded end of the strip buttons' picture, kept whole when the picture stretches.
constexpr double kStripButtonCap = 5;

// The accessibility label is given apart from the title, so it stays the same whatever the
// localized title says.
std::shared_ptr<ui::Button> stripButton(const Rect& frame, const std::string& title,
                                        const std::string& accessibility) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(Color::white(), ui::ControlStateNormal);
    button->setTitleColor(LirvaneColor::touchedColor(Color::white()), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(Font::boldSystemFont(13));
    // Stretched between its rounded ends, whatever the title's width makes the button.
    button->setBackgroundImage(graphics::Image::named("reward_pointview_button.png")
                                   .resizableImage({0, kStripButtonCap, 0, kStripButtonCap},
                                                   graphics::ResizingMode::Stretch),
                               ui::ControlStateNormal);
    button->setContentEdgeInsets({0, 12, 0, 12});
    button->setAccessibilityLabel(accessibility);
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

// Both buttons start with the same frame, ending at 196 + 114 = 310, ten short of the strip's
// right edge. They overlap until setPointViewType hides one of them.
LRVRewardPointView::LRVRewardPointView() : ui::View(Rect(0, 0, kWidth, kHeight)) {
    setBackgroundColor(Color::rgb255(44, 44, 50, 0.94));
    auto point = std::make_shared<ui::Label>(Rect(12, 8, 40, 32));
    point->setFont(Font::boldSystemFont(24));
    point->setTextColor(Color::white());
    point->setBackgroundColor(Color::clear());
    point->setAccessibilityLabel("Point balance");
    addSubview(point);
    pointLabel_ = point;
    auto limit = std::make_shared<ui::Label>(Rect(60, 10, 100, 28));
    limit->setFont(Font::systemFont(10));
    limit->setTextColor(Color::white(0.75));
    limit->setBackgroundColor(Color::clear());
    limit->setNumberOfLines(2);
    addSubview(limit);
    pointLimitDateLabel_ = limit;
    auto get =
        stripButton(Rect(196, 9, 114, 30),
                    foundation::localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"), "Get points");
    get->addTarget(this, &LRVRewardPointView::tapGetPointButton, ui::ControlEventTouchUpInside);
    get->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    addSubview(get);
    getPointButton_ = get;
    // The title stays empty here; awakeFromNib sets it.
    auto use = stripButton(Rect(196, 9, 114, 30), {}, "Use points");
    use->addTarget(this, &LRVRewardPointView::tapUsePointButton, ui::ControlEventTouchUpInside);
    use->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    addSubview(use);
    usePointButton_ = use;
}

std::shared_ptr<LRVRewardPointView> LRVRewardPointView::rewardPointViewFromNib(
    std::shared_ptr<UsageLogPort> log) {
    auto view = std::make_shared<LRVRewardPointView>();
    view->log_ = std::move(log);
    view->awakeFromNib();
    view->setFrame(Rect(0, 0, kWidth, kHeight));
    // Registration needs a shared pointer to the view, which does not exist inside the
    // constructor, so it happens here, after the view is complete.
    LRVRewardTransactionManager::addObserver(view);
    return view;
}

void LRVRewardPointView::awakeFromNib() {
    ui::View::awakeFromNib();
    if (auto label = pointLabel())
        label->setText(std::string("--"));
    if (auto use = usePointButton())
        use->setTitle(foundation::localizedString("REWARD_POINTVIEW_GETPOINT_BUTTON"),
                      ui::ControlStateNormal);
    // Applies the stored type, 0 by default, so that one of the two overlapping buttons is hidden
    // from the start.
    setPointViewType(pointViewType_);
}

// Type 0 hides the use button and type 1 the get button; another value hides neither.
void LRVRewardPointView::setPointViewType(long type) {
    if (auto get = getPointButton())
        get->setHidden(type == 1);
    if (auto use = usePointButton())
        use->setHidden(type == 0);
    pointViewType_ = type;
}

void LRVRewardPointView::setPoint(std::optional<double> point) {
    pointCount_ = point;
    if (auto label = pointLabel())
        label->setText(point ? foundation::decimalText(*point) : std::string("--"));
    // An absent balance counts as none.
    const double whole = point ? std::trunc(*point) : 0;
    // The fraction is cut off first: 0.9 becomes 0 and hides the date label, 1.2 becomes 1 and
    // shows it. setPointLimitDate sets the same flag from the date alone, so the later of the two
    // calls decides.
    if (auto limit = pointLimitDateLabel())
        limit->setHidden(whole < 1);
    setNeedsLayout();
    layoutIfNeeded();
}

void LRVRewardPointView::setPointLimitDate(std::optional<double> date) {
    pointLimitDate_ = date;
    foundation::DateFormatter formatter;
    formatter.setDateStyle(foundation::DateFormatter::Style::Medium);
    formatter.setTimeStyle(foundation::DateFormatter::Style::None);
    // An absent date becomes 0, which is still formatted into the text, but the label is then
    // hidden.
    const double seconds = date.value_or(0);
    if (auto limit = pointLimitDateLabel()) {
        limit->setText(foundation::localizedString("REWARD_POINTVIEW_TITLE_LIMIT_DATE") + "\n" +
                       formatter.stringFromDate(seconds));
        limit->setHidden(seconds == 0);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// Works from left to right: the balance label is fitted to its text first, because the date label
// starts 5 after its end. A balance 30 wide from x 12 ends at 42, so the date starts at 47.
void LRVRewardPointView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto point = pointLabel();
    auto limit = pointLimitDateLabel();
    if (point) {
        Rect frame = point->frame();
        frame.size.width =
            graphics::TextLayout::sizeOfLine(point->text().value_or(""), point->font()).width;
        point->setFrame(frame);
    }
    if (point && limit) {
        Rect frame = limit->frame();
        frame.origin.x = point->frame().x() + point->frame().width() + 5;
        // The widest of its lines: the label lays its text out line by line.
        frame.size.width =
            graphics::TextLayout::sizeOfText(limit->text().value_or(""), limit->font(), {1e6, 1e6})
                .width;
        limit->setFrame(frame);
    }
    if (auto use = usePointButton()) {
        const Rect old = use->frame();
        const double title = graphics::TextLayout::sizeOfText(
                                 use->titleForState(ui::ControlStateNormal).value_or(""),
                                 use->titleLabel()->font(), {1e6, old.height()})
                                 .width;
        const auto insets = use->contentEdgeInsets();
        Rect frame = old;
        frame.size.width = title + insets.left + insets.right;
        // Keeps the right edge where it was and moves the left one. A title 60 wide plus insets of
        // 12 and 12 gives a width of 84, so x becomes 310 - 84 = 226; laying out again gives the
        // same frame.
        frame.origin.x = old.x() + old.width() - frame.width();
        use->setFrame(frame);
    }
}

void LRVRewardPointView::tapGetPointButton() {
    // The log is null when the view was made by its constructor alone; the tap still reaches the
    // delegate.
    if (log_)
        log_->stamp(UsageEvent::PointsGetTapped, Json());
    if (auto delegate = this->delegate())
        delegate->rewardPointViewDidTapPointGetButton();
}

void LRVRewardPointView::tapUsePointButton() {
    if (auto delegate = this->delegate())
        delegate->rewardPointViewDidTapPointUseButton();
}

// The previous balance is left unnamed because the strip shows only the new one.
void LRVRewardPointView::rewardTransactionDidChangePoint(std::optional<double> point,
                                                         std::optional<double>) {
    setPoint(point);
}

void LRVRewardPointView::rewardTransactionDidChangePointLimitDate(std::optional<double> limitDate) {
    setPointLimitDate(limitDate);
}
