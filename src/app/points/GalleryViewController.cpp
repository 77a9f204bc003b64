#include "app/points/GalleryViewController.h"

#include <algorithm>
#include <filesystem>
#include <numbers>

#include "app/points/GalleryDetailCell.h"
#include "app/points/GalleryListViewController.h"
#include "app/points/WallpaperPager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kGalleryCellIdentifier = "ImageCell";

}  // namespace

GalleryViewController::GalleryViewController(PointsPorts ports)
    : ports_(std::move(ports)),
      wallPaperInfo_(std::make_unique<Json>(Json::array())),
      decodeQueue_(std::make_shared<foundation::OperationQueue>("gallery pages")) {
    decodeQueue_->setMaxConcurrentOperationCount(1);
}

GalleryViewController::~GalleryViewController() {
    decodeQueue_->cancelAllOperations();
}

void GalleryViewController::receive(const GalleryPageHandOver& handOver) {
    setPageIndex(handOver.pageIndex);
    setHiddenTabBar(handOver.hiddenTabBar);
}

void GalleryViewController::loadView() {
    BaseViewController::loadView();
    auto pager = WallpaperPager::addTo(*view());
    auto holder = pager.holder;
    auto table = pager.table;
    saveBtn_ = pager.saveButton;
    bgView_ = holder;
    tableView_ = table;
}

void GalleryViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    localized();
    // Pushed by the list: the back button pops.
    setTransNavi(true);
    setCloseButton();
    auto table = tableView();
    auto holder = bgView();
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    WallpaperPager::placeSaveButton(*saveBtn_, screenHeight, !hiddenTabBar());
    if (screenHeight != 568 && table) {
        // Inside the turned holder the table's width is the height on screen.
        ui::Rect frame = table->frame();
        frame.size.width -= 49;
        table->setFrame(frame);
    }
    std::weak_ptr<GalleryViewController> weak = self<GalleryViewController>();
    WallpaperPager::addEdgeSwipe(*view(), [weak] {
        if (auto screen = weak.lock())
            screen->tapCloseBtn(nullptr);
    });
    saveBtn_->addTarget(this, &GalleryViewController::tapSaveBtn, ui::ControlEventTouchUpInside);
    saveBtn_->setAccessibilityLabel(foundation::localizedString("LABEL_TEXT_SAVE_WALLPAPER"));
    if (holder)
        WallpaperPager::turn(*holder);
    releaseNum_ =
        static_cast<long>(foundation::UserDefaults::standard().integerForKey("release_num"));
    *wallPaperInfo_ = GalleryListViewController::storedWallPaperInfo().value_or(Json::array());
    if (table) {
        table->setPagingEnabled(true);
        table->setDataSource(self<GalleryViewController>());
        table->setDelegate(self<GalleryViewController>());
        table->reloadData();
    }
}

void GalleryViewController::localized() {
    saveBtn_->setTitle(foundation::localizedString("LABEL_TEXT_SAVE_WALLPAPER"),
                       ui::ControlStateNormal);
}

long GalleryViewController::pageCount() const {
    return std::clamp(releaseNum_, 0L, static_cast<long>(wallPaperInfo_->size()));
}

void GalleryViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    ports_.albums->setDelegate(self<GalleryViewController>());
    auto tabs = MainTabNavigation::of(*this) ? tabBarController() : nullptr;
    if (tabs && hiddenTabBar() && tabs->tabBar())
        tabs->tabBar()->setHidden(true);
    const long n = pageCount();
    auto table = tableView();
    if (table && n > 0) {
        pageIndex_ = std::clamp(pageIndex_, 0L, n - 1);
        showPage(*table, pageIndex_);
    }
}

std::shared_ptr<ui::TableViewCell> GalleryViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GalleryDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(kGalleryCellIdentifier));
    if (!cell)
        cell = std::make_shared<GalleryDetailCell>(ui::TableViewCellStyle::Default,
                                                   kGalleryCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->detailImageView()->setImage(graphics::Image());
    const long index = pageCount() - indexPath.row - 1;
    if (index >= 0 && index < static_cast<long>(wallPaperInfo_->size())) {
        auto path = GalleryListViewController::cachePathOfRecord(
            (*wallPaperInfo_)[static_cast<std::size_t>(index)], "imageUrl");
        if (path && std::filesystem::exists(*path)) {
            // One decode at a time; a new page drops the decodes still waiting.
            decodeQueue_->cancelAllOperations();
            std::weak_ptr<GalleryDetailCell> weakCell = cell;
            const ui::IndexPath page = indexPath;
            std::weak_ptr<ui::TableView> weakTable = tableView_;
            decodeQueue_->addOperationWithBlock([file = *path, weakCell, weakTable, page] {
                auto image = graphics::decodeImageFile(file);
                if (!image)
                    return;
                foundation::dispatch::main([weakCell, weakTable, page, image = std::move(*image)] {
                    auto target = weakCell.lock();
                    auto table = weakTable.lock();
                    // The cell may show another page by now.
                    if (target && table && table->indexPathForCell(target.get()) == page)
                        target->detailImageView()->setImage(image);
                });
            });
        }
    }
    cell->detailImageView()->setTransform(ui::AffineTransform::makeRotation(-std::numbers::pi / 2));
    return cell;
}

void GalleryViewController::tapSaveBtn(const std::shared_ptr<ui::Object>&) {
    saveBtn_->setEnabled(false);
    std::optional<graphics::Image> image;
    if (pageIndex_ >= 0 && pageIndex_ < pageCount()) {
        if (auto path = GalleryListViewController::cachePathOfRecord(
                (*wallPaperInfo_)[static_cast<std::size_t>(pageIndex_)], "imageUrl"))
            image = graphics::decodeImageFile(*path);
    }
    ports_.usageLog->stamp(UsageEvent::WallpaperSaveTapped,
                           Json{{"paper_id", std::to_string(pageIndex_)}});
    if (!image) {
        endSaveWithError();
        return;
    }
    ports_.albums->saveImage(*image);
}

void GalleryViewController::succeedToSaveImageToAlbumLibraryWithURL(const std::string&) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_SAVE_WALLPAPER"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_OK_BUTTON_SAVE_WALLPAPER"),
                                    nullptr);
    alert->showWithMaskType(1);
    saveBtn_->setEnabled(true);
}

void GalleryViewController::accessAlbumLibraryDenied() {
    endSaveWithError();
}

void GalleryViewController::failedToSaveImageToAlbumLibraryWithError(const foundation::Error&) {
    endSaveWithError();
}

void GalleryViewController::endSaveWithError() {
    ui::ProgressOverlay::showErrorWithStatus(
        foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO"));
    saveBtn_->setEnabled(true);
}

void GalleryViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    tapBackBtn(sender);
}

void GalleryViewController::tapBackBtn(const std::shared_ptr<ui::Object>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
