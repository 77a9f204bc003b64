/*
 * Shows a small menu of two fixed tables, one for the address and one for the password, and sends
 * a tap on either to the identification screen. The tap becomes a bool that goes along as the
 * segue's sender; prepareForSegue turns it into the addressDispFlg of the hand-over, which later
 * decides the form to show. The current address comes in through receive and is read afresh at
 * each appearance.
 */
#include "app/account/SettingMailChangerViewController.h"

#include "app/account/SettingMailCheckViewController.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using foundation::localizedString;

constexpr const char* kMailMenuCellIdentifier = "Cell";

// Scrolling is off because the callers give each table exactly the height of its rows.
std::shared_ptr<ui::TableView> menuTable(const ui::Rect& frame) {
    auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    table->setScrollEnabled(false);
    return table;
}

}  // namespace

SettingMailChangerViewController::SettingMailChangerViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailChangerViewController::~SettingMailChangerViewController() = default;

void SettingMailChangerViewController::loadView() {
    auto root = makeMailRootView();
    // The mail table is 44 + 66 = 110 points high and runs from 84 to 194; after a gap of 16 the
    // password table starts at 210. The second row covers 128 to 194, and the labels at 140 and
    // 160 fall inside it. New row heights move all of this together.
    mailTableView_ = menuTable({10, 84, 300, kRowHeight + kAddressRowHeight});
    passTableView_ = menuTable({10, 84 + kRowHeight + kAddressRowHeight + 16, 300, kRowHeight});
    // The current address stands over the mail table's second row.
    mailLabel1_ = makeCommentLabel({24, 84 + kRowHeight + 12, 272, 18}, 11);
    mailLabel2_ = makeCommentLabel({24, 84 + kRowHeight + 32, 272, 18}, 11);
    // The order matters: the labels are added after the tables and so are drawn above them.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             mailTableView_, passTableView_, mailLabel1_, mailLabel2_})
        root->addSubview(view);
}

void SettingMailChangerViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    auto me = self<SettingMailChangerViewController>();
    // One object serves both tables, so the callbacks below compare the table's address to find
    // out which one is asking.
    for (const auto& table : {mailTableView_, passTableView_}) {
        table->setDataSource(me);
        table->setDelegate(me);
        setViewCornerRadiusAndBorderWidth(*table, 5, 1);
    }
}

void SettingMailChangerViewController::viewWillAppear(bool animated) {
    setTitle(localizedString("MAIL_ADDRESS_CHANGER_TITLE"));
    setTransNavi(true);
    SettingMailBaseViewController::viewWillAppear(animated);
    mailLabel1_->setText(localizedString("MAIL_LABEL1"));
    mailLabel2_->setText(mailAddress());
    // The second row's accessibility label holds the address, so its cell has to be made again
    // when the address may have changed.
    mailTableView_->reloadData();
}

void SettingMailChangerViewController::receive(const MailSettingHandOver& handOver) {
    setMailAddress(handOver.mailAddress);
}

void SettingMailChangerViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender& sender) {
    SettingMailBaseViewController::prepareForSegue(segue, sender);
    // The sender is the bool given by the row selection; a sender without a number counts as 0 and
    // leads to the password form.
    if (auto check = segue->destinationViewController())
        ScreenHandOver::give(
            *check, MailSettingHandOver{.mailAddress = mailAddress(),
                                        .addressDispFlg = sender.number().value_or(0) != 0});
}

long SettingMailChangerViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView,
                                                                      long) {
    return &tableView == mailTableView_.get() ? 2 : 1;
}

// Cells may be reused, so both branches set the accessory, the text and the accessibility label
// instead of relying on a new cell's defaults.
std::shared_ptr<ui::TableViewCell> SettingMailChangerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kMailMenuCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                   kMailMenuCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    // The row number is enough here, since the password table has just row 0.
    if (indexPath.row == 1) {
        // Under the current address: selecting it changes the address too.
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        // Clears a title that a reused cell may still carry. The visible address belongs to a
        // separate label, so the cell tells it to accessibility itself.
        cell->textLabel()->setText(std::nullopt);
        cell->setAccessibilityLabel(mailAddress());
        return cell;
    }
    std::string title =
        localizedString(&tableView == mailTableView_.get() ? "MAIL_ADDRESS_CHANGER_TITLE"
                                                           : "MAIL_PASSWORD_CHANGER_TITLE");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setFont(graphics::Font::boldSystemFont(15));
    cell->textLabel()->setText(title);
    cell->setAccessibilityLabel(title);
    return cell;
}

double SettingMailChangerViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 1 ? kAddressRowHeight : kRowHeight;
}

void SettingMailChangerViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Both rows of the mail table give true, the password table's row gives false. The same value
    // picks the usage event and travels on as the segue's sender.
    bool address = &tableView == mailTableView_.get();
    ports().log->stamp(
        address ? UsageEvent::AccountMailEditTapped : UsageEvent::AccountPasswordEditTapped,
        Json());
    performSegueWithIdentifier("SettingMailChecker", address);
    tableView.deselectRowAtIndexPath(indexPath, true);
}
