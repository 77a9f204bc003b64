/*
 * Runs the "other" tab: three top buttons, a grid of tiles, a wallpaper button and a banner ad.
 * Three parallel lists describe the tiles; resetTiles fills in the common ones and
 * initializeForSNS appends the member's, in that order, at each normal appearance and after a
 * change of account. The table draws three tiles to a row, and a tile's button sends its action
 * name to sendTileAction, which calls the matching method. Membership decides where several taps
 * lead. Work that finishes later holds the screen weakly, as it may be gone by then.
 */
#include "app/account/SettingTileViewController.h"

#include <cstdio>
#include <functional>
#include <unordered_map>

#include "app/account/LRVSettingScenes.h"
#include "app/account/SettingPageSupport.h"
#include "app/account/SettingTileViewCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/MemberSession.h"
#include "app/service/NoticeDataManager.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/OtherTabLinks.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIView+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kTileCellIdentifier = "Cell";
// Marks a tile image to be fetched through the picture port instead of by name from the app; the
// text after the marker is its URL.
constexpr const char* kCachedIconMarker = "ICON_CACHED";
// Where a device-only user's sign-up started, for the registration flow.
constexpr long kAccountViewType = 14;
constexpr long kPointsViewType = 16;

// A top button: its picture over a label, sending `action`.
struct TopButton {
    std::shared_ptr<ui::View> container;
    std::shared_ptr<ui::ImageView> image;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::Button> button;
};

// The parts are returned so that viewDidLoad can attach the action and keep the label or picture;
// the caller also adds the container to the view.
TopButton topButton(double x, const char* imageName) {
    TopButton top;
    top.container = std::make_shared<ui::View>(ui::Rect{x, 20, 107, 105});
    top.container->setBackgroundColor(graphics::Color::white());
    top.image = std::make_shared<ui::ImageView>(ui::Rect{28, 15, 50, 50});
    top.image->setImage(graphics::Image::named(imageName));
    top.label = std::make_shared<ui::Label>(ui::Rect{4, 72, 99, 20});
    top.label->setFont(graphics::Font::boldSystemFont(12));
    top.label->setTextAlignment(graphics::TextAlignment::Center);
    top.label->setTextColor(graphics::Color::rgb255(63, 63, 71));
    top.label->setAdjustsFontSizeToFitWidth(true);
    top.button = std::make_shared<ui::Button>(ui::Rect{0, 0, 107, 105});
    // The order stacks the views: the button comes last and covers the whole container, so a touch
    // on picture or label reaches it.
    top.container->addSubview(top.image);
    top.container->addSubview(top.label);
    top.container->addSubview(top.button);
    return top;
}

}  // namespace

// Stores the group without opening it; openWallpaperGroupIfHandedOver takes it up when the screen
// next appears.
void SettingTileViewController::receive(const WallpaperGroupHandOver& handOver) {
    setWgIdentifier(handOver.wgIdentifier);
}

void SettingTileViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    // Held weakly by the account: a screen that goes away leaves its observers.
    ports_.member->addObserver(self<SettingTileViewController>());

    TopButton friends = topButton(0, "setting_btn_friend_B.png");
    TopButton settings = topButton(107, "setting_btn_setting_B.png");
    TopButton account = topButton(214, "info_img_account_photo.png");
    friends.button->addTarget(this, &SettingTileViewController::tapAddFriend,
                              ui::ControlEventTouchUpInside);
    settings.button->addTarget(this, &SettingTileViewController::tapSetting,
                               ui::ControlEventTouchUpInside);
    account.button->addTarget(this, &SettingTileViewController::tapAccount,
                              ui::ControlEventTouchUpInside);
    for (auto* top : {&friends, &settings, &account})
        view()->addSubview(top->container);
    // Kept so that localized() can set the texts again later, for instance when the account label
    // changes with membership.
    addFriendLabel_ = friends.label;
    settingLabel_ = settings.label;
    accountLabel_ = account.label;
    accountImage_ = account.image;
    // Three rows are enough for the full menu: five common tiles and two for members make seven,
    // which fill two rows and start a third. An eighth and ninth tile would still fit, a tenth
    // would not, since scrolling is switched off below.
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 125, 320, 3 * kRowHeight},
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAllowsSelection(false);
    view()->addSubview(table);
    menuTable_ = table;

    // The way to the official wallpaper gallery, whose new wallpapers the tab's badge counts
    // beside the unread notices: without it that part of the badge could never be cleared.
    auto wallpapers = std::make_shared<ui::Button>(
        ui::Rect{10, 125 + 3 * kRowHeight + 8, 300, kWallpaperRowHeight});
    wallpapers->setBackgroundColor(graphics::Color::white());
    wallpapers->layer().setCornerRadius(5);
    wallpapers->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    wallpapers->setTitleColor(graphics::Color::rgb255(63, 63, 71), ui::ControlStateNormal);
    wallpapers->addTarget(this, &SettingTileViewController::tapWallPaperButton,
                          ui::ControlEventTouchUpInside);
    view()->addSubview(wallpapers);
    wallpaperButton_ = wallpapers;
    auto wallpaperBadge = std::make_shared<BadgeView>(ui::Rect{270, 9, 22, 22});
    // Lets a tap on the badge through to the button underneath.
    wallpaperBadge->setUserInteractionEnabled(false);
    wallpapers->addSubview(wallpaperBadge);
    wallpaperBadge_ = wallpaperBadge;

    // Needs the label and button fields set above, and must precede the next lines, which copy the
    // label texts for accessibility. The account button gets its accessibility label inside
    // localized(), because that text changes with membership.
    localized();
    friends.button->setAccessibilityLabel(friends.label->text());
    settings.button->setAccessibilityLabel(settings.label->text());
    table->setDataSource(self<SettingTileViewController>());
    table->setDelegate(self<SettingTileViewController>());
    table->setScrollEnabled(false);
    account.image->setClipsToBounds(true);
    account.image->layer().setCornerRadius(5);
    // A badge kept from an earlier view would belong to that view; refreshNewsBadge makes a new
    // one when there is something to count.
    newsBadge_.reset();

    adView_ = std::make_shared<ui::BannerAdView>(
        ui::Size{320, 50},
        ports_.configuration->string("ads.otherTabUnitID", "7c0d4a92e61f8b35d07a2c94f1e6b803"));
    adView_->setDelegate(self<SettingTileViewController>());
    // Stays 0 outside the main tabs, which puts the banner at the very bottom.
    double tabHeight = 0;
    if (auto tabs = MainTabNavigation::of(*this))
        tabHeight = tabs->tabViewHeight();
    // The banner sits just above the tab bar: in a view 568 points high with a 49-point bar, its
    // top is at 568 - 50 - 49 = 469.
    adView_->setFrame({0, view()->frame().height() - 50 - tabHeight, 320, 50});
    view()->addSubview(adView_);
    adView_->loadAd();
}

void SettingTileViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Must come before initializeForSNS, which appends the member's tiles; without this reset they
    // would be added again at each appearance.
    resetTiles();
    setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
    auto& defaults = foundation::UserDefaults::standard();
    // While this flag is set, the friend search opens in place of the usual refresh.
    if (defaults.boolForKey(kForceFriendSearchKey)) {
        BaseScreenSupport::transScreen(*this, kStoryboardName, "SettingFriend", true, nullptr,
                                       false);
        // Unanimated: the search replaces the menu at once.
        if (auto navigation = navigationController())
            navigation->popToViewController(navigation->topViewController(), false);
        // A wallpaper group handed over in the meantime stays stored and opens at a later
        // appearance that gets past this point.
        return;
    }
    initializeForSNS();
    refreshAllBadge();
    openWallpaperGroupIfHandedOver();
}

void SettingTileViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    ports_.log->stamp(UsageEvent::OtherTabShown, nullptr);
}

void SettingTileViewController::viewDidUnload() {
    // This field is a strong reference, so the badge has to be detached and released here;
    // refreshNewsBadge builds another when needed.
    if (newsBadge_)
        newsBadge_->removeFromSuperview();
    newsBadge_.reset();
    BaseViewController::viewDidUnload();
}

