#pragma once

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/account/LRVSNSViewController.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
class LRVCelebrityDataSource;

// The follow suggestions right after a sign-up: every suggested user starts ticked; the
// finish button follows the ticked ones in one request and closes the registration flow.
// It has no way back.
class LRVCelebrityFollowViewController : public LRVSNSViewController {
  public:
    explicit LRVCelebrityFollowViewController(AccountPorts ports);
    ~LRVCelebrityFollowViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidUnload() override;

    // Loads the suggestions (on every appearance) and tells the user about them.
    void loadCelebrities();
    void tapFinishButton(const std::shared_ptr<ui::Button>& sender);

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::Button> finishButton() const { return finishButton_; }
    std::shared_ptr<LRVCelebrityDataSource> dataSource() const { return dataSource_; }

  private:
    AccountPorts ports_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<LRVCelebrityDataSource> dataSource_;
};
