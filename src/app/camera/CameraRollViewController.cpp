/*
 * Builds the views of the photo picker and its square crop, and connects them to the flow, which
 * holds the albums, the photos and the choices. Taps and row selections go from here to the flow;
 * its answers come back through FlowScreen, which forwards each call to this controller. Both
 * tables read their content from the flow whenever they ask for a cell, so a reload is enough to
 * show new state. The rest moves the roll, the panel holding both lists, between a lowered and a
 * raised position, by tap, by its handle or by dragging a list. Those movements share the limits
 * measured in viewDidLoad, so the views must be built and resized before the limits are read.
 */
#include "app/camera/CameraRollViewController.h"

#include <algorithm>

#include "app/camera/AlbumImageScrollView.h"
#include "app/camera/AlbumListTableViewCell.h"
#include "app/camera/AlbumPictureListTableViewCell.h"
#include "app/camera/AlbumPictureTitleTableViewCell.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollFlow.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using graphics::Color;
using ui::Rect;

// Geometry of the scene on a 568-point screen.
constexpr double kContentHeight = 426;  // the photo area; its square lies in the middle
// Counted from the top of leftTopView_. Adding the 300 points of travel gives 426, so the lowered
// roll begins just where the photo area ends.
constexpr double kRollTop = 126;        // the roll's raised position
// The handle strip at the top of the roll. The lists start beneath it, which leaves them 568 - 126
// - 30 = 412 points when the roll is raised.
constexpr double kGrabHeight = 30;
// Taken off the heights and the travel when the screen is not 568 points high: 568 - 88 = 480.
constexpr double kRollShortScreenLift = 88;
// How far rollViewToPictureList scrolls the photo list, to put the title row out of view.
constexpr double kTitleRowHeight = 44;

// The longest side of the screen in pixels: the photo is read no larger.
int longestScreenSide() {
    // Bounds are in points, so the scale turns them into pixels: a 320 by 568 screen at scale 2
    // gives 1136. Taking the larger side makes the result the same in either orientation.
    const auto& screen = ui::Screen::mainScreen();
    return int(
        std::lround(std::max(screen.bounds().width(), screen.bounds().height()) * screen.scale()));
}

// The top edge stays where it is and the bottom edge moves. frame is a local copy, so the change
// takes effect only through setFrame.
void setHeight(ui::View& view, double height) {
    Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

}  // namespace

// Owned by the screen, so the flow's weak hold on it ends with the screen.
class CameraRollViewController::FlowScreen final : public CameraRollFlow::Screen {
  public:
    // Stores the reference and calls nothing on it, because the controller is still being
    // constructed at this point and has no views yet.
    explicit FlowScreen(CameraRollViewController& screen) : screen_(screen) {}
    void reloadLists() override { screen_.reloadLists(); }
    void rollViewToPictureList(bool animated, bool withUpdate) override {
        screen_.rollViewToPictureList(animated, withUpdate);
    }
    void rollViewToAlbumList(bool animated) override { screen_.rollViewToAlbumList(animated); }
    void rollViewToDownScroll() override { screen_.rollViewToDownScroll(); }
    void showPicture(const graphics::Image& image) override { screen_.showPicture(image); }
    void showMessageForErrorImage() override { screen_.showMessageForErrorImage(); }
    void leaveCropMode() override { screen_.leaveCropMode(); }
    void thumbnailsRead() override { screen_.showReadThumbnails(); }

  private:
    CameraRollViewController& screen_;
};

// The flow does not know its screen yet. viewDidLoad hands flowScreen_ over with start, once the
// views that the forwarded calls touch have been built.
CameraRollViewController::CameraRollViewController(const CameraPorts& ports)
    : flow_(std::make_shared<CameraRollFlow>(ports)),
      flowScreen_(std::make_shared<FlowScreen>(*this)) {}

// MARK: - Set-up

