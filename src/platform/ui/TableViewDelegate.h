#pragma once

#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class TableView;
class TableViewCell;

// What a table asks of and tells its delegate. It is also the table's scroll delegate.
// A height below zero leaves the choice to the table.
class TableViewDelegate : public virtual ScrollViewDelegate {
  public:
    // The table's row height.
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView,
                                                    const IndexPath& indexPath);
    virtual double tableViewHeightForHeaderInSection(TableView& tableView, long section) {
        return -1;
    }
    virtual double tableViewHeightForFooterInSection(TableView& tableView, long section) {
        return -1;
    }
    // Null: the table shows the section's title, when it has one.
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& tableView,
                                                                  long section) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& tableView,
                                                                  long section) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCell(TableView& tableView, TableViewCell& cell,
                                          const IndexPath& forRowAtIndexPath) {}
    virtual void tableViewDidEndDisplayingCell(TableView& tableView, TableViewCell& cell,
                                               const IndexPath& forRowAtIndexPath) {}
    virtual void tableViewWillDisplayHeaderView(TableView& tableView, View& view, long forSection) {
    }
    virtual void tableViewWillDisplayFooterView(TableView& tableView, View& view, long forSection) {
    }
    // The row to select instead (nullopt: none).
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                  const IndexPath& indexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& tableView,
                                                    const IndexPath& indexPath) {}
};

}  // namespace ui
