/*
 * Runs the account settings list, whose rows lead to mail, refresh, public ID and logout and whose
 * switches control the outside networks and the mail magazine. Whenever the screen has appeared,
 * loadAccount reloads the account, checks the survey, reads the magazine status and then redraws
 * the table from the ports and two cached flags. Network switches go through a NetworkLinkFlow,
 * which reaches back to the rows through MemberLinksScreen. Loading, mail checks and logout put up
 * a progress overlay first, and their callbacks have to take it down, replace it or hand it on.
 */
#include "app/account/SettingSNSAccountViewController.h"

#include "app/account/MailSettingHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/account/SettingPageSupport.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kAccountPushCell = "PushCell";
constexpr const char* kAccountSwitchCell = "SwitchCell";

std::string accountText(const char* key) {
    return foundation::localizedString(key);
}

// Needs no screen, so it can be passed as a failure callback as it is and still reports the error
// after the screen has gone.
void showAccountError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
}

void showAccountGradient() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
}

// The member screen's rows as the link flow sees them.
class MemberLinksScreen final : public NetworkLinkFlow::Screen {
  public:
    explicit MemberLinksScreen(std::weak_ptr<SettingSNSAccountViewController> screen)
        : screen_(std::move(screen)) {}
    // The network's enum value serves directly as the row number, so the values of OutsideNetwork
    // and the row constants used in configureNetworkCell have to stay in step.
    void reloadRow(OutsideNetwork network) override {
        if (auto screen = screen_.lock())
            screen->reloadSNSInfoAtRow(static_cast<long>(network));
    }
    void reloadAll() override {
        if (auto screen = screen_.lock(); screen && screen->tableView())
            screen->tableView()->reloadData();
    }
    std::shared_ptr<ui::ViewController> presenter() override { return screen_.lock(); }

  private:
    // Weak because the view controller stores this object in linksScreen_; a strong pointer back
    // would make the two keep each other alive.
    std::weak_ptr<SettingSNSAccountViewController> screen_;
};

}  // namespace

// What differs between the Facebook and Twitter rows.
struct SettingSNSAccountViewController::NetworkRow {
    OutsideNetwork network;
    // These three are localisation keys, not texts to show; unlinkNetwork turns them into text
    // when it builds the alert.
    const char* deleteMessage;
    const char* cancelTitle;
    const char* deleteTitle;
};

namespace {

// Declared ahead because the unlink methods use them before their definitions at the end.
const SettingSNSAccountViewController::NetworkRow& facebookNetwork();
const SettingSNSAccountViewController::NetworkRow& twitterNetwork();

}  // namespace

void SettingSNSAccountViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The qualified name calls this one version of setTitle directly, passing over any override
    // further down the class tree.
    ui::ViewController::setTitle(accountText("SETTINGSNS_ACCOUNT_TITLE"));
    // The table's frame is already placed below the bars by hand; automatic insets would move the
    // content down a second time.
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
        // The linked account's name under the network's, where the whole row is its room:
        // beside the title and the switch it had a few letters, too few to tell apart names
        // that differ only at their end.
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle,
                                                        kAccountSwitchCell);
        LRVUtilities::fitMemberName(*cell->detailTextLabel());
        cell->setAccessoryView(std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31}));
        return cell;
    });
    view()->addSubview(table);
    tableView_ = table;
    // Comes after the table is made because the description's text is wrapped to the table's
    // width.
    buildDescriptionView(table->bounds().size.width);
    auto me = self<SettingSNSAccountViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    // From now on changes to the member arrive in signedInMemberDidUpdate, which redraws the list.
    ports_.member->addObserver(me);
    linksScreen_ = std::make_shared<MemberLinksScreen>(me);
    links_ =
        std::make_shared<NetworkLinkFlow>(NetworkLinkFlow::Holder::Member, ports_, linksScreen_);
}