// Also called from signedInMemberDidChange, possibly before the view exists; the weak references
// are then empty and their texts are skipped.
void SettingTileViewController::localized() {
    if (auto wallpapers = wallpaperButton_.lock()) {
        const std::string title = foundation::localizedString("ETC_OFFICIAL_STANDBY_SCREEN");
        wallpapers->setTitle(title, ui::ControlStateNormal);
        wallpapers->setAccessibilityLabel(title);
    }
    if (auto label = addFriendLabel_.lock())
        label->setText(foundation::localizedString("SETTING_FRIEND_TITLE"));
    if (auto label = settingLabel_.lock())
        label->setText(foundation::localizedString("SETTINGSNS_SETTING_TITLE"));
    if (auto label = accountLabel_.lock()) {
        label->setText(foundation::localizedString(
            ports_.member->isMember() ? "ETC_ACCOUNT_TITLE" : "ROM_ETC_BUTTON_TITLE_PROFILE"));
        // The account button is not kept in a field, so it is found among its label's siblings.
        if (auto container = label->superview()) {
            for (const auto& sub : container->subviews()) {
                if (std::dynamic_pointer_cast<ui::Button>(sub))
                    sub->setAccessibilityLabel(label->text());
            }
        }
    }
}

// The lists are read with one common index, so a tile has to be added to all three at once. The
// title is translated here, not when drawn; after a language change the tiles must be rebuilt.
void SettingTileViewController::addTile(const char* title, const char* image, const char* action) {
    menuTitles_.push_back(foundation::localizedString(title));
    menuImages_.push_back(image);
    menuSelectors_.push_back(action);
}

// Leaves the five common tiles, whose order is their place in the grid: the first three fill the
// top row, collage and album begin the second. A member's tiles are gone until addMemberTiles runs
// again.
void SettingTileViewController::resetTiles() {
    menuTitles_.clear();
    menuImages_.clear();
    menuSelectors_.clear();
    addTile("ETC_OFFICIAL_NEWS", "info_menu04_news.png", "tapAnnouncement");
    addTile("ACTION_SHEET_MENU_TWITTER", "info_menu09_tw.png", "tapOfficialTwitter");
    addTile("ACTION_SHEET_MENU_FACEBOOK", "info_menu10_fb.png", "tapOfficialFacebook");
    addTile("ETC_COLLAGE", "info_menu11_collage.png", "tapCollage");
    addTile("ETC_ALBUM", "info_menu12_album.png", "tapAlbum");
}

// Appends at indexes 5 and 6 after a reset: the last place of the second row and the first of the
// third. The trailing colons are part of the names that sendTileAction looks up.
void SettingTileViewController::addMemberTiles() {
    addTile("OTHER_MENU_TITLE_REWARD_POINTGET", "sample_point_get_button.png", "tapGetPoint:");
    addTile("SNS_MODEL_CHANGE_TITLE", "setting_btn_modelChange_B.png", "tapModelChange:");
}

// Adapts the account button and the tiles to the membership. A device-only user gets the sign-up
// picture and keeps the five common tiles; a member gets the profile icon, a profile load and two
// more tiles. Expects a list freshly reset.
void SettingTileViewController::initializeForSNS() {
    auto image = accountImage();
    if (!ports_.member->isMember()) {
        if (image) {
            // The sign-up picture fills the whole button; the member branch below restores the
            // 50-point frame, since the same image view serves both.
            image->setFrame({0, 0, 107, 105});
            image->setImage(graphics::Image::named("rom_setting_btn_sineup_B.png"));
        }
        return;
    }
    if (image)
        image->setFrame({28, 15, 50, 50});
    // Shows the cached icon or the placeholder at once; the profile load then repeats this step
    // whether it succeeds or fails.
    updateAccountIcon();
    std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
    ports_.profile->loadProfile(
        [weak] {
            // The load can end after the screen has gone, and the block must not keep it alive.
            if (auto screen = weak.lock())
                screen->updateAccountIcon();
        },
        [weak](const foundation::Error& error) {
            std::fprintf(stderr, "other tab: own profile not loaded: %s\n",
                         ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)).c_str());
            if (auto screen = weak.lock())
                screen->updateAccountIcon();
        });
    // Does not wait for the profile: the two tiles are in the list before the reload below, which
    // raises the row count from two to three.
    addMemberTiles();
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setEtcBadge();
    if (auto table = menuTable())
        table->reloadData();
}

