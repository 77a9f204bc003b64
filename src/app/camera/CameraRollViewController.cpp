#include "app/camera/CameraRollViewController.h"

#include <algorithm>

#include "app/camera/AlbumImageScrollView.h"
#include "app/camera/AlbumListTableViewCell.h"
#include "app/camera/AlbumPictureListTableViewCell.h"
#include "app/camera/AlbumPictureTitleTableViewCell.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using graphics::Color;
using ui::Rect;

// Geometry of the scene on a 568-point screen.
constexpr double kContentHeight = 426;  // the photo area; its square lies in the middle
constexpr double kRollTop = 126;        // the roll's raised position
constexpr double kGrabHeight = 30;
constexpr double kRollShortScreenLift = 88;
constexpr double kTitleRowHeight = 44;

std::shared_ptr<media::AssetsLibrary> currentLibrary() {
    return LRVAlbumLibraryManager::sharedManager().library();
}

void stampRoll(bool raised) {
    UserLogManager::sharedManager().stamp(UsageEvent::CameraRollToggled,
                                          Json{{"cameraroll_onoff", raised ? "1" : "0"}});
}

void setHeight(ui::View& view, double height) {
    Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

}  // namespace

void CameraRollViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier,
                                  [] { return std::make_shared<CameraRollViewController>(); });
}

std::shared_ptr<CameraRollViewController> CameraRollViewController::instantiateFromStoryboard() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<CameraRollViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(kIdentifier))
                      : nullptr;
}

std::shared_ptr<CameraRollViewController> CameraRollViewController::selfPointer() {
    return self<CameraRollViewController>();
}

// MARK: - Set-up

