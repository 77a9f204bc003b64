/*
 * Joins three roles in one object: the view lifecycle of the screen, the data source and delegate
 * of its tables, and the handler of its buttons, gestures and scrolling. Taps such as select,
 * aspect and rotate go to the flow first and change the views after, while the flow reaches the
 * screen through its bridge to reload lists or show a photo. The scroll callbacks serve more than
 * one view, so they must tell the sender by its address. Measures, offsets and view pointers are
 * shared state, and free helper functions reach them through the public getters.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/uikit/BaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
// Forward declarations are enough here because the views are held by shared_ptr or passed by
// reference. A source file that calls into one of them must include its header, as the crop code
// does for the button, image view and slider.
class Button;
class ImageView;
class PanGestureRecognizer;
class ScrollView;
class Slider;
class TableView;
class TapGestureRecognizer;
class View;
}  // namespace ui
class AlbumImageScrollView;
class CameraRollFlow;
struct CameraPorts;
namespace graphics {
class Image;
}

// The album screen of systems without the newer photo framework: the albums, a grid of
// the chosen album's photos (newest first) on a panel that is raised or lowered, and the
// chosen photo under a square crop frame where it is moved, zoomed and turned. Completing
// hands the framed square, 640 × 640, to the edit screen. What is chosen and handed on is
// its flow's to decide (the flow's photo values stay out of this header: the screen hears the
// flow through a small bridge of its own).
class CameraRollViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    // Storyboard name and identifier work as a pair: CameraScenes registers the factory under both
    // and looks the screen up by the same two, so a change to either takes effect in both places
    // at once.
    static constexpr const char* kStoryboardName = "CameraRollStoryboard";
    static constexpr const char* kIdentifier = "CameraRollView";

    // Runs inside the factory that CameraScenes registers, so a screen is normally obtained from
    // the storyboard rather than constructed directly.
    explicit CameraRollViewController(const CameraPorts& ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void viewDidUnload() override;

    // Buttons and gestures.
    void tapCameraBtn(const std::shared_ptr<ui::Object>& sender);
    // Enters crop mode only when the flow agrees. The crop controls come alive after the panels
    // have finished sliding, not at the tap.
    void tapSelectBtn(const std::shared_ptr<ui::Object>& sender);
    void tapLibraryBtn(const std::shared_ptr<ui::Object>& sender);
    void tapCompleteBtn(const std::shared_ptr<ui::Object>& sender);
    void tapRotateBtn(const std::shared_ptr<ui::Object>& sender);
    void tapAspect11Btn(const std::shared_ptr<ui::Object>& sender);
    void tapAspect34Btn(const std::shared_ptr<ui::Object>& sender);
    void tapAspect43Btn(const std::shared_ptr<ui::Object>& sender);
    void tapAlbumBtn(const std::shared_ptr<ui::Object>& sender);
    void tapPictureSelectBtn(const std::shared_ptr<ui::Button>& sender);
    void tapRockBtn(const std::shared_ptr<ui::Object>& sender);
    void handleTapGesture(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
    void handlePanGesture(const std::shared_ptr<ui::PanGestureRecognizer>& recognizer);
    // Reached only while the slider's action is attached; the zoom callbacks detach it so that a
    // pinch can move the slider without the slider moving the photo.
    void valueChangedZoomSlider(const std::shared_ptr<ui::Slider>& sender);

    // The roll.
    void rollViewToUpScroll();
    void rollViewToDownScroll();
    void rollViewToPictureList(bool animated, bool withUpdate);
    void rollViewToAlbumList(bool animated);

    // The lists and the photo, as the flow decides.
    void reloadLists();
    // The grid's cells on screen again, with the thumbnails read since.
    void showReadThumbnails();
    // Puts the photo in at zoom 1.0 with the flow's current aspect and centres it, so an earlier
    // zoom or position does not carry over.
    void showPicture(const graphics::Image& image);
    void showMessageForErrorImage();
    // Undoes the panel slide of tapSelectBtn and must be paired with it: the panels move by a
    // relative distance, so an extra call would push them a further 320 points.
    void leaveCropMode();

    // Table data and delegate.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    // Scrolling of the lists and of the photo.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    // Answers only for the photo's scroll view. The lists get null, which means they cannot be
    // zoomed.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginZooming(ui::ScrollView& scrollView, ui::View* withView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

    // State.
    CameraRollFlow& flow() const { return *flow_; }
    double scrollMoveSize() const { return scrollMoveSize_; }
    double cameraRollViewPosTop() const { return cameraRollViewPosTop_; }
    double cameraRollViewPosBottom() const { return cameraRollViewPosBottom_; }
    double albumTableSizeMax() const { return albumTableSizeMax_; }
    double albumTableSizeMin() const { return albumTableSizeMin_; }
    double pictureTableSizeMax() const { return pictureTableSizeMax_; }
    double pictureTableSizeMin() const { return pictureTableSizeMin_; }
    bool lastPanDirectUP() const { return lastPanDirectUP_; }
    bool scrolling() const { return scrolling_; }

    // Views.
    std::shared_ptr<ui::View> contentView() const { return contentView_; }
    // Like the other view getters, hands out a shared pointer, so a caller that stores it keeps
    // the view alive beyond the screen.
    std::shared_ptr<AlbumImageScrollView> mainImageScrollView() const {
        return mainImageScrollView_;
    }
    std::shared_ptr<ui::ImageView> overlayView() const { return overlayView_; }
    std::shared_ptr<ui::View> squareBlackGlass() const { return squareBlackGlass_; }
    std::shared_ptr<ui::View> leftRockView() const { return leftRockView_; }
    std::shared_ptr<ui::View> cameraRollView() const { return cameraRollView_; }
    std::shared_ptr<ui::View> pickerView() const { return pickerView_; }
    std::shared_ptr<ui::ScrollView> rollScrollView() const { return rollScrollView_; }
    std::shared_ptr<ui::TableView> albumTableView() const { return albumTableView_; }
    std::shared_ptr<ui::TableView> pictureTableView() const { return pictureTableView_; }
    std::shared_ptr<ui::View> leftTopView() const { return leftTopView_; }
    std::shared_ptr<ui::View> rightTopView() const { return rightTopView_; }
    std::shared_ptr<ui::View> rightZoomView() const { return rightZoomView_; }
    std::shared_ptr<ui::View> rightBottomView() const { return rightBottomView_; }
    std::shared_ptr<ui::Button> cameraBtn() const { return cameraBtn_; }
    std::shared_ptr<ui::Button> selectBtn() const { return selectBtn_; }
    std::shared_ptr<ui::Button> libraryBtn() const { return libraryBtn_; }
    std::shared_ptr<ui::Button> completeBtn() const { return completeBtn_; }
    std::shared_ptr<ui::Slider> zoomSlider() const { return zoomSlider_; }
    std::shared_ptr<ui::Button> rotateBtn() const { return rotateBtn_; }
    std::shared_ptr<ui::Button> aspect11Btn() const { return aspect11Btn_; }
    std::shared_ptr<ui::Button> aspect34Btn() const { return aspect34Btn_; }
    std::shared_ptr<ui::Button> aspect43Btn() const { return aspect43Btn_; }

  private:
    void loadSceneViews();
    // Frames of the roll and the lists for a roll at `y`.
    void placeRoll(double y, double albumHeight, double pictureHeight);
    // `type` is 0 for 1:1, 1 for 3:4 and 2 for 4:3. It indexes arrays of three entries unchecked,
    // so no other value may be passed.
    void selectAspect(unsigned type);

    // Declared here and defined elsewhere, which keeps the flow's own types out of this header; a
    // shared_ptr to an incomplete type is allowed as a member.
    class FlowScreen;

    std::shared_ptr<CameraRollFlow> flow_;
    // What the flow holds (weakly) as its screen.
    std::shared_ptr<FlowScreen> flowScreen_;
    bool adjustingLists_ = false;  // list offsets being set by the roll
    double scrollMoveSize_ = 300;
    // The positions and sizes start at zero, so their getters return 0 until the layout has been
    // worked out.
    double cameraRollViewPosTop_ = 0;
    double cameraRollViewPosBottom_ = 0;
    double albumTableSizeMax_ = 0;
    double albumTableSizeMin_ = 0;
    double pictureTableSizeMax_ = 0;
    double pictureTableSizeMin_ = 0;
    ui::Point beginScrollPoint_;
    ui::Point beforeScrollOffset_;
    ui::Point currentScrollOffset_;
    ui::Point lastPanPoint_;
    bool lastPanDirectUP_ = false;
    bool scrolling_ = false;

    // View pointers are empty in a newly made screen. The crop code uses them without null checks,
    // so they must be filled before a tap or a flow callback arrives.
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<AlbumImageScrollView> mainImageScrollView_;
    std::shared_ptr<ui::ImageView> overlayView_;
    std::shared_ptr<ui::View> squareBlackGlass_;
    std::shared_ptr<ui::View> leftRockView_;
    std::shared_ptr<ui::View> cameraRollView_;
    std::shared_ptr<ui::View> pickerView_;
    std::shared_ptr<ui::ScrollView> rollScrollView_;
    std::shared_ptr<ui::TableView> albumTableView_;
    std::shared_ptr<ui::TableView> pictureTableView_;
    std::shared_ptr<ui::View> leftTopView_;
    std::shared_ptr<ui::View> rightTopView_;
    std::shared_ptr<ui::View> rightZoomView_;
    std::shared_ptr<ui::View> rightBottomView_;
    std::shared_ptr<ui::Button> cameraBtn_;
    std::shared_ptr<ui::Button> selectBtn_;
    std::shared_ptr<ui::Button> libraryBtn_;
    std::shared_ptr<ui::Button> completeBtn_;
    // Shows the photo's zoom as well as setting it. Its attached action doubles as state:
    // scrollViewDidZoom counts the actions to learn whether the slider was live.
    std::shared_ptr<ui::Slider> zoomSlider_;
    std::shared_ptr<ui::Button> rotateBtn_;
    // Declaration order here differs from the aspect numbers; selectAspect builds its own array in
    // the order 11, 34, 43 and does not rely on this one.
    std::shared_ptr<ui::Button> aspect34Btn_;
    std::shared_ptr<ui::Button> aspect43Btn_;
    std::shared_ptr<ui::Button> aspect11Btn_;
};
