/*
 * Builds a password form and a waiting view in code, then lets server answers decide which of them
 * shows. At each appearance it asks for the address behind the mail token and, separately, for the
 * product; the member check follows once the product is known and either ends the screen, pushes a
 * questionnaire or uncovers the form. Submitting the form leads to the questionnaire, an alert, an
 * error message or the end. Request callbacks hold the screen weakly, so an answer that comes
 * after it is gone cannot reach it.
 */
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"

#include "app/points/LRVActionButton.h"
#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVNameInputCell.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/points/LRVShopManager.h"
#include "app/points/LRVSurveyLegalPages.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"

namespace {

using foundation::localizedString;

// Black mask of the custom alerts.
constexpr unsigned long kAlertMaskBlack = 1;

// Sets up what both password fields share. The label is used for accessibility only, because the
// visible captions are separate labels, and the field's background image is added by loadView.
std::shared_ptr<ui::TextField> passwordField(const ui::Rect& frame, const std::string& label) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setSecureTextEntry(true);
    field->setFont(graphics::Font::systemFont(15));
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setAccessibilityLabel(label);
    // A text margin on the left, always shown.
    auto margin = std::make_shared<ui::View>(ui::Rect{0, 0, 10, frame.height()});
    margin->setBackgroundColor(std::nullopt);
    field->setLeftView(margin);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

}  // namespace

// The ports are copied, so the caller's object need not outlive this screen. An absent productID
// and an empty completion are both accepted: the first becomes a JSON null in the product lookup,
// the second is skipped in complete().
LRVSurveyPasswordRegistrationViewController::LRVSurveyPasswordRegistrationViewController(
    std::optional<std::string> productID, std::int64_t sellerSNSIdentifier,
    std::string RIDSurveyEmailToken, Completion completion, const PointsPorts& ports)
    : ports_(ports),
      productID_(std::move(productID)),
      sellerSNSIdentifier_(sellerSNSIdentifier),
      RIDSurveyEmailToken_(std::move(RIDSurveyEmailToken)),
      completionOrNil_(std::move(completion)) {
    setTitle(localizedString("RIDD_REGISTER_LIRVANE_ID_TITLE"));
}

// Defaulted here and not in the header, which only forward-declares ui::KeyboardAvoidance:
// destroying the unique_ptr that holds it needs the complete type.
LRVSurveyPasswordRegistrationViewController::~LRVSurveyPasswordRegistrationViewController() =
    default;

