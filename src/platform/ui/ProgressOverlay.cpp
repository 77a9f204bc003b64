/*
 * Keeps one shared overlay view that covers a window and shows either a spinner or a mark that
 * closes by itself. The static show calls all end in present, which records the state, fills the
 * subviews, attaches the view to a window, lays it out and, for a success or error, schedules
 * hide. Hiding fades the view and then detaches it, but the instance stays in its holder for the
 * next show. visible_ and timer_ tie these steps together: a show that comes during a fade or a
 * pending timer must win over both.
 */
#include "platform/ui/ProgressOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kHudSize = 100;
constexpr double kFadeDuration = 0.15;

// The overlay, kept as a shared instance so that tests start without one.
struct Holder {
    // Null until sharedView is first called; dismissing detaches the view but leaves it here.
    std::shared_ptr<ProgressOverlay> overlay;
};

// White strokes on clear, 28 points at scale 2.
graphics::Image drawMark(const std::vector<std::pair<Point, Point>>& strokes) {
    const int size = 56;
    const double half = 2.6;  // half the stroke width, in pixels
    graphics::Image image(size, size, 2.0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // For each pixel centre, finds the distance to the nearest stroke. t is the closest
            // point's place along the stroke, and holding it within 0 to 1 gives the strokes round
            // ends. The two ends of a stroke must differ, because its squared length is the
            // divisor.
            double px = x + 0.5, py = y + 0.5, best = 1e9;
            for (auto& [a, b] : strokes) {
                double dx = b.x - a.x, dy = b.y - a.y;
                double t =
                    std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                best = std::min(best, std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)));
            }
            // Softens the edge over one pixel: a distance up to 2.1 is opaque, 2.6 about half
            // covered, and 3.1 or more clear.
            double coverage = std::clamp(half + 0.5 - best, 0.0, 1.0);
            auto* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return image;
}

// The key window if there is one, otherwise the last of all windows, or null when there are none.
std::shared_ptr<Window> targetWindow() {
    if (auto key = Application::sharedApplication().keyWindow())
        return key;
    auto all = Window::allWindows();
    return all.empty() ? nullptr : all.back();
}

}  // namespace

// The constructor is private, so std::make_shared could not reach it; this friend calls new
// instead.
struct ProgressOverlayMaker {
    static std::shared_ptr<ProgressOverlay> make() {
        return std::shared_ptr<ProgressOverlay>(new ProgressOverlay());
    }
};

std::shared_ptr<ProgressOverlay> ProgressOverlay::sharedView() {
    auto& holder = foundation::Shared<Holder>::instance();
    if (!holder.overlay)
        holder.overlay = ProgressOverlayMaker::make();
    return holder.overlay;
}

