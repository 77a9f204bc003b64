#include "app/uikit/KVTCustomAlertView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTInsetLabel.h"
#include "app/uikit/KVTNotSelTextView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

// The queue of the whole process: every alert shown and not yet dismissed, the one on
// screen first.
struct AlertQueue {
    std::vector<std::shared_ptr<KVTCustomAlertView>> alerts;
    std::shared_ptr<KVTCustomAlertView> current;

    // The alert on screen and its overlay hold each other until it is dismissed; a queue
    // that goes (between tests) takes the alert out of the overlay.
    ~AlertQueue() {
        if (current)
            current->removeFromSuperview();
    }
};

AlertQueue& alertState() {
    return foundation::Shared<AlertQueue>::instance();
}

const char* const kObservedNotifications[] = {
    foundation::kApplicationDidChangeStatusBarOrientationNotification,
    foundation::kKeyboardWillHideNotification,
    foundation::kKeyboardDidHideNotification,
    foundation::kKeyboardWillShowNotification,
    foundation::kKeyboardDidShowNotification,
};

graphics::Rect rectFromJson(const Json* value) {
    if (!value || !value->is_object())
        return {};
    return {foundation::json::number(*value, "x"), foundation::json::number(*value, "y"),
            foundation::json::number(*value, "width"), foundation::json::number(*value, "height")};
}

}  // namespace

std::shared_ptr<KVTCustomAlertView> KVTCustomAlertView::alertViewWithTitle(
    const std::optional<std::string>& title) {
    return alertViewWithTitle(title, std::nullopt);
}

std::shared_ptr<KVTCustomAlertView> KVTCustomAlertView::alertViewWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& withMessage) {
    auto alert = std::make_shared<KVTCustomAlertView>(title, withMessage);
    alert->setAutoresizingMask(ui::ViewAutoresizingNone);
    return alert;
}

std::shared_ptr<KVTCustomAlertView> KVTCustomAlertView::alertViewWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& withMessage,
    const std::optional<std::string>& withAnnotation,
    const std::shared_ptr<ui::View>& withCustomView) {
    auto alert =
        std::make_shared<KVTCustomAlertView>(title, withMessage, withAnnotation, withCustomView);
    alert->setAutoresizingMask(ui::ViewAutoresizingNone);
    return alert;
}

KVTCustomAlertView::KVTCustomAlertView(std::optional<std::string> title,
                                       std::optional<std::string> message,
                                       std::optional<std::string> annotation,
                                       std::shared_ptr<ui::View> customView)
    : title_(std::move(title)),
      message_(std::move(message)),
      annotation_(std::move(annotation)),
      customTopView_(std::move(customView)) {}

KVTCustomAlertView::~KVTCustomAlertView() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (closeTimer_)
        closeTimer_->invalidate();
}

// Buttons.

void KVTCustomAlertView::addButtonWithTitle(const std::string& title, Handler withPressHandler) {
    addButtonWithTitle(title, Json(), std::move(withPressHandler));
}

void KVTCustomAlertView::addCancelButtonWithTitle(const std::string& title,
                                                  Handler withPressHandler) {
    addButtonWithTitle(title, Json{{"alertButtonType", 1}}, std::move(withPressHandler));
}

void KVTCustomAlertView::addButtonWithTitle(const std::string& title, const Json& withAttribute,
                                            Handler withPressHandler) {
    auto button = KVTAlertButton::buttonWithType(ui::ButtonType::Custom);
    button->setDelegate(self<KVTCustomAlertView>());
    button->setExclusiveTouch(true);
    button->setAttribute(withAttribute);
    button->setPressHandler(std::move(withPressHandler));
    button->setup();
    button->setTitle(title, ui::ControlStateNormal);
    button->addTarget(this, &KVTCustomAlertView::pressButton, ui::ControlEventTouchUpInside);
    buttons_.push_back(button);
}

// The queue.

std::shared_ptr<KVTCustomAlertView> KVTCustomAlertView::currentAlertView() {
    return alertState().current;
}

std::vector<std::shared_ptr<KVTCustomAlertView>> KVTCustomAlertView::alertQueue() {
    return alertState().alerts;
}

void KVTCustomAlertView::show() {
    showWithMaskType(0);
}

void KVTCustomAlertView::showWithMaskType(unsigned long maskType) {
    // The queue is main-thread state: a caller on another thread waits until the main
    // thread has queued (and, when nothing is on screen, shown) the alert.
    if (!foundation::dispatch::isMainThread()) {
        auto keep = self<KVTCustomAlertView>();
        foundation::dispatch::sync_main([keep, maskType] { keep->showWithMaskType(maskType); });
        return;
    }
    auto& state = alertState();
    maskType_ = maskType;
    state.alerts.push_back(self<KVTCustomAlertView>());
    if (state.current)
        return;
    if (state.alerts.front().get() != this)
        state.alerts.front()->maskType_ = maskType;
    state.alerts.front()->showAlert();
}

