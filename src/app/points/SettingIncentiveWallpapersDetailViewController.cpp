/*
 * Runs a full-size pager over the unlocked wallpapers of one group and saves the chosen one to the
 * photo album. The list is read on each appearance, and the table's rows run opposite to it, so
 * rows and page indexes must be converted. The table scrolls inside a holder turned by a quarter,
 * and the pictures are turned back in their cells. A save disables the button, gets the picture,
 * hands it to the album port and waits for a delegate callback, which enables the button again.
 */
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/points/SettingIncentiveWallpapersDetailViewCell.h"
#include "app/points/WallpaperPager.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace json = foundation::json;

namespace {

constexpr const char* kDetailCellIdentifier = "ImageCell";

}  // namespace

// Starting from an empty array lets pageCount answer 0 before the first appearance has read the
// group.
SettingIncentiveWallpapersDetailViewController::SettingIncentiveWallpapersDetailViewController(
    PointsPorts ports)
    : ports_(std::move(ports)), wgData_(std::make_unique<Json>(Json::array())) {}

SettingIncentiveWallpapersDetailViewController::~SettingIncentiveWallpapersDetailViewController() =
    default;

long SettingIncentiveWallpapersDetailViewController::pageCount() const {
    return static_cast<long>(wgData_->size());
}

void SettingIncentiveWallpapersDetailViewController::loadView() {
    SNSBaseViewController::loadView();
    auto pager = WallpaperPager::addTo(*view());
    auto holder = pager.holder;
    auto table = pager.table;
    auto save = pager.saveButton;
    bgView_ = holder;
    wallpapersTable_ = table;
    saveButton_ = save;
}

void SettingIncentiveWallpapersDetailViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    localized();
    pageIndex_ = 0;
    auto save = saveButton();
    if (save) {
        WallpaperPager::placeSaveButton(*save, ui::Screen::mainScreen().bounds().height(), true);
        save->addTarget(this, &SettingIncentiveWallpapersDetailViewController::tapSave,
                        ui::ControlEventTouchUpInside);
        save->setAccessibilityLabel(foundation::localizedString("LABEL_TEXT_SAVE_WALLPAPER"));
    }
    std::weak_ptr<SettingIncentiveWallpapersDetailViewController> weak =
        self<SettingIncentiveWallpapersDetailViewController>();
    // The swipe handler is stored with the view this screen owns, so a strong pointer in it would
    // keep the screen alive in a cycle.
    WallpaperPager::addEdgeSwipe(*view(), [weak] {
        if (auto screen = weak.lock())
            screen->tapCloseBtn(nullptr);
    });
    // The table pages vertically; turned a quarter it pages sideways.
    if (auto holder = bgView())
        WallpaperPager::turn(*holder);
    if (auto table = wallpapersTable()) {
        table->setPagingEnabled(true);
        table->setDataSource(self<SettingIncentiveWallpapersDetailViewController>());
        table->setDelegate(self<SettingIncentiveWallpapersDetailViewController>());
    }
}

void SettingIncentiveWallpapersDetailViewController::localized() {
    if (auto save = saveButton())
        save->setTitle(foundation::localizedString("LABEL_TEXT_SAVE_WALLPAPER"),
                       ui::ControlStateNormal);
}

// Reads the list anew each time, so wallpapers unlocked since the last visit appear. When the port
// has none, the list becomes empty, and p stays 0.
void SettingIncentiveWallpapersDetailViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    *wgData_ = ports_.wallpapers->wallpapers(wgIdentifier_, true).value_or(Json::array());
    // A wallpaper no longer among the completed ones opens the first page.
    long p = 0;
    // The first match wins if an identifier occurs twice. The result is an index into wgData_ and
    // not a table row.
    for (long i = 0; i < pageCount(); ++i) {
        if (json::integerFromValue(json::get((*wgData_)[static_cast<std::size_t>(i)],
                                             "widentifier")) == wIdentifier_) {
            p = i;
            break;
        }
    }
    auto table = wallpapersTable();
    if (!table)
        return;
    // The table has to know the new number of rows before it is moved to a page.
    table->reloadData();
    if (pageCount() > 0)
        showPage(*table, p);
    pageIndex_ = p;
}

// Gives a reused or new cell for the row, clears it, and then starts loading the wallpaper that
// belongs there.
std::shared_ptr<ui::TableViewCell>
SettingIncentiveWallpapersDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kDetailCellIdentifier));
    if (!cell) {
        cell = std::make_shared<SettingIncentiveWallpapersDetailViewCell>(
            ui::TableViewCellStyle::Default, kDetailCellIdentifier, ports_.images);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Removes the picture of the page the cell showed before. It must come before the load, which
    // may set a kept picture at once that this would wipe out.
    cell->detailImageView()->setImage(graphics::Image());
    // Rows run backwards through the list: with 5 wallpapers, row 0 shows index 4 and row 4 shows
    // index 0. Code that turns a page into a row needs the same formula.
    const long index = pageCount() - 1 - indexPath.row;
    std::optional<std::string> url;
    // A row outside the list, possible if the list shrinks before the table reloads, leaves the
    // address unset.
    if (index >= 0 && index < pageCount())
        url = json::stringFromValue(
            json::get((*wgData_)[static_cast<std::size_t>(index)], "wimageUrl"));
    cell->setWallpapersWithImageUrl(url, indexPath);
    // Turns the picture a quarter against the holder's turn so that it stands upright. Setting a
    // fixed rotation, and not adding to the old one, keeps reused cells from turning further each
    // time.
    cell->detailImageView()->setTransform(ui::AffineTransform::makeRotation(-std::numbers::pi / 2));
    return cell;
}

