/*
 * Lays out and shows a speech-bubble tip beside an anchor view, then fades it away. Showing builds
 * the subviews, sizes the bubble round the taller of text and icon, and puts the tip into the
 * anchor's superview. It then hooks the tip to the base view and, if asked, to a timer; a touch or
 * the timer leads to dismiss(), which undoes these hooks before the fade. Pictures, margins, font
 * and colour come from one shared set of settings, read no later than the layout, so they must be
 * set before a tip is shown.
 */
#include "app/uikit/GuidancePopupView.h"

#include <algorithm>

#include "app/support/UIDevice+LRVUtilities.h"
#include "app/uikit/TouchDownGestureRecognizer.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {

// The class-wide settings (reset with the other shared values between tests).
struct TipAppearance {
    std::string backgroundName = "c_panel_popup_bg.png";
    std::string arrowName = "c_popup_arrow.png";
    graphics::EdgeInsets margins{8, 8, 8, 8};
    double imageRightMargin = 8;
    std::optional<graphics::Font> font;
    std::optional<graphics::Color> color;
};

TipAppearance& appearance() {
    return foundation::Shared<TipAppearance>::instance();
}

// Below system 7 the values are fixed, and setApperranceMarginInsets() has no effect on them.
graphics::EdgeInsets margins() {
    // Systems before 7 had bubbles of their own proportions.
    if (LRVUtilities::floatSystemVersion() < 7.0f)
        return {7, 8, 7, 8};
    return appearance().margins;
}

enum class Arrow { Centre, Left, Right };

// Folds unknown types onto the centred ones: 5 becomes 0 and 13 becomes 10. The layout relies on
// it, since it takes the arrow from type % 10 and would read 21 as a left arrow.
unsigned long normalised(unsigned long type) {
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 10:
        case 11:
        case 12:
            return type;
        default:
            return type <= 9 ? 0 : 10;
    }
}

// Distance in points from the bubble's side to a left or right arrow, and the least distance kept
// when an arrow is shifted.
constexpr double kArrowInset = 7;
constexpr double kAnchorGap = 3;

}  // namespace

GuidancePopupView::GuidancePopupView(const graphics::Image& iconImage,
                                     std::optional<std::string> withText)
    : ui::View(graphics::Rect()), iconImage_(iconImage), text_(std::move(withText)) {}

GuidancePopupView::~GuidancePopupView() {
    if (_timer)
        _timer->invalidate();
}

// Kept per tip: a later change of the class-wide name reaches only tips that have not loaded their
// picture yet. An image that stays empty is looked up again on the next call.
const graphics::Image& GuidancePopupView::backgroundImage() {
    if (backgroundImage_.empty())
        backgroundImage_ = graphics::Image::named(appearance().backgroundName);
    return backgroundImage_;
}

const graphics::Image& GuidancePopupView::arrowImage() {
    if (arrowImage_.empty())
        arrowImage_ = graphics::Image::named(appearance().arrowName);
    return arrowImage_;
}

void GuidancePopupView::showFromView(const std::shared_ptr<ui::View>& anchor,
                                     const std::shared_ptr<ui::View>& withBaseView,
                                     unsigned long type) {
    showFromView(anchor, withBaseView, type, 3.0);
}