// Shows the cached icon if there is one; otherwise a placeholder stands in until the load delivers
// a picture. A load that brings none leaves the placeholder.
void SettingTileViewController::updateAccountIcon() {
    auto image = accountImage();
    if (!image)
        return;
    // A new tag for each update marks the image view as belonging to it. It is set before the
    // cache is asked, so an older load still under way is also dropped when the cached icon is
    // used.
    auto tag = std::make_shared<std::string>(foundation::uuidString());
    LRVUtilities::setAsyncTagID(*image, tag);
    if (auto cached = ports_.profile->cachedIcon()) {
        image->setImage(*cached);
        return;
    }
    image->setImage(graphics::Image::named("info_img_account_photo.png"));
    // The image view is held weakly by itself, since the completion has to check it as well as the
    // screen before drawing.
    std::weak_ptr<ui::ImageView> weakImage = image;
    std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
    ports_.profile->loadIcon([weak, weakImage, tag](AccountPorts::Picture icon) {
        auto view = weakImage.lock();
        // A later update owns the view by now.
        if (!weak.lock() || !view || !icon || LRVUtilities::asyncTagID(*view) != tag)
            return;
        view->setImage(*icon);
    });
}

// Brings the notice count, the wallpaper count and the tab's own badge up to date together.
void SettingTileViewController::refreshAllBadge() {
    refreshNewsBadge();
    if (auto badge = wallpaperBadge_.lock())
        badge->setBadgeCount(
            static_cast<long>(foundation::UserDefaults::standard().integerForKey("badge_num")));
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setEtcBadge();
}

// Creates the badge at the first count above zero and from then on shows or hides the same one. At
// zero with no badge yet, nothing is made.
void SettingTileViewController::refreshNewsBadge() {
    const long count = NoticeDataManager::getNewNoticeNumPlusNum(0);
    if (count > 0) {
        if (!newsBadge_) {
            // The two heights differ by 20 points, depending on whether the system is older than
            // version 7.
            const double y = SettingPageSupport::isSystemBefore7() ? 94 : 114;
            newsBadge_ = std::make_shared<BadgeView>(ui::Rect{65, y, 22, 22});
        }
        newsBadge_->setHidden(false);
        newsBadge_->setBadgeCount(count);
        view()->addSubview(newsBadge_);
    } else if (newsBadge_) {
        newsBadge_->setHidden(true);
    }
}

void SettingTileViewController::openWallpaperGroupIfHandedOver() {
    // The news tab hands over a reward-wallpaper group: it opens once, at this appearance.
    if (!wgIdentifier_ || *wgIdentifier_ < 1)
        return;
    // Copied before the reset, because the block below needs the number after the field has been
    // emptied. Clearing it first keeps the next appearance from opening the group again.
    const long group = *wgIdentifier_;
    wgIdentifier_.reset();
    BaseScreenSupport::transScreen(*this, PointsHandOvers::kIncentiveWallpapersStoryboard,
                                   PointsHandOvers::kIncentiveWallpapersIdentifier, true, nullptr,
                                   true, [group](ui::ViewController& screen) {
                                       // The target scene gets the group number through this
                                       // block, as the storyboard creates the scene and no
                                       // constructor argument can carry it.
                                       ScreenHandOver::give(screen,
                                                            IncentiveWallpaperGroupHandOver{group});
                                   });
}

// Finds the method for a tile's action name and calls it; an unknown name returns false and does
// nothing. The keys must match the names given to addTile to the letter, colon included.
bool SettingTileViewController::sendTileAction(const std::string& name) {
    static const std::unordered_map<std::string, std::function<void(SettingTileViewController&)>>
        actions = {
            {"tapAnnouncement", [](SettingTileViewController& s) { s.tapAnnouncement(); }},
            {"tapOfficialTwitter", [](SettingTileViewController& s) { s.tapOfficialTwitter(); }},
            {"tapOfficialFacebook", [](SettingTileViewController& s) { s.tapOfficialFacebook(); }},
            {"tapCollage", [](SettingTileViewController& s) { s.tapCollage(); }},
            {"tapAlbum", [](SettingTileViewController& s) { s.tapAlbum(); }},
            {"tapGetPoint:", [](SettingTileViewController& s) { s.tapGetPoint(nullptr); }},
            {"tapModelChange:", [](SettingTileViewController& s) { s.tapModelChange(nullptr); }},
        };
    auto found = actions.find(name);
    if (found == actions.end())
        return false;
    found->second(*this);
    return true;
}

