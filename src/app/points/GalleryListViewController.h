#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/points/PointsPorts.h"
#include "app/uikit/BaseViewController.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace foundation {
class OperationQueue;
}
namespace ui {
class Button;
class TableView;
}  // namespace ui

// The official wallpaper gallery: every wallpaper of the service's list as a thumbnail,
// three to a row, the first "release_num" unlocked (shares unlock more); thumbnails and
// full images are kept in the caches folder and fetched again when missing or when their
// version rises. The top screen of "GalleryList" in "MainStoryboard".
class GalleryListViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "GalleryList";
    static constexpr const char* kDetailIdentifier = "Gallery";
    static constexpr const char* kListScreenIdentifier = "GalleryListViewController";
    static constexpr double kRowHeight = 145;

    explicit GalleryListViewController(PointsPorts ports);
    ~GalleryListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override {
        return 10;
    }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;

    void tapImageBtn(const std::shared_ptr<ui::Button>& sender);
    void tapImageBtnLock(const std::shared_ptr<ui::Button>& sender);

    // The list request, the merge and the cache pass.
    void updateWallPapersInfo();
    void setWallPaperInfo();
    void updateWallPapers();

    // The stored list ("wallpapers", keyed-archive data of the record array); nullopt when
    // missing or damaged.
    static std::optional<Json> storedWallPaperInfo();
    // The cache file of a record's URL (key "imageUrlSmall" into "gallery_thumb", "imageUrl"
    // into "gallery"): nullopt for no http(s) URL or a last path component that is no
    // single safe file name.
    static std::optional<std::string> cachePathOfRecord(const Json& record, const char* key);
    static bool checkDataWithPath(const std::string& path, const std::string& WithFileName);
    static bool storeData(const std::string& data, const std::string& path,
                          const std::string& fileName);

    long releaseNum() const { return releaseNum_; }
    bool nowFront() const { return nowFront_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const Json& wallPaperInfo() const { return *wallPaperInfo_; }
    const std::map<std::string, graphics::Image>& thumbList() const { return thumbList_; }
    // From the list request to the end of its cache pass.
    bool isUpdating() const { return pendingDownloads_ > 0 || updating_; }

  private:
    struct Download;
    void makeThumbData();
    void fetch(const Json& record, const char* key, bool thumbnail);
    void downloadDone(bool thumbnailPhase, bool failed);
    void startFullImages();
    void finishPass();
    long wallpaperCount() const;

    PointsPorts ports_;
    long releaseNum_ = 0;
    bool nowFront_ = false;
    std::shared_ptr<foundation::OperationQueue> queue_;
    std::shared_ptr<ui::TableView> tableView_;
    std::unique_ptr<Json> wallPaperInfo_;
    std::unique_ptr<Json> oldWallPaperInfo_;
    std::unique_ptr<Json> neoWallPaperInfo_;
    std::map<std::string, graphics::Image> thumbList_;
    // The cache pass: downloads in flight and errors so far.
    int pendingDownloads_ = 0;
    int errorCount_ = 0;
    bool updating_ = false;
};