// Works in two steps: the parts are placed in the tip's own coordinates, then the tip's frame is
// set in those of the anchor's superview. The bubble's width is that of its picture; only its
// height follows the content.
void GuidancePopupView::layoutFromView(const ui::View& anchor, unsigned long type) {
    type = normalised(type);
    const bool below = type >= 10;
    const Arrow arrow = type % 10 == 1   ? Arrow::Left
                        : type % 10 == 2 ? Arrow::Right
                                         : Arrow::Centre;
    const graphics::EdgeInsets m = margins();
    const double gap = appearance().imageRightMargin;

    const graphics::Image& bubble = backgroundImage();
    const graphics::Image& pointer = arrowImage();
    backgroundView_ = std::make_shared<ui::ImageView>(bubble);
    backgroundView_->setContentMode(ui::ContentMode::ScaleToFill);
    arrowView_ = std::make_shared<ui::ImageView>(pointer);
    const double bw = bubble.pointWidth();
    const double aw = pointer.pointWidth(), ah = pointer.pointHeight();
    // A tip below its anchor has the arrow on top, so the bubble starts under it; otherwise the
    // bubble starts at 0 and the arrow moves under it once the height is known.
    const double bubbleY = below ? ah : 0;
    double arrowX = (bw - aw) / 2;
    if (arrow == Arrow::Left)
        arrowX = kArrowInset;
    else if (arrow == Arrow::Right)
        arrowX = bw - kArrowInset - aw;
    arrowView_->setFrame({arrowX, 0, aw, ah});

    iconView_ = std::make_shared<ui::ImageView>(
        graphics::Rect(m.left, 0, iconImage_.pointWidth(), iconImage_.pointHeight()));
    iconView_->setImage(iconImage_);
    const double right = m.left + iconImage_.pointWidth();
    // The text gets what the fixed bubble width leaves: with a bubble of 200, margins of 8, an
    // icon of 30 and a gap of 8, that is 200 - 38 - 8 - 8 = 146.
    const double textWidth = bw - right - gap - m.right;

    const graphics::Font font = appearance().font.value_or(graphics::Font::systemFont(10));
    const double lineHeight = text_ ? graphics::TextLayout::sizeOfLine(*text_, font).height : 0;
    textLabel_ = std::make_shared<ui::Label>(
        graphics::Rect(right + gap, bubbleY + m.top, textWidth, lineHeight));
    textLabel_->setBackgroundColor(graphics::Color::clear());
    textLabel_->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    textLabel_->setFont(font);
    textLabel_->setNumberOfLines(0);
    textLabel_->setTextColor(appearance().color.value_or(graphics::Color::white()));
    textLabel_->setTextAlignment(graphics::TextAlignment::Left);
    textLabel_->setText(text_);
    // Must follow the font, line count and text, because the height read back below decides the
    // bubble's height.
    textLabel_->sizeToFit();

    const double iconHeight = iconImage_.pointHeight();
    graphics::Rect label = textLabel_->frame();
    double bh;
    // With margins of 8, a text of 40 beside an icon of 24 gives a bubble of 56. A text of 14
    // gives 40, and the label moves down to 13 to sit in the middle.
    if (label.height() > iconHeight) {
        bh = m.top + label.height() + m.bottom;
    } else {
        bh = m.top + iconHeight + m.bottom;
        textLabel_->setFrame(
            {label.x(), bubbleY + (bh - label.height()) / 2, label.width(), label.height()});
    }
    backgroundView_->setFrame({0, bubbleY, bw, bh});
    // The margins also serve as the caps of the stretched picture, so its corners keep their shape
    // at any bubble height.
    backgroundView_->setImage(bubble.resizableImage(m));
    if (!below)
        arrowView_->setFrame({arrowX, bh, aw, ah});
    graphics::Rect icon = iconView_->frame();
    iconView_->setFrame({icon.x(), bubbleY + (bh - iconHeight) / 2, icon.width(), icon.height()});

    const graphics::Rect a = anchor.frame();
    const double height = bh + ah;
    double x = a.x() + (a.width() - bw) / 2;
    // The arrow's middle is to meet this point. For a centre of 120, an arrow 20 wide and a left
    // arrow, x is 120 - 10 - 7 = 103; the arrow then spans 110 to 130.
    const double centre = a.x() + a.width() / 2;
    if (arrow == Arrow::Left)
        x = centre - aw / 2 - kArrowInset;
    else if (arrow == Arrow::Right)
        x = centre - bw + aw / 2 + kArrowInset;
    const double y = below ? a.maxY() + kAnchorGap : a.y() - height - kAnchorGap;
    // A tip near the window's edge stays whole inside it; its arrow still points at the
    // anchor's centre.
    if (auto parent = anchor.superview(); parent && anchor.window()) {
        // The window's left edge is converted to the superview's coordinates, because x is
        // expressed in them.
        const double left = parent->convertPointFromView(ui::Point{0, 0}, nullptr).x;
        const double right = left + anchor.window()->bounds().width();
        // The inner max keeps the range valid when the bubble is wider than the window; the tip
        // then starts at the left edge.
        const double shown = std::clamp(x, left, std::max(left, right - bw));
        if (shown != x) {
            // In a window of 320, a bubble of 200 with x = -63 moves to 0, and for a centre of 120
            // its arrow goes to 120 - 0 - 10 = 110. The clamp keeps the arrow off the corners, and
            // needs a bubble at least two insets wider than the arrow.
            const double pointer =
                std::clamp(centre - shown - aw / 2, kArrowInset, bw - kArrowInset - aw);
            graphics::Rect frame = arrowView_->frame();
            arrowView_->setFrame({pointer, frame.y(), frame.width(), frame.height()});
            x = shown;
        }
    }
    setFrame({x, y, bw, height});

    addSubview(backgroundView_);
    addSubview(arrowView_);
    addSubview(iconView_);
    addSubview(textLabel_);
}

