/*
 * Reports that a confirmation mail went out and waits for the application to return to the
 * foreground. Loading starts the wait by registering an observer; the first return ends it and
 * moves on, either back to the account screen or to the model change help. A flag in the user
 * defaults picks the branch, both for the usage log and for the next screen. Leaving the stack or
 * destroying the screen ends the wait as well.
 */
#include "app/account/SendConfirmMailViewController.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace {

// Read from the defaults at each call instead of being kept, so the log on appearance and the
// later navigation each see the value of that moment.
bool fromModelChange() {
    return foundation::UserDefaults::standard().boolForKey(
        SettingMailBaseViewController::kFromModelChangeKey);
}

}  // namespace

SendConfirmMailViewController::SendConfirmMailViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

// The observer is registered under this object's raw address, so the entry has to be removed
// before that address becomes invalid.
SendConfirmMailViewController::~SendConfirmMailViewController() {
    stopWaiting();
}

// Creates the label that viewDidLoad uses without a null test, so it has to run first.
void SendConfirmMailViewController::loadView() {
    auto root = makeMailRootView();
    descriptionLabel1_ = makeCommentLabel({20, 84, 280, 300}, 12);
    root->addSubview(descriptionLabel1_);
}

void SendConfirmMailViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    setTitle(foundation::localizedString("MAIL_SEND_CONFIRM_MAIL_COMPLETE_TITLE"));
    // Set before the observer is added, because whenBackFromMailbox ignores a return while this is
    // false.
    waiting_ = true;
    std::weak_ptr<SendConfirmMailViewController> weak = self<SendConfirmMailViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::UIApplicationWillEnterForegroundNotification, nullptr,
        [weak](const foundation::Notification&) {
            if (auto screen = weak.lock())
                screen->whenBackFromMailbox();
        });
    using foundation::localizedString;
    // Joins four texts with blank lines between them. The size is fitted only afterwards, since it
    // depends on the finished text.
    descriptionLabel1_->setText(foundation::format(
        "%@\n\n%@\n\n%@\n\n%@", localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION1"),
        localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION2"),
        localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION3"),
        localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION4")));
    descriptionLabel1_->sizeToFit();
}

void SendConfirmMailViewController::viewWillAppear(bool animated) {
    SettingMailBaseViewController::viewWillAppear(animated);
    hideBackControl();
    // The model change takes precedence: its event is logged and the tracker of the previous
    // screen is not consulted.
    if (fromModelChange()) {
        ports().log->stamp(UsageEvent::DeviceChangeMailSendTapped, Json());
        return;
    }
    // The value may be absent; an absent or unknown tracker matches neither branch and nothing is
    // logged.
    auto tracker = foundation::UserDefaults::standard().stringForKey(kPrevScreenTrackerKey);
    if (tracker == std::optional<std::string>("fromRegisterMail"))
        ports().log->stamp(UsageEvent::MailAddConfirmationSent, Json());
    else if (tracker == std::optional<std::string>("fromChangeMail"))
        ports().log->stamp(UsageEvent::MailEditConfirmationSent, Json());
}

void SendConfirmMailViewController::viewDidDisappear(bool animated) {
    SettingMailBaseViewController::viewDidDisappear(animated);
    // Left (by the tab bar's pop or a swipe): a later return to the foreground is not
    // this screen's any more.
    if (isMovingFromParentViewController())
        stopWaiting();
}

void SendConfirmMailViewController::viewDidUnload() {
    SettingMailBaseViewController::viewDidUnload();
    descriptionLabel1_.reset();
}

// Handles one return only. The wait is ended before any navigation, so a second foreground notice
// finds the flag false and cannot navigate or log again.
void SendConfirmMailViewController::whenBackFromMailbox() {
    if (!waiting_)
        return;
    stopWaiting();
    if (!fromModelChange()) {
        popBackToAccountScreen(kAccountIndex);
        return;
    }
    ports().log->stamp(UsageEvent::DeviceChangeMailCompleted, Json());
    transScreenNoTopWithStoryBoardName("UserSettingStoryboard", "SettingModelChangeHelp", true,
                                       nullptr);
}

// Reached from the destructor, from leaving the stack and from the return itself, so it may run
// more than once for one screen.
void SendConfirmMailViewController::stopWaiting() {
    waiting_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, ui::UIApplicationWillEnterForegroundNotification);
}