void CameraRollViewController::loadSceneViews() {
    // The layout is written for a screen 320 points wide. Views for browsing start at x = 0 and
    // those for cropping at x = 320, one screen width to the right. The order of addSubview
    // matters: a later view lies over an earlier one.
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
    // The same range, 1 to 4, is given to zoomSlider_ below. Change both together, or the slider
    // and the photo's zoom will no longer cover the same values.
    mainImageScrollView_->setMinimumZoomScale(1);
    mainImageScrollView_->setMaximumZoomScale(4);
    auto imageView = std::make_shared<ui::ImageView>();
    mainImageScrollView_->addSubview(imageView);
    mainImageScrollView_->setImageView(imageView);
    contentView_->addSubview(mainImageScrollView_);
    squareBlackGlass_ = std::make_shared<ui::View>(Rect(0, 0, 320, kContentHeight));
    // The glass lies over the photo's scroll view, so it must let touches through to it.
    squareBlackGlass_->setUserInteractionEnabled(false);
    // The bands darken what falls outside the square: 53 + 320 + 53 = 426, the height of the photo
    // area. overlayView_ fills the gap between them, from y = 53 to 373.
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

    // A shade over everything below the top bar, with a button filling it that lowers the roll. It
    // is added before cameraRollView_, so the roll stays above it and keeps its own touches.
    leftRockView_ = std::make_shared<ui::View>(Rect(0, 44, 320, 524));
    leftRockView_->setBackgroundColor(Color::black());
    auto rockBtn = std::make_shared<ui::Button>(Rect(0, 0, 320, 524));
    rockBtn->setAccessibilityLabel(std::string("Lower the roll"));
    rockBtn->addTarget(this, &CameraRollViewController::tapRockBtn, ui::ControlEventTouchUpInside);
    leftRockView_->addSubview(rockBtn);
    leftTopView_->addSubview(leftRockView_);

    // Built in the raised position on purpose: viewDidLoad reads this frame and the tables'
    // heights as the upper limits, then lowers the roll.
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
    // Two pages side by side, the albums at x = 0 and the photos at x = 320. Scrolling by hand is
    // off, so the page changes through rollViewToPictureList and rollViewToAlbumList.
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
    // tableViewCellForRowAtIndexPath dequeues by these identifiers, casts to these classes and
    // uses the result without a null check, so each cell type it asks for has to be registered
    // here with its own class.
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
    // The zoom strip is 50 points high and the bottom bar 92, so 142 puts the strip directly above
    // the bar. On a 568-point screen they start at 426, the lower edge of the photo area, and at
    // 476.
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

// The order of the steps matters. The views come first, then the flow gets its screen and the
// tables their data source, then heights are adapted, limits measured and the roll lowered.
// Opening the roll comes last, when whatever it makes the screen show has a finished layout to go
// into.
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
        // The frame is read again after the title is set and then aligned to the right, so the
        // right edge stays 5 points from the screen's edge whatever width the button has by now.
        // At 60 points wide on a 320-point view, x is 320 - 5 - 60 = 255.
        Rect frame = button->frame();
        frame.origin.x = root->bounds().width() - 5 - frame.width();
        button->setFrame(frame);
    }
    libraryBtn_->setTitle(foundation::localizedString("CAMERA_ROLL_LIBRARY_BTN"),
                          ui::ControlStateNormal);

    // 2. Square crop only: the aspect buttons stay hidden.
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
    // Only x changes. The button was built at the bar's left edge, and its vertical centre, 24 +
    // 22 = 46, is kept.
    centre.x = rightBottomView_->bounds().width() / 2;
    rotateBtn_->setCenter(centre);
    zoomSlider_->setThumbImage(graphics::Image::named("c_roll_crop_bar_circle.png"),
                               ui::ControlStateNormal);
    // The left 8 points keep their shape while the rest stretches. Both sides of the thumb use the
    // same image, so the track looks the same at every value.
    const auto track = graphics::Image::named("c_roll_crop_bar.png").stretchableImage(8, 0);
    zoomSlider_->setMinimumTrackImage(track, ui::ControlStateNormal);
    zoomSlider_->setMaximumTrackImage(track, ui::ControlStateNormal);

    // 4. The roll's recognisers; both lists' data and delegate.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &CameraRollViewController::handleTapGesture);
    // Both recognisers sit on the handle strip alone, so they do not compete with taps and drags
    // inside the lists.
    pickerView_->addGestureRecognizer(tap);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(this, &CameraRollViewController::handlePanGesture);
    pickerView_->addGestureRecognizer(pan);
    auto me = self<CameraRollViewController>();
    flow_->start(flowScreen_, longestScreenSide());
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
    // The distance between the raised and the lowered roll. It also serves as the full length from
    // which the animations work out their duration.
    scrollMoveSize_ = 300;
    // Moving the photo area to (320 - 426) / 2 = -53 puts its square at the very top of the
    // screen. The lists become 412 - 88 = 324 points high and the travel 300 - 88 = 212, so the
    // lowered roll starts at 126 + 212 = 338.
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
    flow_->openCameraRoll();
}