void GuidancePopupView::showFromView(const std::shared_ptr<ui::View>& anchor,
                                     const std::shared_ptr<ui::View>& withBaseView,
                                     unsigned long type, double timeInterval) {
    if (!anchor)
        return;
    layoutFromView(*anchor, type);
    // The tip becomes a sibling of the anchor because its frame was computed in that superview's
    // coordinates.
    if (auto parent = anchor->superview())
        parent->addSubview(self<GuidancePopupView>());

    _baseView = withBaseView;
    // A button reports the touch itself; other views need a recognizer. dismiss() has to undo
    // whichever was used.
    if (auto button = std::dynamic_pointer_cast<ui::Button>(withBaseView)) {
        button->addTarget(this, &GuidancePopupView::dismiss, ui::ControlEventTouchDown);
    } else if (withBaseView) {
        _touchDownGestureRecognizer = std::make_shared<TouchDownGestureRecognizer>();
        _touchDownGestureRecognizer->addTarget(this, &GuidancePopupView::touchDownHandler);
        withBaseView->addGestureRecognizer(_touchDownGestureRecognizer);
    }
    if (timeInterval > 0) {
        // The timer keeps the tip alive until it fires or the tip is dismissed.
        auto self = this->self<GuidancePopupView>();
        // The block holds the tip and the tip holds the timer; dismiss() breaks this cycle by
        // moving the timer out of the member.
        _timer = foundation::Timer::scheduledTimer(
            timeInterval, false, [self](foundation::Timer&) { self->timerHandler(); });
    }
    // Moves the layer up 5 points in one second and back in the next, without end. It animates the
    // transform, so the frame from the layout stays as it was.
    ui::BasicAnimation bounce;
    bounce.keyPath = "transform.translation.y";
    bounce.toValue = -5.0;
    bounce.duration = 1;
    bounce.autoreverses = true;
    bounce.repeatCount = ui::kRepeatForever;
    bounce.timingFunction = ui::MediaTimingFunction::EaseInEaseOut;
    bounce.fillMode = ui::FillMode::Both;
    bounce.removedOnCompletion = false;
    layer().addAnimation(bounce, "bounceAnimation");
}

void GuidancePopupView::dismiss() {
    if (_timer) {
        // The member is empty before the timer is invalidated, so neither a repeated call nor the
        // destructor does it again.
        auto timer = std::move(_timer);
        timer->invalidate();
    }
    // Keeps the tip alive to the end of this method, even if undoing the hooks drops other
    // references.
    auto keep = self<GuidancePopupView>();
    auto baseView = _baseView.lock();
    if (auto button = std::dynamic_pointer_cast<ui::Button>(baseView))
        button->removeTarget(this, &GuidancePopupView::dismiss, ui::ControlEventTouchDown);
    // The base view may be gone by now; the recognizer's target is removed all the same.
    if (_touchDownGestureRecognizer) {
        if (baseView)
            baseView->removeGestureRecognizer(_touchDownGestureRecognizer);
        _touchDownGestureRecognizer->removeTarget(this);
        _touchDownGestureRecognizer = nullptr;
        _baseView.reset();
    }
    // The animation blocks hold the tip weakly, so they do nothing if it goes away before the fade
    // ends.
    std::weak_ptr<GuidancePopupView> weak = keep;
    ui::View::animateWithDuration(
        0.2,
        [weak] {
            if (auto tip = weak.lock())
                tip->setAlpha(0);
        },
        [weak](bool) {
            if (auto tip = weak.lock())
                tip->removeFromSuperview();
        });
}

void GuidancePopupView::timerHandler() {
    dismiss();
}

void GuidancePopupView::touchDownHandler() {
    dismiss();
}

void GuidancePopupView::setApperrancePopupBackgroundImageName(const std::string& name) {
    appearance().backgroundName = name;
}

void GuidancePopupView::setApperrancePopupBackgroundArrowImageName(const std::string& name) {
    appearance().arrowName = name;
}

void GuidancePopupView::setApperranceMarginInsets(const graphics::EdgeInsets& insets) {
    appearance().margins = insets;
}

void GuidancePopupView::setApperranceImageRightMargin(double margin) {
    appearance().imageRightMargin = margin;
}

// No value brings back the system font of size 10.
void GuidancePopupView::setApperranceTextFont(const std::optional<graphics::Font>& font) {
    appearance().font = font;
}

// No value brings back white.
void GuidancePopupView::setApperranceTextColor(const std::optional<graphics::Color>& color) {
    appearance().color = color;
}
