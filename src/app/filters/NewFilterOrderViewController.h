#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "app/filters/FilterOrderFlow.h"
#include "platform/ui/MoveTableView.h"
#include "platform/ui/ViewController.h"

class LirvaneFilter;
namespace ui {
class Button;
class NavigationController;
class Switch;
}  // namespace ui

// The filter order screen: every filter of the list, switched on or off, in a table whose
// rows are picked up by a long press and dragged. What a row, a move, a switch and Done do
// is the flow's; Cancel drops its copy.
class NewFilterOrderViewController : public ui::ViewController,
                                     public ui::MoveTableViewDataSource,
                                     public ui::MoveTableViewDelegate {
  public:
    using Filter = std::shared_ptr<LirvaneFilter>;

    static constexpr const char* kStoryboardName = "EditStoryboard";
    static constexpr const char* kIdentifier = "FilterOrderView";
    // The platform's not-found index.
    static constexpr long kNotFound = FilterOrderFlow::kNotFound;

    // Registers the scene (a navigation container around the screen), once; each screen it
    // makes gets `ports`.
    static void registerStoryboard(const FiltersPorts& ports);
    // The scene's navigation container, whose root is the order screen (none before the
    // scene is registered).
    static std::shared_ptr<ui::NavigationController> instantiateFromStoryboard();

    explicit NewFilterOrderViewController(FiltersPorts ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    const std::vector<Filter>& currentFilterKindList() const { return flow_.list(); }
    bool isChanged() const { return flow_.isChanged(); }
    long indexOfNormalFilter() const { return flow_.indexOfNormalFilter(); }
    const std::shared_ptr<ui::MoveTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

    void pressDone(const std::shared_ptr<ui::Button>& sender);
    void pressCancelButton(const std::shared_ptr<ui::Button>& sender);
    void switchValueChanged(const std::shared_ptr<ui::Switch>& sender);

    // Table data source and delegate.
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    bool moveTableViewCanMoveRowAtIndexPath(ui::MoveTableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void moveTableViewMoveRowFromIndexPath(ui::MoveTableView& tableView,
                                           const ui::IndexPath& fromIndexPath,
                                           const ui::IndexPath& toIndexPath) override;

    // "%ld", or "-%ld" of the magnitude for a negative place.
    static std::string placeText(long place) { return FilterOrderFlow::placeText(place); }

  private:
    FilterOrderFlow flow_;
    std::shared_ptr<ui::MoveTableView> tableView_;
    std::shared_ptr<ui::Button> doneButton_;
    std::shared_ptr<ui::Button> cancelButton_;
};