std::shared_ptr<ui::View> KVTCustomAlertView::overlayView() {
    if (!overlayView_) {
        overlayView_ = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
        overlayView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                          ui::ViewAutoresizingFlexibleHeight);
        overlayView_->setBackgroundColor(graphics::Color::clear());
        overlayView_->setUserInteractionEnabled(true);
    }
    return overlayView_;
}

void KVTCustomAlertView::showAlert() {
    auto self = this->self<KVTCustomAlertView>();
    alertState().current = self;
    // A new showing closes anew (an alert may be queued again after it was dismissed).
    closing_ = false;
    setUserInteractionEnabled(true);
    for (auto& button : buttons_)
        button->setEnabled(true);

    setup();
    layoutView();
    setAlpha(0);

    auto overlay = overlayView();
    backGroundView_ = std::make_shared<ui::View>(overlay->bounds());
    backGroundView_->setAlpha(0);
    backGroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                         ui::ViewAutoresizingFlexibleHeight);
    switch (maskType_) {
        case 1:
            backGroundView_->setBackgroundColor(graphics::Color::white(0, 0.8));
            backGroundView_->setUserInteractionEnabled(true);
            break;
        case 2:
            backGroundView_->setBackgroundColor(graphics::Color::white(1, 0.8));
            backGroundView_->setUserInteractionEnabled(true);
            break;
        default:
            backGroundView_->setBackgroundColor(graphics::Color::white(0, 0));
            backGroundView_->setUserInteractionEnabled(false);
            break;
    }
    if (useBackgroundTapCloser_) {
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget(this, &KVTCustomAlertView::backgroundTapHandler);
        backGroundView_->addGestureRecognizer(tap);
    }
    overlay->addSubview(backGroundView_);
    overlay->addSubview(self);
    positionAlertView(nullptr);
    auto windows = ui::Application::sharedApplication().windows();
    if (!windows.empty())
        windows.front()->addSubview(overlay);

    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<KVTCustomAlertView> weak = self;
    for (const char* name : kObservedNotifications) {
        center.addObserver(this, name, nullptr, [weak](const foundation::Notification& n) {
            if (auto alert = weak.lock())
                alert->positionAlertView(&n);
        });
    }

    executeShowAnimationWithType(animationType_, [weak](bool) {
        auto alert = weak.lock();
        if (!alert || alert->closing_ || alert->closeTimeInterval_ <= 0)
            return;
        alert->closeTimer_ = foundation::Timer::scheduledTimer(alert->closeTimeInterval_, false,
                                                               [weak](foundation::Timer&) {
                                                                   if (auto a = weak.lock())
                                                                       a->timerHandler();
                                                               });
    });
}