void SettingTileViewController::tapAddFriend(const std::shared_ptr<ui::Object>&) {
    BaseScreenSupport::transScreen(*this, kStoryboardName, "SettingFriend", true, nullptr, false);
    ports_.log->stamp(UsageEvent::OtherFindFriendsTapped, nullptr);
}

void SettingTileViewController::tapSetting(const std::shared_ptr<ui::Object>&) {
    // A device-only user goes to a different settings scene, and the usage event is stamped for
    // members alone.
    if (!ports_.member->isMember()) {
        performSegueWithIdentifier("RomSetting", self<SettingTileViewController>());
        return;
    }
    performSegueWithIdentifier("SettingSNSSetting", self<SettingTileViewController>());
    ports_.log->stamp(UsageEvent::OtherSettingsTapped, nullptr);
}

void SettingTileViewController::tapAccount(const std::shared_ptr<ui::Object>&) {
    if (!ports_.member->isMember()) {
        // The sign-up is shown from the tab bar controller when there is one, otherwise from this
        // screen.
        std::shared_ptr<ui::ViewController> host = tabBarController();
        if (!host)
            host = self<ui::ViewController>();
        LRVRegistrationNavigationController::showFromViewController(host, kAccountViewType,
                                                                    nullptr);
        return;
    }
    auto profile = BaseScreenSupport::instantiate<ui::ViewController>(
        ProfileScenes::kStoryboardName, ProfileScenes::kProfileIdentifier);
    auto navigation = navigationController();
    if (profile && navigation) {
        // The profile scene has to be told whose profile to show, so a user object with just the
        // member's identifier is handed over.
        ProfileHandOver handOver;
        handOver.user = std::make_shared<User>();
        handOver.user->setIdentifier(ports_.member->identifier());
        handOver.transNavi = true;
        // Pushed only if the scene accepted the hand-over; otherwise it would open without a user.
        if (ScreenHandOver::give(*profile, handOver))
            navigation->pushViewController(profile, true);
    }
    ports_.log->stamp(UsageEvent::OtherProfileTapped, nullptr);
}

void SettingTileViewController::tapAnnouncement() {
    transScreen("Notices", true);
    ports_.log->stamp(UsageEvent::OtherOfficialNewsTapped, nullptr);
}

void SettingTileViewController::tapOfficialTwitter() {
    OtherTabLinks::openOfficialTwitter();
    ports_.log->stamp(UsageEvent::OtherOfficialTwitterTapped, nullptr);
}

void SettingTileViewController::tapOfficialFacebook() {
    OtherTabLinks::openOfficialFacebook();
    ports_.log->stamp(UsageEvent::OtherOfficialFacebookTapped, nullptr);
}

void SettingTileViewController::tapCollage() {
    OtherTabLinks::openCollage();
    ports_.log->stamp(UsageEvent::OtherCollageTapped, nullptr);
}

void SettingTileViewController::tapAlbum() {
    OtherTabLinks::openAlbum();
    ports_.log->stamp(UsageEvent::OtherAlbumTapped, nullptr);
}

// Presents the points storyboard and gives its first screen a block to run when the member goes on
// to use points. That block closes the offers and moves to the second tab.
void SettingTileViewController::openPoints() {
    auto storyboard = ui::Storyboard::storyboardWithName(PointsHandOvers::kRewardStoryboard);
    // Null when the storyboard is missing or does not start with a navigation controller; nothing
    // is presented then.
    auto points = std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard ? storyboard->instantiateInitialViewController() : nullptr);
    if (points) {
        // An empty stack has no front element, so it is checked before front() is called.
        auto offers =
            points->viewControllers().empty() ? nullptr : points->viewControllers().front();
        std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
        // Using points leads to where they are spent: the popular tab's first segment.
        if (offers) {
            ScreenHandOver::give(*offers, RewardItemsHandOver{[weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                screen->dismissViewControllerAnimated(true);
                auto tabs = screen->tabBarController();
                // Index 1 is used twice below, so there must be at least two tabs.
                if (!tabs || tabs->viewControllers().size() < 2)
                    return;
                tabs->setSelectedIndex(1);
                auto popular =
                    std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
                if (!popular || popular->viewControllers().empty())
                    return;
                // The segment is chosen through a hand-over to the first screen in that tab's
                // stack.
                PublicHandOver handOver;
                handOver.selectedIndex = PublicHandOver::kOfficialTab;
                ScreenHandOver::give(*popular->viewControllers().front(), handOver);
            }});
        }
        presentViewController(points, true);
    }
    ports_.log->stamp(UsageEvent::PointOffersShown,
                      Json{{"from_view", "SettingTileViewController"}});
}