void SettingSNSAccountViewController::buildDescriptionView(double width) {
    auto label = std::make_shared<ui::Label>();
    label->setText(accountText("SETTINGSNS_MAIL_TITLE_DESCRIPTION1"));
    label->setTextColor(LirvaneColor::lirvaneColorForNormalGrayText());
    label->setFont(graphics::Font::boldSystemFont(11));
    label->setBackgroundColor(graphics::Color::clear());
    label->setNumberOfLines(0);
    // Measures the wrapped text at its final width with a height limit too large to matter. For a
    // width of 320 the label is 300 wide, with 10 points free on either side.
    auto size = label->sizeThatFits({width - 20, 9999});
    label->setFrame({10, 10, width - 20, size.height});
    // The extra 20 points are the 10 above and the 10 below the label: a text 26 high gives a view
    // 46 high. The screen keeps this view in a member because the table asks for it later, as a
    // footer.
    descriptionView_ = std::make_shared<ui::View>(ui::Rect{0, 0, width, size.height + 20});
    descriptionView_->setBackgroundColor(graphics::Color::clear());
    descriptionView_->addSubview(label);
}

// The screen before may have hidden the bar, which this screen shows as it appears: the
// list is placed below the bars as they stand now, not as they stood when it was made.
void SettingSNSAccountViewController::viewDidLayoutSubviews() {
    SNSBaseViewController::viewDidLayoutSubviews();
    if (auto table = tableView())
        table->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void SettingSNSAccountViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Runs on return from a pushed screen too, so a change made there shows up in the list.
void SettingSNSAccountViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    loadAccount();
}

void SettingSNSAccountViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.log->stamp(UsageEvent::SettingsBackTapped, nullptr);
    SNSBaseViewController::tapCloseBtn(sender);
}

// A chain of requests under one overlay: account reload, survey check, then the magazine status if
// the survey is complete. The overlay stays up between the steps, so whichever callback comes last
// has to end it.
void SettingSNSAccountViewController::loadAccount() {
    showAccountGradient();
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    // Shared by both steps here. With the screen still there, loadingFailed shows the error and
    // leaves the screen; without it the error is still shown, which also replaces the waiting
    // overlay.
    auto failed = [weak](const foundation::Error& error) {
        if (auto screen = weak.lock())
            screen->loadingFailed(error);
        else
            showAccountError(error);
    };
    // The overlay is dismissed before the screen is looked up, so it goes even when the screen no
    // longer exists.
    auto shown = [weak] {
        ui::ProgressOverlay::dismiss();
        if (auto screen = weak.lock())
            screen->reloadTable();
    };
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        [weak, failed, shown] {
            // Only the first callback leads on to the magazine status. The next two outcomes end
            // the chain and show the table with the flags as they stand.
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
    auto session = ports_.member->session();
    auto token = session->token().value_or(std::string());
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = "/ridds/getMmStatus/v1/" + token, .session = session},
        SettingPageSupport::dismissingOverlay(
            self<SettingSNSAccountViewController>(),
            [](SettingSNSAccountViewController& screen, const Json& JSON) {
                // Only the text "H" subscribes; "T", "0", a number or nothing
                // read as off.
                const Json* value = foundation::json::get(JSON, "lirvaneMmKbn");
                screen.isMailMagazineChecked_ = value && value->is_string() && *value == "H";
                // Set only after the status has been read, since it is what gives the magazine
                // section its row. Both flags have to be in place before reloadTable, because the
                // table asks for row counts and switch states from them.
                screen.isCompleteGRIDSurvey_ = true;
                screen.reloadTable();
            }),
        [weak](const foundation::Error& error) {
            if (auto screen = weak.lock())
                screen->loadingFailed(error);
            else
                showAccountError(error);
        });
}