// Saves the wallpaper at pageIndex_. The button stays disabled from here until the save ends, so a
// second tap cannot start another save meanwhile.
void SettingIncentiveWallpapersDetailViewController::tapSave(const std::shared_ptr<ui::Object>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    if (auto save = saveButton())
        save->setEnabled(false);
    // With an empty list pageIndex_ is 0 and pageCount is 0, so the save ends here with the
    // no-image message.
    if (pageIndex_ < 0 || pageIndex_ >= pageCount()) {
        endSaveWithError(foundation::localizedString("INCENTIVE_WALLPAPER_SAVE_NO_IMAGE"));
        return;
    }
    // Copied, because the list may be read again before the download ends; the stamp then still
    // names the wallpaper that was tapped.
    const Json wallpaper = (*wgData_)[static_cast<std::size_t>(pageIndex_)];
    auto url = json::stringFromValue(json::get(wallpaper, "wimageUrl"));
    if (!url || url->empty()) {
        endSaveWithError(foundation::localizedString("INCENTIVE_WALLPAPER_SAVE_NO_IMAGE"));
        return;
    }
    std::weak_ptr<SettingIncentiveWallpapersDetailViewController> weak =
        self<SettingIncentiveWallpapersDetailViewController>();
    auto cached =
        ports_.images->image(url, [weak, wallpaper](PointsPorts::Images::ImagePtr image,
                                                    const std::optional<foundation::Error>& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // An answer with neither picture nor error also counts as a failure and is reported
            // with the code -1.
            if (error || !image) {
                screen->endSaveWithError(ErrorManager::getErrorMessage(
                    ErrorManager::getErrorCode(error.value_or(foundation::Error("Lirvane", -1)))));
                return;
            }
            screen->saveImage(*image, wallpaper);
        });
    // A kept picture is returned directly and a downloaded one comes through the callback; both go
    // on to saveImage.
    if (cached)
        saveImage(*cached, wallpaper);
}

// Takes over the album port's single delegate before saving, so that the answer comes to this
// screen. The usage stamp is sent when the save is started and does not wait for its outcome.
void SettingIncentiveWallpapersDetailViewController::saveImage(const graphics::Image& image,
                                                               const Json& wallpaper) {
    auto& albums = *ports_.albums;
    albums.setDelegate(self<SettingIncentiveWallpapersDetailViewController>());
    albums.saveImage(image);
    // A wallpaper without an identifier is stamped with a null value, and the key stays in place.
    const Json* identifier = json::get(wallpaper, "widentifier");
    ports_.usageLog->stamp(UsageEvent::CelebrityWallpaperSaveTapped,
                           Json{{"save_celeb_paper_id", identifier ? *identifier : Json()}});
}

// Gives the delegate up only while it is still this screen, so another screen that has taken it
// since keeps receiving its answers.
void SettingIncentiveWallpapersDetailViewController::releaseAlbumDelegate() {
    auto& albums = *ports_.albums;
    if (albums.delegate().get() == this)
        albums.setDelegate(nullptr);
}

// Ends a good save: the delegate is released, the progress overlay goes away before the alert is
// shown, and the button works again.
void SettingIncentiveWallpapersDetailViewController::succeedToSaveImageToAlbumLibraryWithURL(
    const std::string&) {
    releaseAlbumDelegate();
    ui::ProgressOverlay::dismiss();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_SAVE_WALLPAPER"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
    if (auto save = saveButton())
        save->setEnabled(true);
}

void SettingIncentiveWallpapersDetailViewController::accessAlbumLibraryDenied() {
    releaseAlbumDelegate();
    endSaveWithError(foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO"));
}

// Any failure to save shows the same message as refused photo access; the error's details are not
// used.
void SettingIncentiveWallpapersDetailViewController::failedToSaveImageToAlbumLibraryWithError(
    const foundation::Error&) {
    releaseAlbumDelegate();
    endSaveWithError(foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO"));
}

// The common end of a failed save. The message replaces the progress overlay, and the button is
// enabled again so the member can retry. It does not touch the album delegate, so callers that set
// one release it first.
void SettingIncentiveWallpapersDetailViewController::endSaveWithError(const std::string& message) {
    ui::ProgressOverlay::showErrorWithStatus(message);
    if (auto save = saveButton())
        save->setEnabled(true);
}
