/*
 * Runs a settings list of four sections: filter order, the push switch, three network switches and
 * support. Cells read the profile and the network sessions each time they are filled, so the
 * screen keeps no copy of either state, and a change becomes visible by reloading its row. The
 * push switch sends its value through LRVAccountManager, while the network switches go through one
 * NetworkLinkFlow that is made on first use and given this screen. Answers that may arrive late
 * hold the screen weakly.
 */
#include "app/account/LRVRomSettingViewController.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

// Each identifier is used both to register a prototype and to dequeue it, so the two places have
// to agree.
constexpr const char* kPushCell = "PushCell";
constexpr const char* kSwitchCell = "SwitchCell";

// Shows a message without a title and with one OK button that has no handler.
void romAlert(const char* messageKey) {
    auto view = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                       foundation::localizedString(messageKey));
    view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    view->showWithMaskType(1);
}

// What a network row shows: `title` is a key of the string table, `logo` the image name for the
// closed state, and `detail` may be absent.
struct RomNetworkRow {
    const char* title;
    const char* logo;
    bool on;
    std::optional<std::string> detail;
};

RomNetworkRow romNetworkRow(NetworkSessions& networks, long row) {
    const auto network = NetworkRows::networkOfRow(row);
    const bool on = networks.isOpen(network);
    // Looked up only where it is called, so a closed Twitter session is not asked for a name. Any
    // row other than Facebook's or Twitter's is treated as mixi's.
    const auto name = [&] { return NetworkRows::sessionName(networks, network); };
    switch (row) {
        case LRVRomSettingViewController::kFacebookRow:
            return {"SETTING_MENU_FACEBOOK", "f_logo", on, name()};
        case LRVRomSettingViewController::kTwitterRow:
            // Nothing without a session.
            return {"SETTING_MENU_TWITTER", "t_logo", on, on ? name() : std::nullopt};
        default:
            return {"SETTING_MENU_MIXI", "m_logo", on, name()};
    }
}

}  // namespace

void LRVRomSettingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto table = std::make_shared<ui::TableView>(LRVUtilities::boundsBelowTopBars(*this),
                                                 ui::TableViewStyle::Grouped);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->registerPrototype(kPushCell, [] {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kPushCell);
    });
    table->registerPrototype(kSwitchCell, [] {
        auto cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kSwitchCell);
        // The switch is made with the cell and reused with it; only its state and handler change
        // from row to row.
        cell->setAccessoryView(std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31}));
        return cell;
    });
    view()->addSubview(table);
    tableView_ = table;
    auto me = self<LRVRomSettingViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    setTransNavi(true);
    // The qualified call goes straight to ui::ViewController and passes over any override in a
    // class between.
    ui::ViewController::setTitle(foundation::localizedString("SETTINGSNS_SETTING_TITLE"));
    setCloseButton();
}

// The screen before may have hidden the bar, which this screen shows as it appears: the
// list is placed below the bars as they stand now, not as they stood when it was made.
void LRVRomSettingViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    if (auto table = tableView())
        table->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void LRVRomSettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Read again at each appearance, so a session or setting changed on another screen shows on
    // return.
    if (auto table = tableView())
        table->reloadData();
}

long LRVRomSettingViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 4;
}

long LRVRomSettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // Six rows in all: 1, 1, 3 and 1. The section numbers are repeated in the cell, selection and
    // reload methods, which have to change together with this.
    return section == 2 ? 3 : 1;
}

std::shared_ptr<ui::TableViewCell> LRVRomSettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long section = indexPath.section;
    // The two plain rows that open another screen; the switch sections are handled further down.
    if (section == 0 || section == 3) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kPushCell, indexPath);
        std::string title = foundation::localizedString(
            section == 0 ? "SETTINGSNS_FILTER_ORDER_TITLE" : "ACTION_SHEET_MENU_SUPPORT");
        cell->textLabel()->setText(title);
        cell->setAccessibilityLabel(title);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSwitchCell, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto control = std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView());
    // Covers a cell whose accessory is not a switch, so that `control` is not null below.
    if (!control) {
        control = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
        cell->setAccessoryView(control);
    }
    std::string title;
    bool on = false;
    if (section == 1) {
        title = foundation::localizedString("SETTING_MENU_PUSH");
        on = ports_.profile->pushNotificationsEnabled();
        // The cell may have served a network row before, so its logo and name are cleared.
        cell->imageView()->setImage(graphics::Image());
        cell->detailTextLabel()->setText(std::string());
    } else {
        RomNetworkRow row = romNetworkRow(*ports_.networks, indexPath.row);
        title = foundation::localizedString(row.title);
        on = row.on;
        // An open Facebook session shows "f_logo_ON", a closed one "f_logo".
        cell->imageView()->setImage(
            graphics::Image::named(std::string(row.logo) + (on ? "_ON" : "")));
        // A closed mixi session shows no name, although romNetworkRow supplies one. Facebook's
        // name is passed on in either state, and Twitter's was already dropped there.
        cell->detailTextLabel()->setText(on || indexPath.row != kMixiRow ? row.detail
                                                                         : std::nullopt);
    }
    cell->textLabel()->setText(title);
    control->setAccessibilityLabel(title);
    // The handlers disable the switch when it is tapped; filling the row again is what enables it.
    control->setEnabled(true);
    // Here a switch the user has flipped goes back, animated, if the stored state did not follow.
    if (control->isOn() != on)
        control->setOn(on, true);
    // Cells are reused: the switch keeps one handler, for this row.
    control->removeEventHandlersForControlEvents(ui::ControlEventValueChanged);
    // The screen's view holds the table, its cells and so this handler. A strong pointer to the
    // screen would close that circle and keep the screen alive.
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    const ui::IndexPath path = indexPath;
    control->addEventHandler(
        [weak, path](ui::Control& sender) {
            auto screen = weak.lock();
            // The cast holds because this handler is added only to the ui::Switch above.
            auto& toggle = static_cast<ui::Switch&>(sender);
            if (!screen)
                return;
            if (path.section == 1) {
                screen->pushSwitchChanged(toggle, path);
                return;
            }
            // No second tap is taken while the link or unlink is under way; a reload of the row
            // lifts this.
            toggle.setEnabled(false);
            const auto network = NetworkRows::networkOfRow(path.row);
            // The switch already stands in its new position: on means link, off means unlink.
            toggle.isOn() ? screen->links().link(network) : screen->links().unlink(network);
        },
        ui::ControlEventValueChanged);
    return cell;
}

