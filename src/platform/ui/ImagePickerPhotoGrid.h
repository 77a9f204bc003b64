#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"

namespace ui {

class CollectionView;
class ImagePickerThumbnails;
class Label;

// An album's photos in the picker: a grid of kColumns squares, oldest first, that opens at its
// end (the newest photos, as the camera adds them, come last, so no photo moves when one is
// added); a tap picks one. Only the cells on the screen exist and only their thumbnails are read.
// An empty album says so.
class ImagePickerPhotoGrid : public CollectionViewDataSource,
                             public CollectionViewDelegateFlowLayout,
                             public std::enable_shared_from_this<ImagePickerPhotoGrid> {
  public:
    static constexpr int kColumns = 4;
    static constexpr const char* kNoPhotosText = "No photos";

    static std::shared_ptr<ImagePickerPhotoGrid> make(
        const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
        std::function<void(const media::PhotoAsset&)> pick);
    ImagePickerPhotoGrid(const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
                         std::function<void(const media::PhotoAsset&)> pick);

    std::shared_ptr<CollectionView> view() const { return grid_; }
    const std::vector<media::PhotoAsset>& photos() const { return photos_; }
    // Shows `photos` (oldest first): scrolled to the end when `toEnd`, else where it was.
    void showPhotos(std::vector<media::PhotoAsset> photos, bool toEnd);
    // A thumbnail has been read: the cell showing its photo shows it.
    void thumbnailRead(const media::PhotoAsset& asset);
    // How many cells a screen of the grid shows at most.
    std::size_t cellsOnAScreen() const;

    long collectionViewNumberOfItemsInSection(CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView,
                                                const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

  private:
    // The thumbnails of the cells on the screen are wanted, once the grid has laid them out.
    void wantVisibleThumbnails();
    void showThumbnailIn(const std::shared_ptr<CollectionViewCell>& cell,
                         const media::PhotoAsset& asset);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::shared_ptr<CollectionView> grid_;
    std::shared_ptr<Label> empty_;
    std::shared_ptr<ImagePickerThumbnails> thumbnails_;
    std::function<void(const media::PhotoAsset&)> pick_;
    std::vector<media::PhotoAsset> photos_;
    bool wantPending_ = false;
};

}  // namespace ui
