#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/account/AccountPorts.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/BannerAdView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class BadgeView;
namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui
struct WallpaperGroupHandOver;

// The root screen of the "other" tab: the initial screen of the storyboard
// "UserSettingStoryboard", inside that tab's navigation controller. Three large buttons
// (find friends, settings, own account or sign-up), a grid of tiles three to a row with
// the unread official-notice badge, and a banner above the tab bar.
class SettingTileViewController : public BaseViewController,
                                  public SignedInMemberObserver,
                                  public ui::BannerAdViewDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingTile";
    static constexpr const char* kForceFriendSearchKey = "KEY_FORCE_TRANS_FRIEND_SEARCH";
    static constexpr double kRowHeight = 92;
    static constexpr double kWallpaperRowHeight = 40;

    explicit SettingTileViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    bool prefersStatusBarHidden() const override { return false; }

    void localized();
    void initializeForSNS();
    void refreshAllBadge();
    void refreshNewsBadge();

    // Top buttons.
    void tapAddFriend(const std::shared_ptr<ui::Object>& sender);
    void tapSetting(const std::shared_ptr<ui::Object>& sender);
    void tapAccount(const std::shared_ptr<ui::Object>& sender);
    // Tiles.
    void tapAnnouncement();
    void tapOfficialTwitter();
    void tapOfficialFacebook();
    void tapCollage();
    void tapAlbum();
    void tapGetPoint(const std::shared_ptr<ui::Object>& sender);
    void tapModelChange(const std::shared_ptr<ui::Object>& sender);
    // No tile reaches it.
    void tapWallPaper();
    void tapWallPaperButton(const std::shared_ptr<ui::Object>& sender);

    // Sends the named tile action; false for a name that is none.
    bool sendTileAction(const std::string& name);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;

    void signedInMemberDidChange(const MemberSession& session) override;
    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() override;

    const std::vector<std::string>& menuTitles() const { return menuTitles_; }
    const std::vector<std::string>& menuImages() const { return menuImages_; }
    const std::vector<std::string>& menuSelectors() const { return menuSelectors_; }
    std::shared_ptr<BadgeView> newsBadge() const { return newsBadge_; }
    std::shared_ptr<BadgeView> wallpaperBadge() const { return wallpaperBadge_.lock(); }
    std::shared_ptr<ui::TableView> menuTable() const { return menuTable_.lock(); }
    std::shared_ptr<ui::ImageView> accountImage() const { return accountImage_.lock(); }
    std::shared_ptr<ui::Label> accountLabel() const { return accountLabel_.lock(); }
    std::shared_ptr<ui::BannerAdView> adView() const { return adView_; }
    // The reward-wallpaper group the news tab hands over; opened at the next appearance.
    std::optional<long> wgIdentifier() const { return wgIdentifier_; }
    void setWgIdentifier(std::optional<long> identifier) { wgIdentifier_ = identifier; }
    // The news tab hands over a wallpaper group (declared by the account scenes).
    void receive(const WallpaperGroupHandOver& handOver);

  private:
    void resetTiles();
    void addMemberTiles();
    void addTile(const char* title, const char* image, const char* action);
    void updateAccountIcon();
    void openPoints();
    void openWallpaperGroupIfHandedOver();

    std::vector<std::string> menuTitles_;
    std::vector<std::string> menuImages_;
    std::vector<std::string> menuSelectors_;
    std::shared_ptr<BadgeView> newsBadge_;
    std::weak_ptr<ui::Button> wallpaperButton_;
    std::weak_ptr<BadgeView> wallpaperBadge_;
    std::weak_ptr<ui::Label> addFriendLabel_;
    std::weak_ptr<ui::Label> settingLabel_;
    std::weak_ptr<ui::Label> accountLabel_;
    std::weak_ptr<ui::ImageView> accountImage_;
    std::weak_ptr<ui::TableView> menuTable_;
    std::shared_ptr<ui::BannerAdView> adView_;
    std::optional<long> wgIdentifier_;
    AccountPorts ports_;
};