// The error appears in the overlay, which does not belong to this screen and so remains visible
// while the screen is popped. Without a navigation controller only the message is shown.
void SettingSNSAccountViewController::loadingFailed(const foundation::Error& error) {
    showAccountError(error);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void SettingSNSAccountViewController::reloadTable() {
    if (auto table = tableView())
        table->reloadData();
}

void SettingSNSAccountViewController::signedInMemberDidUpdate() {
    reloadTable();
}

// Handles only the segue to the mail changer, which needs the current address. emailAddress_ must
// already be set by then; tapSettingMail does that just before it performs the segue.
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
            // The row exists only while the survey flag is set. reloadMailMagazineRow tests the
            // same flag, so the two have to change together.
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
    // Two kinds of cell: plain rows that open something, handled in this block, and rows with a
    // switch, handled below it.
    if (section != kNetworkSection && section != kMailMagazineSection) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kAccountPushCell, indexPath);
        // The last case takes every remaining section. Section 5 has no rows and never asks for a
        // cell, so in practice this means the public ID.
        const char* key = section == kMailSection      ? "SETTINGSNS_MAIL_TITLE"
                          : section == kLogoutSection  ? "LOGOUT_CHANGE_USER"
                          : section == kRefreshSection ? "REFRESH_SCREEN_TITLE"
                                                       : "SETTINGSNS_LIRVANE_ID_TITLE";
        std::string title = accountText(key);
        cell->textLabel()->setText(title);
        cell->setAccessibilityLabel(title);
        // A reused cell may still carry an earlier image, so it is cleared explicitly.
        cell->imageView()->setImage(graphics::Image());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAccountSwitchCell, indexPath);
    auto toggle = std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView());
    // Covers a cell whose accessory view is missing or is not a switch; the code below relies on
    // having one.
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
        // The same cell type serves the network rows, so a reused cell could otherwise show a
        // linked account's name under the magazine title.
        cell->detailTextLabel()->setText(std::nullopt);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        toggle->setOn(isMailMagazineChecked_, false);
        // mailMagazineChanged disables the switch while its request runs; drawing the row again
        // makes it usable.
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
    // Done while the switch has no handler, so setting its state here cannot start a link or an
    // unlink.
    configureNetworkCell(*cell, *toggle, row);
    // The row number is copied into the handler. When the cell is reused for another row, this
    // handler has been removed and one with the new number takes its place.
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
    auto& networks = *ports_.networks;
    const char* titleKey = "SETTING_MENU_MIXI";
    const char* logo = "m_logo";
    // The starting values are those of the mixi row; the Facebook and Twitter branches replace
    // them.
    bool linked = false;
    std::optional<std::string> detail;
    if (row == kFacebookRow) {
        titleKey = "SETTING_MENU_FACEBOOK";
        logo = "f_logo";
        linked = networks.hasLinked(OutsideNetwork::Facebook);
        detail = shownName(OutsideNetwork::Facebook, networks.linked(OutsideNetwork::Facebook));
    } else if (row == kTwitterRow) {
        titleKey = "SETTING_MENU_TWITTER";
        logo = "t_logo";
        linked = networks.hasLinked(OutsideNetwork::Twitter);
        detail = shownName(OutsideNetwork::Twitter, networks.linked(OutsideNetwork::Twitter));
    } else {
        // Mixi counts as linked while its session is open, whereas the other two are judged by
        // hasLinked. The name likewise comes from the session and not from a linked account.
        linked = networks.isOpen(OutsideNetwork::Mixi);
        detail = sessionName(networks, OutsideNetwork::Mixi);
    }
    std::string title = accountText(titleKey);
    cell.textLabel()->setText(title);
    toggle.setAccessibilityLabel(title);
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.imageView()->setContentMode(ui::ContentMode::Center);
    // The logo's name carries the state: a linked Facebook row uses "f_logo_ON", an unlinked one
    // "f_logo".
    cell.imageView()->setImage(graphics::Image::named(std::string(logo) + (linked ? "_ON" : "")));
    // Passing nullopt when there is no link removes a name left over from an earlier use of the
    // cell or from a link that has ended.
    cell.detailTextLabel()->setText(linked ? detail : std::nullopt);
    // networkSwitchChanged disables the switch, so a row has to be drawn again before the member
    // can use it again.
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

// Must agree with the footer view above: the description's full height for the mail section, and 0
// for the others or when no view has been built.
double SettingSNSAccountViewController::tableViewHeightForFooterInSection(ui::TableView&,
                                                                          long section) {
    return section == kMailSection && descriptionView_ ? descriptionView_->frame().size.height : 0;
}

void SettingSNSAccountViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Clears the highlight at once, so the row is not still marked when the member comes back.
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
        // Taps on network and magazine rows end here; those rows act through their switches alone.
        default:
            break;
    }
}

