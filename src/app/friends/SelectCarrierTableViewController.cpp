/*
 * Offers four fixed carrier rows through the shared picker and stores the text of the tapped one.
 */
#include "app/friends/SelectCarrierTableViewController.h"

#include "app/friends/AuthenticationSMSBaseViewController.h"

void SelectCarrierTableViewController::viewDidLoad() {
    SNSSettingPickerViewController::viewDidLoad();
    setUpPicker({"Softbank", "docomo", "au", isLocaleJP() ? "その他" : "etc"},
                "NAVIGATIONBAR_TITLE_SNSSETTING_CARRIER");
}

void SelectCarrierTableViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // The shown text is what gets stored, so the last row saves "その他" or "etc", depending on
    // isLocaleJP() at load.
    if (indexPath.row >= 0 && indexPath.row < long(tableItem_.size()))
        choose(AuthenticationSMSBaseViewController::kCarrierKey,
               tableItem_[std::size_t(indexPath.row)]);
}
