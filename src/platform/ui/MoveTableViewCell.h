#pragma once

#include "platform/ui/TableViewCell.h"

namespace ui {

// A cell of a moving-row table. The cell at the moving index path stands in for the row
// being dragged: prepareForMove empties it.
class MoveTableViewCell : public TableViewCell {
  public:
    using TableViewCell::TableViewCell;

    // Hides the cell's content and clears its label texts and picture.
    virtual void prepareForMove();
    void prepareForReuse() override;
};

}  // namespace ui
