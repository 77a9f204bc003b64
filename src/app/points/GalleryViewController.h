/*
 * Declares the screen that pages through the unlocked wallpapers and saves the one in view. It
 * plays three parts: the screen itself, the table behind the pager, and the delegate told how a
 * save to the album library ended. The release number and the wallpaper information are kept here
 * and are read by the accessors. The views are held weakly, while the save button and the decode
 * queue are owned.
 */
#pragma once

#include <memory>
#include <string>

#include "app/points/GalleryPageHandOver.h"
#include "app/points/PointsPorts.h"
#include "app/points/WallpaperPager.h"
#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "app/uikit/BaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
class OperationQueue;
}
namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// The unlocked official wallpapers at full size, paged sideways (a vertical pager turned a
// quarter), from the cached files; the shown one can be saved to the photo library.
// Scene "Gallery" of "MainStoryboard".
class GalleryViewController : public BaseViewController,
                              public WallpaperPagerTable,
                              public LRVAlbumLibraryManagerDelegate {
  public:
    explicit GalleryViewController(PointsPorts ports);
    // Declared here and defined elsewhere, since wallPaperInfo_ can only be destroyed where Json
    // is a complete type.
    ~GalleryViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void localized();

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void tapSaveBtn(const std::shared_ptr<ui::Object>& sender);
    void tapBackBtn(const std::shared_ptr<ui::Object>& sender);
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void succeedToSaveImageToAlbumLibraryWithURL(const std::string& assetURL) override;
    void accessAlbumLibraryDenied() override;
    void failedToSaveImageToAlbumLibraryWithError(const foundation::Error& error) override;

    void receive(const GalleryPageHandOver& handOver);
    long releaseNum() const { return releaseNum_; }
    // Needs wallPaperInfo_ to be set: the pointer starts out null and is dereferenced without a
    // test.
    const Json& wallPaperInfo() const { return *wallPaperInfo_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    const std::shared_ptr<ui::Button>& saveBtn() const { return saveBtn_; }

  private:
    PointsPorts ports_;
    // Pages shown: the unlocked wallpapers the stored list really has.
    long pageCount() const override;
    // A save asked for by the pager takes the button's path with a null sender, so tapSaveBtn()
    // must not rely on its argument.
    void saveShownPage() override { tapSaveBtn(nullptr); }
    void endSaveWithError();

    long releaseNum_ = 0;
    std::unique_ptr<Json> wallPaperInfo_;
    // Weak, so tableView() and bgView() return null once the view is gone; callers have to test
    // the result.
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> bgView_;
    std::shared_ptr<ui::Button> saveBtn_;
    std::shared_ptr<foundation::OperationQueue> decodeQueue_;
};
