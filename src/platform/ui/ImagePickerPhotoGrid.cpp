/*
 * Feeds a collection view from a list of photos and keeps the thumbnail reader pointed at what is
 * on the screen. Cells are filled from thumbnails already kept; after a reload, a scroll or the
 * making of cells, the visible photos are handed over as the new list to read. When a read ends,
 * the matching visible cell is filled from the same cache. Rows index the photo list directly, so
 * they are checked against its size before use.
 */
#include "platform/ui/ImagePickerPhotoGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerPhotoCell.h"
#include "platform/ui/ImagePickerThumbnails.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr const char* kPhotoCellIdentifier = "ImagePickerPhotoCell";
// Between the squares, and around them.
constexpr double kGridGap = 2;

}  // namespace

std::shared_ptr<ImagePickerPhotoGrid> ImagePickerPhotoGrid::make(
    const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
    std::function<void(const media::PhotoAsset&)> pick) {
    // The collection view needs a shared pointer to this object as its data source and delegate,
    // and none exists while the constructor runs. An object made without this function has neither
    // connected.
    auto grid =
        std::make_shared<ImagePickerPhotoGrid>(frame, std::move(thumbnails), std::move(pick));
    grid->grid_->setDataSource(grid);
    grid->grid_->setDelegate(grid);
    return grid;
}

ImagePickerPhotoGrid::ImagePickerPhotoGrid(const Rect& frame,
                                           std::shared_ptr<ImagePickerThumbnails> thumbnails,
                                           std::function<void(const media::PhotoAsset&)> pick)
    : thumbnails_(std::move(thumbnails)), pick_(std::move(pick)) {
    layout_ = std::make_shared<CollectionViewFlowLayout>();
    // A width of 320 gives a side of 80 and squares of 78: four squares, three gaps of 2 and an
    // inset of 1 at both edges make 320 again.
    const double side = frame.width() / kColumns;
    layout_->setItemSize({side - kGridGap, side - kGridGap});
    layout_->setMinimumLineSpacing(kGridGap);
    // The squares and their gaps fill a line exactly: a last line of fewer keeps the same gaps.
    layout_->setMinimumInteritemSpacing(kGridGap);
    layout_->setSectionInset({kGridGap / 2, kGridGap / 2, kGridGap / 2, kGridGap / 2});
    grid_ = std::make_shared<CollectionView>(frame, layout_);
    grid_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    grid_->setBackgroundColor(graphics::Color::white());
    grid_->registerClass<ImagePickerPhotoCell>(kPhotoCellIdentifier);
    empty_ = std::make_shared<Label>(Rect(0, 0, frame.width(), side * 2));
    empty_->setText(kNoPhotosText);
    empty_->setTextAlignment(TextAlignment::Center);
    empty_->setTextColor(graphics::Color::white(0.4));
    empty_->setFont(graphics::Font::systemFont(17));
    empty_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    empty_->setHidden(true);
    // As a subview of the collection view, the text scrolls with it and needs no view of its own
    // in the picker.
    grid_->addSubview(empty_);
}

// The order matters: the item size is set before the reload, the content height is read after it,
// and the layout is done before the visible cells are asked for.
void ImagePickerPhotoGrid::showPhotos(std::vector<media::PhotoAsset> photos, bool toEnd) {
    photos_ = std::move(photos);
    empty_->setHidden(!photos_.empty());
    // The squares follow the grid's width (the window's).
    const double side = grid_->bounds().width() / kColumns;
    // At least 1, so a grid that has no width yet does not get squares of zero or negative size.
    layout_->setItemSize({std::max(1.0, side - kGridGap), std::max(1.0, side - kGridGap)});
    // Taken before the reload, so that the place to return to does not depend on what reloading
    // does to the offset.
    const Point was = grid_->contentOffset();
    grid_->reloadData();
    const double bottom = std::max(0.0, grid_->contentSize().height - grid_->bounds().height());
    // With content 1000 high in a view of 480 the bottom is 520: an old offset of 700 becomes 520,
    // one of 300 stays. Content shorter than the view gives a bottom of 0.
    grid_->setContentOffset({0, toEnd ? bottom : std::clamp(was.y, 0.0, bottom)});
    grid_->layoutIfNeeded();
    wantVisibleThumbnails();
}

