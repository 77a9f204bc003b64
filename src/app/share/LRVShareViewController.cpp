// The share screen: its views, the share-target toggles, the caption with its suggestions,
// and the other buttons. The share itself and the ports of the flows are in
// LRVShareViewControllerSequence.cpp.

#include "app/share/LRVShareViewController.h"

#include <string_view>

#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/share/LRVShareUsersConfigure.h"
#include "app/share/ShareEtcHandOver.h"
#include "app/share/ShareTargets.h"
#include "app/social/CaretSuggestions.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/social/PreviewImageView.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace utf16 = foundation::utf16;

namespace {

// The vertical layout in buildViews() is added up from these sizes, so changing one moves the
// views below it.
constexpr double kHeaderHeight = 44;
constexpr double kOtherAppButtonHeight = 44;
constexpr double kMargin = 10;
constexpr double kCaptionHeight = 110;
constexpr double kToggleWidth = 66;
constexpr double kToggleHeight = 44;
constexpr double kThumbnailSide = 150;
// keyboardWillShow() moves the list but keeps this height.
constexpr double kSuggestionHeight = 150;

std::string shareText(const char* key) {
    return foundation::localizedString(key);
}

// Reads a frame from a notification's JSON; a missing value or one that is not an object gives a
// default rectangle.
graphics::Rect keyboardRect(const Json* value) {
    if (!value || !value->is_object())
        return {};
    return {foundation::json::number(*value, "x"), foundation::json::number(*value, "y"),
            foundation::json::number(*value, "width"), foundation::json::number(*value, "height")};
}

// Shared by both alerts of TargetsScreen, so that they are shown with the same mask.
constexpr unsigned long kTargetsAlertMask = 1;

// The stored record's getter and setter of each network's toggle; the own service's getter
// stores its first reading, so it is asked apart.
struct StoredToggle {
    // Null for the own service, whose getter is not const and so does not fit this pointer type.
    bool (LRVShareUsersConfigure::*isOn)() const;
    void (LRVShareUsersConfigure::*setOn)(bool);
};

// The own service leaves the switch for the last return, which has a setter but no getter. With no
// default branch, a compiler can warn when a new target is not handled here.
StoredToggle storedToggle(ShareTargets::Target target) {
    using Configure = LRVShareUsersConfigure;
    switch (target) {
        case ShareTargets::Target::Facebook:
            return {&Configure::facebookToggleButtonOn, &Configure::setFacebookToggleButtonOn};
        case ShareTargets::Target::Twitter:
            return {&Configure::twitterToggleButtonOn, &Configure::setTwitterToggleButtonOn};
        case ShareTargets::Target::Mixi:
            return {&Configure::mixiToggleButtonOn, &Configure::setMixiToggleButtonOn};
        case ShareTargets::Target::Lirvane:
            break;
    }
    return {nullptr, &Configure::setLirvaneToggleButtonOn};
}

// The toggles as the stored record keeps them.
class StoredShareToggles final : public ShareTargets::Choices {
  public:
    bool isOn(ShareTargets::Target target) override {
        auto& configure = LRVShareUsersConfigure::standardConfigure();
        // Has to be tested before storedToggle() is used for reading: a call through its null
        // getter would be undefined behaviour.
        if (target == ShareTargets::Target::Lirvane)
            return configure.lirvaneToggleButtonOn();
        return (configure.*storedToggle(target).isOn)();
    }
    void setOn(ShareTargets::Target target, bool on) override {
        (LRVShareUsersConfigure::standardConfigure().*storedToggle(target).setOn)(on);
    }
};

// The share targets' view of this screen.
class TargetsScreen final : public ShareTargets::Screen {
  public:
    // Held weakly because the screen owns targets_, which is given this object: a strong pointer
    // would close a cycle and keep the screen alive. Methods that touch the screen lock it first
    // and do nothing once it is gone.
    explicit TargetsScreen(std::weak_ptr<LRVShareViewController> screen)
        : screen_(std::move(screen)) {}
    bool isPresent() override { return !screen_.expired(); }
    std::shared_ptr<ui::ViewController> presenter() override { return screen_.lock(); }
    void reloadButtons(bool animated) override {
        if (auto screen = screen_.lock())
            screen->reloadButtonsAnimated(animated);
    }
    void linkStarted(ShareTargets::Target network) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // Mixi is the preset and leaves the keyboard as it is; the other networks end editing
        // first. Any target besides Mixi and Facebook picks the Twitter toggle, so this is meant
        // for the three networks and not for the own service.
        std::shared_ptr<LRVToggleButton> toggle = screen->mixiToggleButton();
        if (network != ShareTargets::Target::Mixi) {
            screen->view()->endEditing(true);
            toggle = network == ShareTargets::Target::Facebook ? screen->facebookToggleButton()
                                                               : screen->twitterToggleButton();
        }
        // Shows the button as on without storing a choice. The next reloadButtonsAnimated() sets
        // it from targets_->shown() again, so the look lasts only if the choice does.
        toggle->setOn(true);
        LRVUtilities::animateTransition(*toggle);
    }
    void dismissKeyboard() override {
        if (auto screen = screen_.lock())
            screen->dismissKeyboard();
    }
    // The button handlers keep copies of the callbacks, as the alert is answered after this method
    // has returned. Both are called without a check, so neither may be empty.
    void confirm(const std::string& title, const std::string& message, ShareTargets::Done cancel,
                 ShareTargets::Done ok) override {
        auto alert = KVTCustomAlertView::alertViewWithTitle(title, message);
        alert->addCancelButtonWithTitle(shareText("ACTION_SHEET_MENU_CANCEL"),
                                        [cancel](KVTCustomAlertView&) { cancel(); });
        alert->addButtonWithTitle(shareText("ALERT_BUTTON_OK"),
                                  [ok](KVTCustomAlertView&) { ok(); });
        alert->showWithMaskType(kTargetsAlertMask);
    }
    void askQuestionnaire(const std::optional<std::string>& message,
                          ShareTargets::Done yes) override {
        auto prompt = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
        // The questionnaire's button texts live in a string table of their own, not in the one
        // shareText() reads.
        auto rovinel = [](const char* key) {
            return foundation::localizedStringFromTable(key, "RovinelLocalizable");
        };
        // Declining runs nothing: the caller hears of a yes and gets no call for a no.
        prompt->addCancelButtonWithTitle(rovinel("ROVINEL_NEW_NO_BUTTON"), nullptr);
        prompt->addButtonWithTitle(rovinel("ROVINEL_NEW_YES_BUTTON"),
                                   [yes](KVTCustomAlertView&) { yes(); });
        prompt->showWithMaskType(kTargetsAlertMask);
    }

