#include "app/account/SettingSNSAccountViewController.h"

#include "app/account/MailSettingHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kAccountPushCell = "PushCell";
constexpr const char* kAccountSwitchCell = "SwitchCell";
constexpr const char* kMailRegisterSegue = "SettingMailRegister";
constexpr const char* kMailChangerSegue = "SettingMailChanger";
constexpr const char* kLirvaneIDSegue = "SettingLirvaneID";
// The public ID screen belongs to the settings menu's storyboard.
constexpr const char* kLirvaneIDStoryboard = "UserSettingStoryboard";

std::string accountText(const char* key) {
    return foundation::localizedString(key);
}

void showAccountError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
}

void showAccountGradient() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
}

// The networks' stamp on a members' screen: the network's action attribute, linked 1 or
// unlinked 0, and "sns_flg" 1.
void stampAccountNetwork(long row, int action) {
    static constexpr UsageEvent kCodes[] = {UsageEvent::AccountFacebookTapped,
                                            UsageEvent::AccountTwitterTapped,
                                            UsageEvent::AccountMixiTapped};
    static constexpr const char* kKeys[] = {"fb_action_type", "tw_action_type", "mi_action_type"};
    if (row < 0 || row > 2)
        return;
    UserLogManager::sharedManager().stamp(kCodes[row], Json{{kKeys[row], action}, {"sns_flg", 1}});
}

std::optional<std::string> accountTwitterDetail(const LRVUserAccount& account) {
    if (auto screenName = account.twitterScreenName(); screenName && !screenName->empty())
        return "@" + *screenName;
    return account.twitterName();
}

}  // namespace

// What differs between the Facebook and Twitter rows.
struct SettingSNSAccountViewController::Network {
    long row;
    bool (LRVUserAccount::*linked)() const;
    LogIn logIn;
    std::function<void(std::function<void()> completion,
                       std::function<void(const foundation::Error&)> idExists,
                       std::function<void(const foundation::Error&)> failure)>
        link;
    Unlink unlink;
    std::function<void()> closeSession;
    const char* deleteMessage;
    const char* cancelTitle;
    const char* deleteTitle;
};

namespace {

const SettingSNSAccountViewController::Network& facebookNetwork();
const SettingSNSAccountViewController::Network& twitterNetwork();

}  // namespace

void SettingSNSAccountViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    BaseScreenSupport::registerSceneOnce<SettingSNSAccountViewController>(kStoryboardName,
                                                                          kStoryboardIdentifier);
    BaseScreenSupport::registerNavigationScene(kStoryboardName, kNavigationIdentifier,
                                               kStoryboardIdentifier);
    // The public ID screen, reached from here by its own segue.
    BaseScreenSupport::registerSceneOnce(kStoryboardName, kLirvaneIDSegue, [] {
        return BaseScreenSupport::instantiate(kLirvaneIDStoryboard, kLirvaneIDSegue);
    });
    BaseScreenSupport::registerPushSegues(kStoryboardName, kStoryboardIdentifier,
                                          {{kMailRegisterSegue, kMailRegisterSegue},
                                           {kMailChangerSegue, kMailChangerSegue},
                                           {kLirvaneIDSegue, kLirvaneIDSegue}});
}

void SettingSNSAccountViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    ui::ViewController::setTitle(accountText("SETTINGSNS_ACCOUNT_TITLE"));
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto table = std::make_shared<ui::TableView>(LRVUtilities::boundsBelowTopBars(*this),
                                                 ui::TableViewStyle::Grouped);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->registerPrototype(kAccountPushCell, [] {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                   kAccountPushCell);
    });
    table->registerPrototype(kAccountSwitchCell, [] {
        auto cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kAccountSwitchCell);
        cell->setAccessoryView(std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31}));
        return cell;
    });
    view()->addSubview(table);
    tableView_ = table;
    buildDescriptionView(table->bounds().size.width);
    auto me = self<SettingSNSAccountViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    LRVAccountManager::currentAccount().addObserver(me);
}

