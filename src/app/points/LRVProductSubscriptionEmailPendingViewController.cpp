/*
 * Builds a scrolling screen with a title, a message, a close button and a help link, and reports
 * once loaded that it was shown. loadView creates the views, viewDidLoad fills in texts and
 * targets, and viewDidLayoutSubviews stacks them by the height of the text. That order matters,
 * because viewDidLoad uses the views without checking for null. Both ways of closing end in the
 * base class's completion, and the help link presents a web page over the screen.
 */
#include "app/points/LRVProductSubscriptionEmailPendingViewController.h"

#include "app/points/LRVActionButton.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/uikit/LRVWebViewController.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

using foundation::localizedString;

namespace {

// The leading slash is the one separator that helpPageURL puts between the site's address and this
// path.
constexpr const char* kHelpPagePath = "/applicant_guidelines/can-not-receive.html";

}  // namespace

// The title is set before any view exists, so a navigation bar can show it as soon as the screen
// is pushed.
LRVProductSubscriptionEmailPendingViewController::LRVProductSubscriptionEmailPendingViewController(
    std::shared_ptr<LRVHookProduct> product, Completion completion, const PointsPorts& ports)
    : LRVProductSubscriptionScreen(std::move(product), std::move(completion), ports) {
    setTitle(localizedString("RIDD_SENDMAIL_TITLE"));
}

// With no preferred language the page is asked for in English, so the address ends in
// "?locale=en"; with "zh-Hans" in front it ends in "?locale=zh". The language is percent-encoded
// because it goes into a query value.
std::string LRVProductSubscriptionEmailPendingViewController::helpPageURL() {
    const auto languages = foundation::Locale::preferredLanguages();
    std::string language = languages.empty() ? std::string("en") : languages.front();
    if (language == "zh-Hans" || language == "zh-Hant")
        language = "zh";
    return URLLinkManager::productSiteURL() + kHelpPagePath +
           "?locale=" + foundation::percentEncoding::urlEncoded(language);
}

// Lays the views out for a width of 320 with starting frames that already hold the later gaps: the
// message ends at 64 + 60 = 124 and the close button starts 16 below at 140; that ends at 190 and
// the help button starts 10 below at 200. viewDidLayoutSubviews replaces these positions once the
// real text is measured.
void LRVProductSubscriptionEmailPendingViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::white());
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setContentSize({320, 504});
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 24, 280, 26});
    title->setFont(graphics::Font::boldSystemFont(18));
    title->setTextAlignment(graphics::TextAlignment::Center);
    auto message = std::make_shared<ui::Label>(ui::Rect{20, 64, 280, 60});
    message->setFont(graphics::Font::systemFont(14));
    message->setTextColor(graphics::Color::rgb255(48, 48, 48));
    // Zero lines sets no limit, so a long translation wraps instead of being cut.
    message->setNumberOfLines(0);
    auto close = std::make_shared<LRVActionButton>(ui::Rect{25, 140, 270, 50});
    auto help = ui::Button::buttonWithType(ui::ButtonType::Custom);
    help->setFrame({20, 200, 280, 44});
    help->titleLabel()->setFont(graphics::Font::systemFont(13));
    help->setTitleColor(graphics::Color::rgb255(143, 143, 148), ui::ControlStateNormal);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{title, message, close, help})
        scroll->addSubview(view);
    root->addSubview(scroll);
    // The members are weak, so they are set from the local owners here; once the method returns,
    // it is the view tree that keeps the views alive.
    scrollView_ = scroll;
    titleLabel_ = title;
    messageLabel_ = message;
    closeButton_ = close;
    mailInfoButton_ = help;
}

