/*
 * Lays out one wallpaper picture with a round progress sign and fills both from the images port. A
 * load either returns a kept picture at once or reports progress and the result later through
 * callbacks. The index path remembered at the start of each load decides whether a late callback
 * still belongs to the cell.
 */
#include "app/points/SettingIncentiveWallpapersDetailViewCell.h"

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"

SettingIncentiveWallpapersDetailViewCell::SettingIncentiveWallpapersDetailViewCell(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier,
    std::shared_ptr<PointsPorts::Images> images)
    : ui::TableViewCell(style, reuseIdentifier), images_(std::move(images)) {
    setFrame({0, 0, 320, 320});
    contentView()->setFrame({0, 0, 320, 320});
    const graphics::Color grey(240 / 255.0, 240 / 255.0, 240 / 255.0);
    setBackgroundColor(grey);
    contentView()->setBackgroundColor(grey);
    setOpaque(true);
    detailImageView_ = std::make_shared<ui::ImageView>(ui::Rect{40, 0, 240, 320});
    detailImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    progressView_ = std::make_shared<ui::CircularProgressView>(ui::Rect{0, 0, 30, 30});
    progressView_->setRoundedCorners(false);
    contentView()->addSubview(detailImageView_);
    contentView()->addSubview(progressView_);
}

void SettingIncentiveWallpapersDetailViewCell::setWallpapersWithImageUrl(
    const std::optional<std::string>& url, const ui::IndexPath& WithIndexPath) {
    // Set before the load starts, because the callbacks compare their own page with it.
    indexPath_ = WithIndexPath;
    progressView_->setProgress(0);
    // The image view covers x 40 to 280 and y 0 to 320, so the sign sits at 160, 160. Rotating the
    // image view about its centre does not move that point.
    progressView_->setCenter(detailImageView_->center());
    // A weak pointer lets the cell go away while a download is still running.
    std::weak_ptr<SettingIncentiveWallpapersDetailViewCell> weak =
        self<SettingIncentiveWallpapersDetailViewCell>();
    const ui::IndexPath page = WithIndexPath;
    auto cached = images_->imageWithProgress(
        url,
        [weak, page](double fraction) {
            auto cell = weak.lock();
            if (cell && cell->indexPath_ == page)
                cell->progressView_->setProgress(fraction);
        },
        [weak, page](PointsPorts::Images::ImagePtr image, const std::optional<foundation::Error>&) {
            auto cell = weak.lock();
            // A failed load leaves the picture as it is, since the error itself is not looked at
            // here.
            if (!cell || cell->indexPath_ != page || !image)
                return;
            cell->detailImageView_->setImage(*image);
            cell->progressView_->setHidden(true);
        });
    // A kept picture comes back as the return value, so it has to be shown here and not in the
    // callback.
    if (cached) {
        detailImageView_->setImage(*cached);
        progressView_->setHidden(true);
    }
}