void SettingSNSAccountViewController::buildDescriptionView(double width) {
    auto label = std::make_shared<ui::Label>();
    label->setText(accountText("SETTINGSNS_MAIL_TITLE_DESCRIPTION1"));
    label->setTextColor(LirvaneColor::lirvaneColorForNormalGrayText());
    label->setFont(graphics::Font::boldSystemFont(11));
    label->setBackgroundColor(graphics::Color::clear());
    label->setNumberOfLines(0);
    auto size = label->sizeThatFits({width - 20, 9999});
    label->setFrame({10, 10, width - 20, size.height});
    descriptionView_ = std::make_shared<ui::View>(ui::Rect{0, 0, width, size.height + 20});
    descriptionView_->setBackgroundColor(graphics::Color::clear());
    descriptionView_->addSubview(label);
}

void SettingSNSAccountViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SettingSNSAccountViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    loadAccount();
}

void SettingSNSAccountViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    UserLogManager::sharedManager().stamp(UsageEvent::SettingsBackTapped);
    SNSBaseViewController::tapCloseBtn(sender);
}

void SettingSNSAccountViewController::loadAccount() {
    showAccountGradient();
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    auto failed = [weak](const foundation::Error& error) {
        if (auto screen = weak.lock())
            screen->loadingFailed(error);
        else
            showAccountError(error);
    };
    auto shown = [weak] {
        ui::ProgressOverlay::dismiss();
        if (auto screen = weak.lock())
            screen->reloadTable();
    };
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        [weak, failed, shown] {
            LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
                [weak, failed] {
                    if (auto screen = weak.lock())
                        screen->readMailMagazine();
                    else
                        ui::ProgressOverlay::dismiss();
                },
                shown, shown, failed);
        },
        failed);
}

void SettingSNSAccountViewController::readMailMagazine() {
    auto token = LRVAccountManager::currentAccount().SNSToken().value_or(std::string());
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = "/ridds/getMmStatus/v1/" + token},
        [weak](const Json& JSON) {
            ui::ProgressOverlay::dismiss();
            auto screen = weak.lock();
            if (!screen)
                return;
            // Only the text "H" subscribes; "T", "0", a number or nothing read as off.
            const Json* value = foundation::json::get(JSON, "lirvaneMmKbn");
            screen->isMailMagazineChecked_ = value && value->is_string() && *value == "H";
            screen->isCompleteGRIDSurvey_ = true;
            screen->reloadTable();
        },
        [weak](const foundation::Error& error) {
            if (auto screen = weak.lock())
                screen->loadingFailed(error);
            else
                showAccountError(error);
        });
}

void SettingSNSAccountViewController::loadingFailed(const foundation::Error& error) {
    showAccountError(error);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void SettingSNSAccountViewController::reloadTable() {
    if (auto table = tableView())
        table->reloadData();
}

void SettingSNSAccountViewController::userAccountDidUpdate(LRVUserAccount&,
                                                           const std::set<std::string>&) {
    reloadTable();
}

void SettingSNSAccountViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender&) {
    if (!segue || segue->identifier() != kMailChangerSegue)
        return;
    if (auto changer = segue->destinationViewController())
        ScreenHandOver::give(*changer, MailSettingHandOver{.mailAddress = emailAddress_});
}

long SettingSNSAccountViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 5 stays empty; section 6 holds the public ID.
    return 7;
}

long SettingSNSAccountViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    switch (section) {
        case kNetworkSection:
            return 3;
        case kMailMagazineSection:
            return isCompleteGRIDSurvey_ ? 1 : 0;
        case 5:
            return 0;
        default:
            return 1;
    }
}