// Runs on every appearance, so albums and photos that changed while another screen was on top are
// read again on the way back.
void CameraRollViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    setNeedsStatusBarAppearanceUpdate();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    flow_->watchLibrary();
    flow_->updateCameraRoll();
}

void CameraRollViewController::viewDidUnload() {
    BaseViewController::viewDidUnload();
    flow_->clear();
}

void CameraRollViewController::tapCameraBtn(const std::shared_ptr<ui::Object>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// MARK: - Lists

void CameraRollViewController::reloadLists() {
    albumTableView_->reloadData();
    pictureTableView_->reloadData();
}

long CameraRollViewController::numberOfSectionsInTableView(ui::TableView& table) {
    // The photo list has a section 0 for the title row with the albums button and a section 1 for
    // the grid. The album list has a single section.
    return &table == pictureTableView_.get() ? 2 : 1;
}

long CameraRollViewController::tableViewNumberOfRowsInSection(ui::TableView& table, long section) {
    if (&table == albumTableView_.get())
        return long(flow_->albumArray().size());
    if (section == 0)
        return 1;
    // Rounds up, so a last row that is only partly filled still counts. If kSlots were 4, 10
    // photos would give (10 + 3) / 4 = 3 rows, and no photos give 0.
    return (long(flow_->pictureArray().size()) + AlbumPictureListTableViewCell::kSlots - 1) /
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
        // The row count comes from this same array. Should a table still ask for a row past its
        // end, at() throws instead of reading beyond it.
        const auto& entry = flow_->albumArray().at(std::size_t(indexPath.row));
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
        // Cells are reused. Without removing the old target, the button could collect a further
        // one each time the row is shown.
        button->removeTarget(nullptr, ui::ControlEventAllEvents);
        button->addTarget(this, &CameraRollViewController::tapAlbumBtn,
                          ui::ControlEventTouchUpInside);
        cell->titleLabel()->setText(flow_->selectedGroupName());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        table.dequeueReusableCellWithIdentifier(AlbumPictureListTableViewCell::kIdentifier));
    const long row = indexPath.row;
    const auto pictures = cell->pictures();
    const auto marks = cell->selectedFrames();
    const auto buttons = cell->selectBtns();
    const auto& photos = flow_->pictureArray();
    const long count = long(photos.size());
    for (int slot = 0; slot < AlbumPictureListTableViewCell::kSlots; ++slot) {
        // Counts back from the end of the array, which holds the oldest photo first, so the newest
        // comes first in the grid. If kSlots were 4, 10 photos would put index 9 in row 0, slot 0;
        // row 2 would hold indexes 1 and 0, and its last two slots would get -1 and -2, meaning
        // empty.
        const long index = count - 1 - AlbumPictureListTableViewCell::kSlots * row - slot;
        // Comes before the check for an empty slot, so that a reused cell's button stops selecting
        // the photo it showed earlier.
        buttons[slot]->removeTarget(nullptr, ui::ControlEventAllEvents);
        if (index < 0) {
            // Everything a previous use may have left in the slot is reset, since the cell could
            // have held a photo here before.
            pictures[slot]->setImage(graphics::Image());
            pictures[slot]->setBackgroundColor(std::nullopt);
            marks[slot]->setHidden(true);
            buttons[slot]->setAccessibilityLabel(std::nullopt);
            continue;
        }
        // Also asks for the picture when it has not been read yet. The flow reports back through
        // thumbnailsRead, showReadThumbnails reloads the rows, and this line runs again, now with
        // the image or with the unreadable mark.
        const auto thumb = flow_->thumbnail(photos[std::size_t(index)]);
        pictures[slot]->setImage(thumb.image.value_or(graphics::Image()));
        // A photo that cannot be read keeps its place in the grid, as a grey cell; one being
        // read shows a darker one until it comes.
        pictures[slot]->setBackgroundColor(thumb.image ? std::nullopt
                                           : thumb.unreadable
                                               ? std::optional(Color::rgb255(64, 64, 70))
                                               : std::optional(Color::rgb255(28, 28, 30)));
        // The tag carries the index in pictureArray, not the place in the grid;
        // tapPictureSelectBtn passes it straight to the flow. The spoken label counts in display
        // order instead: of 10 photos, index 9 is "Photo 1".
        buttons[slot]->setTag(index);
        buttons[slot]->setAccessibilityLabel(foundation::format("Photo %ld", count - index));
        buttons[slot]->addTarget(this, &CameraRollViewController::tapPictureSelectBtn,
                                 ui::ControlEventTouchUpInside);
        // With no photo chosen the flow's index is -1, which matches no slot here because negative
        // indexes were dealt with above.
        marks[slot]->setHidden(index != flow_->selectedImageIndex());
    }
    return cell;
}