void CameraRollViewController::loadSceneViews() {
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    auto root = view();
    root->setBackgroundColor(Color::black());

    contentView_ = std::make_shared<ui::View>(Rect(0, 0, 320, kContentHeight));
    contentView_->setClipsToBounds(true);
    root->addSubview(contentView_);
    mainImageScrollView_ = std::make_shared<AlbumImageScrollView>(Rect(0, 0, 320, kContentHeight));
    mainImageScrollView_->setScrollEnabled(false);
    mainImageScrollView_->setShowsHorizontalScrollIndicator(false);
    mainImageScrollView_->setShowsVerticalScrollIndicator(false);
    mainImageScrollView_->setMinimumZoomScale(1);
    mainImageScrollView_->setMaximumZoomScale(4);
    auto imageView = std::make_shared<ui::ImageView>();
    mainImageScrollView_->addSubview(imageView);
    mainImageScrollView_->setImageView(imageView);
    contentView_->addSubview(mainImageScrollView_);
    squareBlackGlass_ = std::make_shared<ui::View>(Rect(0, 0, 320, kContentHeight));
    squareBlackGlass_->setUserInteractionEnabled(false);
    for (const Rect& band : {Rect(0, 0, 320, 53), Rect(0, 373, 320, 53)}) {
        auto glass = std::make_shared<ui::View>(band);
        glass->setBackgroundColor(Color::rgb255(0, 0, 0, 0.6));
        squareBlackGlass_->addSubview(glass);
    }
    squareBlackGlass_->setHidden(true);
    contentView_->addSubview(squareBlackGlass_);
    overlayView_ = std::make_shared<ui::ImageView>(Rect(0, 53, 320, 320));
    overlayView_->setImage(graphics::Image::named("c_roll_crop_grid_11.png"));
    overlayView_->setHidden(true);
    contentView_->addSubview(overlayView_);

    // Browsing: the bar with the camera and select buttons, and the roll.
    leftTopView_ = std::make_shared<ui::View>(Rect(0, 0, 320, 568));
    root->addSubview(leftTopView_);
    auto topBar = std::make_shared<ui::View>(Rect(0, 0, 320, 44));
    topBar->setBackgroundColor(Color::rgb255(0, 0, 0, 0.6));
    leftTopView_->addSubview(topBar);
    cameraBtn_ = std::make_shared<ui::Button>(Rect(6, 4, 36, 36));
    cameraBtn_->setImage(graphics::Image::named("c_roll_btn_camera"), ui::ControlStateNormal);
    cameraBtn_->setAccessibilityLabel(std::string("Camera"));
    topBar->addSubview(cameraBtn_);
    selectBtn_ = std::make_shared<ui::Button>(Rect(255, 7, 60, 30));
    topBar->addSubview(selectBtn_);

    leftRockView_ = std::make_shared<ui::View>(Rect(0, 44, 320, 524));
    leftRockView_->setBackgroundColor(Color::black());
    auto rockBtn = std::make_shared<ui::Button>(Rect(0, 0, 320, 524));
    rockBtn->setAccessibilityLabel(std::string("Lower the roll"));
    rockBtn->addTarget(this, &CameraRollViewController::tapRockBtn, ui::ControlEventTouchUpInside);
    leftRockView_->addSubview(rockBtn);
    leftTopView_->addSubview(leftRockView_);

    cameraRollView_ = std::make_shared<ui::View>(Rect(0, kRollTop, 320, 568 - kRollTop));
    cameraRollView_->setBackgroundColor(Color::rgb255(20, 20, 24));
    leftTopView_->addSubview(cameraRollView_);
    pickerView_ = std::make_shared<ui::View>(Rect(0, 0, 320, kGrabHeight));
    pickerView_->setBackgroundColor(Color::rgb255(34, 34, 40));
    pickerView_->setAccessibilityLabel(std::string("Roll handle"));
    auto handle = std::make_shared<ui::ImageView>(Rect(130, 5, 60, 20));
    handle->setImage(graphics::Image::named("c_roll_picker"));
    pickerView_->addSubview(handle);
    cameraRollView_->addSubview(pickerView_);
    const double listHeight = 568 - kRollTop - kGrabHeight;
    rollScrollView_ = std::make_shared<ui::ScrollView>(Rect(0, kGrabHeight, 320, listHeight));
    rollScrollView_->setContentSize({640, listHeight});
    rollScrollView_->setPagingEnabled(true);
    rollScrollView_->setScrollEnabled(false);
    cameraRollView_->addSubview(rollScrollView_);
    albumTableView_ =
        std::make_shared<ui::TableView>(Rect(0, 0, 320, listHeight), ui::TableViewStyle::Plain);
    pictureTableView_ =
        std::make_shared<ui::TableView>(Rect(320, 0, 320, listHeight), ui::TableViewStyle::Plain);
    for (const auto& table : {albumTableView_, pictureTableView_}) {
        table->setBackgroundColor(Color::rgb255(20, 20, 24));
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        rollScrollView_->addSubview(table);
    }
    albumTableView_->registerClass<AlbumListTableViewCell>(AlbumListTableViewCell::kIdentifier);
    pictureTableView_->registerClass<AlbumPictureTitleTableViewCell>(
        AlbumPictureTitleTableViewCell::kIdentifier);
    pictureTableView_->registerClass<AlbumPictureListTableViewCell>(
        AlbumPictureListTableViewCell::kIdentifier);

    // Cropping: the bar with the library and complete buttons, the zoom and the turn.
    rightTopView_ = std::make_shared<ui::View>(Rect(320, 0, 320, 44));
    rightTopView_->setBackgroundColor(Color::rgb255(0, 0, 0, 0.6));
    root->addSubview(rightTopView_);
    libraryBtn_ = std::make_shared<ui::Button>(Rect(6, 7, 84, 30));
    libraryBtn_->setTitleColor(Color::white(), ui::ControlStateNormal);
    rightTopView_->addSubview(libraryBtn_);
    completeBtn_ = std::make_shared<ui::Button>(Rect(255, 7, 60, 30));
    rightTopView_->addSubview(completeBtn_);
    rightZoomView_ = std::make_shared<ui::View>(Rect(320, screenHeight - 142, 320, 50));
    root->addSubview(rightZoomView_);
    zoomSlider_ = std::make_shared<ui::Slider>(Rect(30, 10, 260, 30));
    zoomSlider_->setMinimumValue(1);
    zoomSlider_->setMaximumValue(4);
    zoomSlider_->setAccessibilityLabel(std::string("Zoom"));
    rightZoomView_->addSubview(zoomSlider_);
    rightBottomView_ = std::make_shared<ui::View>(Rect(320, screenHeight - 92, 320, 92));
    root->addSubview(rightBottomView_);
    rotateBtn_ = std::make_shared<ui::Button>(Rect(0, 24, 44, 44));
    rotateBtn_->setImage(graphics::Image::named("c_roll_btn_rotate"), ui::ControlStateNormal);
    rotateBtn_->setAccessibilityLabel(std::string("Rotate"));
    rightBottomView_->addSubview(rotateBtn_);
    aspect11Btn_ = std::make_shared<ui::Button>(Rect(10, 31, 50, 30));
    aspect34Btn_ = std::make_shared<ui::Button>(Rect(64, 31, 50, 30));
    aspect43Btn_ = std::make_shared<ui::Button>(Rect(118, 31, 50, 30));
    for (const auto& button : {aspect11Btn_, aspect34Btn_, aspect43Btn_})
        rightBottomView_->addSubview(button);

    const unsigned up = ui::ControlEventTouchUpInside;
    cameraBtn_->addTarget(this, &CameraRollViewController::tapCameraBtn, up);
    selectBtn_->addTarget(this, &CameraRollViewController::tapSelectBtn, up);
    libraryBtn_->addTarget(this, &CameraRollViewController::tapLibraryBtn, up);
    completeBtn_->addTarget(this, &CameraRollViewController::tapCompleteBtn, up);
    rotateBtn_->addTarget(this, &CameraRollViewController::tapRotateBtn, up);
    aspect11Btn_->addTarget(this, &CameraRollViewController::tapAspect11Btn, up);
    aspect34Btn_->addTarget(this, &CameraRollViewController::tapAspect34Btn, up);
    aspect43Btn_->addTarget(this, &CameraRollViewController::tapAspect43Btn, up);
}

void CameraRollViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    loadSceneViews();
    auto root = view();

    // 1. Titles.
    const auto selectTitle = foundation::localizedString("CAMERA_ROLL_SELECT_BTN");
    const auto buttonBase = graphics::Image::named("c_roll_btn_base");
    for (const auto& button : {selectBtn_, completeBtn_}) {
        button->setBackgroundImage(buttonBase, ui::ControlStateNormal);
        button->setTitleColor(Color::white(), ui::ControlStateNormal);
        button->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
        BgImageResizable::setTitle(*button, selectTitle, ui::ControlStateNormal, {5, 5, 5, 5},
                                   button->frame().size);
        Rect frame = button->frame();
        frame.origin.x = root->bounds().width() - 5 - frame.width();
        button->setFrame(frame);
    }
    libraryBtn_->setTitle(foundation::localizedString("CAMERA_ROLL_LIBRARY_BTN"),
                          ui::ControlStateNormal);

    // 2. Square crop only: the aspect buttons stay hidden.
    rotateValue_ = 0;
    type_ = 0;
    aspect11Btn_->setImage(graphics::Image::named("c_roll_crop_btn_11_ON.png"),
                           ui::ControlStateNormal);
    aspect34Btn_->setImage(graphics::Image::named("c_roll_crop_btn_34_OFF.png"),
                           ui::ControlStateNormal);
    aspect43Btn_->setImage(graphics::Image::named("c_roll_crop_btn_43_OFF.png"),
                           ui::ControlStateNormal);
    for (const auto& button : {aspect11Btn_, aspect34Btn_, aspect43Btn_})
        button->setHidden(true);

    // 3. The turn button and the zoom slider.
    ui::Point centre = rotateBtn_->center();
    centre.x = rightBottomView_->bounds().width() / 2;
    rotateBtn_->setCenter(centre);
    zoomSlider_->setThumbImage(graphics::Image::named("c_roll_crop_bar_circle.png"),
                               ui::ControlStateNormal);
    const auto track = graphics::Image::named("c_roll_crop_bar.png").stretchableImage(8, 0);
    zoomSlider_->setMinimumTrackImage(track, ui::ControlStateNormal);
    zoomSlider_->setMaximumTrackImage(track, ui::ControlStateNormal);

    // 4. The roll's recognisers; both lists' data and delegate.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &CameraRollViewController::handleTapGesture);
    pickerView_->addGestureRecognizer(tap);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(this, &CameraRollViewController::handlePanGesture);
    pickerView_->addGestureRecognizer(pan);
    auto me = selfPointer();
    for (const auto& table : {albumTableView_, pictureTableView_}) {
        table->setDataSource(me);
        table->setDelegate(me);
    }
    // The photo zooms through its scroll view's delegate.
    mainImageScrollView_->setDelegate(me);

    // 5. Geometry for the screen.
    beginScrollPoint_ = beforeScrollOffset_ = currentScrollOffset_ = lastPanPoint_ = {0, 0};
    lastPanDirectUP_ = false;
    scrolling_ = false;
    scrollMoveSize_ = 300;
    if (ui::Screen::mainScreen().bounds().height() != 568) {
        Rect content = contentView_->frame();
        content.origin.y = (content.width() - content.height()) / 2;
        contentView_->setFrame(content);
        setHeight(*leftTopView_, leftTopView_->frame().height() - kRollShortScreenLift);
        setHeight(*rollScrollView_, rollScrollView_->frame().height() - kRollShortScreenLift);
        for (const auto& table : {albumTableView_, pictureTableView_})
            setHeight(*table, rollScrollView_->frame().height());
        scrollMoveSize_ -= kRollShortScreenLift;
    }

    // 6. The roll lowered.
    cameraRollViewPosTop_ = cameraRollView_->frame().y();
    cameraRollViewPosBottom_ = cameraRollViewPosTop_ + scrollMoveSize_;
    albumTableSizeMax_ = albumTableView_->frame().height();
    albumTableSizeMin_ = albumTableSizeMax_ - scrollMoveSize_;
    pictureTableSizeMax_ = pictureTableView_->frame().height();
    pictureTableSizeMin_ = pictureTableSizeMax_ - scrollMoveSize_;
    placeRoll(cameraRollViewPosBottom_, albumTableSizeMin_, pictureTableSizeMin_);
    leftRockView_->setAlpha(0);
    leftRockView_->setHidden(true);
    displayNow_ = 0;
    openCameraRoll();
}

void CameraRollViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    setNeedsStatusBarAppearanceUpdate();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    LRVAlbumLibraryManager::sharedManager().setDelegate(selfPointer());
    updateCameraRoll();
}

void CameraRollViewController::viewDidUnload() {
    BaseViewController::viewDidUnload();
    albumArray_.clear();
    pictureArray_.clear();
    selectedGroup_.reset();
    selectedGroupName_.reset();
    selectedFullImage_ = graphics::Image();
}

void CameraRollViewController::didReloadAssetsLibrary() {
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    foundation::dispatch::main([weak] {
        if (auto self = weak.lock())
            self->updateCameraRoll();
    });
}

void CameraRollViewController::tapCameraBtn(const std::shared_ptr<ui::Object>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// MARK: - Albums

std::vector<CameraRollViewController::AlbumEntry> CameraRollViewController::arrangeAlbums(
    std::vector<AlbumEntry> albums) {
    std::reverse(albums.begin(), albums.end());
    for (std::size_t i = 0; i < albums.size(); ++i) {
        if (albums[i].group.type == media::kPhotoGroupSavedPhotos) {
            if (i != 0)
                std::rotate(albums.begin(), albums.begin() + long(i), albums.begin() + long(i) + 1);
            break;
        }
    }
    for (std::size_t i = albums.size(); i-- > 0;) {
        if (albums[i].group.type == media::kPhotoGroupPhotoStream) {
            AlbumEntry stream = std::move(albums[i]);
            albums.erase(albums.begin() + long(i));
            albums.insert(albums.begin() + long(std::min<std::size_t>(1, albums.size())),
                          std::move(stream));
            break;
        }
    }
    return albums;
}

void CameraRollViewController::enumerateAlbums(std::function<void(Albums)> done) {
    auto library = currentLibrary();
    if (!library)
        return;
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    // Two readings may overlap (the first appearance starts both builds); each ends on
    // the main queue, where the photos of the chosen album are read at once, so either
    // order leaves the same lists.
    foundation::dispatch::global([weak, library, done = std::move(done)] {
        foundation::Error error;
        const auto groups = library->groups(media::kPhotoGroupAll, &error);
        // Without access nothing changes.
        if (!error.domain.empty())
            return;
        Albums albums;
        for (const auto& group : groups) {
            if (group.assetCount > 0)
                albums.push_back({group, group.name, {}});
        }
        albums = arrangeAlbums(std::move(albums));
        for (auto& album : albums) {
            const auto photos = library->assets(album.group);
            if (!photos.empty())
                album.thumb = library->thumbnail(photos.back()).value_or(graphics::Image());
        }
        foundation::dispatch::main([weak, done, albums = std::move(albums)]() mutable {
            if (weak.lock())
                done(std::move(albums));
        });
    });
}

CameraRollViewController::Photos CameraRollViewController::enumeratePhotos(
    const media::PhotoGroup& group) {
    auto library = currentLibrary();
    return library ? library->assets(group) : Photos();
}

void CameraRollViewController::openCameraRoll() {
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    enumerateAlbums([weak](Albums albums) {
        auto self = weak.lock();
        if (!self || albums.empty())
            return;
        self->albumArray_ = std::move(albums);
        self->albumTableView_->reloadData();
        self->selectedGroup_ = self->albumArray_.front().group;
        self->selectedGroupName_ = self->albumArray_.front().title;
        self->pictureArray_ = self->enumeratePhotos(*self->selectedGroup_);
        self->selectedImageIndex_ = long(self->pictureArray_.size()) - 1;
        self->rollViewToPictureList(false, true);
        if (self->displayNow_ == 1)
            self->tapLibraryBtn(nullptr);
    });
}

void CameraRollViewController::updateCameraRoll() {
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    enumerateAlbums([weak](Albums albums) {
        auto self = weak.lock();
        if (!self)
            return;
        if (albums.empty()) {
            self->albumArray_.clear();
            self->pictureArray_.clear();
            self->selectedGroup_.reset();
            self->selectedGroupName_.reset();
            self->selectedImageIndex_ = -1;
            self->albumTableView_->reloadData();
            self->pictureTableView_->reloadData();
            self->rollViewToAlbumList(false);
            return;
        }
        self->albumArray_ = std::move(albums);
        self->albumTableView_->reloadData();
        self->checkAlbum();
        // The photo on show is found again by its URL in the new list.
        const long index = self->selectedImageIndex_;
        std::optional<std::string> shown;
        if (index >= 0 && index < long(self->pictureArray_.size()))
            shown = self->pictureArray_[std::size_t(index)].url;
        auto photos = self->enumeratePhotos(*self->selectedGroup_);
        self->selectedImageIndex_ = -1;
        if (shown) {
            for (std::size_t i = 0; i < photos.size(); ++i) {
                if (photos[i].url == *shown) {
                    self->selectedImageIndex_ = long(i);
                    break;
                }
            }
        }
        self->pictureArray_ = std::move(photos);
        foundation::dispatch::main([weak] {
            if (auto screen = weak.lock()) {
                screen->albumTableView_->reloadData();
                screen->pictureTableView_->reloadData();
            }
        });
    });
}

void CameraRollViewController::checkAlbum() {
    for (const auto& entry : albumArray_) {
        if (selectedGroupName_ && entry.title == *selectedGroupName_) {
            selectedGroup_ = entry.group;
            return;
        }
    }
    if (albumArray_.empty())
        return;
    selectedGroup_ = albumArray_.front().group;
    selectedGroupName_ = albumArray_.front().title;
}

void CameraRollViewController::selectAlbum(const AlbumEntry& entry) {
    selectedGroup_ = entry.group;
    selectedGroupName_ = entry.title;
    pictureArray_ = enumeratePhotos(entry.group);
    selectedImageIndex_ = long(pictureArray_.size()) - 1;
    rollViewToPictureList(true, true);
}

// MARK: - Lists

long CameraRollViewController::numberOfSectionsInTableView(ui::TableView& table) {
    return &table == pictureTableView_.get() ? 2 : 1;
}

long CameraRollViewController::tableViewNumberOfRowsInSection(ui::TableView& table, long section) {
    if (&table == albumTableView_.get())
        return long(albumArray_.size());
    if (section == 0)
        return 1;
    return (long(pictureArray_.size()) + AlbumPictureListTableViewCell::kSlots - 1) /
           AlbumPictureListTableViewCell::kSlots;
}

double CameraRollViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& indexPath) {
    if (&table == albumTableView_.get())
        return AlbumListTableViewCell::kHeight;
    return indexPath.section == 0 ? AlbumPictureTitleTableViewCell::kHeight
                                  : AlbumPictureListTableViewCell::kHeight;
}

