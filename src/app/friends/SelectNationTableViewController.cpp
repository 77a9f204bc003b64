/*
 * Lists the countries by name but stores the code, using two arrays in which one index means one
 * country.
 */
#include "app/friends/SelectNationTableViewController.h"

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/SNSSettingLocaleManager.h"

void SelectNationTableViewController::viewDidLoad() {
    SNSSettingPickerViewController::viewDidLoad();
    auto locale = SNSSettingLocaleManager::getNewInstance();
    tableItem_value_ = locale->countryCodeArray();
    setUpPicker(locale->countryDisplaynameArray(), "NAVIGATIONBAR_TITLE_SNSSETTING_SELECTCOUNTRY");
}

void SelectNationTableViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Row 0 shows the name of "JP" and stores "JP"; the names sit in tableItem_, so both arrays
    // must keep the same order.
    if (indexPath.row >= 0 && indexPath.row < long(tableItem_value_.size()))
        choose(AuthenticationSMSBaseViewController::kNationKey,
               tableItem_value_[std::size_t(indexPath.row)]);
}