std::shared_ptr<ui::TableViewCell> SettingSNSAccountViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long section = indexPath.section;
    if (section != kNetworkSection && section != kMailMagazineSection) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kAccountPushCell, indexPath);
        const char* key = section == kMailSection      ? "SETTINGSNS_MAIL_TITLE"
                          : section == kLogoutSection  ? "LOGOUT_CHANGE_USER"
                          : section == kRefreshSection ? "REFRESH_SCREEN_TITLE"
                                                       : "SETTINGSNS_LIRVANE_ID_TITLE";
        std::string title = accountText(key);
        cell->textLabel()->setText(title);
        cell->setAccessibilityLabel(title);
        cell->imageView()->setImage(graphics::Image());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAccountSwitchCell, indexPath);
    auto toggle = std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView());
    if (!toggle) {
        toggle = std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31});
        cell->setAccessoryView(toggle);
    }
    // Cells are reused: one handler, for this row, so one change starts one operation.
    toggle->removeEventHandlersForControlEvents(ui::ControlEventValueChanged);
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    if (section == kMailMagazineSection) {
        std::string title = accountText("RIDD_ACCOUNT_SETTING_MAIL_MAGAZINE");
        cell->textLabel()->setText(title);
        toggle->setAccessibilityLabel(title);
        cell->imageView()->setImage(graphics::Image());
        cell->detailTextLabel()->setText(std::nullopt);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        toggle->setOn(isMailMagazineChecked_, false);
        toggle->setEnabled(true);
        toggle->addEventHandler(
            [weak](ui::Control& sender) {
                if (auto screen = weak.lock())
                    screen->mailMagazineChanged(static_cast<ui::Switch&>(sender));
            },
            ui::ControlEventValueChanged);
        return cell;
    }
    const long row = indexPath.row;
    configureNetworkCell(*cell, *toggle, row);
    toggle->addEventHandler(
        [weak, row](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->networkSwitchChanged(static_cast<ui::Switch&>(sender), row);
        },
        ui::ControlEventValueChanged);
    return cell;
}

void SettingSNSAccountViewController::configureNetworkCell(ui::TableViewCell& cell,
                                                           ui::Switch& toggle, long row) {
    auto& account = LRVAccountManager::currentAccount();
    const char* titleKey = "SETTING_MENU_MIXI";
    const char* logo = "m_logo";
    bool linked = false;
    std::optional<std::string> detail;
    if (row == kFacebookRow) {
        titleKey = "SETTING_MENU_FACEBOOK";
        logo = "f_logo";
        linked = account.hasFacebookAccount();
        detail = account.facebookName();
    } else if (row == kTwitterRow) {
        titleKey = "SETTING_MENU_TWITTER";
        logo = "t_logo";
        linked = account.hasTwitterAccount();
        detail = accountTwitterDetail(account);
    } else {
        auto& mixi = MixiShareHelper::sharedInstance();
        linked = mixi.mixiIsLogined();
        detail = mixi.mixiGetAccountName();
    }
    std::string title = accountText(titleKey);
    cell.textLabel()->setText(title);
    toggle.setAccessibilityLabel(title);
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.imageView()->setContentMode(ui::ContentMode::Center);
    cell.imageView()->setImage(graphics::Image::named(std::string(logo) + (linked ? "_ON" : "")));
    cell.detailTextLabel()->setText(linked ? detail : std::nullopt);
    toggle.setEnabled(true);
    if (row == kMixiRow) {
        // Animated only when the state really changes.
        if (toggle.isOn() != linked)
            toggle.setOn(linked, true);
    } else {
        toggle.setOn(linked, false);
        cell.layoutIfNeeded();
    }
}

std::shared_ptr<ui::View> SettingSNSAccountViewController::tableViewViewForFooterInSection(
    ui::TableView&, long section) {
    return section == kMailSection ? descriptionView_ : nullptr;
}

double SettingSNSAccountViewController::tableViewHeightForFooterInSection(ui::TableView&,
                                                                          long section) {
    return section == kMailSection && descriptionView_ ? descriptionView_->frame().size.height : 0;
}

void SettingSNSAccountViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.section) {
        case kMailSection:
            tapSettingMail();
            break;
        case kLogoutSection:
            tapLogout();
            break;
        case kRefreshSection:
            tapRefresh();
            break;
        case kPublicIDSection:
            tapLirvaneID();
            break;
        default:
            break;
    }
}

// --- Mail magazine ---