// Frames are written for the 320-point-wide root and are only starting values;
// viewDidLayoutSubviews refits the text, the labels, the button and the container. The waiting
// view and the form are siblings of the same size, so that one can be swapped for the other by
// hiding.
void LRVSurveyPasswordRegistrationViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::rgb255(240, 240, 240));

    // The waiting view.
    auto loading = std::make_shared<ui::View>(root->bounds());
    loading->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                 ui::ViewAutoresizingFlexibleHeight);
    loading->setBackgroundColor(std::nullopt);
    auto indicator =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // 160 is half of the 320-point width. The flexible margins on all four sides share out any
    // size change, so the indicator stays in the middle region of a larger view instead of
    // sticking to the top left.
    indicator->setCenter({160, 270});
    indicator->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    indicator->startAnimating();
    auto loadingLabel = std::make_shared<ui::Label>(ui::Rect{20, 296, 280, 20});
    loadingLabel->setFont(graphics::Font::systemFont(13));
    loadingLabel->setTextColor(graphics::Color::rgb255(143, 143, 148));
    loadingLabel->setTextAlignment(graphics::TextAlignment::Center);
    loadingLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                      ui::ViewAutoresizingFlexibleTopMargin |
                                      ui::ViewAutoresizingFlexibleBottomMargin);
    loading->addSubview(indicator);
    loading->addSubview(loadingLabel);
    root->addSubview(loading);

    // The password form.
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                ui::ViewAutoresizingFlexibleHeight);
    auto text = std::make_shared<ui::Label>(ui::Rect{20, 20, 280, 40});
    text->setFont(graphics::Font::systemFont(14));
    text->setTextColor(graphics::Color::rgb255(48, 48, 48));
    text->setNumberOfLines(0);
    auto passwordLabel = std::make_shared<ui::Label>(ui::Rect{20, 80, 280, 20});
    passwordLabel->setFont(graphics::Font::boldSystemFont(13));
    passwordLabel->setTextColor(graphics::Color::rgb255(48, 48, 48));
    passwordLabel->setNumberOfLines(0);
    auto container = std::make_shared<ui::View>(ui::Rect{0, 100, 320, 270});
    container->setBackgroundColor(std::nullopt);
    auto password =
        passwordField({20, 8, 280, 40}, localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD"));
    auto confirmLabel = std::make_shared<ui::Label>(ui::Rect{20, 62, 280, 20});
    confirmLabel->setFont(graphics::Font::boldSystemFont(13));
    confirmLabel->setTextColor(graphics::Color::rgb255(48, 48, 48));
    auto confirmField = passwordField({20, 86, 280, 40},
                                      localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD_RETRY"));
    auto links =
        std::make_shared<LRVTermsOfUseAndPrivacyPolicyLinkView>(ui::Rect{20, 140, 280, 40});
    // Called by hand because the view is created in code, so no nib loading does it.
    links->awakeFromNib();
    auto button = std::make_shared<LRVActionButton>(ui::Rect{25, 190, 270, 50});
    button->addTarget(this,
                      &LRVSurveyPasswordRegistrationViewController::confirmButtonTouchUpInside,
                      ui::ControlEventTouchUpInside);
    for (const auto& field : {password, confirmField}) {
        // The background goes in before its field and takes the same frame, so it is drawn behind
        // the text. Added afterwards, it would cover the field.
        auto background =
            std::make_shared<ui::ImageView>(LRVNameInputCell::fieldBackgroundImage(true));
        background->setFrame(field->frame());
        container->addSubview(background);
        container->addSubview(field);
    }
    container->addSubview(confirmLabel);
    container->addSubview(links);
    container->addSubview(button);
    scroll->addSubview(text);
    scroll->addSubview(passwordLabel);
    scroll->addSubview(container);
    root->addSubview(scroll);

    // The members are weak, so once the local pointers go out of scope only the view tree keeps
    // these views alive. A new view must be added to a parent before this function ends, or its
    // accessor will return null.
    loadingContainerView_ = loading;
    indicatorView_ = indicator;
    loadingLabel_ = loadingLabel;
    inputScrollView_ = scroll;
    textLabel_ = text;
    passwordLabel_ = passwordLabel;
    inputContainerView_ = container;
    passwordTextField_ = password;
    passwordConfirmLabel_ = confirmLabel;
    passwordConfirmTextField_ = confirmField;
    linkView_ = links;
    confirmButton_ = button;
}

void LRVSurveyPasswordRegistrationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self<LRVSurveyPasswordRegistrationViewController>();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        me, &LRVSurveyPasswordRegistrationViewController::closeBarButtonItemTapped));
    keyboardAvoidance_ = std::make_unique<ui::KeyboardAvoidance>(inputScrollView());

    // Taken from the frames set in loadView, before a layout pass can move the labels: the text
    // ends at 20 + 40 = 60 and the password label starts at 80, so the gap is 20. Later layouts
    // reuse this value; measured after one of them, it would depend on the text.
    originalTextLabelPasswordLabelGap_ = passwordLabel()->frame().y() - textLabel()->frame().maxY();
    updateTextLabelAnimated(false);
    // Both views are visible as built, so this call is what hides the form and leaves the waiting
    // view up until the member check has answered.
    setIsUserStatusUpdated(false);
    LRVSurveyLegalPages::connect(*termsOfUseAndPrivacyPolicyLinkView(), me);

    auto label = passwordLabel();
    // The caption is joined from two runs so that the length note can have its own colour. The
    // first run reads the label's font and colour, which loadView must therefore have set already.
    graphics::AttributedString title(localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD") + " ",
                                     label->font(), label->textColor());
    title.append(graphics::AttributedString(localizedString("RIDD_REGISTER_LIRVANE_ID_TEXT_COUNT"),
                                            label->font(),
                                            LirvaneColor::lirvaneColorForBrandPinkColor()));
    label->setAttributedText(title);
    passwordConfirmLabel_.lock()->setText(
        localizedString("RIDD_REGISTER_LIRVANE_ID_PASSWORD_RETRY"));

    auto button = confirmButton();
    const std::string buttonTitle = localizedString("RIDD_REGISTER_LIRVANE_ID_APPLY_BUTTON_TITLE");
    button->setTitle(buttonTitle);
    button->setAccessibilityLabel(buttonTitle);
    // Starts disabled because both fields are empty; passwordChanged turns it on once each has
    // text.
    button->setEnabled(false);
    button->setIsMultiline(true);

    for (const auto& field : {passwordTextField(), passwordConfirmTextField()}) {
        // The delegate limits the length and handles the Return key, while the editing-changed
        // target runs after an edit and updates the button. Both fields need both connections.
        field->setDelegate(me);
        field->addTarget(this, &LRVSurveyPasswordRegistrationViewController::passwordChanged,
                         ui::ControlEventEditingChanged);
    }
    passwordTextField()->setReturnKeyType(ui::ReturnKeyType::Next);
    passwordConfirmTextField()->setReturnKeyType(ui::ReturnKeyType::Done);
    stampSeller(UsageEvent::ShopPasswordShown);
}