std::shared_ptr<ui::TableViewCell> CameraRollViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (&table == albumTableView_.get()) {
        auto cell = std::dynamic_pointer_cast<AlbumListTableViewCell>(
            table.dequeueReusableCellWithIdentifier(AlbumListTableViewCell::kIdentifier));
        const auto& entry = albumArray_.at(std::size_t(indexPath.row));
        cell->thumbImageView()->setImage(entry.thumb);
        cell->titleLabel()->setText(entry.title);
        cell->countLabel()->setText(foundation::format("%ld", long(entry.group.assetCount)));
        cell->setAccessibilityLabel(entry.title);
        return cell;
    }
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<AlbumPictureTitleTableViewCell>(
            table.dequeueReusableCellWithIdentifier(AlbumPictureTitleTableViewCell::kIdentifier));
        auto button = cell->albumBtn();
        button->setTitle(foundation::localizedString("CAMERA_ROLL_ALBUM_BTN"),
                         ui::ControlStateNormal);
        button->removeTarget(nullptr, ui::ControlEventAllEvents);
        button->addTarget(this, &CameraRollViewController::tapAlbumBtn,
                          ui::ControlEventTouchUpInside);
        cell->titleLabel()->setText(selectedGroupName_);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        table.dequeueReusableCellWithIdentifier(AlbumPictureListTableViewCell::kIdentifier));
    configurePictureCell(*cell, indexPath.row);
    return cell;
}

