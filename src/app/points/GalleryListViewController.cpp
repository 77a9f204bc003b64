#include "app/points/GalleryListViewController.h"

#include <filesystem>

#include "app/points/GalleryCell.h"
#include "app/points/GalleryPageHandOver.h"
#include "app/points/GalleryViewController.h"
#include "app/service/APIManager.h"
#include "app/service/StoredWallpaperList.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace json = foundation::json;

namespace {

constexpr const char* kListCellIdentifier = "ImageListCell";
constexpr const char* kMessageShownKey = "galleryList_message_complate";
// A list answer is small; a picture is bounded by the network's own download limit.
constexpr double kListTimeout = 30;

std::string urlOf(const Json& record, const char* key) {
    return json::stringFromValue(json::get(record, key)).value_or("");
}

long versionOf(const Json& record) {
    return static_cast<long>(json::integerFromValue(json::get(record, "version")));
}

}  // namespace

GalleryListViewController::GalleryListViewController(PointsPorts ports)
    : ports_(std::move(ports)), wallPaperInfo_(std::make_unique<Json>(Json::array())) {}
GalleryListViewController::~GalleryListViewController() {
    if (queue_)
        queue_->cancelAllOperations();
}

std::optional<Json> GalleryListViewController::storedWallPaperInfo() {
    return StoredWallpaperList::read();
}

std::optional<std::string> GalleryListViewController::cachePathOfRecord(const Json& record,
                                                                        const char* key) {
    std::string url = urlOf(record, key);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return std::nullopt;
    std::string path = url.substr(url.find("//") + 2);
    path = path.substr(0, path.find_first_of("?#"));
    const auto slash = path.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    std::string name = path.substr(path.rfind('/') + 1);
    // One plain file name in its folder, whatever the service sends.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    const bool thumbnail = std::string_view(key) == "imageUrlSmall";
    return (foundation::Sandbox::caches() / (thumbnail ? "gallery_thumb" : "gallery") / name)
        .string();
}

bool GalleryListViewController::checkDataWithPath(const std::string& path,
                                                  const std::string& WithFileName) {
    const std::filesystem::path folder(path);
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) &&
           std::filesystem::is_regular_file(folder / WithFileName, ec);
}

bool GalleryListViewController::storeData(const std::string& data, const std::string& path,
                                          const std::string& fileName) {
    const std::filesystem::path folder(path);
    if (!foundation::FileManager::createDirectoryAtPath(folder, true))
        return false;
    return foundation::FileManager::writeToFile(std::string_view(data), folder / fileName, true);
}

void GalleryListViewController::loadView() {
    BaseViewController::loadView();
    tableView_ = std::make_shared<ui::TableView>();
    tableView_->setFrame(view()->bounds());
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    tableView_->setBackgroundColor(graphics::Color::white());
    view()->addSubview(tableView_);
}

void GalleryListViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    nowFront_ = false;
    // Back when pushed, close when presented: either way through tapCloseBtn, which stamps.
    setCloseButton();
    auto tabs = MainTabNavigation::of(*this) ? tabBarController() : nullptr;
    if (tabs && tabs->tabBar() && !tabs->tabBar()->isHidden()) {
        tableView_->setContentInset({0, 0, 49, 0});
        tableView_->setScrollIndicatorInsets({0, 0, 49, 0});
    }
    thumbList_.clear();
    releaseNum_ =
        static_cast<long>(foundation::UserDefaults::standard().integerForKey("release_num"));
    queue_ = std::make_shared<foundation::OperationQueue>("gallery list");
    queue_->setMaxConcurrentOperationCount(1);
    auto stored = storedWallPaperInfo();
    oldWallPaperInfo_ = stored ? std::make_unique<Json>(std::move(*stored)) : nullptr;
    updateWallPapersInfo();
    if (oldWallPaperInfo_)
        *wallPaperInfo_ = *oldWallPaperInfo_;
    tableView_->setDataSource(self<GalleryListViewController>());
    tableView_->setDelegate(self<GalleryListViewController>());
    makeThumbData();
    // Held as the screen's own title, so that it shows in the white title label every pink
    // bar has rather than in the bar's plain black one.
    ui::ViewController::setTitle(foundation::localizedString("ETC_OFFICIAL_STANDBY_SCREEN"));
}

void GalleryListViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    // Below the bars, ten points short of the bottom.
    ui::Rect frame = LRVUtilities::boundsBelowTopBars(*this);
    frame.size.height -= 10;
    tableView_->setFrame(frame);
}

void GalleryListViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    foundation::UserDefaults::standard().setInteger(0, "badge_num");
    auto tabs = MainTabNavigation::of(*this);
    if (tabs) {
        tabs->setEtcBadge();
        if (auto bar = tabBarController()->tabBar(); hiddenTabBar() && bar)
            bar->setHidden(true);
    }
    nowFront_ = true;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    ports_.usageLog->stamp(UsageEvent::WallpapersShown, Json());
}

void GalleryListViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    nowFront_ = false;
}

void GalleryListViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.usageLog->stamp(UsageEvent::WallpapersBackTapped, Json());
    BaseViewController::tapCloseBtn(sender);
}

void GalleryListViewController::makeThumbData() {
    std::vector<std::string> files;
    for (const Json& record : *wallPaperInfo_) {
        if (auto path = cachePathOfRecord(record, "imageUrlSmall"))
            files.push_back(*path);
    }
    std::weak_ptr<GalleryListViewController> weak = self<GalleryListViewController>();
    foundation::dispatch::global([weak, files] {
        std::vector<std::pair<std::string, graphics::Image>> decoded;
        for (const auto& file : files) {
            if (auto image = graphics::decodeImageFile(file))
                decoded.emplace_back(file, std::move(*image));
        }
        foundation::dispatch::main([weak, decoded = std::move(decoded)] {
            auto screen = weak.lock();
            if (!screen)
                return;
            for (const auto& [file, image] : decoded)
                screen->thumbList_[file] = image;
            screen->tableView_->reloadData();
        });
    });
}

void GalleryListViewController::updateWallPapersInfo() {
    net::URLRequest request(APIManager::URLForPath("/wallpapers/get/v1"), kListTimeout);
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    std::weak_ptr<GalleryListViewController> weak = self<GalleryListViewController>();
    auto finished = [weak, system = ports_.system] {
        system->activityEnded();
        if (auto screen = weak.lock())
            screen->setWallPaperInfo();
    };
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [weak, finished](const net::URLRequest&, const net::HTTPURLResponse&, const Json& JSON) {
            auto screen = weak.lock();
            const Json* list = json::get(JSON, "wallpapers");
            if (screen && json::stringFromValue(json::get(JSON, "status")) == "1" && list &&
                list->is_array()) {
                screen->neoWallPaperInfo_ = std::make_unique<Json>(*list);
                auto& defaults = foundation::UserDefaults::standard();
                defaults.setObject(foundation::UserDefaults::dataValue(
                                       foundation::KeyedArchiver::archivedDataWithRootObject(
                                           foundation::ArchiveValue::fromJson(*list))),
                                   "wallpapers");
                defaults.setInteger(json::integerFromValue(json::get(JSON, "count")),
                                    "wallpapers_count");
                defaults.synchronize();
            }
            finished();
        },
        [finished](const net::URLRequest&, const net::HTTPURLResponse*, const foundation::Error&,
                   const Json&) { finished(); });
    ports_.system->activityBegan();
    updating_ = true;
    queue_->addOperation(operation);
}

void GalleryListViewController::setWallPaperInfo() {
    if (!oldWallPaperInfo_ && !neoWallPaperInfo_)
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("PROGRESS_ERROR_LOADING_WP_INFO"));
    if (neoWallPaperInfo_)
        *wallPaperInfo_ = *neoWallPaperInfo_;
    else if (oldWallPaperInfo_)
        *wallPaperInfo_ = *oldWallPaperInfo_;
    updateWallPapers();
}

long GalleryListViewController::wallpaperCount() const {
    return static_cast<long>(wallPaperInfo_->size());
}