void LRVSurveyPasswordRegistrationViewController::stampSeller(UsageEvent code) const {
    ports_.stampSeller(code, sellerSNSIdentifier_);
}

// Reads the state from the views and keeps no flag of its own: true only when the form is visible
// and the waiting view is hidden. Before the view is loaded it is false, so
// requestUserCheckIfNeeded treats the check as still to be done.
bool LRVSurveyPasswordRegistrationViewController::isUserStatusUpdated() const {
    auto scroll = inputScrollView();
    auto loading = loadingContainerView();
    return viewIfLoaded() && scroll && !scroll->isHidden() && loading && loading->isHidden();
}

// Sets the two views to opposite visibility, which is the condition isUserStatusUpdated reads
// back; hiding only one of them elsewhere would break that answer. Without a loaded view the call
// has no effect and is not remembered.
void LRVSurveyPasswordRegistrationViewController::setIsUserStatusUpdated(bool updated) {
    ui::View* root = viewIfLoaded();
    if (!root)
        return;
    inputScrollView()->setHidden(!updated);
    loadingContainerView()->setHidden(updated);
    root->layer().addAnimation(ui::Transition{}, "fade");
}

// Composes the whole text anew on each call, so repeated calls never append the address twice. The
// address block is left out until an address is known.
void LRVSurveyPasswordRegistrationViewController::updateTextLabelAnimated(bool animated) {
    std::string text = localizedString("RIDD_REGISTER_LIRVANE_ID_DESCRIPTION");
    if (SNSEmailAddress_ && !SNSEmailAddress_->empty())
        text += "\n\n" + localizedString("RIDD_REGISTER_LIRVANE_ID_LIRVANE_ID") + "\n" +
                *SNSEmailAddress_;
    if (auto label = textLabel())
        label->setText(text);
    ui::View* root = viewIfLoaded();
    if (!root)
        return;
    // The new text may need a different height, and everything below it depends on that height, so
    // a layout pass is requested. Running the pass inside the animation block makes the frame
    // changes glide; otherwise they come with the next regular pass.
    root->setNeedsLayout();
    if (animated)
        ui::View::animateWithDuration(0.3, [root] { root->layoutIfNeeded(); });
}