// Reloads just the grid rows in view, without animation. Rows further away need nothing, as they
// ask for their thumbnails when they scroll in. The title row is left out because it shows no
// thumbnail.
void CameraRollViewController::showReadThumbnails() {
    std::vector<ui::IndexPath> grid;
    for (const auto& path : pictureTableView_->indexPathsForVisibleRows()) {
        if (path.section == 1)
            grid.push_back(path);
    }
    if (!grid.empty())
        pictureTableView_->reloadRowsAtIndexPaths(grid, ui::TableViewRowAnimation::None);
}

void CameraRollViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    // Rows of the photo list are ignored, since photos are chosen through the buttons in the
    // cells. The bound covers an album list that has become shorter since the table was last
    // loaded.
    if (&table != albumTableView_.get() || indexPath.row >= long(flow_->albumArray().size()))
        return;
    flow_->selectAlbum(indexPath.row);
    table.deselectRowAtIndexPath(indexPath, true);
}

void CameraRollViewController::tapAlbumBtn(const std::shared_ptr<ui::Object>&) {
    rollViewToAlbumList(true);
}

void CameraRollViewController::tapPictureSelectBtn(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        flow_->selectPicture(sender->tag());
}

// MARK: - The roll

void CameraRollViewController::rollViewToPictureList(bool animated, bool withUpdate) {
    if (withUpdate)
        pictureTableView_->reloadData();
    // With more than one grid row the list starts scrolled past its title row; with a single row
    // or less the title stays in view. The layout is brought up to date first, so the offset is
    // applied to the reloaded rows and not to the earlier content.
    if (long(flow_->pictureArray().size()) > AlbumPictureListTableViewCell::kSlots) {
        pictureTableView_->layoutIfNeeded();
        pictureTableView_->setContentOffset({0, kTitleRowHeight}, false);
    }
    flow_->showSelectedPicture();
    rollScrollView_->setContentOffset({320, 0}, animated);
}

void CameraRollViewController::rollViewToAlbumList(bool animated) {
    rollScrollView_->setContentOffset({0, 0}, animated);
}

// Sets position and heights together. Callers keep their sum constant: a roll moved up by 10
// points needs lists 10 points higher, or their lower edge leaves the bottom of the screen.
void CameraRollViewController::placeRoll(double y, double albumHeight, double pictureHeight) {
    Rect roll = cameraRollView_->frame();
    roll.origin.y = y;
    cameraRollView_->setFrame(roll);
    setHeight(*albumTableView_, albumHeight);
    setHeight(*pictureTableView_, pictureHeight);
}

void CameraRollViewController::rollViewToUpScroll() {
    // One animation at a time: scrolling_ is released in the completion block. A call that arrives
    // meanwhile is dropped, and the flow is not told of it.
    if (scrolling_)
        return;
    scrolling_ = true;
    leftRockView_->setHidden(false);
    leftRockView_->setAlpha(0);
    // The time follows the distance left, so the speed looks the same from any starting point: the
    // full 300 points take 0.4 seconds, 150 points take 0.2.
    const double duration =
        (cameraRollView_->frame().y() - cameraRollViewPosTop_) / scrollMoveSize_ * 0.4;
    // The blocks hold the screen weakly, so a running animation does not keep it alive after it
    // has been closed.
    std::weak_ptr<CameraRollViewController> weak = self<CameraRollViewController>();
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
    // Reached as soon as the animation has been set going, so the flow may hear of the move before
    // the roll has arrived.
    flow_->rollMoved(true);
}

