/*
 * Takes an application from an explanatory text to a mail addressed to a token address from the
 * shop service. The confirm button asks the service for the address; the answer opens the mail
 * composer, or a mailto link where the device cannot compose mail. The composer reports back
 * through the delegate method, and a sent mail leads to the pending screen, which inherits the
 * product, the completion and the ports. Callbacks that outlive a tap hold the screen weakly, so a
 * late answer finds either a living screen or nothing.
 */
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"

#include "app/points/LRVActionButton.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVProductSubscriptionEmailPendingViewController.h"
#include "app/points/LRVShopManager.h"
#include "app/points/LRVSurveyLegalPages.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"
#include "app/support/NSDictionary+LRVUtilities.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+validation.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"

using foundation::localizedString;

// The title is set here, ahead of loading the view, so it is ready for the navigation bar at once.
LRVProductSubscriptionEmailStartViewController::LRVProductSubscriptionEmailStartViewController(
    std::shared_ptr<LRVHookProduct> product, Completion completion, const PointsPorts& ports)
    : LRVProductSubscriptionScreen(std::move(product), std::move(completion), ports) {
    setTitle(localizedString("RIDD_SENDMAIL_TITLE"));
}

// The starting frames hold the gaps of 16 used later: the message ends at 24 + 80 = 104 and the
// links start at 120; they end at 160 and the button starts at 176. The views are added to the
// tree before the locals go out of scope, since the members are only weak.
void LRVProductSubscriptionEmailStartViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::white());
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setContentSize({320, 504});
    auto message = std::make_shared<ui::Label>(ui::Rect{20, 24, 280, 80});
    message->setFont(graphics::Font::systemFont(14));
    message->setTextColor(graphics::Color::rgb255(48, 48, 48));
    message->setNumberOfLines(0);
    auto links =
        std::make_shared<LRVTermsOfUseAndPrivacyPolicyLinkView>(ui::Rect{20, 120, 280, 40});
    // The link view is made in code, so no nib loader calls this; the screen has to do it.
    links->awakeFromNib();
    auto button = std::make_shared<LRVActionButton>(ui::Rect{25, 176, 270, 50});
    button->addTarget(this, &LRVProductSubscriptionEmailStartViewController::tapConfirmButton,
                      ui::ControlEventTouchUpInside);
    scroll->addSubview(message);
    scroll->addSubview(links);
    scroll->addSubview(button);
    root->addSubview(scroll);
    scrollView_ = scroll;
    messageLabel_ = message;
    linkView_ = links;
    confirmButton_ = button;
}

// Relies on the views from loadView, which are used here without null checks.
void LRVProductSubscriptionEmailStartViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self<LRVProductSubscriptionEmailStartViewController>();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        me, &LRVProductSubscriptionEmailStartViewController::tapCloseButton));
    messageLabel()->setText(localizedString("REWARD_LIMITED_MAIL_INFORMATION"));
    auto button = confirmButton();
    const std::string title = localizedString("RIDD_SENDMAIL_APPLY_BUTTON_TITLE");
    button->setTitle(title);
    button->setAccessibilityLabel(title);
    // A long translated title may wrap, which is why viewDidLayoutSubviews asks the button for the
    // height of its text.
    button->setIsMultiline(true);
    LRVSurveyLegalPages::connect(*termsOfUseAndPrivacyPolicyLinkView(), me);
    // A missing product is stamped as seller 0, so the showing is still counted.
    ports_.stampSeller(UsageEvent::ShopRegisterShown,
                       product_ ? product_->sellerSNSIdentifier() : 0);
}

// The message is measured first, then the links are placed under it and the button under the
// links, so each step works from a frame that is already final.
void LRVProductSubscriptionEmailStartViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto scroll = scrollView();
    auto message = messageLabel();
    auto links = termsOfUseAndPrivacyPolicyLinkView();
    auto button = confirmButton();
    if (!scroll || !message || !links || !button)
        return;
    scroll->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    LRVSurveyScreenLayout::fitTextHeight(*message);
    LRVSurveyScreenLayout::placeBelow(*links, *message, 16);
    // Unlike the links, the button is given a height as well, because its title can take more than
    // one line.
    LRVSurveyScreenLayout::placeBelow(*button, *links, 16, button->heightForText());
}