void CameraRollViewController::configurePictureCell(AlbumPictureListTableViewCell& cell, long row) {
    const auto pictures = cell.pictures();
    const auto marks = cell.selectedFrames();
    const auto buttons = cell.selectBtns();
    auto library = currentLibrary();
    const long count = long(pictureArray_.size());
    for (int slot = 0; slot < AlbumPictureListTableViewCell::kSlots; ++slot) {
        const long index = count - 1 - AlbumPictureListTableViewCell::kSlots * row - slot;
        buttons[slot]->removeTarget(nullptr, ui::ControlEventAllEvents);
        if (index < 0) {
            pictures[slot]->setImage(graphics::Image());
            marks[slot]->setHidden(true);
            buttons[slot]->setAccessibilityLabel(std::nullopt);
            continue;
        }
        const auto thumb = library ? library->thumbnail(pictureArray_[std::size_t(index)])
                                   : std::optional<graphics::Image>();
        pictures[slot]->setImage(thumb.value_or(graphics::Image()));
        buttons[slot]->setTag(index);
        buttons[slot]->setAccessibilityLabel(foundation::format("Photo %ld", count - index));
        buttons[slot]->addTarget(this, &CameraRollViewController::tapPictureSelectBtn,
                                 ui::ControlEventTouchUpInside);
        marks[slot]->setHidden(index != selectedImageIndex_);
    }
}

void CameraRollViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    if (&table != albumTableView_.get() || indexPath.row >= long(albumArray_.size()))
        return;
    const AlbumEntry entry = albumArray_[std::size_t(indexPath.row)];
    selectAlbum(entry);
    table.deselectRowAtIndexPath(indexPath, true);
}

void CameraRollViewController::tapAlbumBtn(const std::shared_ptr<ui::Object>&) {
    rollViewToAlbumList(true);
}

void CameraRollViewController::tapPictureSelectBtn(const std::shared_ptr<ui::Button>& sender) {
    if (!sender || sender->tag() < 0 || sender->tag() >= long(pictureArray_.size()))
        return;
    selectedImageIndex_ = sender->tag();
    pictureTableView_->reloadData();
    showPicture(pictureArray_[std::size_t(selectedImageIndex_)], true);
    rollViewToDownScroll();
}

// MARK: - The roll

void CameraRollViewController::rollViewToPictureList(bool animated, bool withUpdate) {
    if (withUpdate)
        pictureTableView_->reloadData();
    const long count = long(pictureArray_.size());
    if (count > AlbumPictureListTableViewCell::kSlots) {
        pictureTableView_->layoutIfNeeded();
        pictureTableView_->setContentOffset({0, kTitleRowHeight}, false);
    }
    if (selectedImageIndex_ >= 0 && selectedImageIndex_ < count)
        showPicture(pictureArray_[std::size_t(selectedImageIndex_)], false);
    rollScrollView_->setContentOffset({320, 0}, animated);
}

void CameraRollViewController::rollViewToAlbumList(bool animated) {
    rollScrollView_->setContentOffset({0, 0}, animated);
}

void CameraRollViewController::placeRoll(double y, double albumHeight, double pictureHeight) {
    Rect roll = cameraRollView_->frame();
    roll.origin.y = y;
    cameraRollView_->setFrame(roll);
    setHeight(*albumTableView_, albumHeight);
    setHeight(*pictureTableView_, pictureHeight);
}

void CameraRollViewController::rollViewToUpScroll() {
    if (scrolling_)
        return;
    scrolling_ = true;
    leftRockView_->setHidden(false);
    leftRockView_->setAlpha(0);
    const double duration =
        (cameraRollView_->frame().y() - cameraRollViewPosTop_) / scrollMoveSize_ * 0.4;
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        duration,
        [weak] {
            if (auto self = weak.lock()) {
                self->placeRoll(self->cameraRollViewPosTop_, self->albumTableSizeMax_,
                                self->pictureTableSizeMax_);
                self->leftRockView_->setAlpha(0.5);
            }
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->scrolling_ = false;
        });
    stampRoll(true);
}