void CameraRollViewController::rollViewToDownScroll() {
    if (scrolling_)
        return;
    scrolling_ = true;
    // The same rule as for raising, measured from the lower limit: a roll let go 75 points above
    // it takes 75 / 300 * 0.4 = 0.1 seconds.
    const double duration =
        (cameraRollViewPosBottom_ - cameraRollView_->frame().y()) / scrollMoveSize_ * 0.4;
    std::weak_ptr<CameraRollViewController> weak = self<CameraRollViewController>();
    ui::View::animateWithDuration(
        duration,
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Moves the roll alone, where raising uses placeRoll. The lists keep their height on
            // the way down, so no gap opens beneath them.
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
            // Fading leaves the shade in place; hiding it as well takes its button out of the way
            // of touches while the roll is down.
            self->leftRockView_->setHidden(true);
            self->scrolling_ = false;
        });
    flow_->rollMoved(false);
}

void CameraRollViewController::tapRockBtn(const std::shared_ptr<ui::Object>&) {
    rollViewToDownScroll();
}

void CameraRollViewController::handleTapGesture(const std::shared_ptr<ui::TapGestureRecognizer>&) {
    // An exact comparison works because raising and clamping both write this very value. A roll
    // resting anywhere lower counts as not raised and goes up.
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
        // The translation adds up from the start of the gesture, so the step is its difference
        // from the previous one. On Began both are equal and nothing moves. From 426 a step of -20
        // puts the roll at 406 and makes a 112-point list 132 points high.
        const double diff = translation.y - lastPanPoint_.y;
        if (diff != 0) {
            double y = cameraRollView_->frame().y() + diff;
            double album = albumTableView_->frame().height() - diff;
            double picture = pictureTableView_->frame().height() - diff;
            // Past a limit the heights are set to that limit's own values instead of being
            // calculated, so position and heights still match after a fast drag overshoots.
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
            // Updated only when there was movement, so a finger that pauses before lifting keeps
            // its last direction, which decides where the roll goes on Ended.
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
    // Taken in the scroll view's own coordinates, so that scrollViewDidScroll can compare it with
    // the content offset.
    beginScrollPoint_ = scrollView.panGestureRecognizer()->locationInView(&scrollView);
}

// Lets a list drag pull up a roll that is not fully raised. While that happens the scrolling is
// turned into movement of the roll and the lists are put back by the same amount, so the rows seem
// to travel with the finger.
void CameraRollViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (adjustingLists_)
        return;
    const ui::Point offset = scrollView.contentOffset();
    const double rollY = cameraRollView_->frame().y();
    // The roll starts to follow once the content has scrolled beyond the point where the drag
    // began. A drag begun at y = 40 leaves the roll alone at offset 30 and moves it at 45. A fully
    // raised roll is left alone, and the list then scrolls as usual.
    if (beginScrollPoint_.y != 0 && rollY > cameraRollViewPosTop_ &&
        beginScrollPoint_.y < offset.y) {
        // Negative when the content moves up. With a last offset of 35 and a new one of 45, f is
        // -10: the roll goes from 426 to 416, a list from 112 to 122 points, and the dragged
        // list's offset back to 35. A step that would pass the upper limit is not applied.
        const double f = currentScrollOffset_.y - offset.y;
        const double y = rollY + f;
        if (y >= cameraRollViewPosTop_) {
            placeRoll(y, albumTableView_->frame().height() - f,
                      pictureTableView_->frame().height() - f);
            // Setting an offset can call this method again. The flag makes that nested call return
            // at once, before it could move the roll a second time or overwrite the recorded
            // offsets.
            adjustingLists_ = true;
            for (const auto& table : {albumTableView_, pictureTableView_}) {
                ui::Point listOffset = table->contentOffset();
                listOffset.y += f;
                table->setContentOffset(listOffset);
            }
            adjustingLists_ = false;
        }
    }
    // The offset is read anew here, since the adjustment above may have changed it. The next step
    // has to be measured from where the list now stands.
    beforeScrollOffset_ = currentScrollOffset_;
    currentScrollOffset_ = scrollView.contentOffset();
}

void CameraRollViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    // A roll left between its limits, or still at the bottom, is sent to one end according to the
    // last two recorded offsets; equal ones count as down. A fully raised roll stays where it is.
    if (beginScrollPoint_.y != 0 && cameraRollView_->frame().y() > cameraRollViewPosTop_) {
        if (currentScrollOffset_.y > beforeScrollOffset_.y)
            rollViewToUpScroll();
        else
            rollViewToDownScroll();
    }
    // Clearing the starting point marks the drag as over, so the list can go on scrolling by
    // itself without moving the roll.
    beginScrollPoint_ = beforeScrollOffset_ = currentScrollOffset_ = lastPanPoint_ = {0, 0};
}
