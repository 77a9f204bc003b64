/*
 * Lets a member type a public ID and choose whether searching for it finds them, then sends both
 * in one request. viewDidLoad builds the two controls and initialLoad fills them from the profile
 * once the account settings have been reloaded; the table places the same controls in its cells
 * when it asks for them. Starting to edit the field or turning the switch raises isEditing_, and
 * tapComplete reads that flag to choose between sending and simply going back. Alerts report input
 * refused here, the progress overlay reports failed requests.
 */
#include "app/account/SettingLirvaneIDViewController.h"

#include <string>

#include "app/account/SettingPageSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kIDCellIdentifier = "Cell";
constexpr const char* kIDPattern = "^[a-zA-Z0-9_]+$";

void showIDAlert(const std::string& messageKey) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        foundation::localizedString(messageKey));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
}

// Both bounds are exclusive: "ab" (2 units) fails, "abc" (3) passes, 15 units pass and 16 fail.
// For text that matched kIDPattern, units and bytes are equal in number, because the pattern
// admits ASCII alone.
bool idLengthFits(const std::string& identifier) {
    const std::size_t length = foundation::utf16::fromUtf8(identifier).size();
    return length > 2 && length < 16;
}

}  // namespace

// Needs no instance, so it keeps its own pattern, compiled at the first call. If that failed to
// compile, the answer is false for any input.
bool SettingLirvaneIDViewController::isValidID(const std::string& identifier) {
    static const auto rule = foundation::Regex::make(kIDPattern);
    return rule && rule->matchesWhole(identifier) && idLengthFits(identifier);
}

// Same test as isValidID, run on the pattern that viewDidLoad stores in idCheckEx_. Until then the
// optional is empty and no ID matches.
bool SettingLirvaneIDViewController::matchesRule(const std::string& identifier) const {
    return idCheckEx_ && idCheckEx_->matchesWhole(identifier) && idLengthFits(identifier);
}

// Order matters in the second half: the weak label and button members must be set before
// localized() looks them up, and initialLoad() comes once the controls, delegate and data source
// are in place, because it disables the controls and its completion reloads the table.
void SettingLirvaneIDViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The height of 132 is three rows of 44, the row count and row height returned further down;
    // with scrolling off, a change to either needs this frame changed too.
    auto table =
        std::make_shared<ui::TableView>(ui::Rect{10, 84, 300, 132}, ui::TableViewStyle::Plain);
    table->setScrollEnabled(false);
    auto comment1 = std::make_shared<ui::Label>(ui::Rect{15, 226, 290, 60});
    comment1->setNumberOfLines(0);
    comment1->setFont(graphics::Font::systemFont(12));
    comment1->setTextColor(graphics::Color::rgb255(63, 63, 71));
    auto comment2 = std::make_shared<ui::Label>(ui::Rect{15, 296, 290, 40});
    comment2->setNumberOfLines(0);
    comment2->setFont(graphics::Font::systemFont(12));
    auto complete = std::make_shared<ui::Button>(ui::Rect{85, 360, 150, 40});
    complete->setBackgroundColor(graphics::Color(0.87, 0.33, 0.44, 1));
    complete->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    complete->layer().setCornerRadius(5);
    complete->addTarget(this, &SettingLirvaneIDViewController::tapComplete,
                        ui::ControlEventTouchUpInside);
    idTextField_ = std::make_shared<ui::TextField>(ui::Rect{0, 0, 150, 30});
    idTextField_->setAccessibilityLabel("Public ID field");
    idTextField_->setTextAlignment(graphics::TextAlignment::Right);
    idTextField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    // An empty field must still show where to type.
    idTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    idSearchSwitch_ = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
    idSearchSwitch_->setAccessibilityLabel("Found by public ID");
    idSearchSwitch_->addTarget(this, &SettingLirvaneIDViewController::idSearchValueChanged,
                               ui::ControlEventValueChanged);
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{table, comment1, comment2, complete})
        view()->addSubview(v);
    settingTable_ = table;
    comment1Label_ = comment1;
    comment2Label_ = comment2;
    completeButton_ = complete;

    localized();
    // Copies the title, so it has to follow localized(), which sets it.
    complete->setAccessibilityLabel(complete->titleForState(ui::ControlStateNormal));
    isEditing_ = false;
    auto me = self<SettingLirvaneIDViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    setViewCornerRadiusAndBorderWidth(*table, 5, 1);
    idCheckEx_ = foundation::Regex::make(kIDPattern);
    idTextField_->setDelegate(me);
    initialLoad();
    comment2->setHidden(true);
    setTitle(foundation::localizedString("SETTINGSNS_LIRVANE_ID_TITLE"));
}

