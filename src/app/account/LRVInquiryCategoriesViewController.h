#pragma once

#include <memory>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Label;
class NavigationController;
class TableView;
class View;
}  // namespace ui
class LRVInquiryManager;
struct AccountPorts;

// The first inquiry screen: the categories of the user's language, shown at once from
// what the device holds and again when the download has landed. A category opens its
// details. Presented in its own navigation controller, closed by its close item.
class LRVInquiryCategoriesViewController : public ui::ViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "LRVInquiry";
    static constexpr const char* kStoryboardIdentifier = "LRVInquiryCategoriesViewController";
    static constexpr const char* kDetailsIdentifier = "LRVInquiryDetailsViewController";
    static constexpr const char* kDetailsSegue = "InquiryDetailsTransition";

    // The storyboard's first scene: a navigation controller with this screen at its root
    // (null until the storyboard is registered).
    static std::shared_ptr<ui::NavigationController>
    inquiryCategoriesNavigationsControllerFromStoryBoard();
    // Registers the scenes once; the details get `ports`.
    static void registerStoryboard(const AccountPorts& ports);

    LRVInquiryCategoriesViewController();
    ~LRVInquiryCategoriesViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    void closeBarButtonTapped(ui::BarButtonItem& sender);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::Label> headerLabel() const { return headerLabel_; }
    std::shared_ptr<ui::View> headerView() const { return headerView_; }
    const std::shared_ptr<LRVInquiryManager>& inquiryManager() const { return inquiryManager_; }

  private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<LRVInquiryManager> inquiryManager_;
};