  private:
    std::weak_ptr<LRVShareViewController> screen_;
};

}  // namespace

// The scene other features open by name.
static_assert(std::string_view(LRVShareViewController::kStoryboardName) ==
              ShareHandOvers::kStoryboardName);
// Like the check above, compares through string_view, since == on two character pointers would
// compare addresses. A name changed on one side stops the build instead of failing when the scene
// is opened.
static_assert(std::string_view(LRVShareViewController::kIdentifier) ==
              ShareHandOvers::kShareIdentifier);

// Only stores the ports. The views and targets_ are made in viewDidLoad(), so methods that use
// them need a loaded view.
LRVShareViewController::LRVShareViewController(SharePorts ports) : ports_(std::move(ports)) {}

void LRVShareViewController::setEditImage(const graphics::Image& image) {
    editImage_ = image;
    // Another photo has gone nowhere yet.
    delivered_ = {};
}

void LRVShareViewController::receive(const SharePhotoHandOver& handOver) {
    // Goes through the setter so that the record of deliveries is reset along with the photo.
    setEditImage(handOver.editImage);
}

void LRVShareViewController::setTitle(const std::optional<std::string>& title) {
    BaseViewController::setTitle(title);
    // The label does not exist until buildViews() has run. A title set before that is replaced by
    // the one viewDidLoad() sets.
    if (titleLabel_)
        titleLabel_->setText(title);
}

// `name` is part of the image file names: "mixi" gives "c_post_sns_btn_mixi_ON.png" and
// "c_post_sns_btn_mixi_OFF.png". `label` is what accessibility reads out.
std::shared_ptr<LRVToggleButton> LRVShareViewController::makeToggle(
    const std::string& name, const std::string& label, double x, double y,
    void (LRVShareViewController::*action)(const std::shared_ptr<ui::Button>&)) {
    auto toggle = std::make_shared<LRVToggleButton>(ui::Rect(x, y, kToggleWidth, kToggleHeight));
    // The state after a tap is to come from targets_ by way of reloadButtonsAnimated(), not from
    // the button itself.
    toggle->setIgnoreAutoChange(true);
    toggle->setOnImage(graphics::Image::named("c_post_sns_btn_" + name + "_ON.png"));
    toggle->setOffImage(graphics::Image::named("c_post_sns_btn_" + name + "_OFF.png"));
    toggle->setUp();
    toggle->setAccessibilityLabel(label);
    toggle->addTarget(this, action, ui::ControlEventTouchUpInside);
    return toggle;
}