void CameraRollViewController::rollViewToDownScroll() {
    if (scrolling_)
        return;
    scrolling_ = true;
    const double duration =
        (cameraRollViewPosBottom_ - cameraRollView_->frame().y()) / scrollMoveSize_ * 0.4;
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        duration,
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Rect roll = self->cameraRollView_->frame();
            roll.origin.y = self->cameraRollViewPosBottom_;
            self->cameraRollView_->setFrame(roll);
            self->leftRockView_->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // The lists shrink only once the roll is down.
            setHeight(*self->albumTableView_, self->albumTableSizeMin_);
            setHeight(*self->pictureTableView_, self->pictureTableSizeMin_);
            self->leftRockView_->setHidden(true);
            self->scrolling_ = false;
        });
    stampRoll(false);
}

void CameraRollViewController::tapRockBtn(const std::shared_ptr<ui::Object>&) {
    rollViewToDownScroll();
}

void CameraRollViewController::handleTapGesture(const std::shared_ptr<ui::TapGestureRecognizer>&) {
    if (cameraRollView_->frame().y() == cameraRollViewPosTop_)
        rollViewToDownScroll();
    else
        rollViewToUpScroll();
}

void CameraRollViewController::handlePanGesture(
    const std::shared_ptr<ui::PanGestureRecognizer>& recognizer) {
    const ui::Point translation = recognizer->translationInView(pickerView_);
    const auto state = recognizer->state();
    if (state == ui::GestureRecognizerState::Began)
        lastPanPoint_ = translation;
    if (state == ui::GestureRecognizerState::Began ||
        state == ui::GestureRecognizerState::Changed) {
        const double diff = translation.y - lastPanPoint_.y;
        if (diff != 0) {
            double y = cameraRollView_->frame().y() + diff;
            double album = albumTableView_->frame().height() - diff;
            double picture = pictureTableView_->frame().height() - diff;
            if (y < cameraRollViewPosTop_) {
                y = cameraRollViewPosTop_;
                album = albumTableSizeMax_;
                picture = pictureTableSizeMax_;
            } else if (y > cameraRollViewPosBottom_) {
                y = cameraRollViewPosBottom_;
                album = albumTableSizeMin_;
                picture = pictureTableSizeMin_;
            }
            placeRoll(y, album, picture);
            lastPanDirectUP_ = diff < 0;
        }
        lastPanPoint_ = translation;
    } else if (state == ui::GestureRecognizerState::Ended) {
        if (lastPanDirectUP_)
            rollViewToUpScroll();
        else
            rollViewToDownScroll();
        lastPanPoint_ = {0, 0};
    }
}

// MARK: - Lists dragging the roll

void CameraRollViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    beginScrollPoint_ = scrollView.panGestureRecognizer()->locationInView(&scrollView);
}

void CameraRollViewController::setListOffsets(double dy) {
    adjustingLists_ = true;
    for (const auto& table : {albumTableView_, pictureTableView_}) {
        ui::Point offset = table->contentOffset();
        offset.y += dy;
        table->setContentOffset(offset);
    }
    adjustingLists_ = false;
}

void CameraRollViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (adjustingLists_)
        return;
    const ui::Point offset = scrollView.contentOffset();
    const double rollY = cameraRollView_->frame().y();
    if (beginScrollPoint_.y != 0 && rollY > cameraRollViewPosTop_ &&
        beginScrollPoint_.y < offset.y) {
        const double f = currentScrollOffset_.y - offset.y;
        const double y = rollY + f;
        if (y >= cameraRollViewPosTop_) {
            placeRoll(y, albumTableView_->frame().height() - f,
                      pictureTableView_->frame().height() - f);
            setListOffsets(f);
        }
    }
    beforeScrollOffset_ = currentScrollOffset_;
    currentScrollOffset_ = scrollView.contentOffset();
}

void CameraRollViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    if (beginScrollPoint_.y != 0 && cameraRollView_->frame().y() > cameraRollViewPosTop_) {
        if (currentScrollOffset_.y > beforeScrollOffset_.y)
            rollViewToUpScroll();
        else
            rollViewToDownScroll();
    }
    beginScrollPoint_ = beforeScrollOffset_ = currentScrollOffset_ = lastPanPoint_ = {0, 0};
}