// Without a public ID in the profile there is nothing to fetch, and the controls stay enabled for
// a first one. With one, both are disabled until the reload succeeds, so the answer cannot
// overwrite something typed in the meantime.
void SettingLirvaneIDViewController::initialLoad() {
    if (!ports_.profile->publicID()) {
        ui::ProgressOverlay::dismiss();
        return;
    }
    idTextField_->setEnabled(false);
    idSearchSwitch_->setEnabled(false);
    LRVAccountManager::reloadSNSAccountSettingsWithCompletion(
        SettingPageSupport::dismissingOverlay(self<SettingLirvaneIDViewController>(),
                                              [](SettingLirvaneIDViewController& screen) {
                                                  auto& profile = *screen.ports_.profile;
                                                  screen.idTextField_->setText(profile.publicID());
                                                  // The visibility is optional: 1 turns the switch on,
                                                  // any other value or none turns it off. tapComplete
                                                  // sends the same 1 or 0.
                                                  auto visibility = profile.publicIDVisibility();
                                                  screen.idSearchSwitch_->setOn(visibility &&
                                                                                *visibility == 1);
                                                  screen.idTextField_->setEnabled(true);
                                                  screen.idSearchSwitch_->setEnabled(true);
                                                  if (auto table = screen.settingTable())
                                                      table->reloadData();
                                              }),
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void SettingLirvaneIDViewController::localized() {
    if (auto button = completeButton()) {
        button->setTitle(foundation::localizedString("SNS_PROFILE_SETTING_BUTTON_OK"),
                         ui::ControlStateNormal);
        if (isLocaleEN())
            button->titleLabel()->setFont(graphics::Font::systemFont(10));
    }
    if (auto label = comment1Label_.lock())
        label->setText(foundation::format(
            "%@\n%@", foundation::localizedString("SETTINGSNS_LIRVANE_COMMENT_1"),
            foundation::localizedString("SETTINGSNS_LIRVANE_ID_VALIDATE_DESCRIPTION")));
    if (auto label = comment2Label_.lock())
        label->setText(foundation::localizedString("SETTINGSNS_LIRVANE_COMMENT_2"));
}

void SettingLirvaneIDViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    if (auto label = comment1Label_.lock())
        label->sizeToFit();
}

void SettingLirvaneIDViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    idTextField_->resignFirstResponder();
}

void SettingLirvaneIDViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.log->stamp(UsageEvent::LirvaneIDBackTapped, nullptr);
    SNSBaseViewController::tapCloseBtn(sender);
}

// Rows 0 and 1 carry the field and the switch; row 2 gets neither control nor text and fills the
// rest of the table's 132 points.
long SettingLirvaneIDViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 3;
}

