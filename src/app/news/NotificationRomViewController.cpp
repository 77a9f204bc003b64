/*
 * Adds a self-moving strip of example news rows to the base sign-up screen and stamps the guest's
 * taps before the base class handles them. loadView places the empty strip, and viewDidAppear has
 * makeExampleImage fill it and start the timer. Both steps are guarded, by rowsMade_ and by
 * timer_, so a screen that appears again keeps its rows and its timer. Each tick goes through
 * scrollExampleImage, and startScroll reaches the same place by firing the timer.
 */
#include "app/news/NotificationRomViewController.h"

#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/news/NotificationRomExampleView.h"
#include "app/uikit/Carrovel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

NotificationRomViewController::NotificationRomViewController(NewsPorts ports, AccountPorts account)
    : LRVRomViewController(std::move(ports), std::move(account)) {}

NotificationRomViewController::~NotificationRomViewController() {
    // The timer is null if the screen went without ever appearing.
    if (timer_ && timer_->isValid())
        timer_->invalidate();
}

void NotificationRomViewController::loadView() {
    // The base class has to run first: the strip is placed from the frame of its main view.
    LRVRomViewController::loadView();
    // The examples sit above the card.
    ui::Rect card = mainView()->frame();
    // The strip ends 12 points above the card but starts no higher than 24. A card at y 200 gives
    // 200 - 60 - 12 = 128; a card at y 90 would give 18, so 24 is used.
    double top = std::max(24.0, card.y() - NotificationRomExampleView::kHeight - 12);
    notificationExampleImage_ = std::make_shared<Carrovel>(
        ui::Rect{card.x(), top, card.width(), NotificationRomExampleView::kHeight});
    notificationExampleImage_->setPageSize(
        {NotificationRomExampleView::kWidth, NotificationRomExampleView::kHeight});
    notificationExampleImage_->setClipsToBounds(true);
    notificationExampleImage_->layer().setCornerRadius(6);
    view()->addSubview(notificationExampleImage_);
}

void NotificationRomViewController::viewDidLoad() {
    LRVRomViewController::viewDidLoad();
    setPreviousViewType(kViewType);
}

void NotificationRomViewController::viewWillAppear(bool animated) {
    LRVRomViewController::viewWillAppear(animated);
    // The screen may be shown outside a navigation controller, in which case there is no bar to
    // hide.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void NotificationRomViewController::viewDidAppear(bool animated) {
    LRVRomViewController::viewDidAppear(animated);
    // The news list this screen is pushed over shows the bar as it disappears, which comes
    // after this screen hid it: hidden again, or an empty bar covers the examples.
    if (auto navigation = navigationController();
        navigation && !navigation->isNavigationBarHidden())
        navigation->setNavigationBarHidden(true, false);
    makeExampleImage();
    stamp(UsageEvent::GuestNewsShown);
}

void NotificationRomViewController::makeExampleImage() {
    // Rows made again on a later appearance would only repeat the same examples.
    if (!rowsMade_) {
        // Set before the examples are fetched, so a null result also counts as done and is not
        // asked for again.
        rowsMade_ = true;
        if (auto celebrities = LRVRomNoticeCelebrityManager::romNoticeCelebrities()) {
            for (const auto& celebrity : *celebrities) {
                auto row = NotificationRomExampleView::loadFromNib(ports().pictures);
                row->setNotificationRomExampleWithRomNoticeCelebrity(*celebrity);
                notificationExampleImage_->addPageView(row);
            }
        }
        // Closes the set of pages once the last row is in; it is called even when no row was
        // added.
        notificationExampleImage_->completeAddPage();
    }
    if (timer_)
        return;
    // The timer holds the screen weakly: it never keeps the screen alive, and the screen
    // stops it when it goes.
    std::weak_ptr<NotificationRomViewController> weak = self<NotificationRomViewController>();
    // The repeating timer outlives this call. A tick that finds the screen gone invalidates the
    // timer, which backs up the destructor.
    timer_ =
        foundation::Timer::scheduledTimer(kExampleInterval, true, [weak](foundation::Timer& t) {
            if (auto screen = weak.lock())
                screen->scrollExampleImage();
            else
                t.invalidate();
        });
    // This delayed call cannot be cancelled, so it too holds the screen weakly and does nothing
    // once the screen is gone.
    foundation::dispatch::after(kExampleInterval, [weak] {
        if (auto screen = weak.lock())
            screen->startScroll();
    });
}

void NotificationRomViewController::startScroll() {
    // Only a live timer is fired; firing runs the same block as a regular tick.
    if (timer_ && timer_->isValid())
        timer_->fire();
}

void NotificationRomViewController::scrollExampleImage() {
    notificationExampleImage_->scrollToNextPage();
}

void NotificationRomViewController::tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestNewsLoginTapped);
    // Touches are turned off before the base class opens the login, so a second tap cannot start
    // it again.
    view()->setUserInteractionEnabled(false);
    LRVRomViewController::tapMailLoginButton(sender);
}

void NotificationRomViewController::tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) {
    // Stamped first, so the tap is on record before the base class acts on it.
    stamp(UsageEvent::GuestNewsFacebookSignUpTapped);
    LRVRomViewController::tapFacebookSignup(sender);
}

void NotificationRomViewController::tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestNewsTwitterSignUpTapped);
    LRVRomViewController::tapTwitterSignup(sender);
}

void NotificationRomViewController::tapLirvaneLoginButton(
    const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestNewsSignUpTapped);
    LRVRomViewController::tapLirvaneLoginButton(sender);
}

void NotificationRomViewController::showTermOfUserView() {
    // Passes this screen's own type, the value viewDidLoad also records as the previous view.
    showTermOfUserViewWithPreviousViewType(kViewType);
}

void NotificationRomViewController::textLocalize() {
    descriptionLabel()->setText(foundation::localizedString("ROM_NOTICATION_DESCRIPTION"));
    LRVRomViewController::textLocalize();
}
