/*
 * Shows the form where a member edits their nickname, self-introduction and photo, checks the
 * input and sends it to the service. The member arrives through receive; loadView lays out the
 * empty form, and viewDidLoad fills it. A picked photo is kept in changeImage_ and goes out only
 * with a save. Both inputs report to this screen through delegates that are attached while it is
 * showing, and those calls drive the scrolling, the length alerts and the hashtag colours.
 */
#include "app/profile/ProfileSettingViewController.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/User.h"
#include "app/social/LRVHashtag.h"
#include "app/support/InputValidateHelper.h"
#include "app/support/LocaleManager.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UIImage+Resize.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using foundation::localizedString;

constexpr const char* kIconMask = "sns_usericon_mask2.png";
constexpr const char* kInputBackground = "profile_setting_input_bg.png";
constexpr double kTop = 64;
// Where an input being edited sits below the top of the form.
constexpr double kEditingMargin = 10;

// The one-button alert of an input problem.
void showInputAlert(const char* key) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, localizedString(key));
    alert->addCancelButtonWithTitle(localizedString("ACTION_SHEET_MENU_CANCEL"), nullptr);
    alert->showWithMaskType(1);
}

// A grey bold label of size 13 without text; viewDidLoad sets the localized wording.
std::shared_ptr<ui::Label> caption(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(graphics::Font::boldSystemFont(13));
    label->setTextColor(graphics::Color::rgb255(110, 110, 116));
    return label;
}

}  // namespace

ProfileSettingViewController::ProfileSettingViewController(const ProfilePorts& ports)
    : ports_(ports) {}

ProfileSettingViewController::~ProfileSettingViewController() = default;

// The member has to be set before the view loads, because viewDidLoad reads user_ to fill the
// inputs and the icon.
void ProfileSettingViewController::receive(const ProfileSettingHandOver& handOver) {
    setUser(handOver.user);
}

void ProfileSettingViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    // The height loses what the top takes, so the form ends at the bottom of the root view: 568
    // points of root leave 504 for the form.
    auto scroll =
        std::make_shared<ui::ScrollView>(ui::Rect(0, kTop, bounds.width(), bounds.height() - kTop));
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(scroll);
    scrollView_ = scroll;

    auto icon = ui::Button::buttonWithType(ui::ButtonType::Custom);
    icon->setFrame({20, 20, 80, 80});
    icon->addTarget(this, &ProfileSettingViewController::tapAccountImageView,
                    ui::ControlEventTouchUpInside);
    icon->setAccessibilityLabel(std::string("Profile photo"));
    scroll->addSubview(icon);
    iconButton_ = icon;
    auto photoLabel = caption({10, 104, 100, 16});
    photoLabel->setFont(graphics::Font::systemFont(11));
    photoLabel->setTextAlignment(graphics::TextAlignment::Center);
    photoLabel->setAdjustsFontSizeToFitWidth(true);
    scroll->addSubview(photoLabel);
    photoButtonLabel_ = photoLabel;

    auto nameTitle = caption({115, 20, 185, 18});
    scroll->addSubview(nameTitle);
    nameTitleLabel_ = nameTitle;
    // The background is added before the field so that it lies behind it. The field sits 7 points
    // in from its sides and 4 from its top and bottom.
    auto nameBg = std::make_shared<ui::ImageView>(ui::Rect(115, 42, 185, 40));
    nameBg->setImage(graphics::Image::named(kInputBackground));
    scroll->addSubview(nameBg);
    nameBgView_ = nameBg;
    auto name = std::make_shared<ui::TextField>(ui::Rect(122, 46, 171, 32));
    name->setFont(graphics::Font::systemFont(15));
    name->setAccessibilityLabel(std::string("Nickname"));
    scroll->addSubview(name);
    nameField_ = name;

    auto commentTitle = caption({20, 132, 280, 18});
    scroll->addSubview(commentTitle);
    commentTitleLabel_ = commentTitle;
    // It has no picture yet; viewDidLoad gives it the stretchable one made from the name's
    // background.
    auto commentBg = std::make_shared<ui::ImageView>(ui::Rect(20, 154, 280, 128));
    scroll->addSubview(commentBg);
    commentBgView_ = commentBg;
    // The text view is 4 points smaller than its background on all sides, and its own colour is
    // cleared so that the background shows through.
    auto comment = std::make_shared<ui::TextView>(ui::Rect(24, 158, 272, 120));
    comment->setFont(graphics::Font::systemFont(14));
    comment->setBackgroundColor(graphics::Color::clear());
    comment->setAccessibilityLabel(std::string("Self-introduction"));
    scroll->addSubview(comment);
    commentView_ = comment;

    auto remove = ui::Button::buttonWithType(ui::ButtonType::Custom);
    remove->setFrame({20, 300, 280, 40});
    scroll->addSubview(remove);
    deleteButton_ = remove;
}

void ProfileSettingViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    nameTitleLabel()->setText(localizedString("SNS_PROFILE_SETTING_NICKNAME"));
    commentTitleLabel()->setText(localizedString("SNS_PROFILE_SETTING_COMMENT"));
    photoButtonLabel()->setText(localizedString("SNS_PROFILE_SETTING_PHOTO"));
    // The French caption is set one size smaller than the 11 chosen in loadView.
    if (isLocaleFR())
        photoButtonLabel()->setFont(graphics::Font::systemFont(10));
    deleteButton()->setTitle(localizedString("SNS_PROFILE_SETTING_DELETE_ACCOUNT"),
                             ui::ControlStateNormal);
    deleteButton()->setHidden(true);

    setTransNavi(true);
    setTitle(localizedString("SNS_PROFILE_TITLE"));

    // The field and the text view have different types, so the keyboard settings go through the
    // TextInput base they share.
    for (ui::TextInput* input : {static_cast<ui::TextInput*>(nameField().get()),
                                 static_cast<ui::TextInput*>(commentView().get())}) {
        input->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
        input->setKeyboardType(ui::KeyboardType::Twitter);
    }

    // The 7-point edges keep their size and only the middle stretches, so one picture serves both
    // the 185 by 40 name box and the 280 by 128 introduction box.
    const graphics::Image background =
        nameBgView()->image().resizableImage({7, 7, 7, 7}, graphics::ResizingMode::Stretch);
    nameBgView()->setImage(background);
    commentBgView()->setImage(background);

    const graphics::Image saveImage = graphics::Image::named("info_bt_doing.png");
    auto save = ui::Button::buttonWithType(ui::ButtonType::Custom);
    save->setBackgroundImage(saveImage, ui::ControlStateNormal);
    // The button takes the size of its picture, whatever the length of the title.
    save->setFrame({0, 0, saveImage.size().width, saveImage.size().height});
    const std::string saveTitle = localizedString("SNS_PROFILE_SETTING_BUTTON_OK");
    save->setTitle(saveTitle, ui::ControlStateNormal);
    save->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    save->titleLabel()->setFont(graphics::Font::systemFont(isLocaleEN() ? 10 : 12));
    save->titleLabel()->setTextAlignment(graphics::TextAlignment::Center);
    save->setAccessibilityLabel(saveTitle);
    save->addTarget(this, &ProfileSettingViewController::pressSaveButton,
                    ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(save));
    saveButton_ = save;

    // Without a member both inputs are given no text.
    nameField()->setText(user_ ? user_->displayName() : std::nullopt);
    commentView()->setText(user_ ? user_->displayDescription() : std::nullopt);
    // The delegate is attached only in viewWillAppear, so textViewDidChange cannot colour this
    // first text; it is done here instead.
    colourHashtags();

    // The member's picture, until the icon comes and for a member who has none: the icon's
    // place above its caption is never blank.
    if (auto icon = iconButton())
        icon->setBackgroundImage(ImageMask::defaultUserIcon(kIconMask), ui::ControlStateNormal);
    if (user_ && user_->iconFile() && !user_->iconFile()->empty()) {
        // The handler may run after the screen has closed, so it holds the screen weakly. On an
        // error or without a picture the default icon stays.
        std::weak_ptr<ProfileSettingViewController> weak = self<ProfileSettingViewController>();
        auto cached =
            ports_.shop.images->image(user_->iconFile(), [weak](auto image, const auto& error) {
                auto screen = weak.lock();
                if (!screen || error || !image)
                    return;
                screen->showIcon(*image);
            });
        // A picture returned directly replaces the default icon at once, without waiting for the
        // handler.
        if (cached)
            showIcon(*cached);
    }
}

// Shows the navigation bar for this screen, which viewWillDisappear hides again, and attaches the
// delegates anew on each appearance.
void ProfileSettingViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    setInputDelegates(true);
}

void ProfileSettingViewController::viewWillDisappear(bool animated) {
    // Detached before the screen goes, so that an input losing focus on the way out raises no
    // length alert.
    setInputDelegates(false);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    SNSBaseViewController::viewWillDisappear(animated);
}

// Attaches this screen as delegate of both inputs, or clears it with null. Inputs that do not
// exist are passed over, so it can be called without a loaded form.
void ProfileSettingViewController::setInputDelegates(bool attach) {
    auto self = attach ? this->self<ProfileSettingViewController>() : nullptr;
    if (auto name = nameField())
        name->setDelegate(self);
    if (auto comment = commentView())
        comment->setDelegate(self);
}