// Works out the frames once, from the root view's bounds at this moment. The order of adding is
// also the stacking order, and the titles are left to viewDidLoad().
void LRVShareViewController::buildViews() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    const double width = bounds.width();
    root->setBackgroundColor(graphics::Color::rgb255(242, 240, 238));

    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    root->addSubview(header);
    backButton_ = std::make_shared<ui::Button>(ui::Rect(4, 0, 76, kHeaderHeight));
    backButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    backButton_->addTarget(this, &LRVShareViewController::tapBackButton,
                           ui::ControlEventTouchUpInside);
    header->addSubview(backButton_);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(80, 0, width - 160, kHeaderHeight));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(graphics::Color::white());
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    header->addSubview(titleLabel_);
    shareButton_ = std::make_shared<ui::Button>(ui::Rect(width - 80, 0, 76, kHeaderHeight));
    shareButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    shareButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    shareButton_->addTarget(this, &LRVShareViewController::tapShareButton,
                            ui::ControlEventTouchUpInside);
    header->addSubview(shareButton_);

    // The room between the header and the banner, which sits above the other-app button. In a view
    // 568 high this is 568 - 44 - 44 = 480, less the banner's height.
    const double bodyHeight =
        bounds.height() - kHeaderHeight - kOtherAppButtonHeight - ui::BannerAdView::kStandardHeight;
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, kHeaderHeight, width, bodyHeight));
    // As large as the frame itself, so there is nothing beyond it to scroll to.
    scrollView_->setContentSize({width, bodyHeight});
    root->addSubview(scrollView_);

    contentView_ =
        std::make_shared<ui::View>(ui::Rect(kMargin, kMargin, width - 2 * kMargin, kCaptionHeight));
    contentView_->setBackgroundColor(graphics::Color::white());
    scrollView_->addSubview(contentView_);
    // 110 - 16 = 94: a square that leaves 8 points above, below and to the left of it in the
    // caption box.
    const double thumb = kCaptionHeight - 16;
    photoButton_ = std::make_shared<ui::Button>(ui::Rect(8, 8, thumb, thumb));
    photoButton_->setAccessibilityLabel("Photo");
    // Stays transparent until viewDidAppear() has set the thumbnail and fades it in.
    photoButton_->setAlpha(0);
    photoButton_->addTarget(this, &LRVShareViewController::tapPhotoButton,
                            ui::ControlEventTouchUpInside);
    contentView_->addSubview(photoButton_);
    // With a thumbnail of 94 the caption starts at x 108, 6 points after the photo's right edge at
    // 102, and ends 6 points before the box does.
    commentView_ = ReplyTextView::create(
        ui::Rect(thumb + 14, 6, contentView_->bounds().width() - thumb - 20, kCaptionHeight - 12));
    commentView_->textView()->setAccessibilityLabel(shareText("C_POST_PLACE_HOLDER"));
    contentView_->addSubview(commentView_);

    // 10 + 110 + 14 = 134 in the scroll view's coordinates, 14 points below the caption box.
    const double toggleY = kMargin + kCaptionHeight + 14;
    // Equal space at both edges and between the four toggles. At a width of 320 it is (320 - 264)
    // / 5 = 11.2, so they start at 11.2, 88.4, 165.6 and 242.8.
    const double gap = (width - 4 * kToggleWidth) / 5;
    lirvaneToggleButton_ = makeToggle("lirvane_A", "Lirvane", gap, toggleY,
                                      &LRVShareViewController::tapLirvaneToggleButton);
    facebookToggleButton_ = makeToggle("facebook", "Facebook", 2 * gap + kToggleWidth, toggleY,
                                       &LRVShareViewController::tapFacebookToggleButton);
    twitterToggleButton_ = makeToggle("twitter", "Twitter", 3 * gap + 2 * kToggleWidth, toggleY,
                                      &LRVShareViewController::tapTwitterToggleButton);
    mixiToggleButton_ = makeToggle("mixi", "mixi", 4 * gap + 3 * kToggleWidth, toggleY,
                                   &LRVShareViewController::tapMixiToggleButton);
    for (const auto& toggle :
         {lirvaneToggleButton_, facebookToggleButton_, twitterToggleButton_, mixiToggleButton_})
        scrollView_->addSubview(toggle);

    // Centred below the toggles: at a width of 320 it starts at x 60 and y 134 + 44 + 16 = 194.
    returnCameraButton_ = std::make_shared<ui::Button>(
        ui::Rect((width - 200) / 2, toggleY + kToggleHeight + 16, 200, 30));
    returnCameraButton_->addTarget(this, &LRVShareViewController::tapCameraButton,
                                   ui::ControlEventTouchUpInside);
    scrollView_->addSubview(returnCameraButton_);

    shareOtherAppButton_ = std::make_shared<ui::Button>(
        ui::Rect(0, bounds.height() - kOtherAppButtonHeight, width, kOtherAppButtonHeight));
    shareOtherAppButton_->setBackgroundColor(graphics::Color::rgb255(58, 56, 60));
    shareOtherAppButton_->addTarget(this, &LRVShareViewController::tapShareOtherAppButton,
                                    ui::ControlEventTouchUpInside);
    // Added to the root, not to the scroll view, so it stays at the bottom edge whatever the
    // scroll position.
    root->addSubview(shareOtherAppButton_);
    shareOtherAppButtonLabel_ =
        std::make_shared<ui::Label>(ui::Rect(0, 0, width, kOtherAppButtonHeight));
    shareOtherAppButtonLabel_->setTextAlignment(ui::TextAlignment::Center);
    shareOtherAppButtonLabel_->setTextColor(graphics::Color::white());
    shareOtherAppButtonLabel_->setFont(graphics::Font::boldSystemFont(14));
    // The label covers the whole button, so it has to let touches through to it.
    shareOtherAppButtonLabel_->setUserInteractionEnabled(false);
    shareOtherAppButton_->addSubview(shareOtherAppButtonLabel_);

    // Starts at 44 + 10 + 110 = 164 in the root's coordinates, over the toggles, because it is
    // added after the scroll view. keyboardWillShow() later moves it to the keyboard's edge.
    mentionSearchTableView_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kHeaderHeight + kMargin + kCaptionHeight, width, kSuggestionHeight),
        ui::TableViewStyle::Plain);
    mentionSearchTableView_->setAccessibilityLabel("Suggestions");
    root->addSubview(mentionSearchTableView_);
}

void LRVShareViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Has to precede the rest: everything below sets up views made here.
    buildViews();
    auto self = this->self<LRVShareViewController>();
    // The appearance methods and the tap handlers use this without a check, so it must be made
    // before the first of them runs. The ports given to the screen are passed on, with the stored
    // toggles and a weak view of this screen added.
    targets_ = std::make_shared<ShareTargets>(
        ShareTargets::Ports{ports_.member, ports_.networks, std::make_shared<StoredShareToggles>(),
                            ports_.questionnaire, ports_.applications, ports_.overlay,
                            std::make_shared<TargetsScreen>(self)});

    setTitle(shareText("C_POST_TITLE"));
    backButton_->setTitle(shareText("C_POST_EDIT"), ui::ControlStateNormal);
    backButton_->setAccessibilityLabel(shareText("C_POST_EDIT"));
    shareOtherAppButtonLabel_->setText(shareText("C_POST_GOTO_ETC"));
    shareOtherAppButton_->setAccessibilityLabel(shareText("C_POST_GOTO_ETC"));
    shareButton_->setTitle(shareText("C_POST_SHARE"), ui::ControlStateNormal);
    shareButton_->setAccessibilityLabel(shareText("C_POST_SHARE"));

    contentView_->layer().setCornerRadius(5);
    contentView_->setClipsToBounds(true);

    const std::string back = shareText("C_POST_BACKTO_CAMERA");
    graphics::AttributedString underlined(back, graphics::Font::systemFont(14),
                                          graphics::Color::darkGray());
    // The range counts UTF-16 units, not bytes: five kana take 15 bytes in UTF-8 but have a length
    // of 5 here, so the size of the std::string would reach past the end.
    underlined.setUnderline(graphics::UnderlineStyle::Single, {0, utf16::length(back)});
    returnCameraButton_->setAttributedTitle(underlined, ui::ControlStateNormal);
    returnCameraButton_->setAccessibilityLabel(back);

    // One object is both the table's data source and its delegate. It reports a choice back to
    // this screen, which puts it into the caption in mentionUserDataSource() or didSelectHastag().
    mentionUsersDataSource_ = LRVShareMentionUsersDataSource::create(ports_.member);
    mentionUsersDataSource_->setDelegate(self);
    LRVShareMentionUsersDataSource::registerCellPrototypes(*mentionSearchTableView_);
    mentionSearchTableView_->setDataSource(mentionUsersDataSource_);
    mentionSearchTableView_->setDelegate(mentionUsersDataSource_);

    commentView_->setDelegate(self);
    commentView_->setMaxNumberOfLines(5);
    commentView_->clearAll();
    commentView_->setPlaceholder(shareText("C_POST_PLACE_HOLDER"));
    commentView_->textView()->setKeyboardType(ui::KeyboardType::Twitter);
    // The delegate is already set at this point, so the callbacks that this focus brings on reach
    // the screen, among them the one that adds the tap recogniser.
    commentView_->textView()->becomeFirstResponder();

    // Lies directly on top of the other-app button, in the strip that bodyHeight in buildViews()
    // left free.
    adView_ = std::make_shared<ui::BannerAdView>(
        ui::Rect(0,
                 view()->bounds().height() - ui::BannerAdView::kStandardHeight -
                     shareOtherAppButton_->frame().height(),
                 ui::BannerAdView::kStandardWidth, ui::BannerAdView::kStandardHeight));
    adView_->setAdUnitId(kAdUnitId);
    adView_->setDelegate(self);
    view()->addSubview(adView_);
    // Comes last, so that the ad unit and the delegate are in place before loading starts.
    adView_->loadAd();
}

