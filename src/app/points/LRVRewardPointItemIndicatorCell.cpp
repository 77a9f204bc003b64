/*
 * Builds an unselectable 320 by 44 row with one grey spinner in it, which this code leaves for
 * others to start.
 */
#include "app/points/LRVRewardPointItemIndicatorCell.h"

#include "platform/ui/ActivityIndicatorView.h"

LRVRewardPointItemIndicatorCell::LRVRewardPointItemIndicatorCell(ui::TableViewCellStyle style,
                                                                 const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 44});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto indicator =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // Half of 320 by 44, the middle of the row; the flexible side margins keep it centred when the
    // width changes.
    indicator->setCenter({160, 22});
    indicator->setHidesWhenStopped(true);
    indicator->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                   ui::ViewAutoresizingFlexibleRightMargin);
    contentView()->addSubview(indicator);
    // Kept weakly, since the content view holds the spinner once it is added.
    activityIndicatorView_ = indicator;
}