void SettingSNSAccountViewController::mailMagazineChanged(ui::Switch& toggle) {
    toggle.setEnabled(false);
    Json params{{"token", LRVAccountManager::currentAccount().SNSToken().value_or(std::string())},
                {"lirvaneMmKbn", toggle.isOn() ? "H" : "0"}};
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = "/ridds/setMmStatus/v1", .params = params},
        [weak](const Json& JSON) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto value =
                foundation::json::stringFromValue(foundation::json::get(JSON, "lirvaneMmKbn"));
            screen->isMailMagazineChecked_ = value == "H";
            screen->reloadMailMagazineRow();
        },
        [weak](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(
                LRVUtilities::formattedErrorWithError(error).localizedDescription());
            if (auto screen = weak.lock())
                screen->reloadMailMagazineRow();
        });
}

void SettingSNSAccountViewController::reloadMailMagazineRow() {
    auto table = tableView();
    if (!table || !isCompleteGRIDSurvey_)
        return;
    table->reloadRowsAtIndexPaths({ui::IndexPath::indexPathForRow(0, kMailMagazineSection)},
                                  ui::TableViewRowAnimation::Automatic);
}

// --- E-mail, refresh and public ID ---

void SettingSNSAccountViewController::checkEmail(
    std::function<void(SettingSNSAccountViewController& screen,
                       const std::optional<std::string>& address)>
        then) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
        [weak, then](const std::optional<std::string>& address) {
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                then(*screen, address);
        },
        showAccountError);
}

void SettingSNSAccountViewController::tapSettingMail() {
    UserLogManager::sharedManager().stamp(UsageEvent::AccountMailAddTapped);
    checkEmail(
        [](SettingSNSAccountViewController& screen, const std::optional<std::string>& address) {
            auto me = screen.self<SettingSNSAccountViewController>();
            if (address) {
                screen.emailAddress_ = address;
                screen.performSegueWithIdentifier(kMailChangerSegue, me);
            } else {
                screen.performSegueWithIdentifier(kMailRegisterSegue, me);
            }
        });
}

void SettingSNSAccountViewController::tapRefresh() {
    checkEmail(
        [](SettingSNSAccountViewController& screen, const std::optional<std::string>& address) {
            if (!address) {
                auto alert = KVTCustomAlertView::alertViewWithTitle(
                    std::nullopt, accountText("TERMOFUSE_REFREAH_ALERT_BODY"));
                alert->addButtonWithTitle(accountText("ALERT_BUTTON_OK"), nullptr);
                alert->showWithMaskType(1);
                return;
            }
            auto check = BaseScreenSupport::instantiate<SettingMailCheckViewController>(
                kStoryboardName, SettingMailCheckViewController::kStoryboardIdentifier);
            auto navigation = screen.navigationController();
            if (!check || !navigation)
                return;
            check->setNextRefresh(true);
            check->setAddressDispFlg(true);
            check->setMailAddress(address);
            check->setTransNavi(true);
            navigation->pushViewController(check, true);
        });
}

void SettingSNSAccountViewController::tapLirvaneID() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        [weak] {
            UserLogManager::sharedManager().stamp(UsageEvent::SettingsLirvaneIDTapped);
            // The public ID screen takes the overlay down once it has loaded.
            if (auto screen = weak.lock())
                screen->performSegueWithIdentifier(kLirvaneIDSegue, screen);
            else
                ui::ProgressOverlay::dismiss();
        },
        showAccountError);
}

// --- Logout ---

void SettingSNSAccountViewController::tapLogout() {
    showAccountGradient();
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        [weak] {
            ui::ProgressOverlay::dismiss();
            auto screen = weak.lock();
            if (!screen)
                return;
            auto& account = LRVAccountManager::currentAccount();
            if (account.hasVerifiedEmailAddress() || account.hasFacebookAccount() ||
                account.hasTwitterAccount())
                screen->showLogoutAlert();
            else
                screen->showLogoutAlertForNotAccountUser();
        },
        showAccountError);
}

void SettingSNSAccountViewController::showLogoutAlert() {
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        accountText("LOGOUT_ALERT_LIRVANE_ID"));
    alert->addCancelButtonWithTitle(accountText("ACTION_SHEET_MENU_CANCEL"), nullptr);
    alert->addCancelButtonWithTitle(accountText("LOGOUT_ALERT_BUTTON_LOGOUT"),
                                    [weak](KVTCustomAlertView&) {
                                        if (auto screen = weak.lock())
                                            screen->logoutButtonTouchUpInside();
                                    });
    alert->showWithMaskType(1);
}

