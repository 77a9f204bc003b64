/*
 * Registers the points screens with the storyboard registry, so they can be created by name with
 * their ports already inside. Each helper first registers the receivers for handed-over data, then
 * stops if its scenes are already there, and otherwise adds factories. The factories capture the
 * ports by value: each holds its own copy of the struct, whose shared pointers keep the same port
 * objects alive.
 */
#include "app/points/PointsScenes.h"

#include "app/points/GalleryListViewController.h"
#include "app/points/GalleryViewController.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/PointsPorts.h"
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

void registerWallpaperGroups(const PointsPorts& ports) {
    using Group = SettingIncentiveWallpapersViewController;
    // Receivers are accepted ahead of the check below, so they are set on each call even when the
    // scenes already exist.
    ScreenHandOver::accept(&Group::receive);
    ScreenHandOver::accept(&SettingIncentiveWallpapersDetailViewController::receive);
    // One identifier stands for the whole group of scenes, so a new scene added below is skipped
    // too whenever this one is already registered.
    if (ui::Storyboard::hasScene(Group::kStoryboardName, Group::kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(Group::kStoryboardName, Group::kStoryboardIdentifier,
                                  [ports] { return std::make_shared<Group>(ports); });
    ui::Storyboard::registerScene(Group::kStoryboardName, Group::kDetailScreenIdentifier, [ports] {
        return std::make_shared<SettingIncentiveWallpapersDetailViewController>(ports);
    });
    // The detail has two identifiers: this one gives it inside a navigation controller, while
    // kDetailScreenIdentifier gives the bare screen registered above.
    BaseScreenSupport::registerNavigationScene(Group::kStoryboardName, Group::kDetailIdentifier,
                                               Group::kDetailScreenIdentifier);
}

void registerGallery(const PointsPorts& ports) {
    using List = GalleryListViewController;
    ScreenHandOver::accept(&GalleryViewController::receive);
    // The identifier checked here is the navigation scene's and not the bare list's.
    if (ui::Storyboard::hasScene(List::kStoryboardName, List::kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(List::kStoryboardName, List::kListScreenIdentifier,
                                  [ports] { return std::make_shared<List>(ports); });
    BaseScreenSupport::registerNavigationScene(List::kStoryboardName, List::kStoryboardIdentifier,
                                               List::kListScreenIdentifier);
    // The gallery page is registered without a navigation wrapper, unlike the list.
    ui::Storyboard::registerScene(List::kStoryboardName, List::kDetailIdentifier, [ports] {
        return std::make_shared<GalleryViewController>(ports);
    });
}

void registerRewardItems(const PointsPorts& ports) {
    using Items = LRVRewardItemsViewController;
    ScreenHandOver::accept(&Items::receive);
    if (ui::Storyboard::hasScene(Items::kStoryboardName, Items::kStoryboardIdentifier))
        return;
    // The cell's nib gets the ports as well, and is registered before any scene here that could
    // build the reward items screen.
    LRVRewardPointItemCell::registerNib(ports);
    ui::Storyboard::registerScene(Items::kStoryboardName, Items::kStoryboardIdentifier,
                                  [ports] { return std::make_shared<Items>(ports); });
    // The wrapper asks the storyboard for the bare screen by identifier and so needs no ports of
    // its own; the bare scene must be registered for it to work.
    ui::Storyboard::registerScene(Items::kStoryboardName, Items::kNavigationIdentifier,
                                  [](ui::Storyboard& storyboard) {
                                      return LRVUtilities::wrapInLightNavigationController(
                                          storyboard.instantiateViewControllerWithIdentifier(
                                              LRVRewardItemsViewController::kStoryboardIdentifier));
                                  });
    // Opening this storyboard without naming a scene gives the wrapped screen.
    ui::Storyboard::registerInitialScene(Items::kStoryboardName, Items::kNavigationIdentifier);
}

}  // namespace

// The helpers use separate guards, so one feature already being registered does not keep the
// others from being added.
void PointsScenes::registerScenes(const PointsPorts& ports) {
    registerWallpaperGroups(ports);
    registerGallery(ports);
    registerRewardItems(ports);
}