// Leaves dismissal to the completion; if that is empty, the tap does nothing.
void LRVProductSubscriptionEmailStartViewController::tapCloseButton(ui::BarButtonItem&) {
    if (completionOrNil_)
        completionOrNil_(product_);
}

// Starts the request and returns; the mail opens later, from the success callback. An address that
// arrives after the screen has gone is dropped, while a failure is still shown, because the
// progress overlay does not need the screen.
void LRVProductSubscriptionEmailStartViewController::tapConfirmButton(
    const std::shared_ptr<ui::Button>&) {
    std::weak_ptr<LRVProductSubscriptionEmailStartViewController> weak =
        self<LRVProductSubscriptionEmailStartViewController>();
    ports_.products->requestEmailToken(
        product_,
        [weak](const std::string& address) {
            if (auto screen = weak.lock())
                screen->showMailComposeViewControllerWithEmailTransactionToken(address);
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
    // Stamped right after the request is started, whatever its outcome, so the event counts taps
    // and not mails.
    ports_.stampSeller(UsageEvent::ShopRegisterTapped,
                       product_ ? product_->sellerSNSIdentifier() : 0);
}

void LRVProductSubscriptionEmailStartViewController::
    showMailComposeViewControllerWithEmailTransactionToken(const std::string& address) {
    // The address comes from the service: only a plain address becomes a recipient or a
    // link, so that nothing else can ride along in either.
    if (!validation::validationOfEmail(address)) {
        // The refusal comes before both routes, so neither the composer nor the link sees an
        // unchecked address. The message is built from an empty JSON object, and the refused text
        // is not shown.
        ui::ProgressOverlay::showErrorWithStatus(
            LRVUtilities::responseErrorWithJSON(Json::object()).localizedDescription());
        return;
    }
    const std::string subject = localizedString("RIDD_MAILER_SUBJECT");
    const std::string body = localizedString("RIDD_MAILER_BODY");
    // The composer is preferred because it reports how it ended; the link below gives no such
    // answer.
    if (ui::MailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        composer->setSubject(subject);
        // False marks the body as plain text, not HTML.
        composer->setMessageBody(body, false);
        composer->setToRecipients({address});
        // Without the delegate nothing here would dismiss the composer or move on to the pending
        // screen.
        composer->setMailComposeDelegate(self<LRVProductSubscriptionEmailStartViewController>());
        presentViewController(composer, true);
        return;
    }
    // Subject and body become query parameters of the link, the only way to hand them to another
    // mail application. On this route the screen stays where it is, as it does not learn whether
    // the mail was sent.
    const std::string url =
        "mailto:" + foundation::percentEncoding::urlEncoded(address, "@") + "?" +
        LRVUtilities::URLParametersString(Json{{"subject", subject}, {"body", body}});
    ports_.system->openURL(url);
}

// Decides by the result alone and ignores the error's details. Each case returns, and the switch
// has no default.
void LRVProductSubscriptionEmailStartViewController::mailComposeController(
    ui::MailComposeViewController& controller, ui::MailComposeResult result,
    const std::optional<foundation::Error>&) {
    switch (result) {
        // Neither a cancelled mail nor a saved draft counts as an application, so the composer
        // closes and this screen remains for another try.
        case ui::MailComposeResult::Cancelled:
        case ui::MailComposeResult::Saved:
            controller.dismissViewControllerAnimated(true);
            return;
        case ui::MailComposeResult::Sent: {
            std::weak_ptr<LRVProductSubscriptionEmailStartViewController> weak =
                self<LRVProductSubscriptionEmailStartViewController>();
            // The next screen is pushed from the dismissal's completion, so the composer's
            // transition is over before the navigation stack starts its own.
            controller.dismissViewControllerAnimated(true, [weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // The pending screen gets the same completion, so closing it reports to the same
                // presenter as closing this one.
                auto pending = std::make_shared<LRVProductSubscriptionEmailPendingViewController>(
                    screen->product_, screen->completionOrNil_, screen->ports_);
                // Outside a navigation controller the new screen has nowhere to go and is dropped.
                if (auto navigation = screen->navigationController())
                    navigation->pushViewController(pending, true);
            });
            return;
        }
        // The composer is not dismissed here, so the mail is still open after the error message.
        case ui::MailComposeResult::Failed:
            ui::ProgressOverlay::showErrorWithStatus(
                LRVUtilities::tryAgainError().localizedDescription());
            return;
    }
}
