#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/points/IncentiveWallpaperHandOver.h"
#include "app/points/PointsPorts.h"
#include "app/points/WallpaperPager.h"
#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace graphics {
class Image;
}
namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// The completed wallpapers of one incentive group at full size, paged sideways (a vertical
// pager turned a quarter), with a button that saves the one on screen to the photo
// library. The top screen of "SettingIncentiveWallpapersDetail" in "UserSettingStoryboard".
class SettingIncentiveWallpapersDetailViewController : public SNSBaseViewController,
                                                       public WallpaperPagerTable,
                                                       public LRVAlbumLibraryManagerDelegate {
  public:
    explicit SettingIncentiveWallpapersDetailViewController(PointsPorts ports);
    ~SettingIncentiveWallpapersDetailViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void localized();

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void tapSave(const std::shared_ptr<ui::Object>& sender);

    // What the photo library answers.
    void succeedToSaveImageToAlbumLibraryWithURL(const std::string& assetURL) override;
    void accessAlbumLibraryDenied() override;
    void failedToSaveImageToAlbumLibraryWithError(const foundation::Error& error) override;

    long wgIdentifier() const { return wgIdentifier_; }
    void setWgIdentifier(long identifier) { wgIdentifier_ = identifier; }
    long wIdentifier() const { return wIdentifier_; }
    void setWIdentifier(long identifier) { wIdentifier_ = identifier; }
    void receive(const IncentiveWallpaperHandOver& handOver) {
        setWgIdentifier(handOver.wgIdentifier);
        setWIdentifier(handOver.wIdentifier);
    }
    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<ui::TableView> wallpapersTable() const { return wallpapersTable_.lock(); }
    std::shared_ptr<ui::Button> saveButton() const { return saveButton_.lock(); }

  private:
    long pageCount() const override;
    void saveShownPage() override { tapSave(nullptr); }
    void saveImage(const graphics::Image& image, const Json& wallpaper);
    void endSaveWithError(const std::string& message);
    // Stops hearing from the photo library when this screen is its delegate.
    void releaseAlbumDelegate();

    PointsPorts ports_;
    long wgIdentifier_ = 0;
    long wIdentifier_ = 0;
    std::weak_ptr<ui::View> bgView_;
    std::weak_ptr<ui::TableView> wallpapersTable_;
    std::weak_ptr<ui::Button> saveButton_;
    std::unique_ptr<Json> wgData_;
};