// --- Mail magazine ---

void SettingSNSAccountViewController::mailMagazineChanged(ui::Switch& toggle) {
    // Keeps a second change from starting while this one is under way. Both callbacks redraw the
    // row if the screen is still there, and that enables the switch again.
    toggle.setEnabled(false);
    auto session = ports_.member->session();
    // The switch already has its new position when the handler runs, so "H" is sent when it was
    // just turned on and "0" when it was turned off.
    Json params{{"token", session->token().value_or(std::string())},
                {"lirvaneMmKbn", toggle.isOn() ? "H" : "0"}};
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/ridds/setMmStatus/v1",
         .params = params,
         .session = session},
        [weak](const Json& JSON) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto value =
                foundation::json::stringFromValue(foundation::json::get(JSON, "lirvaneMmKbn"));
            // The service's answer decides the state, not the position of the switch: if "H" was
            // sent but the answer holds something else, the redrawn row shows off.
            screen->isMailMagazineChecked_ = value == "H";
            screen->reloadMailMagazineRow();
        },
        [weak](const foundation::Error& error) {
            // isMailMagazineChecked_ has not been touched at this point, so the redraw below puts
            // the switch back to the last state known from the service.
            ui::ProgressOverlay::showErrorWithStatus(
                LRVUtilities::formattedErrorWithError(error).localizedDescription());
            if (auto screen = weak.lock())
                screen->reloadMailMagazineRow();
        });
}

void SettingSNSAccountViewController::reloadMailMagazineRow() {
    auto table = tableView();
    // Without the survey flag the section has no rows, and reloading row 0 would name a row that
    // the table does not have.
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
    // Common first step of the mail and refresh rows. On success the overlay goes and `then` runs
    // if the screen still exists; an address without a value means that none is verified. On
    // failure the error takes the overlay's place and `then` is not called.
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
        SettingPageSupport::dismissingOverlay(self<SettingSNSAccountViewController>(),
                                              std::move(then)),
        showAccountError);
}

