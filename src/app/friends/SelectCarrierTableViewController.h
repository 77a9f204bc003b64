#pragma once

#include "app/friends/SNSSettingPickerViewController.h"

// The carrier picker of the number entry: a tap stores the carrier and goes back.
class SelectCarrierTableViewController : public SNSSettingPickerViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "SelectCarrierTableViewController";

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
};
