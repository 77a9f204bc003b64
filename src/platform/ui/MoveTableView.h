#pragma once

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"

namespace ui {

class MoveTableView;

// The rows a moving-row table may move, and the move itself once a row is dropped.
class MoveTableViewDataSource : public TableViewDataSource {
  public:
    virtual bool moveTableViewCanMoveRowAtIndexPath(MoveTableView& tableView,
                                                    const IndexPath& indexPath) {
        return true;
    }
    virtual void moveTableViewMoveRowFromIndexPath(MoveTableView& tableView,
                                                   const IndexPath& fromIndexPath,
                                                   const IndexPath& toIndexPath) = 0;
};

class MoveTableViewDelegate : public TableViewDelegate {
  public:
    // Where a row dragged over `toProposedIndexPath` goes: the proposal by default.
    virtual IndexPath moveTableViewTargetIndexPathForMoveFromRowAtIndexPath(
        MoveTableView& tableView, const IndexPath& fromIndexPath,
        const IndexPath& toProposedIndexPath) {
        return toProposedIndexPath;
    }
};

// A table whose rows are picked up by a long press and dragged. While a row moves,
// movingIndexPath is where it would land; the data source is asked for that row's cell
// and makes it the placeholder (MoveTableViewCell::prepareForMove). The rows in between
// make way; the data source hears of the move once, when the row is dropped.
class MoveTableView : public TableView {
  public:
    explicit MoveTableView(TableViewStyle style = TableViewStyle::Plain);
    MoveTableView(const Rect& frame, TableViewStyle style);

    std::shared_ptr<MoveTableViewDataSource> moveDataSource() const;
    std::shared_ptr<MoveTableViewDelegate> moveDelegate() const;
    std::optional<IndexPath> movingIndexPath() const { return placeholderIndexPath(); }

  protected:
    bool canMoveRowAtIndexPath(const IndexPath& indexPath) override;
    IndexPath targetIndexPathForMove(const IndexPath& fromIndexPath,
                                     const IndexPath& proposed) override;
    void commitMove(const IndexPath& fromIndexPath, const IndexPath& toIndexPath) override;
    bool showsCellAtPlaceholder() const override { return true; }
};

}  // namespace ui
