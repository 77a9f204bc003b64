/*
 * Runs the settings page of a device-only user: one table with the push switch and one with three
 * network switches. This object serves both tables and tells them apart by tag. Network cells are
 * drawn from per-row arrays, which `loadUserDefault` refills at each appearance and `setRow`
 * updates after a change. A tap goes from `tapSNSButton` to the network's account method, then to
 * its value-change method, which redraws the table. The push switch instead follows the setting
 * stored in the profile.
 */
#include "app/account/NewSettingViewController.h"

#include <algorithm>

#include "app/account/NetworkLinkFlow.h"
#include "app/account/SettingViewPushCell.h"
#include "app/account/SettingViewSNSCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

// Both tables use this one identifier, so a dequeued cell is cast to the expected class and a new
// one is made when the cast fails.
constexpr const char* kNewSettingCell = "Cell";
constexpr long kPushTag = 0;
constexpr long kSNSTag = 1;

struct SharingRow {
    const char* linkedIcon;
    const char* unlinkedIcon;
    const char* title;
};

// The position is the row number. It has to agree with `kSharingNetworks`, the cases in
// `tapSNSButton` and the row each value-change method passes to `setRow`.
constexpr SharingRow kSharingRows[3] = {{"f_logo_ON.png", "f_logo.png", "SETTING_MENU_FACEBOOK"},
                                        {"t_logo_ON.png", "t_logo.png", "SETTING_MENU_TWITTER"},
                                        {"m_logo_ON.png", "m_logo.png", "SETTING_MENU_MIXI"}};

void newSettingAlert(const char* messageKey) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        foundation::localizedString(messageKey));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

// "sns_flg" is fixed at 0, the value `NetworkLinkFlow` stamps for a device's user as opposed to a
// member's screen.
void stampSharing(UsageLogPort& log, UsageEvent code, const char* key, int action) {
    log.stamp(code, Json{{key, action}, {"sns_flg", 0}});
}

constexpr OutsideNetwork kSharingNetworks[3] = {OutsideNetwork::Facebook, OutsideNetwork::Twitter,
                                                OutsideNetwork::Mixi};

}  // namespace

void NewSettingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    // Scrolling is off, so each frame must hold all its rows: 1 × 44 = 44 here and 3 × 44 = 132
    // for the networks. The second table starts at 84 + 44 + 20 = 148. A change of row height or
    // row count means changing these numbers too.
    auto push =
        std::make_shared<ui::TableView>(ui::Rect{10, 84, 300, 44}, ui::TableViewStyle::Plain);
    push->setTag(kPushTag);
    auto sns =
        std::make_shared<ui::TableView>(ui::Rect{10, 148, 300, 132}, ui::TableViewStyle::Plain);
    sns->setTag(kSNSTag);
    for (const auto& table : {push, sns}) {
        table->setScrollEnabled(false);
        view()->addSubview(table);
    }
    pushTable_ = push;
    snsTable_ = sns;
    // Gives every row an unlinked state to draw before `viewWillAppear` reads the real one. The
    // titles are set only here, since they don't change with the link.
    for (long row = 0; row < 3; ++row) {
        snsIconNames_[row] = kSharingRows[row].unlinkedIcon;
        snsTitles_[row] = foundation::localizedString(kSharingRows[row].title);
        snsSwitchFlg_[row] = false;
        snsAccountNames_[row].clear();
    }
    // Called after the rows are filled, because this makes the page the tables' data source and
    // they may then ask for cells.
    setTableViewLayer(*push);
    setTableViewLayer(*sns);
    ui::ViewController::setTitle(foundation::localizedString("SETTINGSNS_SETTING_TITLE"));
    setCloseButton();
}

void NewSettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The state has to be read before the reload, since the cells draw from the stored copies.
    // Doing it at each appearance picks up sessions opened or closed elsewhere.
    loadUserDefault();
    for (const auto& table : {pushTable(), snsTable()}) {
        if (table)
            table->reloadData();
    }
}

void NewSettingViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    // Stamped before the base class closes the page.
    ports_.log->stamp(UsageEvent::DeviceSettingsBackTapped, nullptr);
    BaseViewController::tapCloseBtn(sender);
}

void NewSettingViewController::setTableViewLayer(ui::TableView& table) {
    table.setDataSource(self<NewSettingViewController>());
    table.setDelegate(self<NewSettingViewController>());
    table.layer().setCornerRadius(10);
    // Clips the cells to the rounded corners, which their square backgrounds would otherwise
    // cover.
    table.layer().setMasksToBounds(true);
    table.layer().setBorderColor(graphics::Color::lightGray());
    table.layer().setBorderWidth(1);
}

