#include "app/account/LRVRomSettingViewController.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kPushCell = "PushCell";
constexpr const char* kSwitchCell = "SwitchCell";

void romAlert(const char* messageKey) {
    auto view = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                       foundation::localizedString(messageKey));
    view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    view->showWithMaskType(1);
}

// The network rows' stamp: the network's action attribute, linked 1 or unlinked 0.
void stampRomNetwork(long row, int action) {
    static constexpr UsageEvent kCodes[] = {UsageEvent::AccountFacebookTapped,
                                            UsageEvent::AccountTwitterTapped,
                                            UsageEvent::AccountMixiTapped};
    static constexpr const char* kKeys[] = {"fb_action_type", "tw_action_type", "mi_action_type"};
    if (row < 0 || row > 2)
        return;
    UserLogManager::sharedManager().stamp(kCodes[row], Json{{kKeys[row], action}, {"sns_flg", 0}});
}

// "@" and the screen name, else the name, else ""; nothing without a session.
std::optional<std::string> twitterAccountText(const LRVTWManager& twitter) {
    if (!twitter.isSessionOpen())
        return std::nullopt;
    if (auto screenName = twitter.twitterScreenName(); screenName && !screenName->empty())
        return "@" + *screenName;
    return twitter.twitterName().value_or(std::string());
}

struct RomNetworkRow {
    const char* title;
    const char* logo;
    bool on;
    std::optional<std::string> detail;
};

RomNetworkRow romNetworkRow(long row) {
    switch (row) {
        case LRVRomSettingViewController::kFacebookRow: {
            auto& facebook = LRVFBManager::sharedManager();
            return {"SETTING_MENU_FACEBOOK", "f_logo", facebook.isSessionOpen(),
                    facebook.facebookName()};
        }
        case LRVRomSettingViewController::kTwitterRow: {
            auto& twitter = LRVTWManager::sharedManager();
            return {"SETTING_MENU_TWITTER", "t_logo", twitter.isSessionOpen(),
                    twitterAccountText(twitter)};
        }
        default: {
            auto& mixi = MixiShareHelper::sharedInstance();
            return {"SETTING_MENU_MIXI", "m_logo", mixi.mixiIsLogined(), mixi.mixiGetAccountName()};
        }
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
        cell->setAccessoryView(std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31}));
        return cell;
    });
    view()->addSubview(table);
    tableView_ = table;
    auto me = self<LRVRomSettingViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    setTransNavi(true);
    ui::ViewController::setTitle(foundation::localizedString("SETTINGSNS_SETTING_TITLE"));
    setCloseButton();
}

void LRVRomSettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (auto table = tableView())
        table->reloadData();
}

long LRVRomSettingViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 4;
}

long LRVRomSettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    return section == 2 ? 3 : 1;
}

std::shared_ptr<ui::TableViewCell> LRVRomSettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long section = indexPath.section;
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
    if (!control) {
        control = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
        cell->setAccessoryView(control);
    }
    std::string title;
    bool on = false;
    if (section == 1) {
        title = foundation::localizedString("SETTING_MENU_PUSH");
        on = LRVAccountManager::currentAccount().pushNotificationsEnabled();
        cell->imageView()->setImage(graphics::Image());
        cell->detailTextLabel()->setText(std::string());
    } else {
        RomNetworkRow row = romNetworkRow(indexPath.row);
        title = foundation::localizedString(row.title);
        on = row.on;
        cell->imageView()->setImage(
            graphics::Image::named(std::string(row.logo) + (on ? "_ON" : "")));
        cell->detailTextLabel()->setText(on || indexPath.row != kMixiRow ? row.detail
                                                                         : std::nullopt);
    }
    cell->textLabel()->setText(title);
    control->setAccessibilityLabel(title);
    control->setEnabled(true);
    if (control->isOn() != on)
        control->setOn(on, true);
    // Cells are reused: the switch keeps one handler, for this row.
    control->removeEventHandlersForControlEvents(ui::ControlEventValueChanged);
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    const ui::IndexPath path = indexPath;
    control->addEventHandler(
        [weak, path](ui::Control& sender) {
            auto screen = weak.lock();
            auto& toggle = static_cast<ui::Switch&>(sender);
            if (!screen)
                return;
            if (path.section == 1) {
                screen->pushSwitchChanged(toggle, path);
                return;
            }
            toggle.setEnabled(false);
            const bool link = toggle.isOn();
            if (path.row == kFacebookRow)
                link ? screen->linkFacebookAccount() : screen->unlinkFacebookAccount();
            else if (path.row == kTwitterRow)
                link ? screen->linkTwitterAccount() : screen->unlinkTwitterAccount();
            else
                link ? screen->linkMixiAccount() : screen->unlinkMixiAccount();
        },
        ui::ControlEventValueChanged);
    return cell;
}