// Members go straight to the points; anyone else is sent through registration first and reaches
// them afterwards.
void SettingTileViewController::tapGetPoint(const std::shared_ptr<ui::Object>&) {
    if (ports_.member->isMember()) {
        openPoints();
        return;
    }
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
    LRVRegistrationNavigationController::showFromViewController(host, kPointsViewType, [weak] {
        auto screen = weak.lock();
        // Checked again because the registration can end without a membership.
        if (screen && screen->ports_.member->isMember())
            screen->openPoints();
    });
}

// Asks for the account's e-mail state behind a progress overlay, then picks the scene: with an
// address SettingModelChangeHelp opens, without one SettingModelChange.
void SettingTileViewController::tapModelChange(const std::shared_ptr<ui::Object>&) {
    ports_.log->stamp(UsageEvent::OtherDeviceChangeTapped, nullptr);
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
    LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
        [weak](const std::optional<std::string>& address) {
            // Dismissed before the screen is checked, so the overlay disappears even when the
            // screen is gone.
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->performSegueWithIdentifier(
                    address ? "SettingModelChangeHelp" : "SettingModelChange", screen);
        },
        [](const foundation::Error& error) {
            // Replaces the progress display with the error text, and needs no reference to the
            // screen for that.
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void SettingTileViewController::tapWallPaper() {
    transScreen("GalleryList", true);
    ports_.log->stamp(UsageEvent::OtherWallpapersTapped, nullptr);
}

void SettingTileViewController::tapWallPaperButton(const std::shared_ptr<ui::Object>&) {
    tapWallPaper();
}

void SettingTileViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                const ui::SegueSender& sender) {
    BaseViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    if (!destination)
        return;
    // A sender's tag is read as a tile index and names the next screen after that tile. The range
    // check covers senders with other tags and a menu that has become shorter; the test for
    // negatives must precede the cast to an unsigned index.
    if (const auto n = sender.tag(); n && *n >= 0 && *n < static_cast<long>(menuTitles_.size()))
        destination->setTitle(menuTitles_[static_cast<std::size_t>(*n)]);
    // This segue needs the member's identifier as well, so that the profile scene knows whose page
    // to load.
    if (segue->identifier() == "SettingMyProfile") {
        ProfileHandOver handOver;
        handOver.user = std::make_shared<User>();
        handOver.user->setIdentifier(ports_.member->identifier());
        ScreenHandOver::give(*destination, handOver);
    }
}

// Rounds up so that a partly filled row counts: 5 tiles give (5 + 2) / 3 = 2 rows, 7 give 3, and
// an empty menu gives 0.
long SettingTileViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return (static_cast<long>(menuTitles_.size()) + SettingTileViewCell::kSlots - 1) /
           SettingTileViewCell::kSlots;
}

double SettingTileViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                   const ui::IndexPath&) {
    return kRowHeight;
}