void KVTCustomAlertView::dismiss() {
    setUserInteractionEnabled(false);
    auto& state = alertState();
    // Only the alert on screen goes: a late second request must not take the next one.
    if (!state.current || state.current.get() != this)
        return;
    auto keep = self<KVTCustomAlertView>();
    if (closeTimer_) {
        closeTimer_->invalidate();
        closeTimer_ = nullptr;
    }
    if (backGroundView_) {
        for (auto& recognizer : std::vector(backGroundView_->gestureRecognizers()))
            backGroundView_->removeGestureRecognizer(recognizer);
    }
    removeFromSuperview();
    state.current = nullptr;
    if (!state.alerts.empty())
        state.alerts.erase(state.alerts.begin());
    if (overlayView_) {
        overlayView_->removeFromSuperview();
        overlayView_ = nullptr;
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    backGroundView_ = nullptr;
    if (!state.alerts.empty())
        state.alerts.front()->showAlert();
}

// Animations.

void KVTCustomAlertView::executeShowAnimationWithType(unsigned long,
                                                      std::function<void(bool)> completeHandler) {
    executeShowAnimationDefaultTypeWithCompleteHandler(std::move(completeHandler));
}

void KVTCustomAlertView::executeShowAnimationDefaultTypeWithCompleteHandler(
    std::function<void(bool)> handler) {
    setTransform(graphics::AffineTransform::makeScale(1.2, 1.2).concat(transform()));
    ui::View::animateWithDuration(
        0.2f, 0, ui::ViewAnimationOptionCurveEaseOut,
        [this] {
            setAlpha(1);
            setTransform(
                graphics::AffineTransform::makeScale(0.8333333, 0.8333333).concat(transform()));
        },
        std::move(handler));
    auto mask = backGroundView_;
    ui::View::animateWithDuration(0.3f, [mask] {
        if (mask)
            mask->setAlpha(1);
    });
}

void KVTCustomAlertView::executeCloseAnimationWithType(unsigned long type,
                                                       std::function<void(bool)> handler) {
    if (type == 0)
        executeCloseAnimationDefaultTypeWithCompleteHandler(std::move(handler));
    else
        executeCloseAnimationZoomOutTypeWithCompleteHandler(std::move(handler));
}

void KVTCustomAlertView::executeCloseAnimationDefaultTypeWithCompleteHandler(
    std::function<void(bool)> handler) {
    ui::View::animateWithDuration(
        0.3f, 0, ui::ViewAnimationOptionCurveEaseOut,
        [this] {
            setAlpha(0);
            setTransform(graphics::AffineTransform::makeScale(1.3, 1.3).concat(transform()));
        },
        std::move(handler));
    auto mask = backGroundView_;
    ui::View::animateWithDuration(0.3f, [mask] {
        if (mask)
            mask->setAlpha(0);
    });
}

void KVTCustomAlertView::executeCloseAnimationZoomOutTypeWithCompleteHandler(
    std::function<void(bool)> handler) {
    auto mask = backGroundView_;
    ui::View::animateWithDuration(
        0.2f, 0, ui::ViewAnimationOptionCurveEaseIn,
        [this, mask] {
            if (mask)
                mask->setAlpha(1);
            setAlpha(0);
            setTransform(graphics::AffineTransform::makeScale(0.8, 0.8).concat(transform()));
        },
        std::move(handler));
    ui::View::animateWithDuration(0.2f, [mask] {
        if (mask)
            mask->setAlpha(0);
    });
}

// Closing.

bool KVTCustomAlertView::beginClosing(const std::function<void(KVTCustomAlertView&)>& then) {
    if (alertState().current.get() != this || closing_)
        return false;
    closing_ = true;
    if (closeTimer_) {
        closeTimer_->invalidate();
        closeTimer_ = nullptr;
    }
    std::weak_ptr<KVTCustomAlertView> weak = self<KVTCustomAlertView>();
    executeCloseAnimationWithType(animationType_, [weak, then](bool) {
        auto alert = weak.lock();
        if (!alert)
            return;
        if (then)
            then(*alert);
        alert->dismiss();
    });
    return true;
}

void KVTCustomAlertView::pressButton(const std::shared_ptr<ui::Object>& sender) {
    if (alertState().current.get() != this || closing_)
        return;
    for (auto& button : buttons_)
        button->setEnabled(false);
    auto pressed = std::dynamic_pointer_cast<KVTAlertButton>(sender);
    KVTAlertButton::PressHandler handler = pressed ? pressed->pressHandler() : nullptr;
    beginClosing([handler](KVTCustomAlertView& alert) {
        if (handler)
            handler(alert);
    });
}

void KVTCustomAlertView::backgroundTapHandler() {
    beginClosing(nullptr);
}

void KVTCustomAlertView::timerHandler() {
    closeTimer_ = nullptr;
    beginClosing([](KVTCustomAlertView& alert) {
        if (alert.timerCloseHandler_)
            alert.timerCloseHandler_(alert);
    });
}

// Positioning.

void KVTCustomAlertView::positionAlertView(const foundation::Notification* notification) {
    long orientation = ui::Application::sharedApplication().statusBarOrientation();
    bool landscape = orientation == 3 || orientation == 4;
    double keyboard = 0;
    double duration = 0;
    if (notification) {
        graphics::Rect frame = rectFromJson(foundation::json::get(
            notification->userInfo, foundation::kKeyboardFrameBeginUserInfoKey));
        duration = foundation::json::number(notification->userInfo,
                                            foundation::kKeyboardAnimationDurationUserInfoKey);
        if (notification->name == foundation::kKeyboardWillShowNotification ||
            notification->name == foundation::kKeyboardDidShowNotification) {
            keyboard = landscape ? frame.width() : frame.height();
        }
    } else {
        keyboard = visibleKeyboardHeight();
    }
    graphics::Size screen = ui::Screen::mainScreen().bounds().size;
    graphics::Size statusBar = ui::Application::sharedApplication().statusBarFrame().size;
    if (landscape) {
        std::swap(screen.width, screen.height);
        std::swap(statusBar.width, statusBar.height);
    }
    double h = screen.height;
    if (keyboard > 0)
        h += 2 * statusBar.height;
    h -= keyboard;
    double y = std::floor(h * 0.5);
    double x = screen.width * 0.5;
    graphics::Point point{x, y};
    double angle = 0;
    switch (orientation) {
        case 2:
            point = {x, screen.height - y};
            angle = std::numbers::pi;
            break;
        case 3:
            point = {screen.height - y, x};
            angle = std::numbers::pi / 2;
            break;
        case 4:
            point = {y, x};
            angle = -std::numbers::pi / 2;
            break;
        default:
            break;
    }
    if (notification) {
        std::weak_ptr<KVTCustomAlertView> weak = self<KVTCustomAlertView>();
        ui::View::animateWithDuration(duration, 0, ui::ViewAnimationOptionAllowUserInteraction,
                                      [weak, point, angle] {
                                          if (auto alert = weak.lock())
                                              alert->moveToPoint(point, angle);
                                      });
    } else {
        moveToPoint(point, angle);
    }
}

void KVTCustomAlertView::moveToPoint(graphics::Point point, double rotateAngle) {
    setTransform(rotateAngle == 0 ? graphics::AffineTransform::identity()
                                  : graphics::AffineTransform::makeRotation(rotateAngle));
    setCenter(point);
}

double KVTCustomAlertView::visibleKeyboardHeight() const {
    return ui::Keyboard::shared().visibleHeight();
}