// Needs loadView to have run: the getters lock weak pointers and their results are used unchecked
// here.
void LRVProductSubscriptionEmailPendingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self<LRVProductSubscriptionEmailPendingViewController>();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        me, &LRVProductSubscriptionEmailPendingViewController::closeBarButtonTapped));
    setTitle(localizedString("RIDD_SENDMAIL_TITLE"));
    titleLabel()->setText(localizedString("RIDD_SENDMAIL_AFTER_SUBTITLE"));
    messageLabel()->setText(localizedString("RIDD_SENDMAIL_AFTER_DESCRIPTION"));
    auto close = closeButton();
    const std::string closeTitle = localizedString("RIDD_SENDMAIL_AFTER_CLOSE_BUTTON_TITLE");
    close->setTitle(closeTitle);
    close->setAccessibilityLabel(closeTitle);

    auto help = mailInfoButton();
    const std::string helpTitle = localizedString("RIDD_MAIL_INFO_BUTTON_TITLE");
    auto label = help->titleLabel();
    // An attributed title carries its own font and colour, so both are copied from what loadView
    // gave the button. The label's text colour steps in if the button has none for the normal
    // state.
    graphics::AttributedString underlined(
        helpTitle, label->font(),
        help->titleColorForState(ui::ControlStateNormal).value_or(label->textColor()));
    // The range starts at 0 and takes the full length, so the whole title is underlined in any
    // translation.
    underlined.setUnderline(graphics::UnderlineStyle::Single, {0, underlined.length()});
    label->setNumberOfLines(2);
    help->setAttributedTitle(underlined, ui::ControlStateNormal);
    // The accessibility label gets the plain string, without the styling.
    help->setAccessibilityLabel(helpTitle);

    close->addTarget(this, &LRVProductSubscriptionEmailPendingViewController::tapCloseButton,
                     ui::ControlEventTouchUpInside);
    help->addTarget(this, &LRVProductSubscriptionEmailPendingViewController::tapMailInfoButton,
                    ui::ControlEventTouchUpInside);
    // Without a product the event is still stamped, with 0 as the seller.
    ports_.stampSeller(UsageEvent::ShopMailSentShown,
                       product_ ? product_->sellerSNSIdentifier() : 0);
}

// Works from top to bottom: the message's height comes first, as the close button is placed from
// it and the help button from the close button. Changing the order would place a button by an
// outdated frame.
void LRVProductSubscriptionEmailPendingViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto scroll = scrollView();
    auto message = messageLabel();
    auto close = closeButton();
    auto help = mailInfoButton();
    // A layout pass that finds one of the views missing changes nothing beyond the base class's
    // work.
    if (!scroll || !message || !close || !help)
        return;
    scroll->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    LRVSurveyScreenLayout::fitTextHeight(*message);
    LRVSurveyScreenLayout::placeBelow(*close, *message, 16);
    LRVSurveyScreenLayout::placeBelow(*help, *close, 10);
}

// The bar button and the button in the page share one path, so the completion gets the same
// product from either.
void LRVProductSubscriptionEmailPendingViewController::closeBarButtonTapped(ui::BarButtonItem&) {
    tapCloseButton();
}

// The screen does not dismiss itself; whoever supplied the completion must do that. With an empty
// completion the tap has no effect.
void LRVProductSubscriptionEmailPendingViewController::tapCloseButton() {
    if (completionOrNil_)
        completionOrNil_(product_);
}

void LRVProductSubscriptionEmailPendingViewController::tapMailInfoButton() {
    // The page keeps the closure, and this screen presents the page, so the closure holds the
    // screen weakly rather than extending its life. If the screen is gone by then, the closure
    // does nothing.
    std::weak_ptr<LRVProductSubscriptionEmailPendingViewController> weak =
        self<LRVProductSubscriptionEmailPendingViewController>();
    auto page = std::make_shared<LRVWebViewController>(helpPageURL(), true, [weak] {
        if (auto screen = weak.lock())
            screen->dismissViewControllerAnimated(true);
    });
    page->setTitle(std::string());
    // The page is wrapped in a navigation controller of its own, so it is presented over this
    // screen's stack and not pushed onto it.
    presentViewController(LRVUtilities::wrapInLightNavigationController(page), true);
}