void SettingSNSAccountViewController::showLogoutAlertForNotAccountUser() {
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        accountText("LOGOUT_ALERT_NO_LIRVANE_ID"));
    alert->addButtonWithTitle(accountText("LOGOUT_ALERT_BUTTON_MAIL_REGISTRATION"),
                              [weak](KVTCustomAlertView&) {
                                  if (auto screen = weak.lock())
                                      screen->tapSettingMail();
                              });
    alert->addCancelButtonWithTitle(accountText("LOGOUT_ALERT_BUTTON_LOGOUT"),
                                    [weak](KVTCustomAlertView&) {
                                        if (auto screen = weak.lock())
                                            screen->logoutButtonTouchUpInside();
                                    });
    alert->addCancelButtonWithTitle(accountText("ACTION_SHEET_MENU_CANCEL"), nullptr);
    alert->showWithMaskType(1);
}

void SettingSNSAccountViewController::logoutButtonTouchUpInside() {
    showAccountGradient();
    LRVAccountManager::logoutUserForcedWithCompletion(
        [] {
            LRVTWManager::sharedManager().closeSession();
            LRVFBManager::sharedManager().closeSession();
            ui::ProgressOverlay::showSuccessWithStatus(accountText("COMPLETE_MESSAGE_LOGOUT"));
        },
        showAccountError);
}

// --- Network links ---

void SettingSNSAccountViewController::reloadSNSInfoAtRow(long row) {
    if (auto table = tableView())
        table->reloadRowsAtIndexPaths({ui::IndexPath::indexPathForRow(row, kNetworkSection)},
                                      ui::TableViewRowAnimation::None);
}

void SettingSNSAccountViewController::networkSwitchChanged(ui::Switch& toggle, long row) {
    toggle.setEnabled(false);
    const bool link = toggle.isOn();
    if (row == kFacebookRow)
        link ? linkFacebookAccount() : unlinkFacebookAccount();
    else if (row == kTwitterRow)
        link ? linkTwitterAccount() : unlinkTwitterAccount();
    else
        link ? linkMixiAccount() : unlinkMixiAccount();
}

void SettingSNSAccountViewController::linkFacebookAccount() {
    linkNetwork(facebookNetwork());
}

void SettingSNSAccountViewController::unlinkFacebookAccount() {
    unlinkNetwork(facebookNetwork());
}

void SettingSNSAccountViewController::linkTwitterAccount() {
    linkNetwork(twitterNetwork());
}

void SettingSNSAccountViewController::unlinkTwitterAccount() {
    unlinkNetwork(twitterNetwork());
}

void SettingSNSAccountViewController::linkNetwork(const Network& network) {
    if ((LRVAccountManager::currentAccount().*network.linked)()) {
        reloadTable();
        return;
    }
    showAccountGradient();
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    const long row = network.row;
    auto reload = [weak, row] {
        if (auto screen = weak.lock())
            screen->reloadSNSInfoAtRow(row);
    };
    auto linkFailed = [reload, close = network.closeSession](const foundation::Error& error) {
        showAccountError(error);
        close();
        reload();
    };
    network.logIn(
        [reload, row, linkFailed, link = network.link] {
            link(
                [reload, row] {
                    stampAccountNetwork(row, 1);
                    ui::ProgressOverlay::dismiss();
                    reload();
                },
                linkFailed, linkFailed);
        },
        [reload] {
            ui::ProgressOverlay::dismiss();
            reload();
        },
        [reload](const foundation::Error& error) {
            showAccountError(error);
            reload();
        });
}

