/*
 * Adapts the base table's reordering hooks to the moving-row data source and delegate. Both
 * constructors turn long-press reordering on; the hooks then ask whether a row may move, where it
 * should land, and finally pass on the finished move.
 */
#include "platform/ui/MoveTableView.h"

namespace ui {

MoveTableView::MoveTableView(TableViewStyle style) : TableView(style) {
    setAllowsLongPressReordering(true);
}

MoveTableView::MoveTableView(const Rect& frame, TableViewStyle style) : TableView(frame, style) {
    setAllowsLongPressReordering(true);
}

std::shared_ptr<MoveTableViewDataSource> MoveTableView::moveDataSource() const {
    // The cast gives null for a data source of the plain table type; such a table still shows its
    // rows but lets none of them move.
    return std::dynamic_pointer_cast<MoveTableViewDataSource>(dataSource());
}

std::shared_ptr<MoveTableViewDelegate> MoveTableView::moveDelegate() const {
    return std::dynamic_pointer_cast<MoveTableViewDelegate>(delegate());
}

bool MoveTableView::canMoveRowAtIndexPath(const IndexPath& indexPath) {
    auto source = moveDataSource();
    return source && source->moveTableViewCanMoveRowAtIndexPath(*this, indexPath);
}

IndexPath MoveTableView::targetIndexPathForMove(const IndexPath& fromIndexPath,
                                                const IndexPath& proposed) {
    auto del = moveDelegate();
    // Without a moving-row delegate the proposed place stands.
    return del ? del->moveTableViewTargetIndexPathForMoveFromRowAtIndexPath(*this, fromIndexPath,
                                                                            proposed)
               : proposed;
}

void MoveTableView::commitMove(const IndexPath& fromIndexPath, const IndexPath& toIndexPath) {
    // The data source has to change its own data here, as the table only passes on the two index
    // paths.
    if (auto source = moveDataSource())
        source->moveTableViewMoveRowFromIndexPath(*this, fromIndexPath, toIndexPath);
}

}  // namespace ui