// Fills the three slots of a new or reused cell from the menu lists. A reused cell still carries
// the state of its former row, so visibility, picture and button handler are set again for a
// filled slot.
std::shared_ptr<ui::TableViewCell> SettingTileViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingTileViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kTileCellIdentifier));
    if (!cell)
        cell = std::make_shared<SettingTileViewCell>(ui::TableViewCellStyle::Default,
                                                     kTileCellIdentifier);
    static constexpr const char* kBacks[] = {"info_menu_left.png", "info_menu_middle.png",
                                             "info_menu_right.png"};
    const long count = static_cast<long>(menuTitles_.size());
    for (int slot = 0; slot < SettingTileViewCell::kSlots; ++slot) {
        // Row 1 covers tiles 3, 4 and 5. With five tiles index 5 is past the end, so its slot is
        // hidden.
        const long n = indexPath.row * SettingTileViewCell::kSlots + slot;
        auto container = cell->buttonViews()[slot];
        auto button = cell->buttons()[slot];
        if (n >= count) {
            container->setHidden(true);
            continue;
        }
        const auto index = static_cast<std::size_t>(n);
        auto title = cell->titleLabels()[slot];
        // A long translation shrinks to fit the tile before it is cut off.
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(8 / graphics::Font::labelFontSize());
        title->setText(menuTitles_[index]);
        cell->backImageViews()[slot]->setImage(graphics::Image::named(kBacks[slot]));
        auto icon = cell->iconImageViews()[slot];
        const std::string& image = menuImages_[index];
        if (image.empty()) {
            icon->setImage(graphics::Image());
        } else {
            if (image.find(kCachedIconMarker) != std::string::npos) {
                // The marker is 11 characters long, so the URL starts at index 11; a marker with
                // nothing after it gives an empty URL.
                const std::string url = image.size() > 11 ? image.substr(11) : std::string();
                std::weak_ptr<ui::ImageView> weakIcon = icon;
                // Clears the picture of the cell's former tile while the new one is on its way.
                icon->setImage(graphics::Image());
                auto cached =
                    ports_.pictures->picture(url, [weakIcon](AccountPorts::Picture loaded) {
                        if (auto target = weakIcon.lock(); target && loaded)
                            target->setImage(*loaded);
                    });
                // A picture already at hand is returned and shown at once; otherwise the block
                // above sets it when loaded.
                if (cached)
                    icon->setImage(*cached);
            } else {
                icon->setImage(graphics::Image::named(image));
            }
            const ui::Rect frame = container->frame();
            // Centres the 43 by 42 icon and lifts it by 10 points to leave room for the title. In
            // a tile of 106 by 92 that gives x = 31.5 and y = 15, the frame the cell starts with.
            icon->setFrame({(frame.width() - 43) / 2, (frame.height() - 42) / 2 - 10, 43, 42});
        }
        const std::string& action = menuSelectors_[index];
        if (action.empty()) {
            button->setHidden(true);
            continue;
        }
        button->setHidden(false);
        // The tile's index in the menu, the same numbering that prepareForSegue expects of a
        // sender's tag.
        button->setTag(n);
        // Undoes the hiding from an earlier use of this cell for a shorter row.
        container->setHidden(false);
        // Reused cells: the button sends exactly this tile's action, once.
        button->removeEventHandlersForControlEvents(ui::ControlEventTouchUpInside);
        // The screen's view holds the table, its cells and so this handler; a strong reference
        // back would keep the screen alive. The action is captured as a copy, because resetTiles
        // empties the list it comes from.
        std::weak_ptr<SettingTileViewController> weak = self<SettingTileViewController>();
        button->addEventHandler(
            [weak, action](ui::Control&) {
                if (auto screen = weak.lock())
                    screen->sendTileAction(action);
            },
            ui::ControlEventTouchUpInside);
        button->setAccessibilityLabel(menuTitles_[index]);
    }
    return cell;
}

// Rebuilds the screen after a sign-in, sign-out or other change of the account. The tiles are
// reset first, since initializeForSNS appends to them.
void SettingTileViewController::signedInMemberDidChange(const MemberSession& session) {
    resetTiles();
    localized();
    // The member's tiles come with the member's top buttons, once; a menu not loaded yet
    // gets them when it appears.
    if (viewIfLoaded())
        initializeForSNS();
    refreshAllBadge();
    // Needed besides the reload in initializeForSNS, which returns earlier for a device-only user;
    // without it a signed-out member's tiles would stay on show.
    if (auto table = menuTable())
        table->reloadData();
    // After a sign-out, screens pushed on top of this one are removed, provided this screen is the
    // root of its stack. The stack is tested for emptiness before front() is read.
    auto navigation = navigationController();
    if (!session.isMember() && navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigation->popToRootViewControllerAnimated(true);
}

std::shared_ptr<ui::ViewController>
SettingTileViewController::viewControllerForPresentingModalView() {
    // The banner's full-screen content is presented from this screen.
    return self<ui::ViewController>();
}