// Asks for the setting the switch now shows. The row is reloaded at once, whether or not the
// request was sent, and again when an answer comes; each time it shows what the profile says at
// that moment.
void LRVRomSettingViewController::pushSwitchChanged(ui::Switch& pushSwitch,
                                                    const ui::IndexPath& indexPath) {
    pushSwitch.setEnabled(false);
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    // The handlers take the profile and the log along, so a success is stamped even after the
    // screen has gone; only the reload needs the screen. The stamp's type comes from the profile,
    // not from the switch.
    const bool sent = LRVAccountManager::setROMPushNotificationsEnabled(
        pushSwitch.isOn(),
        [weak, indexPath, profile = ports_.profile, log = ports_.log] {
            const bool enabled = profile->pushNotificationsEnabled();
            log->stamp(UsageEvent::DeviceSettingsNotificationsTapped,
                       Json{{"type", enabled ? "1" : "0"}});
            if (auto screen = weak.lock())
                screen->reloadRow(indexPath);
        },
        [weak, indexPath](const foundation::Error&) {
            // Shown whether or not the screen still exists.
            romAlert("PROGRESS_ERROR_DIRTY_VALUE");
            if (auto screen = weak.lock())
                screen->reloadRow(indexPath);
        });
    // False means that no request went out; the user is told, and the reload below puts the switch
    // back to the stored value.
    if (!sent)
        romAlert("ALERT_CONFIRM_PUSH_SETTING");
    reloadRow(indexPath);
}

void LRVRomSettingViewController::reloadRow(const ui::IndexPath& indexPath) {
    if (auto table = tableView())
        table->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Automatic);
}

// The networks are section 2, so row 1 becomes the path (section 2, row 1).
void LRVRomSettingViewController::reloadSNSInfoAtRow(long row) {
    reloadRow(ui::IndexPath::indexPathForRow(row, 2));
}

NetworkLinkFlow& LRVRomSettingViewController::links() {
    // No account holds a link here: each switch is the device's own session.
    if (!links_)
        links_ = std::make_unique<NetworkLinkFlow>(NetworkLinkFlow::Holder::Device, ports_,
                                                   self<LRVRomSettingViewController>());
    return *links_;
}

void LRVRomSettingViewController::reloadRow(OutsideNetwork network) {
    // The network's number is used as its row, so the order of OutsideNetwork must match the rows
    // of section 2 and agree with NetworkRows::networkOfRow, which maps the other way.
    reloadSNSInfoAtRow(static_cast<long>(network));
}

void LRVRomSettingViewController::reloadAll() {
    if (auto table = tableView())
        table->reloadData();
}

std::shared_ptr<ui::ViewController> LRVRomSettingViewController::presenter() {
    return self<LRVRomSettingViewController>();
}

// This and the five methods after it take the same path as the switches, but do not disable the
// switch first.
void LRVRomSettingViewController::linkFacebookAccount() {
    links().link(OutsideNetwork::Facebook);
}

void LRVRomSettingViewController::unlinkFacebookAccount() {
    links().unlink(OutsideNetwork::Facebook);
}

void LRVRomSettingViewController::linkTwitterAccount() {
    links().link(OutsideNetwork::Twitter);
}

void LRVRomSettingViewController::unlinkTwitterAccount() {
    links().unlink(OutsideNetwork::Twitter);
}

void LRVRomSettingViewController::linkMixiAccount() {
    links().link(OutsideNetwork::Mixi);
}

void LRVRomSettingViewController::unlinkMixiAccount() {
    // The share screen's mixi toggle is left as it is.
    links().unlink(OutsideNetwork::Mixi);
}

void LRVRomSettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // Done for every row, so that none stays highlighted. Sections 1 and 2 do nothing more here,
    // because their switches do the work.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        // If the storyboard yields no screen, the tap has no further effect.
        if (auto order =
                BaseScreenSupport::instantiate("UserSettingStoryboard", "SettingFilterOrderView"))
            presentViewController(order, true);
    } else if (indexPath.section == 3) {
        BaseScreenSupport::transScreen(*this, "MainStoryboard", "Support", true, nullptr, false);
        ports_.log->stamp(UsageEvent::DeviceSettingsSupportTapped, nullptr);
    }
}
