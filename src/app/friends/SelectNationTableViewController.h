#pragma once

#include <string>
#include <vector>

#include "app/friends/SNSSettingPickerViewController.h"

// The country picker of the number entry: every country by name in the current locale,
// the five of the verification first; a tap stores the country's code and goes back.
class SelectNationTableViewController : public SNSSettingPickerViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "SelectNationTableViewController";

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    const std::vector<std::string>& tableItem_value() const { return tableItem_value_; }

  private:
    std::vector<std::string> tableItem_value_;
};