ProgressOverlay::ProgressOverlay() : View(Rect(0, 0, 320, 480)) {
    setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setBackgroundColor(std::nullopt);
    hud_ = std::make_shared<View>(Rect(0, 0, kHudSize, kHudSize));
    hud_->setBackgroundColor(graphics::Color::white(0.0, 0.8));
    hud_->layer().setCornerRadius(10);
    addSubview(hud_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    hud_->addSubview(spinner_);
    image_ = std::make_shared<ImageView>(Rect(0, 0, 28, 28));
    hud_->addSubview(image_);
    label_ = std::make_shared<Label>();
    label_->setTextColor(graphics::Color::white());
    label_->setBackgroundColor(std::nullopt);
    label_->setFont(graphics::Font::boldSystemFont(16));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    hud_->addSubview(label_);
}

ProgressOverlay::~ProgressOverlay() {
    cancelTimer();
}

void ProgressOverlay::show() {
    showWithMaskType(ProgressOverlayMaskType::None);
}

void ProgressOverlay::showWithMaskType(ProgressOverlayMaskType maskType) {
    sharedView()->present(ProgressOverlayKind::Busy, std::nullopt, maskType);
}

void ProgressOverlay::showWithStatus(const std::string& status, ProgressOverlayMaskType maskType) {
    sharedView()->present(ProgressOverlayKind::Busy, status, maskType);
}

void ProgressOverlay::showSuccessWithStatus(const std::string& status) {
    auto overlay = sharedView();
    // A note that replaces a visible display keeps its mask, so the dimming does not jump; from
    // hidden it starts with None. The choice is made before present changes visible_ and
    // maskType_.
    overlay->present(ProgressOverlayKind::Success, status,
                     overlay->visible_ ? overlay->maskType_ : ProgressOverlayMaskType::None);
}

void ProgressOverlay::showErrorWithStatus(const std::string& status) {
    auto overlay = sharedView();
    overlay->present(ProgressOverlayKind::Error, status,
                     overlay->visible_ ? overlay->maskType_ : ProgressOverlayMaskType::None);
}

void ProgressOverlay::dismiss() {
    // Dismissing before anything was shown does nothing and makes no overlay.
    if (!foundation::Shared<Holder>::exists())
        return;
    if (auto overlay = foundation::Shared<Holder>::instance().overlay)
        overlay->hide();
}

bool ProgressOverlay::isVisible() {
    if (!foundation::Shared<Holder>::exists())
        return false;
    auto overlay = foundation::Shared<Holder>::instance().overlay;
    return overlay && overlay->visible_;
}

graphics::Image ProgressOverlay::successImage() {
    static const graphics::Image image = drawMark({{{10, 29}, {22, 41}}, {{22, 41}, {46, 15}}});
    return image;
}

graphics::Image ProgressOverlay::errorImage() {
    static const graphics::Image image = drawMark({{{12, 12}, {44, 44}}, {{44, 12}, {12, 44}}});
    return image;
}

double ProgressOverlay::displayDurationForString(const std::string& text) {
    // Counted in UTF-16 units: 10 units give 1.1 and are raised to 1.5 seconds, 50 give 3.5, and
    // 75 or more stay at 5.
    double length = static_cast<double>(foundation::utf16::length(text));
    return std::min(std::max(length * 0.06 + 0.5, 1.5), 5.0);
}

std::optional<std::string> ProgressOverlay::status() const {
    return label_->text();
}

void ProgressOverlay::present(ProgressOverlayKind kind, const std::optional<std::string>& status,
                              ProgressOverlayMaskType maskType) {
    // Must come first, or the timer of an earlier note would hide this new display.
    cancelTimer();
    kind_ = kind;
    maskType_ = maskType;
    visible_ = true;
    switch (maskType) {
        case ProgressOverlayMaskType::None:
        case ProgressOverlayMaskType::Clear:
            setBackgroundColor(std::nullopt);
            break;
        case ProgressOverlayMaskType::Black:
            setBackgroundColor(graphics::Color::white(0.0, 0.5));
            break;
        case ProgressOverlayMaskType::Gradient:
            // The renderer shades this colour from clear in the middle to itself at the edges.
            setBackgroundColor(graphics::Color::white(0.0, 0.4));
            break;
    }
    // An empty status counts as none, so that layoutSubviews centres the mark and leaves no room
    // for text.
    label_->setText(status && !status->empty() ? status : std::nullopt);
    if (kind == ProgressOverlayKind::Busy) {
        image_->setHidden(true);
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
        image_->setImage(kind == ProgressOverlayKind::Success ? successImage() : errorImage());
        image_->setHidden(false);
    }
    if (auto window = targetWindow()) {
        setFrame(window->bounds());
        if (superviewPointer() != window.get())
            window->addSubview(self<View>());
        else
            window->bringSubviewToFront(self<View>());
    }
    // A fade begun by hide may still be running. Its animation is dropped and full opacity
    // restored, and its completion finds visible_ true and leaves the overlay attached.
    layer().removeAllAnimations();
    setAlpha(1);
    setNeedsLayout();
    layoutSubviews();
    if (kind != ProgressOverlayKind::Busy) {
        // Held weakly so that a waiting timer does not keep the overlay alive.
        std::weak_ptr<ProgressOverlay> weak = self<ProgressOverlay>();
        double when =
            foundation::Clock::current().now() + displayDurationForString(status.value_or(""));
        timer_ = foundation::RunLoop::main().schedule(when, [weak] {
            auto me = weak.lock();
            if (!me)
                return;
            // This timer has already fired, so its id is cleared before hide would cancel it.
            me->timer_ = 0;
            me->hide();
        });
    }
}

void ProgressOverlay::hide() {
    cancelTimer();
    if (!visible_)
        return;
    // Cleared before the fade, so touches pass through while it runs and a second hide returns
    // early.
    visible_ = false;
    spinner_->stopAnimating();
    std::weak_ptr<ProgressOverlay> weak = self<ProgressOverlay>();
    View::animateWithDuration(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            auto me = weak.lock();
            // Detaches only if nothing was shown again during the fade.
            if (me && !me->visible_) {
                me->removeFromSuperview();
                me->setAlpha(1);
            }
        });
}

void ProgressOverlay::cancelTimer() {
    // Zero means that no timer is pending.
    if (timer_)
        foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

bool ProgressOverlay::pointInside(Point point, const Event* withEvent) {
    // A success or error note is only read in passing: the taps meant for the screen under
    // it reach that screen, whatever mask the busy state before it had.
    if (!visible_ || maskType_ == ProgressOverlayMaskType::None ||
        kind_ != ProgressOverlayKind::Busy)
        return false;
    return View::pointInside(point, withEvent);
}

void ProgressOverlay::layoutSubviews() {
    Rect b = bounds();
    double width = kHudSize, height = kHudSize;
    Size text{};
    if (label_->text()) {
        text = label_->sizeThatFits({200, 300});
        // Text 150.3 wide gives 151 + 24 = 175; the widest box is 224.
        width = std::max(kHudSize, std::min(200.0, std::ceil(text.width)) + 24);
        // Text 40 high gives a box of 116: the label starts at 60 and leaves 16 below it.
        height = std::max(kHudSize, std::ceil(text.height) + 28 + 36 + 12);
    }
    hud_->setFrame(Rect(std::round((b.width() - width) / 2), std::round((b.height() - height) / 2),
                        width, height));
    // With text, the 28-point mark spans 22 to 50, above the label at 60.
    double markCentreY = label_->text() ? 36 : height / 2;
    spinner_->sizeToFit();
    spinner_->setCenter({width / 2, markCentreY});
    image_->setCenter({width / 2, markCentreY});
    if (label_->text())
        label_->setFrame(Rect(12, 36 + 24, width - 24, std::ceil(text.height)));
}

}  // namespace ui