// Lays the form out from top to bottom, each step using the edge set by the one before. With the
// text at y 20 and fitted to height 57, it ends at 77, and the gap of 20 puts the password label
// at 97. If that label is 16 high, the container starts at 113. A button at y 190 and 50 high
// gives the container 240 + 20 = 260, so the content is 373 high.
void LRVSurveyPasswordRegistrationViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto scroll = inputScrollView();
    auto text = textLabel();
    auto password = passwordLabel();
    auto container = inputContainerView();
    auto button = confirmButton();
    if (!scroll || !text || !password || !container || !button)
        return;
    const ui::Rect below = LRVUtilities::boundsBelowTopBars(*this);
    scroll->setFrame(below);
    loadingContainerView()->setFrame(below);

    LRVSurveyScreenLayout::fitTextHeight(*text);
    password->setFrame({text->frame().x(), password->frame().y(), text->frame().width(),
                        password->frame().height()});
    // The huge height leaves the width as the only limit, so the label gets all the lines its
    // caption needs at the text's width.
    LRVSurveyScreenLayout::placeBelow(*password, *text, originalTextLabelPasswordLabelGap_,
                                      password->sizeThatFits({text->frame().width(), 1e9}).height);
    const ui::Rect b = button->frame();
    // The button's height follows its title, which may wrap over several lines. It has to be set
    // before the container, whose height is measured from the button's bottom edge.
    button->setFrame({b.x(), b.y(), b.width(), button->heightForText()});
    const ui::Rect c = container->frame();
    // The text's top margin is used again as the space under the button.
    container->setFrame(
        {c.x(), password->frame().maxY(), c.width(), button->frame().maxY() + text->frame().y()});
    scroll->setContentSize({scroll->bounds().width(), container->frame().maxY()});
}

void LRVSurveyPasswordRegistrationViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Paired with stop() in viewWillDisappear, so the keyboard is followed only between those two
    // calls. The object is created in viewDidLoad.
    keyboardAvoidance_->start();
}

// Runs again whenever the screen comes back, for instance from a pushed questionnaire; each
// request first tests whether its result is already there. The member check waits for the product
// because its outcomes use product_, while the address only adds to the text and holds nothing up.
void LRVSurveyPasswordRegistrationViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    requestEmailAddressIfNeeded();
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    requestProductInfoIfNeededWithCompletion([weak] {
        if (auto screen = weak.lock())
            screen->requestUserCheckIfNeeded();
    });
}

void LRVSurveyPasswordRegistrationViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* root = viewIfLoaded())
        root->endEditing(true);
    keyboardAvoidance_->stop();
}

// Fetches the address for the mail token once. A failure is silent, since the form works without
// the address.
void LRVSurveyPasswordRegistrationViewController::requestEmailAddressIfNeeded() {
    if (SNSEmailAddress_)
        return;
    // Both pieces are one path component each, whatever the link carried.
    const auto session = ports_.member->session();
    const std::string token = session->token().value_or("");
    const std::string path = "/ridds/getEmail/v1/" +
                             foundation::percentEncoding::urlEncoded(token) + "/" +
                             foundation::percentEncoding::urlEncoded(RIDSurveyEmailToken_);
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [weak](const Json& JSON) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // A number is accepted as well and turned into text. A missing field, another type or
            // an empty text leaves SNSEmailAddress_ unset, so the guard at the top lets the next
            // appearance try again.
            const Json* email = foundation::json::get(JSON, "email");
            auto address = email && (email->is_string() || email->is_number())
                               ? foundation::json::stringFromValue(email)
                               : std::nullopt;
            if (!address || address->empty())
                return;
            screen->SNSEmailAddress_ = address;
            screen->updateTextLabelAnimated(true);
        },  // The next appearance asks again.
        [](const foundation::Error&) {});
}

// Tries the product already held, then the cache, then a reload of the seller's list. The
// completion runs only once product_ is set, and in the first two cases it does so before this
// method returns. When no product can be had, the screen ends through complete(nullptr) and the
// completion is not called.
void LRVSurveyPasswordRegistrationViewController::requestProductInfoIfNeededWithCompletion(
    std::function<void()> completion) {
    if (product_) {
        if (completion)
            completion();
        return;
    }
    const Json identifier = productID_ ? Json(*productID_) : Json();
    if (auto found = LRVHookProduct::cachedProductWithID(identifier, Json(sellerSNSIdentifier_))) {
        product_ = found;
        if (completion)
            completion();
        return;
    }
    auto list = LRVShopManager::productListForSellerSNSIdentifier(sellerSNSIdentifier_);
    if (!list) {
        complete(nullptr);
        return;
    }
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    ports_.products->reload(
        list,
        [weak, identifier, completion] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The reload hands over no product, so the cache is searched again with the same
            // identifiers. A product still absent after a successful reload ends the screen.
            auto found =
                LRVHookProduct::cachedProductWithID(identifier, Json(screen->sellerSNSIdentifier_));
            if (!found) {
                screen->complete(nullptr);
                return;
            }
            screen->product_ = found;
            if (completion)
                completion();
        },
        [weak](const foundation::Error& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            screen->complete(nullptr);
        });
}

