/*
 * Shows a fixed five-row settings menu and turns a tapped row into a method call. kMenuRows pairs
 * a title key with an action name: the data source draws titles from it, and a selection passes
 * through actionNameOfRow to sendAction, which looks the name up in its own map. An action name
 * must therefore be spelled the same in both tables. The tap methods then open a scene by segue or
 * storyboard name. Row count and row height also fix the table's frame, so they have to change
 * together.
 */
#include "app/account/SettingSNSViewController.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "app/account/SettingSNSViewCell.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kMenuCellIdentifier = "Cell";

struct MenuRow {
    // A localization key, looked up when the row's cell is drawn.
    const char* title;
    // A key of the map in sendAction; a name missing there leaves the tap without effect.
    const char* action;
};

// The index is the row number. A sixth entry would not compile, but a missing one would leave null
// pointers that the bounds checks let through.
constexpr MenuRow kMenuRows[SettingSNSViewController::kRowCount] = {
    {"SETTINGSNS_FILTER_ORDER_TITLE", "tapFilter"},
    {"SETTINGSNS_FIRSTSCREEN_TITLE", "tapFirstScreen"},
    {"SETTINGSNS_NOTIFICATION_TITLE", "tapNotification"},
    {"SETTINGSNS_ACCOUNT_TITLE", "tapAccount"},
    {"ACTION_SHEET_MENU_SUPPORT", "tapSupport"},
};

}  // namespace

SettingSNSViewController::SettingSNSViewController(AccountPorts ports) : ports_(std::move(ports)) {}

// Rows 0 to 4 give their action, any other row an empty name, which the selection handler takes as
// nothing to send. Row 3 gives tapAccount, row 5 gives "".
const char* SettingSNSViewController::actionNameOfRow(long row) {
    return row >= 0 && row < kRowCount ? kMenuRows[row].action : "";
}

bool SettingSNSViewController::sendAction(const std::string& name) {
    using Action = void (SettingSNSViewController::*)();
    // Built once, at the first call, and shared by all instances; the member pointers carry no
    // object, so the call below applies them to this one.
    static const std::unordered_map<std::string, Action> actions = {
        {"tapFilter", &SettingSNSViewController::tapFilter},
        {"tapFirstScreen", &SettingSNSViewController::tapFirstScreen},
        {"tapNotification", &SettingSNSViewController::tapNotification},
        {"tapAccount", &SettingSNSViewController::tapAccount},
        {"tapSupport", &SettingSNSViewController::tapSupport},
        {"tapLirvaneID", &SettingSNSViewController::tapLirvaneID},
    };
    auto found = actions.find(name);
    if (found == actions.end())
        return false;
    (this->*found->second)();
    return true;
}

void SettingSNSViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    localized();
    // Five rows of 44 points make the table 220 high, so the whole menu fits and scrolling can be
    // switched off.
    auto table = std::make_shared<ui::TableView>(ui::Rect{10, 84, 300, 44.0 * kRowCount},
                                                 ui::TableViewStyle::Plain);
    table->setScrollEnabled(false);
    table->setAccessibilityLabel("Settings");
    view()->addSubview(table);
    // Held weakly because the view owns the table; settingTable() gives null once it is gone.
    settingTable_ = table;
    table->setDataSource(self<SettingSNSViewController>());
    table->setDelegate(self<SettingSNSViewController>());
    setViewCornerRadiusAndBorderWidth(*table, 5, 1);
    setTitle(foundation::localizedString("SETTINGSNS_SETTING_TITLE"));
}

void SettingSNSViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    // Cells look their titles up when drawn, so a reload at each appearance brings them up to
    // date.
    if (auto table = settingTable())
        table->reloadData();
}

void SettingSNSViewController::viewDidUnload() {
    settingTable_.reset();
    SNSBaseViewController::viewDidUnload();
}

void SettingSNSViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.log->stamp(UsageEvent::SettingsBackTapped, Json());
    SNSBaseViewController::tapCloseBtn(sender);
}

void SettingSNSViewController::tapFilter() {
    performSegueWithIdentifier("SettingFilterOrder", self<SettingSNSViewController>());
    ports_.log->stamp(UsageEvent::SettingsFilterOrderTapped, Json());
}

void SettingSNSViewController::tapFirstScreen() {
    transScreenWithStoryBoardName("UserSettingStoryboard", "SettingFirstScreenNavi", true, nullptr);
}

void SettingSNSViewController::tapNotification() {
    performSegueWithIdentifier("SettingSNSNotification", self<SettingSNSViewController>());
    ports_.log->stamp(UsageEvent::SettingsNotificationsTapped, Json());
}

void SettingSNSViewController::tapAccount() {
    transScreenWithStoryBoardName("SettingAccountStoryboard", "GatewayAccountNavi", true, nullptr);
}

void SettingSNSViewController::tapSupport() {
    transScreenWithStoryBoardName("MainStoryboard", "Support", true, nullptr);
    ports_.log->stamp(UsageEvent::SettingsSupportTapped, Json());
}

void SettingSNSViewController::tapLirvaneID() {
    performSegueWithIdentifier("SettingLirvaneID", self<SettingSNSViewController>());
    ports_.log->stamp(UsageEvent::SettingsLirvaneIDTapped, Json());
}

long SettingSNSViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return kRowCount;
}

std::shared_ptr<ui::TableViewCell> SettingSNSViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingSNSViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kMenuCellIdentifier));
    // Null when no cell waits for reuse or the waiting one has another class; both cases get a new
    // cell.
    if (!cell)
        cell = std::make_shared<SettingSNSViewCell>(ui::TableViewCellStyle::Default,
                                                    kMenuCellIdentifier);
    const long row = indexPath.row;
    // The bounds check keeps an index outside the menu from reading past kMenuRows; such a row
    // stays blank.
    std::string title = row >= 0 && row < kRowCount
                            ? foundation::localizedString(kMenuRows[row].title)
                            : std::string();
    cell->titleLabel()->setText(title);
    cell->setAccessibilityLabel(title);
    return cell;
}

double SettingSNSViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                  const ui::IndexPath&) {
    // Must equal the 44 that viewDidLoad multiplies by kRowCount, or rows would be cut off in a
    // table that cannot scroll.
    return 44;
}

void SettingSNSViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    std::string name = actionNameOfRow(indexPath.row);
    if (!name.empty())
        sendAction(name);
    // Runs for a row without an action as well, so no highlight stays behind.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