// `row` indexes arrays of three without a check, so it must be 0 to 2. The name is read from the
// session only for a linked row; an unlinked row, or a session without a name, gets "".
void NewSettingViewController::setRow(long row, bool linked) {
    snsSwitchFlg_[row] = linked;
    snsIconNames_[row] = linked ? kSharingRows[row].linkedIcon : kSharingRows[row].unlinkedIcon;
    // Twitter's: "@" and the screen name, else the name.
    snsAccountNames_[row] = linked
                                ? NetworkRows::sessionName(*ports_.networks, kSharingNetworks[row])
                                      .value_or(std::string())
                                : std::string();
}

void NewSettingViewController::loadUserDefault() {
    pushFlg_ = ports_.profile->pushNotificationsEnabled();
    for (long row = 0; row < 3; ++row)
        setRow(row, ports_.networks->isOpen(kSharingNetworks[row]));
}

void NewSettingViewController::facebookSwitchValueChange(bool linked) {
    // With `linked` true, `setRow` reads the account's name from the session, so call this only
    // once the session is open.
    setRow(0, linked);
    if (auto table = snsTable())
        table->reloadData();
}

void NewSettingViewController::twitterSwitchValueChange(bool linked) {
    setRow(1, linked);
    if (auto table = snsTable())
        table->reloadData();
}

void NewSettingViewController::mixiSwitchValueChange(bool linked) {
    setRow(2, linked);
    // Unlinking mixi also turns off the stored toggle under `kMixiToggleKey` and writes it out at
    // once. Linking leaves the toggle as it was.
    if (!linked) {
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(false, kMixiToggleKey);
        defaults.synchronize();
    }
    if (auto table = snsTable())
        table->reloadData();
}

void NewSettingViewController::facebookAccount(bool link) {
    auto& sessions = *ports_.networks;
    // Ending the session needs no answer from outside, so the stamp and the redraw follow
    // directly, with no overlay.
    if (!link) {
        sessions.close(OutsideNetwork::Facebook);
        stampSharing(*ports_.log, UsageEvent::AccountFacebookTapped, "fb_action_type", 0);
        facebookSwitchValueChange(false);
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<NewSettingViewController> weak = self<NewSettingViewController>();
    // Of the three answers, only success stamps and changes the row. Cancelling just lowers the
    // overlay, and an error shows its text in it. The log is captured apart from the page, so a
    // sign-in that finishes after the page has gone is still stamped.
    sessions.openIfNeeded(
        OutsideNetwork::Facebook, NetworkSessions::Access::Read,
        [weak, log = ports_.log] {
            stampSharing(*log, UsageEvent::AccountFacebookTapped, "fb_action_type", 1);
            ui::ProgressOverlay::dismiss();
            if (auto page = weak.lock())
                page->facebookSwitchValueChange(true);
        },
        [] { ui::ProgressOverlay::dismiss(); },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

// Runs the same steps as `facebookAccount`, with Twitter's event, key and row. A change to one
// usually belongs in the other.
void NewSettingViewController::twitterAccount(bool link) {
    auto& sessions = *ports_.networks;
    if (!link) {
        sessions.close(OutsideNetwork::Twitter);
        stampSharing(*ports_.log, UsageEvent::AccountTwitterTapped, "tw_action_type", 0);
        twitterSwitchValueChange(false);
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<NewSettingViewController> weak = self<NewSettingViewController>();
    sessions.openIfNeeded(
        OutsideNetwork::Twitter, NetworkSessions::Access::Read,
        [weak, log = ports_.log] {
            stampSharing(*log, UsageEvent::AccountTwitterTapped, "tw_action_type", 1);
            ui::ProgressOverlay::dismiss();
            if (auto page = weak.lock())
                page->twitterSwitchValueChange(true);
        },
        [] { ui::ProgressOverlay::dismiss(); },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void NewSettingViewController::mixiAccount(bool link) {
    if (!link) {
        ports_.networks->close(OutsideNetwork::Mixi);
        mixiSwitchValueChange(false);
        stampSharing(*ports_.log, UsageEvent::AccountMixiTapped, "mi_action_type", 0);
        return;
    }
    // The page stays until the success has run.
    auto page = self<NewSettingViewController>();
    // No progress overlay is raised here, so success has none to lower. The success callback can
    // use the page without a check because it holds it strongly, unlike the weak captures of the
    // other two networks.
    ports_.networks->authorizeMixi(
        page,
        [page] {
            page->mixiSwitchValueChange(true);
            stampSharing(*page->ports_.log, UsageEvent::AccountMixiTapped, "mi_action_type", 1);
        },
        [] {
            ui::ProgressOverlay::showErrorWithStatus(
                foundation::localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
        });
}

void NewSettingViewController::tapSNSButton(const std::shared_ptr<ui::Button>& sender) {
    auto table = snsTable();
    if (!sender || !table)
        return;
    const long row = sender->tag();
    // The tap asks for the opposite of what the switch shows: a switch that is on gives `wanted`
    // false and so unlinks. When the cell can't be had, the stored flag for the row stands in for
    // the switch.
    auto cell = std::dynamic_pointer_cast<SettingViewSNSCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)));
    const bool wanted = cell ? !cell->accountSwitch()->isOn() : !snsSwitchFlg_[row];
    switch (row) {
        case 0:
            facebookAccount(wanted);
            break;
        case 1:
            twitterAccount(wanted);
            break;
        case 2:
            mixiAccount(wanted);
            break;
        default:
            break;
    }
}

void NewSettingViewController::showStoredPushState() {
    auto table = pushTable();
    auto cell = table ? std::dynamic_pointer_cast<SettingViewPushCell>(
                            table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)))
                      : nullptr;
    // Takes the value from the profile rather than `pushFlg_`, which is read only when the page
    // appears and may be older than the change just made.
    if (cell)
        cell->pushSwitch()->setOn(ports_.profile->pushNotificationsEnabled(), true);
}

void NewSettingViewController::tapPushButton(const std::shared_ptr<ui::Button>&) {
    auto table = pushTable();
    auto cell = table ? std::dynamic_pointer_cast<SettingViewPushCell>(
                            table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)))
                      : nullptr;
    if (!cell)
        return;
    // The switch has not moved yet at this point, so its opposite is what the user wants.
    const bool wanted = !cell->pushSwitch()->isOn();
    std::weak_ptr<NewSettingViewController> weak = self<NewSettingViewController>();
    // The return value says whether the change was started, and the callbacks say later how it
    // ended. The log is captured by itself so that a success is stamped even without the page.
    const bool started = LRVAccountManager::setROMPushNotificationsEnabled(
        wanted,
        [weak, wanted, log = ports_.log] {
            // The value is the string "1" or "0", whereas the network stamps send numbers.
            log->stamp(UsageEvent::DeviceSettingsNotificationsTapped,
                       Json{{"type", wanted ? "1" : "0"}});
            if (auto page = weak.lock())
                page->showStoredPushState();
        },
        [weak](const foundation::Error&) {
            auto page = weak.lock();
            if (!page)
                return;
            // The switch goes back to the stored value before the alert appears. If the page has
            // gone, neither is done.
            page->showStoredPushState();
            newSettingAlert("PROGRESS_ERROR_DIRTY_VALUE");
        });
    if (started) {
        // Moves the switch at once instead of waiting. Whichever answer comes then sets it to the
        // stored value, which undoes this move if the change failed.
        cell->pushSwitch()->setOn(wanted, true);
        return;
    }
    // The change never started, so no callback will correct the switch. It is set back here, after
    // a message about the push setting.
    newSettingAlert("ALERT_CONFIRM_PUSH_SETTING");
    showStoredPushState();
}

long NewSettingViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, long) {
    return tableView.tag() == kSNSTag ? 3 : 1;
}

double NewSettingViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                  const ui::IndexPath&) {
    return 44;
}

std::shared_ptr<ui::TableViewCell> NewSettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto reused = tableView.dequeueReusableCellWithIdentifier(kNewSettingCell);
    if (tableView.tag() == kSNSTag) {
        auto cell = std::dynamic_pointer_cast<SettingViewSNSCell>(reused);
        if (!cell)
            cell = std::make_shared<SettingViewSNSCell>(ui::TableViewCellStyle::Default,
                                                        kNewSettingCell);
        // Keeps the index inside the arrays of three: a row of 5 would be drawn as row 2.
        const long row = std::clamp(indexPath.row, 0L, 2L);
        cell->setCellInfoWithIconName(snsIconNames_[row], snsTitles_[row], snsAccountNames_[row],
                                      snsSwitchFlg_[row]);
        auto button = cell->accountButton();
        // The tag is how `tapSNSButton` learns which network was tapped, so it has to be set again
        // each time a cell is reused for another row.
        button->setTag(row);
        // A reused cell's button may still have the target from its last use. Removing it first
        // keeps one tap to one call; two calls could link and then unlink.
        button->removeTarget(this, ui::ControlEventTouchUpInside);
        button->addTarget(this, &NewSettingViewController::tapSNSButton,
                          ui::ControlEventTouchUpInside);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    if (tableView.tag() == kPushTag) {
        auto cell = std::dynamic_pointer_cast<SettingViewPushCell>(reused);
        if (!cell)
            cell = std::make_shared<SettingViewPushCell>(ui::TableViewCellStyle::Default,
                                                         kNewSettingCell);
        cell->titleLabel()->setText(foundation::localizedString("SETTING_MENU_PUSH"));
        // Set without animation, since the cell is only being drawn, unlike the changes that
        // follow a tap.
        cell->pushSwitch()->setOn(pushFlg_);
        auto button = cell->pushButton();
        // The tap is wired to the button and not to the switch, so the button carries the row's
        // name for accessibility.
        button->setAccessibilityLabel(foundation::localizedString("SETTING_MENU_PUSH"));
        button->removeTarget(this, ui::ControlEventTouchUpInside);
        button->addTarget(this, &NewSettingViewController::tapPushButton,
                          ui::ControlEventTouchUpInside);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    // Reached only by a table with neither tag, which gets whatever the queue returned.
    return reused;
}