// Asks where the member stands and takes one of four ways: end with the product, push the
// questionnaire, show the password form, or report an error and end without a product. Once the
// form shows, later appearances skip the check.
void LRVSurveyPasswordRegistrationViewController::requestUserCheckIfNeeded() {
    if (isUserStatusUpdated())
        return;
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    // The handlers are told apart by position alone, and the first three take no arguments, so
    // swapping them would still compile but send members the wrong way.
    LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
        [weak] {
            if (auto screen = weak.lock())
                screen->complete(screen->product_);
        },
        [weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Only a questionnaire product has a questionnaire to fill in.
            if (!screen->product_ || !screen->product_->isHookProduct()) {
                screen->complete(screen->product_);
                return;
            }
            auto navigation = screen->navigationController();
            if (!navigation)
                return;
            auto form = LRVGRIDSurveyInputViewController::initForOldUserWithProduct(
                screen->product_, screen->completionOrNil_, screen->ports_);
            // The fade is put on the navigation controller's layer before an unanimated push, so
            // the questionnaire fades in over the waiting view instead of sliding.
            navigation->view()->layer().addAnimation(ui::Transition{}, "fade");
            navigation->pushViewController(form, false);
        },
        [weak] {
            if (auto screen = weak.lock())
                screen->setIsUserStatusUpdated(true);
        },
        [weak](const foundation::Error& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            screen->complete(nullptr);
        });
}

// Works out the text as it would be after the edit and allows the edit only if that fits, so a
// paste that is too long is refused whole and not cut. With 18 units in the field and 3 selected,
// pasting 5 gives 20 and passes; pasting 6 gives 21 and is refused. A character outside the basic
// plane, such as most emoji, counts as two.
bool LRVSurveyPasswordRegistrationViewController::textField(ui::TextField& textField,
                                                            foundation::Range range,
                                                            const std::string& replacement) {
    const std::string result = foundation::utf16::replacing(textField.text(), range, replacement);
    return foundation::utf16::length(result) <= kMaximumPasswordLength;
}

// Return in the first field moves on to the second; in the second it submits, just as the button
// does.
bool LRVSurveyPasswordRegistrationViewController::textFieldShouldReturn(ui::TextField& textField) {
    if (&textField == passwordTextField().get())
        passwordConfirmTextField()->becomeFirstResponder();
    else
        requestPasswordUpdate();
    return true;
}

// Tests only that both fields have text. Whether they match is left to requestPasswordUpdate, so a
// mismatch is reported on submitting and not while typing.
void LRVSurveyPasswordRegistrationViewController::passwordChanged() {
    confirmButton()->setEnabled(!passwordTextField()->text().empty() &&
                                !passwordConfirmTextField()->text().empty());
}