std::shared_ptr<ui::ViewController> LRVShareViewController::viewControllerForPresentingModalView() {
    return self<LRVShareViewController>();
}

void LRVShareViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // Put away at each appearance, so that coming back does not show the list of an earlier
    // search.
    setSearchResultVisible(false);

    // Appearing can be announced twice with no disappearance between, as when a swipe back is
    // given up. Without the flag the observers would be added again and each handler would run
    // twice.
    if (!observingKeyboard_) {
        observingKeyboard_ = true;
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The observers hold the screen weakly, so that the notification center does not keep it
        // alive.
        std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
        // Waits for the keyboard to be up, although the handler's name speaks of "will": by then
        // its final frame is known.
        center.addObserver(this, foundation::kKeyboardDidShowNotification, nullptr,
                           [weak](const foundation::Notification& note) {
                               if (auto screen = weak.lock())
                                   screen->keyboardWillShow(note);
                           });
        center.addObserver(this, foundation::kKeyboardWillHideNotification, nullptr,
                           [weak](const foundation::Notification& note) {
                               if (auto screen = weak.lock())
                                   screen->keybaordWillHide(note);
                           });
    }

    // Asked at each appearance, since the answer may have changed while another screen was in
    // front.
    lirvaneToggleButton_->setUserInteractionEnabled(!targets_->lirvaneFixed());
    targets_->willAppear();
}

void LRVShareViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The 150-pixel thumbnail shown over the whole button.
    graphics::Image thumbnail =
        editImage_.resized(static_cast<int>(kThumbnailSide), static_cast<int>(kThumbnailSide));
    // 150 / 94 is about 1.6 pixels to a point, so the 150-pixel image measures 94 points and fills
    // the button exactly.
    thumbnail.setScale(kThumbnailSide / photoButton_->bounds().width());
    photoButton_->setImage(thumbnail, ui::ControlStateNormal);
    // A copy of the pointer, so that the animation holds the button and not the screen.
    auto photo = photoButton_;
    ui::View::animateWithDuration(0.2, [photo] { photo->setAlpha(1); });
    targets_->didAppear();
    // Stamped at every appearance, so returning from the next screen counts again.
    ports_.usageLog->stamp(UsageEvent::ShareShown, Json());
}

void LRVShareViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // Done while the observers are still there, so that the hiding this causes can still put the
    // suggestions away.
    dismissKeyboard();
    if (observingKeyboard_) {
        observingKeyboard_ = false;
        // Removes both keyboard observers at once, as both were added under `this`.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

void LRVShareViewController::dismissKeyboard() {
    // There is no caption before the view is loaded.
    if (commentView_)
        commentView_->textView()->resignFirstResponder();
}

void LRVShareViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                             const ui::SegueSender&) {
    if (!segue || segue->identifier() != kSegueEtcView)
        return;
    // The caption is read here, so the next screen gets the text as it stands at the transition;
    // later edits do not reach it.
    if (auto etc = segue->destinationViewController())
        ScreenHandOver::give(*etc, ShareEtcHandOver{.shareMessage = commentView_->text(),
                                                    .shareImage = editImage_,
                                                    .sharePageURL = sharePageURL_});
}

void LRVShareViewController::tapShareOtherAppButton(const std::shared_ptr<ui::Button>& sender) {
    // The segue leads to prepareForSegue(), which hands the caption and photo over.
    performSegueWithIdentifier(kSegueEtcView, sender);
}

// Toggles.

ShareSequence::Targets LRVShareViewController::showing() const {
    // What the buttons show, not what is stored. The values are filled in by position, so their
    // order has to be that of the fields of ShareSequence::Targets.
    return {lirvaneToggleButton_->on(), facebookToggleButton_->on(), twitterToggleButton_->on(),
            mixiToggleButton_->on()};
}

void LRVShareViewController::reloadButtonsAnimated(bool animated) {
    // Asked once, so that the four buttons reflect the same moment.
    const ShareSequence::Targets shown = targets_->shown();
    lirvaneToggleButton_->setOn(shown.own);
    facebookToggleButton_->setOn(shown.facebook);
    twitterToggleButton_->setOn(shown.twitter);
    mixiToggleButton_->setOn(shown.mixi);
    // The states are set in either case; only the transition is left out.
    if (!animated)
        return;
    for (const auto& toggle :
         {lirvaneToggleButton_, facebookToggleButton_, twitterToggleButton_, mixiToggleButton_})
        LRVUtilities::animateTransition(*toggle);
}

void LRVShareViewController::tapLirvaneToggleButton(const std::shared_ptr<ui::Button>&) {
    // Hands over the state the button shows now. What follows is decided by targets_, which
    // reports back through TargetsScreen; the three handlers below work the same way.
    targets_->tap(ShareTargets::Target::Lirvane, lirvaneToggleButton_->on());
}

void LRVShareViewController::tapFacebookToggleButton(const std::shared_ptr<ui::Button>&) {
    targets_->tap(ShareTargets::Target::Facebook, facebookToggleButton_->on());
}

void LRVShareViewController::tapTwitterToggleButton(const std::shared_ptr<ui::Button>&) {
    targets_->tap(ShareTargets::Target::Twitter, twitterToggleButton_->on());
}

void LRVShareViewController::tapMixiToggleButton(const std::shared_ptr<ui::Button>&) {
    targets_->tap(ShareTargets::Target::Mixi, mixiToggleButton_->on());
}

// Caption and suggestions.

bool LRVShareViewController::searchResultVisible() const {
    // A table that has not been made yet counts as hidden.
    return mentionSearchTableView_ && !mentionSearchTableView_->isHidden();
}

void LRVShareViewController::setSearchResultVisible(bool visible) {
    if (mentionSearchTableView_)
        mentionSearchTableView_->setHidden(!visible);
}

bool LRVShareViewController::replyTextViewShouldBeginEditing(ReplyTextView&) {
    // The recogniser exists only while the caption is edited, so that a tap beside it dismisses
    // the keyboard. Keeping it in a member prevents a second one and lets the end of editing
    // remove it.
    if (!tapGestureRecognizer_) {
        tapGestureRecognizer_ = std::make_shared<ui::TapGestureRecognizer>();
        // The screen owns the recogniser, so a strong pointer in its handler would form a cycle.
        std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
        tapGestureRecognizer_->addHandler([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->dismissKeyboard();
        });
        scrollView_->addGestureRecognizer(tapGestureRecognizer_);
    }
    return true;
}

void LRVShareViewController::replyTextViewDidBeginEditing(ReplyTextView& input) {
    // No keys rise to place the list against: what the caret stands behind (a click into
    // the caption) is offered at once.
    if (!ui::Keyboard::shared().coversScreen())
        suggestAtCaret(input);
}