void SettingSNSAccountViewController::unlinkNetwork(const Network& network) {
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    const long row = network.row;
    auto reload = [weak, row] {
        if (auto screen = weak.lock())
            screen->reloadSNSInfoAtRow(row);
    };
    auto alert =
        KVTCustomAlertView::alertViewWithTitle(std::nullopt, accountText(network.deleteMessage));
    alert->addCancelButtonWithTitle(accountText(network.cancelTitle),
                                    [reload, close = network.closeSession](KVTCustomAlertView&) {
                                        // Keeping the link still ends the device's session
                                        // with the network: the member chose to stop using
                                        // it here, and the next share signs in afresh.
                                        close();
                                        reload();
                                    });
    alert->addButtonWithTitle(
        accountText(network.deleteTitle),
        [reload, row, unlink = network.unlink, close = network.closeSession](KVTCustomAlertView&) {
            showAccountGradient();
            unlink(
                [reload, row, close] {
                    stampAccountNetwork(row, 0);
                    ui::ProgressOverlay::dismiss();
                    close();
                    reload();
                },
                [reload](const foundation::Error& error) {
                    showAccountError(error);
                    reload();
                });
        });
    alert->showWithMaskType(1);
}

void SettingSNSAccountViewController::linkMixiAccount() {
    auto& mixi = MixiShareHelper::sharedInstance();
    if (mixi.mixiIsLogined()) {
        reloadTable();
        return;
    }
    showAccountGradient();
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    auto reload = [weak] {
        if (auto screen = weak.lock())
            screen->reloadSNSInfoAtRow(kMixiRow);
    };
    mixi.auth(
        self<SettingSNSAccountViewController>(),
        [reload] {
            stampAccountNetwork(kMixiRow, 1);
            ui::ProgressOverlay::dismiss();
            reload();
        },
        [reload] {
            ui::ProgressOverlay::showErrorWithStatus(
                accountText("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
            reload();
        });
}

void SettingSNSAccountViewController::unlinkMixiAccount() {
    // The share screen's mixi toggle is left as it is.
    stampAccountNetwork(kMixiRow, 0);
    MixiShareHelper::sharedInstance().mixiLogout();
    reloadSNSInfoAtRow(kMixiRow);
}

namespace {

const SettingSNSAccountViewController::Network& facebookNetwork() {
    static const SettingSNSAccountViewController::Network network{
        SettingSNSAccountViewController::kFacebookRow,
        &LRVUserAccount::hasFacebookAccount,
        [](auto completion, auto cancellation, auto failure) {
            LRVFBManager::sharedManager().openSessionWithPublishPermission(false, completion,
                                                                           cancellation, failure);
        },
        [](auto completion, auto idExists, auto failure) {
            LRVAccountManager::linkSNSAccountWithFacebookManager(LRVFBManager::sharedManager(),
                                                                 completion, idExists, failure);
        },
        [](auto completion, auto failure) {
            LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(completion, failure);
        },
        [] { LRVFBManager::sharedManager().closeSession(); },
        "ACCOUNT_SNS_FACEBOOK_DELETE_ACCOUNT",
        "ACCOUNT_SNS_FACEBOOK_ALERT_CANCEL",
        "ACCOUNT_SNS_FACEBOOK_ALERT_DELETE_ACCOUNT"};
    return network;
}

const SettingSNSAccountViewController::Network& twitterNetwork() {
    static const SettingSNSAccountViewController::Network network{
        SettingSNSAccountViewController::kTwitterRow,
        &LRVUserAccount::hasTwitterAccount,
        [](auto completion, auto cancellation, auto failure) {
            LRVTWManager::sharedManager().openSessionWithCompletion(completion, cancellation,
                                                                    failure);
        },
        [](auto completion, auto idExists, auto failure) {
            LRVAccountManager::linkSNSAccountWithTwitterManager(LRVTWManager::sharedManager(),
                                                                completion, idExists, failure);
        },
        [](auto completion, auto failure) {
            LRVAccountManager::unlinkSNSAccountWithTwitterWithCompletion(completion, failure);
        },
        [] { LRVTWManager::sharedManager().closeSession(); },
        "ACCOUNT_SNS_TWITTER_DELETE_ACCOUNT",
        "ACCOUNT_SNS_TWITTER_ALERT_CANCEL",
        "ACCOUNT_SNS_TWITTER_ALERT_DELETE_ACCOUNT"};
    return network;
}

}  // namespace
