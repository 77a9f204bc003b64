/*
 * Turns a cell into an empty placeholder for a dragged row and makes it visible again on reuse.
 */
#include "platform/ui/MoveTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

void MoveTableViewCell::prepareForMove() {
    if (auto label = textLabel())
        label->setText(std::nullopt);
    if (auto detail = detailTextLabel())
        detail->setText(std::nullopt);
    // An empty image clears the picture.
    if (auto image = imageView())
        image->setImage({});
    contentView()->setHidden(true);
    if (auto accessory = accessoryView())
        accessory->setHidden(true);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void MoveTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // Undoes the hiding only; whoever configures the cell next supplies its texts and picture.
    contentView()->setHidden(false);
    if (auto accessory = accessoryView())
        accessory->setHidden(false);
}

}  // namespace ui