void GalleryListViewController::updateWallPapers() {
    ports_.system->activityBegan();
    errorCount_ = 0;
    updating_ = true;
    for (std::size_t i = 0; i < wallPaperInfo_->size(); ++i) {
        const Json& record = (*wallPaperInfo_)[i];
        auto path = cachePathOfRecord(record, "imageUrlSmall");
        if (!path) {
            ++errorCount_;
            continue;
        }
        const bool present = std::filesystem::exists(*path);
        const bool raised = oldWallPaperInfo_ && neoWallPaperInfo_ &&
                            i < oldWallPaperInfo_->size() &&
                            versionOf((*oldWallPaperInfo_)[i]) < versionOf(record);
        if (!present || raised)
            fetch(record, "imageUrlSmall", true);
        else if (!thumbList_.count(*path))
            fetch(record, nullptr, true);  // decode the file already there
    }
    if (pendingDownloads_ == 0)
        downloadDone(true, false);
}

// One picture of the cache pass: downloaded (or, without a key, read from its file),
// checked to be a picture and written off the main thread; its thumbnail decoded.
void GalleryListViewController::fetch(const Json& record, const char* key, bool thumbnail) {
    ++pendingDownloads_;
    std::weak_ptr<GalleryListViewController> weak = self<GalleryListViewController>();
    const char* fileKey = thumbnail ? "imageUrlSmall" : "imageUrl";
    const std::filesystem::path path = *cachePathOfRecord(record, fileKey);
    auto store = [weak, path, thumbnail](std::optional<std::string> data) {
        foundation::dispatch::global([weak, path, thumbnail, data = std::move(data)] {
            std::optional<graphics::Image> image;
            bool failed = false;
            if (data) {
                image = graphics::decodeImage(std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
                failed = !image ||
                         !storeData(*data, path.parent_path().string(), path.filename().string());
            } else {
                image = graphics::decodeImageFile(path);
                failed = !image;
            }
            foundation::dispatch::main([weak, path, thumbnail, failed, image = std::move(image)] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (thumbnail && image && !failed)
                    screen->thumbList_[path.string()] = *image;
                screen->downloadDone(thumbnail, failed);
            });
        });
    };
    if (!key) {
        store(std::nullopt);
        return;
    }
    auto operation = net::HTTPRequestOperation::make(net::URLRequest(urlOf(record, key)));
    operation->setCompletionBlockWithSuccess(
        [store](net::HTTPRequestOperation& done) { store(done.responseData()); },
        [weak, thumbnail](net::HTTPRequestOperation&, const foundation::Error&) {
            if (auto screen = weak.lock())
                screen->downloadDone(thumbnail, true);
        });
    operation->start();
}

void GalleryListViewController::downloadDone(bool thumbnailPhase, bool failed) {
    if (failed)
        ++errorCount_;
    if (pendingDownloads_ > 0)
        --pendingDownloads_;
    if (pendingDownloads_ > 0)
        return;
    if (thumbnailPhase) {
        tableView_->reloadData();
        startFullImages();
    } else {
        finishPass();
    }
}

void GalleryListViewController::startFullImages() {
    for (std::size_t i = 0; i < wallPaperInfo_->size(); ++i) {
        const Json& record = (*wallPaperInfo_)[i];
        auto path = cachePathOfRecord(record, "imageUrl");
        if (!path) {
            ++errorCount_;
            continue;
        }
        const bool raised = oldWallPaperInfo_ && neoWallPaperInfo_ &&
                            i < oldWallPaperInfo_->size() &&
                            versionOf((*oldWallPaperInfo_)[i]) < versionOf(record);
        if (!std::filesystem::exists(*path) || raised)
            fetch(record, "imageUrl", false);
    }
    if (pendingDownloads_ == 0)
        finishPass();
}

void GalleryListViewController::finishPass() {
    auto& defaults = foundation::UserDefaults::standard();
    if (errorCount_ == 0) {
        if (nowFront_ && !defaults.boolForKey(kMessageShownKey)) {
            ui::ProgressOverlay::showSuccessWithStatus(
                foundation::localizedString("PROGRESS_COMPLATE_DOWNLOAD_WP"));
            defaults.setBool(true, kMessageShownKey);
            defaults.synchronize();
        }
    } else {
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("PROGRESS_ERROR_DOWNLOAD_WP"));
    }
    ports_.system->activityEnded();
    updating_ = false;
}

long GalleryListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return (wallpaperCount() + GalleryCell::kSlots - 1) / GalleryCell::kSlots;
}

std::shared_ptr<ui::View> GalleryListViewController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                     long) {
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 10});
    header->setBackgroundColor(graphics::Color::white());
    return header;
}

std::shared_ptr<ui::TableViewCell> GalleryListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long first = indexPath.row * GalleryCell::kSlots;
    std::shared_ptr<GalleryCell> cell;
    // Only rows that are wholly unlocked are shared: a locked slot's marks differ.
    if (releaseNum_ >= first + GalleryCell::kSlots)
        cell = std::dynamic_pointer_cast<GalleryCell>(
            tableView.dequeueReusableCellWithIdentifier(kListCellIdentifier));
    if (!cell)
        cell = std::make_shared<GalleryCell>(ui::TableViewCellStyle::Default, kListCellIdentifier);
    for (int k = 0; k < GalleryCell::kSlots; ++k) {
        cell->btn(k)->setBackgroundImage(graphics::Image(), ui::ControlStateNormal);
        cell->neoImageView(k)->setImage(graphics::Image());
        cell->label(k)->setText(std::string());
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const long end = std::min(first + GalleryCell::kSlots, wallpaperCount());
    for (long m = first; m < end; ++m) {
        const int k = static_cast<int>(m % GalleryCell::kSlots);
        const Json& record = (*wallPaperInfo_)[static_cast<std::size_t>(m)];
        auto button = cell->btn(k);
        button->removeTarget(this, ui::ControlEventTouchUpInside);
        button->setTag(m);
        auto path = cachePathOfRecord(record, "imageUrlSmall");
        const std::filesystem::path file = path ? *path : std::string();
        const bool unlocked =
            m < releaseNum_ && path &&
            checkDataWithPath(file.parent_path().string(), file.filename().string());
        auto name = json::stringFromValue(json::get(record, "name"));
        if (unlocked) {
            button->addTarget(this, &GalleryListViewController::tapImageBtn,
                              ui::ControlEventTouchUpInside);
            auto found = thumbList_.find(*path);
            button->setBackgroundImage(
                found != thumbList_.end() ? found->second : graphics::Image::named("img_09.png"),
                ui::ControlStateNormal);
            button->setAccessibilityLabel(name.value_or("") + " wallpaper");
        } else {
            button->addTarget(this, &GalleryListViewController::tapImageBtnLock,
                              ui::ControlEventTouchUpInside);
            button->setBackgroundImage(graphics::Image::named("img_09.png"),
                                       ui::ControlStateNormal);
            if (json::integerFromValue(json::get(record, "newFlg")) == 1)
                cell->neoImageView(k)->setImage(graphics::Image::named("icon_new.png"));
            button->setAccessibilityLabel("Locked " + name.value_or("") + " wallpaper");
        }
        cell->label(k)->setText(name);
        cell->label(k)->setHidden(false);
    }
    for (long m = end; m < first + GalleryCell::kSlots; ++m)
        cell->label(static_cast<int>(m % GalleryCell::kSlots))->setHidden(true);
    return cell;
}

void GalleryListViewController::tapImageBtn(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    auto detail = storyboard
                      ? storyboard->instantiateViewControllerWithIdentifier(kDetailIdentifier)
                      : nullptr;
    auto navigation = navigationController();
    if (!detail || !navigation ||
        !ScreenHandOver::give(*detail, GalleryPageHandOver{.pageIndex = sender->tag(),
                                                           .hiddenTabBar = hiddenTabBar()}))
        return;
    navigation->pushViewController(detail, true);
    ports_.usageLog->stamp(UsageEvent::WallpaperChosen,
                           Json{{"paper_id", std::to_string(sender->tag())}, {"open_flg", "1"}});
}

void GalleryListViewController::tapImageBtnLock(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_EXPLANATION_TAP_SECRET"));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
    ports_.usageLog->stamp(UsageEvent::WallpaperChosen,
                           Json{{"paper_id", std::to_string(sender->tag())}, {"open_flg", "0"}});
}