// The loaded icon and a newly picked photo both pass through here, so the two get the same mask.
void ProfileSettingViewController::showIcon(const graphics::Image& image) {
    if (auto icon = iconButton())
        icon->setBackgroundImage(ImageMask::fittedToMaskNamed(image, kIconMask),
                                 ui::ControlStateNormal);
}

// Builds the whole text again from its plain characters and then colours the hashtags. Colour from
// an earlier pass is not carried over, so a word that stops being a hashtag returns to the normal
// colour.
void ProfileSettingViewController::colourHashtags() {
    auto comment = commentView();
    if (!comment)
        return;
    // Read before the text is replaced and put back afterwards, so that the cursor does not jump
    // while the member is typing.
    const auto selection = comment->selectedRange();
    const std::string text = comment->text();
    graphics::AttributedString attributed(text, comment->font(), comment->textColor());
    NSMutableAttributedString_LRVHashtag::setHashtagTextColor(
        attributed, LirvaneColor::lirvaneColorForBrandPinkColor(), text);
    comment->setAttributedText(attributed);
    comment->setSelectedRange(selection);
}

// Checks both inputs and, if they pass, sends them with the picked photo. The first failed check
// shows its alert and stops before the button is disabled or anything is sent.
void ProfileSettingViewController::pressSaveButton() {
    view()->endEditing(true);
    const std::string name = nameField()->text();
    const std::string description = commentView()->text();
    // Stamped ahead of the checks, so a press that is then refused for its input counts too.
    ports_.log->stamp(
        UsageEvent::ProfileEditDoneTapped,
        Json{{"prof_text", description.empty() ? 0 : 1}, {"prof_img", photoChanged_ ? 1 : 0}});

    // The same count is used when an input loses focus, so both places agree on what is too long.
    const std::int32_t nameLength = InputValidateHelper::countStrWithEmoji(name);
    const std::int32_t descriptionLength = InputValidateHelper::countStrWithEmoji(description);
    const bool nameOver = nameLength > kMaximumNameLength;
    const bool descriptionOver = descriptionLength > kMaximumDescriptionLength;
    // An empty name is reported first, even when the introduction is also too long.
    if (nameLength == 0) {
        showInputAlert("SNS_PROFILE_SETTING_NO_NAME_MASSAGE");
        return;
    }
    // This has to come before the single checks: with both too long, the name check would
    // otherwise return with only its own message.
    if (nameOver && descriptionOver) {
        showInputAlert("SNS_PROFILE_SETTING_NAME_DESCRIPTION_OVER_MASSAGE");
        return;
    }
    if (nameOver) {
        showInputAlert("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE");
        return;
    }
    if (descriptionOver) {
        showInputAlert("SNS_PROFILE_SETTING_DESCRIPTION_OVER_MASSAGE");
        return;
    }

    // The button stays disabled while the request runs, so a second press cannot send it twice.
    // Only a failure enables it again; success leaves the screen.
    auto save = saveButton();
    if (save)
        save->setEnabled(false);
    ui::ProgressOverlay::show();
    std::weak_ptr<ProfileSettingViewController> weak = self<ProfileSettingViewController>();
    std::weak_ptr<ui::Button> weakButton = save;
    // Stays null when no photo was picked in this visit. Otherwise a copy is sent, and
    // changeImage_ remains for another try after a failure.
    LRVAccountManager::ImagePtr icon;
    if (changeImage_)
        icon = std::make_shared<graphics::Image>(*changeImage_);
    LRVAccountManager::setSNSAccountDisplayName(
        name, description, icon,
        [weak] {
            // The result is shown even if the screen is gone by now; only the pop needs it.
            ui::ProgressOverlay::showSuccessWithStatus(
                localizedString("SNS_PROFILE_SETTING_CHANGE_COMPLETE"));
            if (auto screen = weak.lock()) {
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
            }
        },
        [weakButton](const foundation::Error&) {
            // The typed text and the photo are still in the form, so enabling the button is enough
            // for the member to try again.
            if (auto button = weakButton.lock())
                button->setEnabled(true);
            ui::ProgressOverlay::showErrorWithStatus(
                localizedString("SNS_PROFILE_SETTING_CHANGE_FAILED"));
        });
    // Every occurrence counts as one use, whatever the service answers.
    for (const auto& hashtag : LRVHastag::hastags(description))
        LRVHashtag::createOrUpdate(hashtag, 2);
}

// Opens the photo library with editing on. The choice comes back through the delegate methods
// below.
void ProfileSettingViewController::tapAccountImageView() {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    // The icon goes at the size of an edited square photo at most: the part need not be read
    // finer.
    picker->setEditedImageMinimumSide(int(ports_.device->editSquareSize().width));
    picker->setDelegate(self<ProfileSettingViewController>());
    presentViewController(picker, true);
}

