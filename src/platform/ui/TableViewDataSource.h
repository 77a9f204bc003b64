#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"

namespace ui {

class TableView;
class TableViewCell;

// Where a table's rows come from.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView& tableView, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) = 0;
    // Shown as it stands in the section's header (or footer).
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView& tableView,
                                                                        long section) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView& tableView,
                                                                        long section) {
        return std::nullopt;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return true;
    }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return false;
    }
    // The user moved a row: the model follows.
    virtual void tableViewMoveRowAtIndexPath(TableView& tableView, const IndexPath& fromIndexPath,
                                             const IndexPath& toIndexPath) {}
};

}  // namespace ui