void LRVShareViewController::replyTextViewDidEndEditing(ReplyTextView&) {
    if (tapGestureRecognizer_) {
        // Taken off the scroll view before the pointer is dropped, since the view needs to be told
        // which one to remove.
        scrollView_->removeGestureRecognizer(tapGestureRecognizer_);
        tapGestureRecognizer_.reset();
    }
    // Keys that take no room (a physical keyboard) announce no hiding: the list the
    // hiding would put away goes as editing ends, rather than stay over the buttons.
    if (!ui::Keyboard::shared().isVisible())
        setSearchResultVisible(false);
}

bool LRVShareViewController::replyTextView(ReplyTextView&, foundation::Range, const std::string&) {
    // Every edit is accepted. Suggestions wait for replyTextViewDidChange(), when the caption
    // already contains it.
    return true;
}

void LRVShareViewController::keyboardWillShow(const foundation::Notification& notification) {
    // Emptied before the table reloads, so that the list is not moved with the rows of an earlier
    // search. Whether it is visible is not changed here.
    mentionUsersDataSource_->resetDatasource();
    mentionSearchTableView_->reloadData();
    const ui::Rect end = keyboardRect(
        foundation::json::get(notification.userInfo, foundation::kKeyboardFrameEndUserInfoKey));
    auto superview = view()->superview();
    // As in UIKit, a null view stands for window coordinates, which are converted to those the
    // root view lies in. Without a superview the frame is used as it came.
    const ui::Rect keyboard = superview ? superview->convertRectFromView(end, nullptr) : end;
    ui::Rect frame = mentionSearchTableView_->frame();
    // Sets the list's lower edge on the keyboard's upper one: a keyboard starting at 300 puts the
    // 150-point list at 150.
    frame.origin.y = keyboard.y() - frame.height();
    mentionSearchTableView_->setFrame(frame);
}

void LRVShareViewController::keybaordWillHide(const foundation::Notification&) {
    setSearchResultVisible(false);
}

void LRVShareViewController::replyTextViewDidChange(ReplyTextView& input) {
    suggestAtCaret(input);
}

void LRVShareViewController::replyTextViewDidChangeSelection(ReplyTextView& input) {
    suggestAtCaret(input);
}

void LRVShareViewController::suggestAtCaret(ReplyTextView& input) {
    // A device-only user is offered nothing, and the data source is not asked.
    if (!ports_.member->isMember())
        return;
    // The result may come after the screen has gone, so the handler below locks this pointer
    // before touching the table.
    std::weak_ptr<LRVShareViewController> weak = self<LRVShareViewController>();
    ::suggestAtCaret(
        input, *mentionUsersDataSource_,
        [this](const std::string& mention) { replyString_ = mention; },
        [weak](bool any) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The rows are renewed before the list is shown. With nothing found the table is just
            // hidden, so reloading would be wasted.
            if (any)
                screen->mentionSearchTableView_->reloadData();
            screen->setSearchResultVisible(any);
        });
}

void LRVShareViewController::mentionUserDataSource(LRVShareMentionUsersDataSource&,
                                                   const std::shared_ptr<User>& user) {
    // Without a user the caption stays as it is, but the list is put away all the same.
    // replyString_ is the mention text that suggestAtCaret() last noted.
    if (user)
        commentView_->addUserInfo(ReplyTextView::userInfoForMention(*user), replyString_);
    setSearchResultVisible(false);
}

void LRVShareViewController::didSelectHastag(const std::string& hashtag) {
    // Unlike a mention, this needs no noted text: the caption works from its own cursor position.
    commentView_->replaceHashtagAtCursor(hashtag);
    setSearchResultVisible(false);
}

// Other buttons.

void LRVShareViewController::tapBackButton(const std::shared_ptr<ui::Button>&) {
    // Goes back one screen if there is a navigation controller; the tap is stamped either way.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    ports_.usageLog->stamp(UsageEvent::ShareBackTapped, Json());
}

void LRVShareViewController::tapCameraButton(const std::shared_ptr<ui::Button>&) {
    // Drops every screen above the first of the navigation stack, where tapBackButton() drops just
    // this one.
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    ports_.usageLog->stamp(UsageEvent::ShareBackToCameraTapped, Json());
}

void LRVShareViewController::tapPhotoButton(const std::shared_ptr<ui::Button>&) {
    // Previews the photo itself, not the 150-pixel thumbnail on the button.
    PreviewImageView::showWithImages({editImage_});
    ports_.usageLog->stamp(UsageEvent::SharePhotoCheckTapped, Json());
}