std::shared_ptr<ui::TableViewCell> SettingLirvaneIDViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // One reuse identifier per row: a reloaded table hands each row its own filled cell
    // back (with one identifier the pooled cells came back in another order, the field
    // and the switch on the wrong rows).
    const std::string identifier = kIDCellIdentifier + std::to_string(indexPath.row);
    // A pooled cell already holds its title and control from when it was made, so it goes back
    // untouched. The identifiers come out as "Cell0", "Cell1" and "Cell2".
    if (auto reused = tableView.dequeueReusableCellWithIdentifier(identifier))
        return reused;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = cell->textLabel();
    label->setFont(graphics::Font::boldSystemFont(16));
    label->setTextColor(graphics::Color::rgb255(63, 63, 71));
    label->setNumberOfLines(2);
    label->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    // Sets the control against a right edge of 290, 10 short of the table's width, and centres it
    // in the 44 high row. The 150 by 30 field lands at x 140, y 7; the 51 by 31 switch at x 239, y
    // 6.5.
    auto place = [&](ui::View& control, const char* titleKey) {
        ui::Rect frame = control.frame();
        frame.origin = {290 - frame.width(), (44 - frame.height()) / 2};
        control.setFrame(frame);
        label->setText(foundation::localizedString(titleKey));
    };
    if (indexPath.row == 0) {
        place(*idTextField_, "SETTINGSNS_LIRVANE_ID_ID_LABEL");
        cell->contentView()->addSubview(idTextField_);
    } else if (indexPath.row == 1) {
        place(*idSearchSwitch_, "SETTINGSNS_LIRVANE_ID_ID_SEARCH_LABEL");
        cell->contentView()->addSubview(idSearchSwitch_);
    }
    return cell;
}

double SettingLirvaneIDViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return 44;
}

// Editing starts from an empty field, so an old ID is retyped, not amended. The flag is raised
// before a character is typed: a member who enters the field and types nothing gets the
// empty-input alert from tapComplete.
bool SettingLirvaneIDViewController::textFieldShouldBeginEditing(ui::TextField& textField) {
    if (&textField == idTextField_.get())
        textField.setText(std::string());
    isEditing_ = true;
    return true;
}

bool SettingLirvaneIDViewController::textFieldShouldReturn(ui::TextField& textField) {
    if (matchesRule(textField.text())) {
        textField.resignFirstResponder();
        return true;
    }
    showAlertChacterCheckForID();
    return false;
}

// Turning the switch counts as an edit, so tapComplete sends the setting even when the ID itself
// is unchanged.
void SettingLirvaneIDViewController::idSearchValueChanged(const std::shared_ptr<ui::Switch>&) {
    isEditing_ = true;
}

void SettingLirvaneIDViewController::showAlertChacterCheckForID() {
    showIDAlert("SETTINGSNS_LIRVANE_ID_CHAR_CHECK");
}

// The order of the checks decides the outcome: an empty field alerts even when nothing was edited,
// an untouched screen goes back without a request, and the ID is held to the rule only after an
// edit of the field or the switch.
void SettingLirvaneIDViewController::tapComplete(const std::shared_ptr<ui::Button>&) {
    const std::string identifier = idTextField_->text();
    if (identifier.empty()) {
        showIDAlert("SETTINGSNS_LIRVANE_ID_INPUT_NONE_MESSAGE");
        return;
    }
    if (!isEditing_) {
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    if (!matchesRule(identifier)) {
        showAlertChacterCheckForID();
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    // The request may outlast the screen, so the success handler holds it weakly. The profile and
    // the log are captured by themselves, which lets the two usage events be stamped even after
    // the screen is gone.
    std::weak_ptr<SettingLirvaneIDViewController> weak = self<SettingLirvaneIDViewController>();
    LRVAccountManager::setSNSAccountSettingsWithSNSUserName(
        identifier, idSearchSwitch_->isOn() ? 1 : 0,
        [weak, profile = ports_.profile, log = ports_.log] {
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock()) {
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
            }
            if (auto name = profile->publicID())
                log->stamp(UsageEvent::LirvaneIDDone, Json{{"lirvane_id", *name}});
            if (auto visibility = profile->publicIDVisibility())
                log->stamp(UsageEvent::LirvaneIDVisibilitySet, Json{{"flg", *visibility}});
        },
        [identifier](const foundation::Error&) {
            // This failure handler names the requested ID in its message and so carries its own
            // copy; the next one shows the error's own text. Neither leaves the screen.
            ui::ProgressOverlay::showErrorWithStatus(
                foundation::format(foundation::localizedString("ERROR_MESSAGE_005"), identifier));
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}