std::size_t ImagePickerPhotoGrid::cellsOnAScreen() const {
    // At 320 by 480 the side is 80, which makes 6 rows and one more, so 28 cells. The lower bound
    // of 1 keeps the division below from dividing by zero.
    const double side = std::max(1.0, grid_->bounds().width() / kColumns);
    // A screen's rows, and one more cut at each end.
    return std::size_t(kColumns) * std::size_t(std::ceil(grid_->bounds().height() / side) + 1);
}

long ImagePickerPhotoGrid::collectionViewNumberOfItemsInSection(CollectionView&, long) {
    return long(photos_.size());
}

std::shared_ptr<CollectionViewCell> ImagePickerPhotoGrid::collectionViewCellForItemAtIndexPath(
    CollectionView& collectionView, const IndexPath& indexPath) {
    auto cell =
        collectionView.dequeueReusableCellWithReuseIdentifier(kPhotoCellIdentifier, indexPath);
    if (auto photo = std::dynamic_pointer_cast<ImagePickerPhotoCell>(cell)) {
        photo->showPhoto(indexPath.row + 1);
        if (indexPath.row >= 0 && std::size_t(indexPath.row) < photos_.size())
            showThumbnailIn(cell, photos_[std::size_t(indexPath.row)]);
    }
    // Whatever came on the screen has its thumbnail read once the grid has laid it out.
    if (!wantPending_) {
        // The flag lets one posted call serve all the cells made before it runs. The call waits
        // for the main queue because the cell being made here is not yet among the visible ones.
        wantPending_ = true;
        // Held weakly, so a waiting call does not keep a dismissed grid alive.
        std::weak_ptr<ImagePickerPhotoGrid> weakSelf = weak_from_this();
        foundation::dispatch::main([weakSelf] {
            if (auto me = weakSelf.lock()) {
                // Cleared first, so cells made from here on can post a call again.
                me->wantPending_ = false;
                me->wantVisibleThumbnails();
            }
        });
    }
    return cell;
}

// Fills a cell from the cache without starting a read. With nothing kept the cell stays as it is;
// a kept entry with an empty image stands for a failed read and shows its reason.
void ImagePickerPhotoGrid::showThumbnailIn(const std::shared_ptr<CollectionViewCell>& cell,
                                           const media::PhotoAsset& asset) {
    auto photo = std::dynamic_pointer_cast<ImagePickerPhotoCell>(cell);
    if (!photo)
        return;
    const auto thumb = thumbnails_->kept(asset);
    if (!thumb)
        return;
    if (thumb->image.empty())
        photo->showFailure(thumb->failure);
    else
        photo->showThumbnail(thumb->image);
}

void ImagePickerPhotoGrid::collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView,
                                                                  const IndexPath& indexPath) {
    // Deselected at once, so the same photo can be tapped again later.
    collectionView.deselectItemAtIndexPath(indexPath, false);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= photos_.size())
        return;
    // The handler may drop the last reference to this grid or replace its photos, so the grid is
    // held and the photo copied for the length of the call.
    auto keep = shared_from_this();
    const media::PhotoAsset asset = photos_[std::size_t(indexPath.row)];
    if (pick_)
        pick_(asset);
}

void ImagePickerPhotoGrid::scrollViewDidScroll(ScrollView&) {
    wantVisibleThumbnails();
}

// Replaces the reader's whole list, so photos scrolled away before their turn drop out of it.
void ImagePickerPhotoGrid::wantVisibleThumbnails() {
    // Top to bottom, as a person reads the screen.
    auto paths = grid_->indexPathsForVisibleItems();
    std::sort(paths.begin(), paths.end());
    std::vector<media::PhotoAsset> wanted;
    for (const auto& path : paths)
        if (path.row >= 0 && std::size_t(path.row) < photos_.size())
            wanted.push_back(photos_[std::size_t(path.row)]);
    thumbnails_->want(wanted);
}

// A cell scrolled off in the meantime needs nothing here: it takes its thumbnail from the cache
// when it is made again. The search goes on after a match, so a photo listed twice is filled in
// both places.
void ImagePickerPhotoGrid::thumbnailRead(const media::PhotoAsset& asset) {
    for (const auto& path : grid_->indexPathsForVisibleItems()) {
        if (path.row >= 0 && std::size_t(path.row) < photos_.size() &&
            photos_[std::size_t(path.row)].identifier == asset.identifier)
            showThumbnailIn(grid_->cellForItemAtIndexPath(path), asset);
    }
}

}  // namespace ui