void LRVRomSettingViewController::pushSwitchChanged(ui::Switch& pushSwitch,
                                                    const ui::IndexPath& indexPath) {
    pushSwitch.setEnabled(false);
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    const bool sent = LRVAccountManager::setROMPushNotificationsEnabled(
        pushSwitch.isOn(),
        [weak, indexPath] {
            const bool enabled = LRVAccountManager::currentAccount().pushNotificationsEnabled();
            UserLogManager::sharedManager().stamp(UsageEvent::DeviceSettingsNotificationsTapped,
                                                  Json{{"type", enabled ? "1" : "0"}});
            if (auto screen = weak.lock())
                screen->reloadRow(indexPath);
        },
        [weak, indexPath](const foundation::Error&) {
            romAlert("PROGRESS_ERROR_DIRTY_VALUE");
            if (auto screen = weak.lock())
                screen->reloadRow(indexPath);
        });
    if (!sent)
        romAlert("ALERT_CONFIRM_PUSH_SETTING");
    reloadRow(indexPath);
}

void LRVRomSettingViewController::reloadRow(const ui::IndexPath& indexPath) {
    if (auto table = tableView())
        table->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Automatic);
}

void LRVRomSettingViewController::reloadSNSInfoAtRow(long row) {
    reloadRow(ui::IndexPath::indexPathForRow(row, 2));
}

void LRVRomSettingViewController::linkFacebookAccount() {
    linkNetwork(kFacebookRow, LRVFBManager::sharedManager().isSessionOpen(),
                [](auto completion, auto cancellation, auto failure) {
                    LRVFBManager::sharedManager().openSessionWithPublishPermission(
                        false, completion, cancellation, failure);
                });
}

void LRVRomSettingViewController::unlinkFacebookAccount() {
    stampRomNetwork(kFacebookRow, 0);
    LRVFBManager::sharedManager().closeSession();
    reloadSNSInfoAtRow(kFacebookRow);
}

void LRVRomSettingViewController::linkTwitterAccount() {
    linkNetwork(kTwitterRow, LRVTWManager::sharedManager().isSessionOpen(),
                [](auto completion, auto cancellation, auto failure) {
                    LRVTWManager::sharedManager().openSessionWithCompletion(completion,
                                                                            cancellation, failure);
                });
}

void LRVRomSettingViewController::linkNetwork(long row, bool connected, const LogIn& logIn) {
    if (connected) {
        if (auto table = tableView())
            table->reloadData();
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    auto reload = [weak, row] {
        if (auto screen = weak.lock())
            screen->reloadSNSInfoAtRow(row);
    };
    logIn(
        [reload, row] {
            stampRomNetwork(row, 1);
            ui::ProgressOverlay::dismiss();
            reload();
        },
        [reload] {
            ui::ProgressOverlay::dismiss();
            reload();
        },
        [reload](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            reload();
        });
}

void LRVRomSettingViewController::unlinkTwitterAccount() {
    stampRomNetwork(kTwitterRow, 0);
    LRVTWManager::sharedManager().closeSession();
    reloadSNSInfoAtRow(kTwitterRow);
}

void LRVRomSettingViewController::linkMixiAccount() {
    auto& mixi = MixiShareHelper::sharedInstance();
    if (mixi.mixiIsLogined()) {
        if (auto table = tableView())
            table->reloadData();
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<LRVRomSettingViewController> weak = self<LRVRomSettingViewController>();
    auto reload = [weak] {
        if (auto screen = weak.lock())
            screen->reloadSNSInfoAtRow(kMixiRow);
    };
    mixi.auth(
        self<LRVRomSettingViewController>(),
        [reload] {
            stampRomNetwork(kMixiRow, 1);
            ui::ProgressOverlay::dismiss();
            reload();
        },
        [reload] {
            ui::ProgressOverlay::showErrorWithStatus(
                foundation::localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
            reload();
        });
}

void LRVRomSettingViewController::unlinkMixiAccount() {
    // The share screen's mixi toggle is left as it is.
    stampRomNetwork(kMixiRow, 0);
    MixiShareHelper::sharedInstance().mixiLogout();
    reloadSNSInfoAtRow(kMixiRow);
}

void LRVRomSettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        if (auto order =
                BaseScreenSupport::instantiate("UserSettingStoryboard", "SettingFilterOrderView"))
            presentViewController(order, true);
    } else if (indexPath.section == 3) {
        BaseScreenSupport::transScreen(*this, "MainStoryboard", "Support", true, nullptr, false);
        UserLogManager::sharedManager().stamp(UsageEvent::DeviceSettingsSupportTapped);
    }
}