void SettingSNSAccountViewController::tapSettingMail() {
    ports_.log->stamp(UsageEvent::AccountMailAddTapped, nullptr);
    checkEmail(
        [](SettingSNSAccountViewController& screen, const std::optional<std::string>& address) {
            auto me = screen.self<SettingSNSAccountViewController>();
            if (address) {
                // Stored first because performing the segue leads to prepareForSegue, which hands
                // emailAddress_ to the changer.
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
            // The refresh needs a verified address. Without one the member gets an alert and stays
            // on this screen.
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
            // Both are tested before anything is set, so a missing scene or navigation controller
            // ends the tap without effect.
            if (!check || !navigation)
                return;
            // These values are set before the push, so the screen has them when it first appears.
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
    // The log is captured on its own, so the tap is recorded after a successful reload even when
    // the screen has gone.
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        [weak, log = ports_.log] {
            log->stamp(UsageEvent::SettingsLirvaneIDTapped, nullptr);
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
    // Reloads the account first, so that the choice of alert rests on the current address and
    // links and not on what the list showed earlier.
    LRVAccountManager::reloadSNSAccountInfoWithCompletion(
        SettingPageSupport::dismissingOverlay(
            self<SettingSNSAccountViewController>(),
            [](SettingSNSAccountViewController& screen) {
                auto& networks = *screen.ports_.networks;
                // One of the three is enough for the plain logout question. A member with no
                // verified address and no Facebook or Twitter link gets the alert that also offers
                // mail registration; a mixi session does not count here.
                if (screen.ports_.profile->hasVerifiedEmailAddress() ||
                    networks.hasLinked(OutsideNetwork::Facebook) ||
                    networks.hasLinked(OutsideNetwork::Twitter))
                    screen.showLogoutAlert();
                else
                    screen.showLogoutAlertForNotAccountUser();
            }),
        showAccountError);
}

void SettingSNSAccountViewController::showLogoutAlert() {
    std::weak_ptr<SettingSNSAccountViewController> weak = self<SettingSNSAccountViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        accountText("LOGOUT_ALERT_LIRVANE_ID"));
    // Has no handler: the choice changes nothing, so there is nothing to undo.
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
                                  // Goes through the same check as the mail row, so the member
                                  // lands on registration, or on the changer if an address has
                                  // been verified since.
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
    // Captures the sessions and not the screen, so they are closed and the success message shown
    // whether or not the screen survives the logout. They stay open if the logout fails, because
    // only the success callback closes them.
    LRVAccountManager::logoutUserForcedWithCompletion(
        [sessions = ports_.networks] {
            sessions->close(OutsideNetwork::Twitter);
            sessions->close(OutsideNetwork::Facebook);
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
    // Blocks further changes until the row is drawn again, so one row cannot have a link and an
    // unlink running at once.
    toggle.setEnabled(false);
    // The switch has already moved when this runs, so its value is the state the member asks for:
    // on means link, off means unlink.
    const bool link = toggle.isOn();
    if (row == kFacebookRow)
        link ? linkFacebookAccount() : unlinkFacebookAccount();
    else if (row == kTwitterRow)
        link ? linkTwitterAccount() : unlinkTwitterAccount();
    else
        link ? linkMixiAccount() : unlinkMixiAccount();
}

void SettingSNSAccountViewController::linkFacebookAccount() {
    links_->link(OutsideNetwork::Facebook);
}

void SettingSNSAccountViewController::unlinkFacebookAccount() {
    unlinkNetwork(facebookNetwork());
}

void SettingSNSAccountViewController::linkTwitterAccount() {
    links_->link(OutsideNetwork::Twitter);
}

void SettingSNSAccountViewController::unlinkTwitterAccount() {
    unlinkNetwork(twitterNetwork());
}

// Nothing is unlinked until the member confirms. By now the switch has already moved to off and
// been disabled, so the cancel button needs a handler too: it tells the flow through keepLink that
// the link stays.
void SettingSNSAccountViewController::unlinkNetwork(const NetworkRow& network) {
    auto alert =
        KVTCustomAlertView::alertViewWithTitle(std::nullopt, accountText(network.deleteMessage));
    // Both handlers share ownership of the flow, so it still exists when a button is tapped, even
    // if the screen has been released while the alert was open.
    alert->addCancelButtonWithTitle(
        accountText(network.cancelTitle),
        [links = links_, which = network.network](KVTCustomAlertView&) { links->keepLink(which); });
    alert->addButtonWithTitle(
        accountText(network.deleteTitle),
        [links = links_, which = network.network](KVTCustomAlertView&) { links->unlink(which); });
    alert->showWithMaskType(1);
}

void SettingSNSAccountViewController::linkMixiAccount() {
    links_->link(OutsideNetwork::Mixi);
}

// Goes straight to the flow, without the confirmation that Facebook and Twitter ask for.
void SettingSNSAccountViewController::unlinkMixiAccount() {
    // The share screen's mixi toggle is left as it is.
    links_->unlink(OutsideNetwork::Mixi);
}

namespace {

const SettingSNSAccountViewController::NetworkRow& facebookNetwork() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for any caller. The values follow the field order of NetworkRow: network, message,
    // cancel title, delete title. Since the three texts have the same type, swapping two would
    // compile and mislabel the alert.
    static const SettingSNSAccountViewController::NetworkRow network{
        OutsideNetwork::Facebook, "ACCOUNT_SNS_FACEBOOK_DELETE_ACCOUNT",
        "ACCOUNT_SNS_FACEBOOK_ALERT_CANCEL", "ACCOUNT_SNS_FACEBOOK_ALERT_DELETE_ACCOUNT"};
    return network;
}

const SettingSNSAccountViewController::NetworkRow& twitterNetwork() {
    // Has the same order of values as the Facebook row above.
    static const SettingSNSAccountViewController::NetworkRow network{
        OutsideNetwork::Twitter, "ACCOUNT_SNS_TWITTER_DELETE_ACCOUNT",
        "ACCOUNT_SNS_TWITTER_ALERT_CANCEL", "ACCOUNT_SNS_TWITTER_ALERT_DELETE_ACCOUNT"};
    return network;
}

}  // namespace