void LRVSurveyPasswordRegistrationViewController::requestPasswordUpdate() {
    if (auto* root = viewIfLoaded())
        root->endEditing(true);
    const std::string password = passwordTextField()->text();
    // Checked here too, because the Return key comes this way even while the button is disabled.
    if (password.empty()) {
        ui::ProgressOverlay::showErrorWithStatus(localizedString("RIDD_REGISTER_ERROR_PASSWORD"));
        return;
    }
    if (password != passwordConfirmTextField()->text()) {
        ui::ProgressOverlay::showErrorWithStatus(
            localizedString("RIDD_REGISTER_ERROR_PASSWORDCONFIRM"));
        return;
    }
    // Stays up until an answer arrives, so each of the five handlers below must either dismiss it
    // or show an error in its place.
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    LRVAccountManager::setSNSAccountPassword(
        password, RIDSurveyEmailToken_,
        [weak] {
            // Dismissed before the screen is looked up, so the overlay also goes away when the
            // screen no longer exists.
            ui::ProgressOverlay::dismiss();
            auto screen = weak.lock();
            if (!screen)
                return;
            // A new password leads into the questionnaire only for a questionnaire product; for
            // another product, or none, the screen has done its work and ends.
            if (screen->product_ && screen->product_->isHookProduct()) {
                auto form = LRVGRIDSurveyInputViewController::initForNewUserWithProduct(
                    screen->product_, screen->completionOrNil_, screen->ports_);
                if (auto navigation = screen->navigationController())
                    navigation->pushViewController(form, true);
            } else {
                screen->complete(screen->product_);
            }
        },
        [] {
            // The screen stays open with the form and its text untouched, so the member can submit
            // again.
            ui::ProgressOverlay::showErrorWithStatus(
                localizedString("RIDD_REGISTER_LIRVANE_ID_ERROR3"));
        },
        [weak](const foundation::Error& error) {
            ui::ProgressOverlay::dismiss();
            // This error still ends the screen with the product, but only after the alert's OK, so
            // that the message can be read first.
            if (auto screen = weak.lock())
                screen->showAlert(error.localizedDescription(), [weak] {
                    if (auto screen = weak.lock())
                        screen->complete(screen->product_);
                });
        },
        [weak](const foundation::Error& error) {
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->showAlert(error.localizedDescription(), [weak] {
                    auto screen = weak.lock();
                    if (!screen)
                        return;
                    // Here the way on is the mail start screen, presented in its own navigation
                    // controller. It is handed the same product, completion and ports, and this
                    // screen stays open underneath.
                    auto start = std::make_shared<LRVProductSubscriptionEmailStartViewController>(
                        screen->product_, screen->completionOrNil_, screen->ports_);
                    screen->presentViewController(
                        LRVUtilities::wrapInLightNavigationController(start), true);
                });
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

// Shows a message whose only button runs the next step. That step is called without a test, so it
// must not be an empty function.
void LRVSurveyPasswordRegistrationViewController::showAlert(const std::string& message,
                                                            std::function<void()> then) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->addButtonWithTitle(localizedString("ALERT_BUTTON_OK"),
                              [then](KVTCustomAlertView&) { then(); });
    alert->showWithMaskType(kAlertMaskBlack);
}

void LRVSurveyPasswordRegistrationViewController::confirmButtonTouchUpInside(
    const std::shared_ptr<ui::Button>&) {
    requestPasswordUpdate();
    // Stamped for a tap on the button whether or not the checks let the request go out.
    stampSeller(UsageEvent::ShopPasswordTapped);
}

// Asks before leaving. Only the second button ends the screen, and it passes no product even if
// one is loaded, so the opener does not go on to the shop; the cancel button has no handler and
// leaves things as they are.
void LRVSurveyPasswordRegistrationViewController::closeBarButtonItemTapped(ui::BarButtonItem&) {
    if (auto* root = viewIfLoaded())
        root->endEditing(true);
    std::weak_ptr<LRVSurveyPasswordRegistrationViewController> weak =
        self<LRVSurveyPasswordRegistrationViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, localizedString("RIDD_REGISTER_LIRVANE_ID_ALERT_TEXT"));
    alert->addCancelButtonWithTitle(
        localizedString("RIDD_REGISTER_LIRVANE_ID_DONT_CLOSE_BUTTON_TITLE"), nullptr);
    alert->addButtonWithTitle(localizedString("RIDD_REGISTER_LIRVANE_ID_CLOSE_BUTTON_TITLE"),
                              [weak](KVTCustomAlertView&) {
                                  if (auto screen = weak.lock())
                                      screen->complete(nullptr);
                              });
    alert->showWithMaskType(kAlertMaskBlack);
}

// The way out for this screen's own outcomes. The questionnaire and mail start screens receive
// completionOrNil_ directly, so a step added here would not run when they call it.
void LRVSurveyPasswordRegistrationViewController::complete(
    const std::shared_ptr<LRVHookProduct>& product) {
    if (completionOrNil_)
        completionOrNil_(product);
}