void ProfileSettingViewController::imagePickerController(ui::ImagePickerController& picker,
                                                         const ui::ImagePickerInfo& info) {
    // The edited part is preferred, and the original stands in when the picker gives none.
    const graphics::Image& edited = info.editedImage ? *info.editedImage : info.originalImage;
    // An empty picture changes nothing: the icon shown and an earlier pick stay, and the picker
    // still closes.
    if (!edited.empty()) {
        // The picker hands over the square read at least that large, and the service refuses
        // icons over 2048 pixels a side: the icon goes at the size of an edited square photo,
        // which is more than any screen shows it at. Smaller ones stay as they are.
        graphics::Image square = Resize::drawImageForNormal(edited);
        const graphics::Size largest = ports_.device->editSquareSize();
        // Only the width is compared. With an edit square of 640, a photo 1000 wide is reduced to
        // 640, while one of 640 or 500 is left alone.
        if (square.width() > largest.width)
            square = Resize::resizeImageWithSize(square, largest);
        changeImage_ = std::move(square);
        // Read by pressSaveButton for the prof_img value of its stamp.
        photoChanged_ = true;
        showIcon(*changeImage_);
    }
    picker.dismissViewControllerAnimated(true);
}

// A cancel leaves changeImage_ alone, so a photo picked earlier is still sent on save.
void ProfileSettingViewController::imagePickerControllerDidCancel(
    ui::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

// Lets a tap on the form end the editing. Moving from one input to the other calls this again, and
// the check on tapGesture_ keeps it to one recognizer.
void ProfileSettingViewController::setGesture() {
    auto scroll = scrollView();
    if (tapGesture_ || !scroll)
        return;
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addTarget(this, &ProfileSettingViewController::tapHandler);
    scroll->addGestureRecognizer(tapGesture_);
}

void ProfileSettingViewController::deleteGesture() {
    if (!tapGesture_)
        return;
    if (auto scroll = scrollView())
        scroll->removeGestureRecognizer(tapGesture_);
    // Clearing the pointer is what allows setGesture to attach a new recognizer at the next edit.
    tapGesture_.reset();
}

// Ends editing for a tap on the form or the return key: both inputs give up focus, the form
// scrolls back to its top and the recognizer goes until the next edit.
void ProfileSettingViewController::tapHandler() {
    if (auto name = nameField())
        name->resignFirstResponder();
    if (auto comment = commentView())
        comment->resignFirstResponder();
    if (auto scroll = scrollView())
        scroll->setContentOffset({0, 0}, true);
    deleteGesture();
}

void ProfileSettingViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    // Comes first, so that closing with an over-long text in a focused input does not bring up its
    // alert.
    setInputDelegates(false);
    ports_.log->stamp(UsageEvent::ProfileEditBackTapped, Json());
    SNSBaseViewController::tapCloseBtn(sender);
}

// Runs when either input gains focus. The tap recognizer is attached before the keyboard check, so
// a tap ends the editing even where nothing needs to scroll.
void ProfileSettingViewController::scrollToInput(const ui::View& input) {
    setGesture();
    auto scroll = scrollView();
    // The input goes up above the keys; a desktop's cover nothing.
    if (!scroll || !ports_.device->keyboardCoversScreen())
        return;
    const ui::Rect frame = scroll->frame();
    const double top = input.frame().y() - kEditingMargin;
    // The content is made just tall enough for the offset. The name field at y 46 gives a top of
    // 36, so a form 504 high gets 540 of content, and 540 less 504 allows a scroll of exactly 36.
    scroll->setContentSize({frame.width(), frame.height() + top});
    scroll->setContentOffset({0, top}, true);
}

void ProfileSettingViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    scrollToInput(textField);
}

// Only warns: the long text stays in the field, and pressSaveButton refuses it if it is not
// shortened. An empty name gets no alert here.
void ProfileSettingViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (InputValidateHelper::countStrWithEmoji(textField.text()) > kMaximumNameLength)
        showInputAlert("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE");
}

bool ProfileSettingViewController::textFieldShouldReturn(ui::TextField&) {
    tapHandler();
    return true;
}

void ProfileSettingViewController::textViewDidBeginEditing(ui::TextView& textView) {
    scrollToInput(textView);
}

// Warns about a long introduction as soon as the member leaves it, with the limit that
// pressSaveButton applies again.
void ProfileSettingViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (InputValidateHelper::countStrWithEmoji(textView.text()) > kMaximumDescriptionLength)
        showInputAlert("SNS_PROFILE_SETTING_DESCRIPTION_OVER_MASSAGE");
}

// Colours the hashtags as the member types. While text is still marked the step is skipped, and
// the next change without marked text colours the whole introduction, so nothing skipped is lost.
void ProfileSettingViewController::textViewDidChange(ui::TextView& textView) {
    // Colouring would end an input method's composition.
    if (!textView.markedTextRange())
        colourHashtags();
}
