#pragma once

#include <memory>
#include <optional>

#include "app/points/PointsPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class TableView;
class View;
}  // namespace ui
struct IncentiveWallpaperGroupHandOver;

// One incentive wallpaper group: its description, then its wallpapers as thumbnails three
// to a row; an unlocked one opens the detail screen, a locked one tells how to get it.
// Scene "SettingIncentiveWallpapers" of "UserSettingStoryboard".
class SettingIncentiveWallpapersViewController : public SNSBaseViewController,
                                                 public ui::TableViewDataSource,
                                                 public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingIncentiveWallpapers";
    static constexpr double kRowHeight = 145;
    // The detail screen, in a navigation controller of its own.
    static constexpr const char* kDetailIdentifier = "SettingIncentiveWallpapersDetail";
    static constexpr const char* kDetailScreenIdentifier =
        "SettingIncentiveWallpapersDetailViewController";

    explicit SettingIncentiveWallpapersViewController(PointsPorts ports);
    ~SettingIncentiveWallpapersViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override {
        return kRowHeight;
    }

    void tapUnlockWallpaper(const std::shared_ptr<ui::Button>& sender);
    void tapLockWallpaper(const std::shared_ptr<ui::Button>& sender);
    void alertForGetIncentive();

    long wgIdentifier() const { return wgIdentifier_; }
    void setWgIdentifier(long identifier) { wgIdentifier_ = identifier; }
    // The settings menu opens a group (declared by the points scenes).
    void receive(const IncentiveWallpaperGroupHandOver& handOver);
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::View> inView() const { return inView_.lock(); }
    std::shared_ptr<ui::Label> decriptionLabel() const { return decriptionLabel_.lock(); }
    std::shared_ptr<ui::TableView> wgTable() const { return wgTable_.lock(); }

  private:
    long wallpaperCount() const;
    // Fits the description, the table of rows and the scroll size to the group shown.
    void layoutGroup();
    // Reads the group again and shows it.
    void reloadGroup();

    PointsPorts ports_;
    long wgIdentifier_ = 0;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::View> inView_;
    std::weak_ptr<ui::Label> decriptionLabel_;
    std::weak_ptr<ui::TableView> wgTable_;
    std::unique_ptr<Json> wgData_;
};
