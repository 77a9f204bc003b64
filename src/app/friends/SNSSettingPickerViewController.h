#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/social/SNSSettingBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class TableView;
}

// What the carrier and country pickers of the number entry share: one table of texts
// filling the screen, the white title between the white back chevron and its hidden twin,
// and the choice stored under a user default before the picker goes back.
class SNSSettingPickerViewController : public SNSSettingBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
  public:
    void loadView() override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::vector<std::string>& tableItem() const { return tableItem_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  protected:
    // Fills the rows, titles the bar and gives it the back chevron every other screen has.
    void setUpPicker(std::vector<std::string> items, const std::string& titleKey);
    // Stores `value` under `key`, synchronizes and goes back.
    void choose(const char* key, const std::string& value);

    std::vector<std::string> tableItem_;

  private:
    std::weak_ptr<ui::TableView> tableView_;
};
