/*
 * Declares a search screen that keeps almost no state of its own: the found people and the
 * decisions about them live in the IDSearchFlow it owns. It is the bar's delegate, the table's
 * data source and delegate, and the Screen the flow reports back to. Calls go both ways, with user
 * input passed down to flow_ and display requests coming back through the Screen overrides.
 */
#pragma once

#include <memory>
#include <vector>

#include "app/friends/IDSearchFlow.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui
class User;
struct FriendsPorts;

// Looks members up by name or public ID: a search bar above the found people, each row
// with a follow button and the picture that opens the profile. Scene "SettingSearchID" of
// "UserSettingStoryboard", pushed from the find-friends menu.
class SettingFriendSearchIDViewController : public SNSBaseViewController,
                                            public ui::SearchBarDelegate,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public IDSearchFlow::Screen {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingSearchID";

    // Only creates the flow. It is connected to this screen in viewDidLoad, so no search should be
    // started before that.
    explicit SettingFriendSearchIDViewController(const FriendsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;
    void searchBar(ui::SearchBar& searchBar, const std::string& textDidChange) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    void tapFollowBtn(const std::shared_ptr<ui::Button>& sender);
    void tapInfoBtn(const std::shared_ptr<ui::Button>& sender);
    // Takes a row index into searchResult(), the same number that tapFollowBtn reads from its
    // button's tag.
    void actionFollow(long row);

    // The flow's list and not a copy kept by the screen, so a later search can change what it
    // holds. Row numbers are valid only against its current contents.
    const std::vector<std::shared_ptr<User>>& searchResult() const { return flow_->people(); }
    std::shared_ptr<ui::SearchBar> idSearchBar() const { return idSearchBar_.lock(); }
    std::shared_ptr<ui::TableView> resultTableView() const { return resultTableView_.lock(); }

    // IDSearchFlow::Screen
    void reloadRows() override;
    void showProgress() override;
    void dismissProgress() override;
    void showNobodyFound() override;
    void showError(const foundation::Error& error) override;
    std::string searchedText() override;
    void askRegistration(std::function<void()> then) override;
    void openProfile(const std::shared_ptr<User>& user) override;

  private:
    // Shared by the tap, search and cancel handlers; harmless when the keyboard is already down.
    void closeKeyboard();

    // Created in the constructor and never replaced, so the methods use it without a null check.
    std::shared_ptr<IDSearchFlow> flow_;
    // Weak because the view hierarchy owns both views. The accessors return null before loadView,
    // and callers have to test for that.
    std::weak_ptr<ui::SearchBar> idSearchBar_;
    std::weak_ptr<ui::TableView> resultTableView_;
};
