/*
 * Shows three small tables of push settings and keeps their marks in step with the member's
 * account. Opening the screen asks the service for the settings; rows start grey and unmarked, and
 * a successful answer redraws the tables from the account. A table's tag says which setting it
 * shows, and a row's number doubles as the stored value, so a mark is found by comparing the two.
 * A tap moves the mark at once and then sends the three values together; if that fails, the tapped
 * table is drawn again from the account.
 */
#include "app/account/SettingSNSNotificationViewController.h"

#include <array>
#include <string>

#include "app/account/SettingSNSNotificationViewCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/MainTabNavigation.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kChoiceCellIdentifier = "Cell";
constexpr long kChoiceRows = 3;
// Indexed by row, and the row number is also the value compared with the account and sent to the
// service: 0 off, 1 followed users, 2 everybody. Changing the order here alone would put titles on
// the wrong values.
constexpr const char* kChoiceTitles[kChoiceRows] = {
    "SETTINGSNS_TABLE_OFF", "SETTINGSNS_TABLE_FOLLOW", "SETTINGSNS_TABLE_ALL"};

graphics::Color markedChoiceColour() {
    return graphics::Color::rgb255(63, 63, 71);
}

graphics::Color otherChoiceColour() {
    return graphics::Color::rgb255(176, 176, 180);
}

// Mark and title colour change together here, so a row drawn from the account and a row just
// tapped look the same.
void showChoiceMark(SettingSNSNotificationViewCell& cell, bool marked) {
    cell.checkImage()->setHidden(!marked);
    cell.titleLabel()->setTextColor(marked ? markedChoiceColour() : otherChoiceColour());
}

std::shared_ptr<ui::Label> choiceHeading(double y) {
    auto label = std::make_shared<ui::Label>(ui::Rect{15, y, 290, 24});
    label->setFont(graphics::Font::boldSystemFont(14));
    label->setTextColor(graphics::Color::rgb255(63, 63, 71));
    return label;
}

}  // namespace

// The usage log numbers the choices differently from the service: rows 1 and 2 change places.
// Choosing followed users sends the value 1 but is logged as "2"; choosing everybody sends 2 and
// is logged as "1". A row outside 0 to 2 gives an empty string.
const char* SettingSNSNotificationViewController::typeOfRow(long row) {
    switch (row) {
        case 0:
            return "0";
        case 1:
            return "2";
        case 2:
            return "1";
        default:
            return "";
    }
}

// Read from the profile at each call, so the screen keeps no copy that could go stale. An unknown
// tag gives nullopt, the same as an unset value.
std::optional<std::int64_t> SettingSNSNotificationViewController::storedValue(long tag) {
    auto& profile = *ports_.profile;
    switch (tag) {
        case kLikes:
            return profile.pushSetting(AccountPorts::PushSource::Likes);
        case kComments:
            return profile.pushSetting(AccountPorts::PushSource::Comments);
        case kFollows:
            return profile.pushSetting(AccountPorts::PushSource::Follows);
        default:
            return std::nullopt;
    }
}

void SettingSNSNotificationViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, 320, 504});
    auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 566});
    std::array<std::shared_ptr<ui::Label>, 3> headings;
    std::array<std::shared_ptr<ui::TableView>, 3> tables;
    for (long tag = 0; tag < 3; ++tag) {
        // Each block takes 184: a heading, then a table 30 lower that is 132 high, exactly three
        // rows of 44. The tables therefore start at 42, 226 and 410, and the last one ends at 542
        // within the content height of 566.
        const double top = 12 + tag * 184.0;
        headings[tag] = choiceHeading(top);
        tables[tag] = std::make_shared<ui::TableView>(ui::Rect{10, top + 30, 300, 132},
                                                      ui::TableViewStyle::Plain);
        tables[tag]->setTag(tag);
        tables[tag]->setScrollEnabled(false);
        content->addSubview(headings[tag]);
        content->addSubview(tables[tag]);
    }
    scroll->addSubview(content);
    view()->addSubview(scroll);
    // The view tree owns these views; the members are weak and stay usable only while the views
    // remain in it. The tags are also the array indexes, so the constants pick the matching
    // heading and table.
    scrollView_ = scroll;
    inScrollView_ = content;
    goodLabel_ = headings[kLikes];
    commentLabel_ = headings[kComments];
    contactLabel_ = headings[kFollows];
    goodTable_ = tables[kLikes];
    commentTable_ = tables[kComments];
    contactTable_ = tables[kFollows];
    tables[kLikes]->setAccessibilityLabel("Likes");
    tables[kComments]->setAccessibilityLabel("Comments");
    tables[kFollows]->setAccessibilityLabel("Follows");

    localized();
    if (ui::Screen::mainScreen().bounds().height() != 568) {
        ui::Rect frame = scroll->frame();
        frame.size.height -= 88;
        scroll->setFrame(frame);
    }
    auto me = self<SettingSNSNotificationViewController>();
    // The tags are already set at this point, which matters because the data source uses them to
    // choose the value to mark.
    for (auto& table : tables) {
        table->setDelegate(me);
        table->setDataSource(me);
        setViewCornerRadiusAndBorderWidth(*table, 5, 1);
    }
    const graphics::Color ground = graphics::Color::rgb255(240, 240, 240);
    scroll->setContentSize({320, 566});
    content->setFrame({0, 0, 320, 566});
    scroll->setBackgroundColor(ground);
    content->setBackgroundColor(ground);

    // The request may outlast the screen, so both callbacks hold it weakly and touch it only if it
    // still exists. An error message is shown either way.
    std::weak_ptr<SettingSNSNotificationViewController> weak = me;
    LRVAccountManager::reloadSNSAccountSettingsWithCompletion(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->isSyncedWithServer_ = true;
                screen->setTablesSelectable(true);
                screen->reloadTables();
            }
        },
        [weak](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            if (auto screen = weak.lock()) {
                // With no values from the service, selection is turned off: a tap sends the three
                // settings together and would otherwise build on values that were not loaded.
                screen->isSyncedWithServer_ = false;
                screen->setTablesSelectable(false);
            }
        });
    setTitle(foundation::localizedString("SETTINGSNS_NOTIFICATION_TITLE"));
}

void SettingSNSNotificationViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    // The content runs to the bottom of the screen; where the main tab bar lies over it,
    // the last choices must still scroll out from under the bar.
    if (auto scroll = scrollView()) {
        auto tabs = MainTabNavigation::of(*this);
        auto inset = scroll->contentInset();
        // Set to 0 when there is no visible bar, so that an inset from an earlier appearance does
        // not remain.
        inset.bottom = tabs && !tabs->tabBarHidden() ? MainTabNavigation::kTabViewHeight : 0;
        scroll->setContentInset(inset);
        scroll->setScrollIndicatorInsets(inset);
    }
}

void SettingSNSNotificationViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.log->stamp(UsageEvent::NotificationsBackTapped, nullptr);
    SNSBaseViewController::tapCloseBtn(sender);
}

void SettingSNSNotificationViewController::localized() {
    if (auto label = goodLabel_.lock())
        label->setText(foundation::localizedString("SETTINGSNS_GOOD_LABEL"));
    if (auto label = commentLabel_.lock())
        label->setText(foundation::localizedString("SETTINGSNS_COMMENT_LABEL"));
    if (auto label = contactLabel_.lock())
        label->setText(foundation::localizedString("SETTINGSNS_CONTACT_LABEL"));
}

void SettingSNSNotificationViewController::setTablesSelectable(bool selectable) {
    for (const auto& table : {goodTable(), commentTable(), contactTable()}) {
        if (table)
            table->setAllowsSelection(selectable);
    }
}

void SettingSNSNotificationViewController::reloadTables() {
    for (const auto& table : {goodTable(), commentTable(), contactTable()}) {
        if (table)
            table->reloadData();
    }
}

long SettingSNSNotificationViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return kChoiceRows;
}

// Cells are reused, so both branches set the mark, the colour and the enabled state afresh;
// leaving one out would let the look of an earlier use show through. A row outside the titles gets
// an empty one.
std::shared_ptr<ui::TableViewCell>
SettingSNSNotificationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingSNSNotificationViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kChoiceCellIdentifier));
    if (!cell)
        cell = std::make_shared<SettingSNSNotificationViewCell>(ui::TableViewCellStyle::Default,
                                                                kChoiceCellIdentifier);
    const long row = indexPath.row;
    std::string title = row >= 0 && row < kChoiceRows
                            ? foundation::localizedString(kChoiceTitles[row])
                            : std::string();
    cell->titleLabel()->setText(title);
    cell->setAccessibilityLabel(title);
    if (isSyncedWithServer_) {
        cell->titleLabel()->setEnabled(true);
        auto value = storedValue(tableView.tag());
        // An unset value marks no row at all, although a later change sends it as 0.
        showChoiceMark(*cell, value && *value == row);
    } else {
        cell->checkImage()->setHidden(true);
        cell->titleLabel()->setEnabled(false);
        cell->titleLabel()->setTextColor(otherChoiceColour());
    }
    return cell;
}

double SettingSNSNotificationViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return 44;
}

void SettingSNSNotificationViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const long tag = tableView.tag();
    // The tag indexes the two arrays below, so other tables are turned away first.
    if (tag < kLikes || tag > kFollows)
        return;
    // The service takes the three values in one call, so the two untouched ones are filled in from
    // the account. With likes at 1, follows unset and row 2 tapped in the comments table, the call
    // carries 1, 2 and 0.
    std::array<std::int64_t, 3> values{};
    for (long kind = kLikes; kind <= kFollows; ++kind)
        values[kind] = storedValue(kind).value_or(0);
    values[tag] = indexPath.row;

    // The table is as high as its three rows and does not scroll, so its visible cells include the
    // row marked before.
    for (const auto& visible : tableView.visibleCells()) {
        if (auto cell = std::dynamic_pointer_cast<SettingSNSNotificationViewCell>(visible))
            showChoiceMark(*cell, false);
    }
    if (auto cell = std::dynamic_pointer_cast<SettingSNSNotificationViewCell>(
            tableView.cellForRowAtIndexPath(indexPath)))
        showChoiceMark(*cell, true);
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);

    static constexpr UsageEvent kCodes[3] = {UsageEvent::NotificationsLikeSwitched,
                                             UsageEvent::NotificationsCommentSwitched,
                                             UsageEvent::NotificationsFollowSwitched};
    const std::string type = typeOfRow(indexPath.row);
    const UsageEvent code = kCodes[tag];
    std::weak_ptr<SettingSNSNotificationViewController> weak =
        self<SettingSNSNotificationViewController>();
    std::weak_ptr<ui::TableView> weakTable = tableView.self<ui::TableView>();
    LRVAccountManager::setSNSAccountSettingsWithPushNotificationFromLikes(
        static_cast<std::int32_t>(values[kLikes]), static_cast<std::int32_t>(values[kComments]),
        static_cast<std::int32_t>(values[kFollows]),
        [weak, code, type, log = ports_.log] {
            ui::ProgressOverlay::dismiss();
            // The log is captured by itself, so the change is stamped even when the screen has
            // gone. The marks need no redraw, as the tap has already moved them.
            log->stamp(code, Json{{"type", type}});
            if (auto screen = weak.lock())
                screen->isSyncedWithServer_ = true;
        },
        [weak, weakTable](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            auto screen = weak.lock();
            if (!screen)
                return;
            // The flag must be true before the reload, or the rows would be drawn grey and
            // unmarked. The reload replaces the early mark with whatever value the account holds.
            screen->isSyncedWithServer_ = true;
            if (auto table = weakTable.lock())
                table->reloadData();
        });
}
