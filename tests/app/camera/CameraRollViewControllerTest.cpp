/*
 * Drives the album picker through its real scenes, window, touches and photo library, and checks
 * what it shows, selects, stamps and hands to the editor. The fixture writes photos into the
 * library's folders, then open() pushes the picker on a navigation stack and settle() lets the
 * background readings and their main-queue answers through. From there a test taps by label, sends
 * raw touches or calls a button's handler directly, moves the clock past the animation, and reads
 * the result from the controller's views and its flow. Photos must be on disk before open(), and a
 * tap that starts a reading needs settling before its picture can be checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

#include "app/camera/AlbumImageScrollView.h"
#include "app/camera/AlbumPictureListTableViewCell.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/CameraTestSupport.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WheelGesture.h"
#include "support/PhotoFixtures.h"
#include "support/Screenshots.h"

namespace {

namespace fs = std::filesystem;
using cameratest::addPhoto;
using Roll = CameraRollViewController;

// A photo of one hue with a white disc, so that each is told apart in the grid.
graphics::Image photo(int width, int height, int hue) {
    // Scale 1 makes points and pixels the same, so later checks can compare image widths with the
    // numbers passed here.
    graphics::Context c({double(width), double(height)}, true, 1);
    static const int kHues[][3] = {{214, 90, 110}, {90, 150, 214},  {100, 180, 120},
                                   {240, 190, 80}, {150, 110, 200}, {90, 190, 190}};
    // The divisor must stay equal to the number of rows in kHues. Callers pass a running index, so
    // the 24-photo test wraps: 23 % 6 picks row 5.
    const auto* rgb = kHues[hue % 6];
    c.setFillColor(graphics::Color::rgb255(rgb[0], rgb[1], rgb[2]));
    c.fillRect({0, 0, double(width), double(height)});
    c.setFillColor(graphics::Color::rgb255(250, 250, 250));
    // The disc takes its size from the shorter side, so it fits either way up. For 400 × 300 it is
    // 120 across and its box starts at (140, 90).
    const double d = std::min(width, height) * 0.4;
    c.fillEllipse({width * 0.5 - d / 2, height * 0.5 - d / 2, d, d});
    return c.makeImage();
}

class CameraRollViewControllerTest : public cameratest::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        // Set after the base SetUp() and before a test makes the picker.
        foundation::Config::shared().set("device.systemVersion", "7.1");
    }

    // Five photos in the saved photos (newest last) and two in "Holiday".
    void fillLibrary() {
        // The last argument falls as i grows and a larger one means an older photo: p0 gets 50 and
        // p4 gets 46. The picture list runs oldest first, so p4 ends at index 4.
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        for (int i = 0; i < 5; ++i)
            addPhoto("Camera Roll", "p" + std::to_string(i) + ".jpg", photo(400, 300, i), 50 - i);
        LIRVANE_GCC12_STRING_BOUNDS_END
        addPhoto("Holiday", "h0.jpg", photo(300, 400, 4), 80);
        // Both Holiday photos are older than the saved ones, and h1, at 70, is the newer of the
        // two.
        addPhoto("Holiday", "h1.jpg", photo(300, 400, 5), 70);
    }
    // The picker on a navigation stack in the window, its lists built.
    void open() {
        LRVAlbumLibraryManager::sharedManager().isAccessable();
        // Registering comes before instantiateCameraRoll(), and the adapters given here are the
        // ports the scenes work with.
        CameraScenes::registerScenes(CameraPortAdapters::make());
        roll = CameraScenes::instantiateCameraRoll();
        // ASSERT_ macros return from the function they stand in, which is why open() must return
        // void.
        ASSERT_TRUE(roll);
        // Set before the push. The crop test later expects the editor to report the same value, so
        // the picker has to pass it on.
        roll->setTransNavi(true);
        // A plain controller lies at the bottom of the stack, so the picker is pushed over
        // something and its camera button has a screen to go back to.
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(roll, false);
        settle();
    }
    // Lets the library readings (the lists, and the pictures on the album's own queue) and
    // their main-queue answers run.
    void settle() {
        // One round is not enough, because an answer on the main queue can ask for another
        // reading: the lists come first, then the pictures for them. Four rounds also move the
        // test clock by 0.4 seconds.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(runUntilQuiet());
            advance(0.1);
        }
    }
    // Reads a grid row as the photo indices carried by its buttons' tags. A slot whose button has
    // no accessibility label counts as empty and gives -1. If there is no such cell the result is
    // an empty vector, which cannot equal an expected row of four slots. The grid is section 1 of
    // the table.
    std::vector<long> gridRow(long row) {
        auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
            roll->pictureTableView()->cellForRowAtIndexPath({1, row}));
        std::vector<long> indices;
        if (!cell)
            return indices;
        for (const auto& button : cell->selectBtns())
            indices.push_back(button->accessibilityLabel() ? button->tag() : -1);
        return indices;
    }
    // Asks for the current alert at each call, so tests can check both that one came up and that
    // none did.
    std::shared_ptr<KVTCustomAlertView> alert() { return KVTCustomAlertView::currentAlertView(); }
    // Counts over the whole stamp list, not just the latest entry, so a test can tell "once" from
    // "again": four turns must give four "4220" stamps, while two slider changes must give a
    // single "6143".
    std::size_t countStamps(const std::string& code) {
        const auto all = uikittest::stamps();
        // std::count_if returns a signed difference, so it is cast to match the unsigned counts in
        // the checks.
        return std::size_t(std::count_if(all.begin(), all.end(), [&](const auto& s) {
            return s.name == uikittest::eventName(code);
        }));
    }

    // The test's own share of the picker keeps it alive after it leaves the navigation stack, so
    // it can still be compared with the top controller.
    std::shared_ptr<Roll> roll;
    std::shared_ptr<ui::NavigationController> navigation;
};

// Checks the state right after opening, before any touch. The list holds the photos oldest first
// while the grid shows them reversed, so the preselected newest photo is index 4 in the list but
// the first slot in the grid.
TEST_F(CameraRollViewControllerTest, OpensOnTheSavedPhotosNewestFirst) {
    fillLibrary();
    open();
    ASSERT_EQ(roll->flow().albumArray().size(), 2u);
    EXPECT_EQ(roll->flow().albumArray()[0].title, "Camera Roll");
    EXPECT_EQ(roll->flow().albumArray()[1].title, "Holiday");
    EXPECT_EQ(roll->flow().albumArray()[1].thumb.width(), 150);
    EXPECT_EQ(roll->flow().selectedGroupName(), std::optional<std::string>("Camera Roll"));
    EXPECT_EQ(roll->flow().pictureArray().size(), 5u);
    EXPECT_EQ(roll->flow().selectedImageIndex(), 4);
    EXPECT_EQ(roll->flow().selectedFullImage().width(), 400);
    // The library manager answers to the flow, not to the controller. The cast gives the address
    // of the flow's delegate base, which is what the manager's pointer holds.
    EXPECT_EQ(LRVAlbumLibraryManager::sharedManager().delegate().get(),
              static_cast<LRVAlbumLibraryManagerDelegate*>(&roll->flow()));
    // Two grid rows: 4, 3, 2, 1 then 0 and three empty slots.
    EXPECT_EQ(roll->pictureTableView()->numberOfRowsInSection(1), 2);
    // Slot s of row r holds index count - 1 - (4r + s). With five photos, row 0 slot 0 is 4, and
    // row 1 slot 0 is 5 - 1 - 4 = 0.
    EXPECT_EQ(gridRow(0), (std::vector<long>{4, 3, 2, 1}));
    EXPECT_EQ(gridRow(1), (std::vector<long>{0, -1, -1, -1}));
    // The title row is out of sight from five photos on; the roll shows the grid.
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->contentOffset().y, 44);
    // The roll scrolls sideways between two pages 320 points wide: the albums at 0 and the grid at
    // 320.
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 320);
    // Lowered, with the short lists.
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), roll->cameraRollViewPosBottom());
    EXPECT_DOUBLE_EQ(roll->cameraRollViewPosBottom() - roll->cameraRollViewPosTop(), 300);
    EXPECT_DOUBLE_EQ(roll->albumTableView()->frame().height(), roll->albumTableSizeMin());
    // The square crop frame is 320 wide in a photo area 426 high, which leaves (426 - 320) / 2 =
    // 53 above and below.
    EXPECT_EQ(roll->mainImageScrollView()->contentInset(), (ui::EdgeInsets{53, 0, 53, 0}));
}

// Four photos fill exactly one grid row, one fewer than the count at which the title row is
// scrolled away, so this is the other side of that limit.
TEST_F(CameraRollViewControllerTest, FourPhotosKeepTheTitleRowAndAlbumsSwitch) {
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (int i = 0; i < 4; ++i)
        addPhoto("Camera Roll", "p" + std::to_string(i) + ".jpg", photo(80, 60, i), 50 - i);
    LIRVANE_GCC12_STRING_BOUNDS_END
    addPhoto("Holiday", "h.jpg", photo(60, 80, 5), 90);
    open();
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->contentOffset().y, 0);
    EXPECT_EQ(gridRow(0), (std::vector<long>{3, 2, 1, 0}));
    // The title row's button goes back to the albums; a row there opens that album.
    roll->tapAlbumBtn(nullptr);
    // Half a second on the test clock lets the sideways scroll finish before its end position is
    // read.
    advance(0.5);
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 0);
    roll->rollViewToUpScroll();
    advance(0.5);
    ASSERT_TRUE(tapOn("Holiday"));
    advance(0.5);
    // Opening an album starts new readings, so the flow's list and full photo are checked only
    // after they have answered.
    settle();
    EXPECT_EQ(roll->flow().selectedGroupName(), std::optional<std::string>("Holiday"));
    EXPECT_EQ(roll->flow().pictureArray().size(), 1u);
    EXPECT_EQ(roll->flow().selectedImageIndex(), 0);
    // The Holiday photo is 60 × 80 and the others are 80 × 60, so a height of 80 shows that the
    // full photo was replaced along with the list.
    EXPECT_EQ(roll->flow().selectedFullImage().height(), 80);
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 320);
}

TEST_F(CameraRollViewControllerTest, TheRollRaisesAndLowersWithTapsPansAndItsStamps) {
    fillLibrary();
    open();
    // Both stops are read once, up front, as every later position in this test is measured from
    // them.
    const double top = roll->cameraRollViewPosTop(), bottom = roll->cameraRollViewPosBottom();
    ASSERT_TRUE(tapOn("Roll handle"));
    EXPECT_TRUE(roll->scrolling());
    EXPECT_FALSE(roll->leftRockView()->isHidden());
    // The move has ended by 0.41 seconds: scrolling() is true just after the tap and false after
    // this step.
    advance(0.41);
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), top);
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->frame().height(), roll->pictureTableSizeMax());
    EXPECT_DOUBLE_EQ(roll->leftRockView()->alpha(), 0.5);
    EXPECT_FALSE(roll->scrolling());
    // A tap on the dimmed photo above it lowers it; the lists shrink only at the end.
    window->tap({160, 85});
    // Right after the tap the table still has its tall size. Shrinking it at the start would leave
    // a gap below the list while the roll is still on its way down.
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->frame().height(), roll->pictureTableSizeMax());
    advance(0.41);
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), bottom);
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->frame().height(), roll->pictureTableSizeMin());
    EXPECT_TRUE(roll->leftRockView()->isHidden());
    const auto all = uikittest::stamps();
    // Guards the size() - 2 below, which would wrap round to a huge index with fewer than two
    // stamps.
    ASSERT_GE(all.size(), 2u);
    // The last two stamps are the raise and then the lowering, in that order, with "1" for up and
    // "0" for down.
    EXPECT_EQ(all[all.size() - 2].attributes.value("cameraroll_onoff", ""), "1");
    EXPECT_EQ(all.back().attributes.value("cameraroll_onoff", ""), "0");

    // A pan follows the finger; its last step decides: down then up raises.
    const ui::Point handle{160, bottom + 15};
    // (The pan counts from where it began, 40 points up.)
    window->touch(ui::TouchPhase::Began, handle);
    // This first step of 40 points only gets the pan recognised. The roll does not move by it.
    window->touch(ui::TouchPhase::Moved, {160, handle.y - 40});
    window->touch(ui::TouchPhase::Moved, {160, handle.y - 100});
    // The finger is 100 points up and the pan counts from 40, so the roll has risen 100 - 40 = 60.
    // The lists grow by the same 60, which keeps their lower edge in place.
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), bottom - 60);
    EXPECT_DOUBLE_EQ(roll->albumTableView()->frame().height(), roll->albumTableSizeMin() + 60);
    // Going back from 100 to 60 points is a step down, and the next one, to 70, is a step up. The
    // roll is then only 30 points above its lowered place, yet it must go all the way to the top,
    // since direction decides and not distance.
    window->touch(ui::TouchPhase::Moved, {160, handle.y - 60});
    window->touch(ui::TouchPhase::Moved, {160, handle.y - 70});
    window->touch(ui::TouchPhase::Ended, {160, handle.y - 70});
    EXPECT_TRUE(roll->lastPanDirectUP());
    advance(0.5);
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), top);
    // Above the top the roll stops there.
    window->touch(ui::TouchPhase::Began, {160, top + 15});
    window->touch(ui::TouchPhase::Moved, {160, top - 20});
    // Counted from the step before, this would put the roll 40 points above its top stop, so the
    // check below shows that the position is clamped while the finger is still down.
    window->touch(ui::TouchPhase::Moved, {160, top - 60});
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), top);
    window->touch(ui::TouchPhase::Ended, {160, top - 60});
    advance(0.5);
}

TEST_F(CameraRollViewControllerTest, DraggingTheGridUpPullsTheRollUpWithIt) {
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (int i = 0; i < 24; ++i)
        addPhoto("Camera Roll", "p" + std::to_string(i) + ".jpg", photo(80, 60, i), 50 - i);
    LIRVANE_GCC12_STRING_BOUNDS_END
    open();
    const double bottom = roll->cameraRollViewPosBottom();
    ASSERT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), bottom);
    // A finger on the grid, 20 points below its top, dragged up 150 points: the grid
    // scrolls, and once it has scrolled past where the finger began the roll follows.
    const double gridTop = bottom + 30;
    window->touch(ui::TouchPhase::Began, {160, gridTop + 20});
    // Fifteen steps of 10 points take the finger from gridTop + 20 to gridTop - 130, which is also
    // where it is lifted below. Small steps matter, as the grid has to scroll for a while before
    // the roll starts to follow.
    for (int step = 1; step <= 15; ++step)
        window->touch(ui::TouchPhase::Moved, {160, gridTop + 20 - 10.0 * step});
    // Read with the finger still down. After it lifts, the roll runs on to a stop and the position
    // in between is gone.
    const double during = roll->cameraRollView()->frame().y();
    EXPECT_LT(during, bottom);
    EXPECT_GE(during, roll->cameraRollViewPosTop());
    // Each point the roll rises must be given to the table as height, so the two are compared
    // through the same measured position.
    EXPECT_NEAR(roll->pictureTableView()->frame().height(),
                roll->pictureTableSizeMin() + (bottom - during), 1e-6);
    window->touch(ui::TouchPhase::Ended, {160, gridTop - 130});
    // It ends going up: the roll is raised.
    advance(0.5);
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), roll->cameraRollViewPosTop());
    EXPECT_DOUBLE_EQ(roll->pictureTableView()->frame().height(), roll->pictureTableSizeMax());
}

TEST_F(CameraRollViewControllerTest, APickedPhotoIsShownAndTheRollGoesDown) {
    fillLibrary();
    open();
    // Labels count from the newest photo, so "Photo n" is index count - n: here 5 - 3 = 2.
    ASSERT_TRUE(tapOn("Photo 3"));  // the third newest: index 2
    EXPECT_EQ(roll->flow().selectedImageIndex(), 2);
    advance(0.5);
    settle();
    // Picking a photo must not reorder the grid. Index 2 is therefore still in slot 2, which is
    // the slot whose frame is checked below.
    EXPECT_EQ(gridRow(0), (std::vector<long>{4, 3, 2, 1}));
    auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        roll->pictureTableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->selectedFrames()[2]->isHidden());
    EXPECT_TRUE(cell->selectedFrames()[0]->isHidden());
    // Centred under the frame at zoom 1.
    const auto scroll = roll->mainImageScrollView();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    // At zoom 1 the photo's shorter side fills the 320-point square, so a 400 × 300 photo is 320 ×
    // 400 / 300 ≈ 426.67 points wide.
    EXPECT_NEAR(scroll->contentSize().width, 320.0 * 400 / 300, 1e-9);
    // Half of the surplus width lies on each side: (426.67 - 320) / 2 ≈ 53.33.
    EXPECT_NEAR(scroll->contentOffset().x, (320.0 * 400 / 300 - 320) / 2, 1e-9);
    // An offset of minus the top inset puts the photo's top edge on the top edge of the crop
    // frame.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -53);
}

// Follows one photo through the whole crop step: in, four turns, a zoom, on to the editor, and
// back to browsing. The order matters, because the later counts include the stamps made by the
// earlier steps.
TEST_F(CameraRollViewControllerTest, CropModeZoomTurnAndCompleteHandTheSquareOn) {
    addPhoto("Camera Roll", "wide.jpg", photo(1000, 750, 1), 10);
    open();
    ASSERT_EQ(roll->flow().selectedFullImage().width(), 1000);
    roll->tapSelectBtn(nullptr);
    advance(0.41);
    // displayNow() is 1 in crop mode and 0 while browsing.
    EXPECT_EQ(roll->flow().displayNow(), 1u);
    EXPECT_FALSE(roll->overlayView()->isHidden());
    EXPECT_FALSE(roll->squareBlackGlass()->isHidden());
    // The two top bars trade places: the crop bar comes to x 0 as the browsing bar goes one screen
    // width, 320, to the left.
    EXPECT_DOUBLE_EQ(roll->rightTopView()->frame().x(), 0);
    EXPECT_DOUBLE_EQ(roll->leftTopView()->frame().x(), -320);
    EXPECT_TRUE(roll->mainImageScrollView()->isScrollEnabled());
    EXPECT_EQ(countStamps("6141"), 1u);

    // Four turns come back to the photo as it was.
    const auto scroll = roll->mainImageScrollView();
    roll->tapRotateBtn(nullptr);
    EXPECT_DOUBLE_EQ(roll->flow().rotateValue(), 90);
    // The image itself is turned, not just the view: 1000 × 750 becomes 750 wide.
    EXPECT_EQ(scroll->imageView()->image().width(), 750);
    // The offset after a turn: (content width − oy − height + 53, ox − 53).
    EXPECT_NEAR(scroll->contentOffset().x, 320 - (-53) - 426 + 53, 1e-9);
    for (int i = 0; i < 3; ++i)
        roll->tapRotateBtn(nullptr);
    // The angle wraps to 0 after the fourth turn and does not stay at 360. The image is then
    // expected to equal the photo as it was read.
    EXPECT_DOUBLE_EQ(roll->flow().rotateValue(), 0);
    EXPECT_EQ(scroll->imageView()->image(), roll->flow().selectedFullImage());
    EXPECT_EQ(countStamps("4220"), 4u);

    // The slider zooms; the first change ever stamps "6143", once.
    roll->zoomSlider()->setValue(2);
    // The action is sent by the test itself, standing in for the one a finger on the slider would
    // cause.
    roll->zoomSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    roll->zoomSlider()->setValue(2);
    roll->zoomSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(countStamps("6143"), 1u);

    roll->tapCompleteBtn(nullptr);
    advance(0.5);
    auto edit = std::dynamic_pointer_cast<NewMainViewController>(navigation->topViewController());
    ASSERT_TRUE(edit);
    // The editor gets a square of 640 pixels whatever part of the photo is framed. Here, at zoom
    // 2, the frame covers about 375 of the photo's 750 pixels of height.
    EXPECT_EQ(edit->originalImage().width(), 640);
    EXPECT_EQ(edit->originalImage().height(), 640);
    EXPECT_TRUE(edit->transNavi());
    EXPECT_FALSE(edit->fromCamera());
    EXPECT_EQ(countStamps("4050"), 1u);
    // The picker stays underneath, in crop mode.
    EXPECT_EQ(roll->flow().displayNow(), 1u);

    // In a later run, with the preferences read back from disk, the slider stamps nothing.
    foundation::UserDefaults::resetStandard();
    navigation->popViewControllerAnimated(false);
    // Leaves crop mode through its own button, which stamps "6142", so that it can be entered a
    // second time.
    roll->tapLibraryBtn(nullptr);
    advance(0.5);
    EXPECT_EQ(roll->flow().displayNow(), 0u);
    EXPECT_EQ(countStamps("6142"), 1u);
    roll->tapSelectBtn(nullptr);
    advance(0.5);
    roll->zoomSlider()->setValue(3);
    roll->zoomSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    // Still the single stamp from the first part of the test, although the slider has changed
    // again.
    EXPECT_EQ(countStamps("6143"), 1u);
}

TEST_F(CameraRollViewControllerTest, CtrlAndTheWheelZoomTheCropAsAPinchDoes) {
    addPhoto("Camera Roll", "wide.jpg", photo(1000, 750, 1), 10);
    open();
    roll->tapSelectBtn(nullptr);
    advance(0.41);
    const auto scroll = roll->mainImageScrollView();
    ASSERT_DOUBLE_EQ(scroll->zoomScale(), 1);
    const ui::Rect b = scroll->bounds();
    // bounds() starts at the content offset, so its origin has to be added to reach the visible
    // middle. Converting to a null view gives window coordinates, which the wheel needs.
    const ui::Point middle =
        scroll->convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, nullptr);
    ui::WheelGesture wheel(window);
    const double step = ui::WheelGesture::kScalePerNotch;
    for (int i = 0; i < 3; ++i)
        wheel.turn(ui::WheelGesture::Kind::Pinch, middle, 1);
    // The notches multiply and do not add: three of them give the step cubed.
    EXPECT_NEAR(scroll->zoomScale(), step * step * step, 1e-9);
    wheel.end();
    advance(0.5);
    // Checked again after the gesture has ended and time has passed, to show that the zoom is kept
    // and does not spring back.
    EXPECT_NEAR(scroll->zoomScale(), step * step * step, 1e-9);
    wheel.turn(ui::WheelGesture::Kind::Pinch, middle, -1);
    wheel.end();
    advance(0.5);
    // One notch the other way divides by the step, so the cube becomes a square. A new gesture
    // starts from the zoom that the last one left.
    EXPECT_NEAR(scroll->zoomScale(), step * step, 1e-9);
}

TEST_F(CameraRollViewControllerTest, TheHiddenAspectButtonsSetTheCropFrameAndItsGrid) {
    addPhoto("Camera Roll", "wide.jpg", photo(1000, 750, 1), 10);
    open();
    // They never show, so the frame stays square unless one is pressed in code.
    EXPECT_TRUE(roll->aspect11Btn()->isHidden());
    EXPECT_TRUE(roll->aspect34Btn()->isHidden());
    EXPECT_TRUE(roll->aspect43Btn()->isHidden());
    // The photo area is 320 × 426: its crop frame by type, as the scroll view's insets.
    const struct {
        // A pointer to the handler, so that one loop covers all three buttons. It is called
        // through roll.get() because std::shared_ptr has no ->* operator.
        void (Roll::*tap)(const std::shared_ptr<ui::Object>&);
        // Also serves as the index into the button and name arrays below, so their order must stay
        // 0 for 11, 1 for 34 and 2 for 43.
        unsigned type;
        // 34 is limited by the height: 426 × 3 / 4 = 319.5 wide, leaving 0.25 at each side. 43 is
        // limited by the width: 320 × 3 / 4 = 240 high, leaving (426 - 240) / 2 = 93 above and
        // below.
        ui::EdgeInsets insets;
        const char* grid;
    } cases[] = {
        {&Roll::tapAspect34Btn, 1, {0, 0.25, 0, 0.25}, "c_roll_crop_grid_34.png"},
        {&Roll::tapAspect43Btn, 2, {93, 0, 93, 0}, "c_roll_crop_grid_43.png"},
        {&Roll::tapAspect11Btn, 0, {53, 0, 53, 0}, "c_roll_crop_grid_11.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        (roll.get()->*c.tap)(nullptr);
        settle();
        EXPECT_EQ(roll->flow().type(), c.type);
        const auto insets = roll->mainImageScrollView()->contentInset();
        EXPECT_NEAR(insets.top, c.insets.top, 1e-9);
        EXPECT_NEAR(insets.left, c.insets.left, 1e-9);
        EXPECT_NEAR(insets.bottom, c.insets.bottom, 1e-9);
        EXPECT_NEAR(insets.right, c.insets.right, 1e-9);
        EXPECT_EQ(roll->overlayView()->image(), graphics::Image::named(c.grid));
        const std::shared_ptr<ui::Button> buttons[] = {roll->aspect11Btn(), roll->aspect34Btn(),
                                                       roll->aspect43Btn()};
        const char* names[] = {"c_roll_crop_btn_11", "c_roll_crop_btn_34", "c_roll_crop_btn_43"};
        // All three buttons are looked at for each type, so one that stays lit after another is
        // pressed is caught as well.
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->imageForState(ui::ControlStateNormal),
                      graphics::Image::named(std::string(names[i]) +
                                             (i == c.type ? "_ON.png" : "_OFF.png")));
        }
    }
    // Off the square, a turn starts at the origin and the grid follows the turned photo.
    roll->tapAspect43Btn(nullptr);
    settle();
    roll->tapSelectBtn(nullptr);
    advance(0.5);
    roll->tapRotateBtn(nullptr);
    EXPECT_EQ(roll->mainImageScrollView()->contentOffset(), (ui::Point{0, 0}));
    // The type is still 43, but a quarter turn swaps the sides and so shows the 34 grid. The
    // second turn brings the 43 grid back.
    EXPECT_EQ(roll->overlayView()->image(), graphics::Image::named("c_roll_crop_grid_34.png"));
    roll->tapRotateBtn(nullptr);
    EXPECT_EQ(roll->overlayView()->image(), graphics::Image::named("c_roll_crop_grid_43.png"));
}

TEST_F(CameraRollViewControllerTest, APhotoThatCannotBeReadOrAnEmptyCutShowsTheErrorAlert) {
    addPhoto("Camera Roll", "good.jpg", photo(400, 300, 2), 20);
    // This file keeps the time it is written, which makes it newer than good.jpg, set 20 back, and
    // so the one selected on opening.
    const fs::path damaged = media::PhotoLibrary::shared().folder() / "Camera Roll" / "bad.jpg";
    // The space after \xE0 is needed: a hex escape takes in every hex digit that follows it.
    std::ofstream(damaged, std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a photo";
    open();
    ASSERT_EQ(roll->flow().pictureArray().size(), 2u);
    ASSERT_TRUE(roll->flow().selectedFullImage().empty());  // the newest is the damaged one
    roll->tapSelectBtn(nullptr);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), foundation::localizedString("CAMERA_ROLL_MESSAGE_ERROR_IMAGE"));
    EXPECT_EQ(alert()->maskType(), 1u);
    // The error stops the step into crop mode, so the picker is still browsing.
    EXPECT_EQ(roll->flow().displayNow(), 0u);
    advance(0.5);
    ASSERT_TRUE(tapOn("OK"));
    advance(0.5);

    // A framing outside the photo cuts nothing: the alert again, no editor.
    ASSERT_TRUE(tapOn("Photo 2"));
    // Of two photos, "Photo 2" is index 2 - 2 = 0, the readable one. It must be read before crop
    // mode will accept it.
    settle();
    roll->tapSelectBtn(nullptr);
    advance(0.5);
    // The 400 × 300 photo takes up about 427 × 320 points at zoom 1, so a frame at (5000, 5000)
    // does not touch it.
    roll->mainImageScrollView()->setContentOffset({5000, 5000});
    roll->tapCompleteBtn(nullptr);
    ASSERT_TRUE(alert());
    EXPECT_EQ(navigation->topViewController(), roll);
}

TEST_F(CameraRollViewControllerTest, ADamagedLibraryIndexStillOpensOnThePhotosInTheFolders) {
    fillLibrary();
    // The text breaks off inside an array, so it cannot be parsed. The checks below are the same
    // as for a whole library, because the albums must come from the folders.
    std::ofstream(media::PhotoLibrary::shared().folder() / "index.json") << "{ \"assets\": [ 5, ";
    open();
    ASSERT_EQ(roll->flow().albumArray().size(), 2u);
    EXPECT_EQ(roll->flow().albumArray()[0].title, "Camera Roll");
    EXPECT_EQ(roll->flow().pictureArray().size(), 5u);
    EXPECT_EQ(roll->flow().selectedImageIndex(), 4);
    EXPECT_EQ(roll->flow().selectedFullImage().width(), 400);
}

// The selection is an index, but a changed library shifts indices, so the flow has to find the
// same photo again by its url. Three changes are tried: an older photo goes, the selected one
// goes, and then all of them.
TEST_F(CameraRollViewControllerTest, ALibraryChangeKeepsTheSelectionByItsAddress) {
    fillLibrary();
    open();
    ASSERT_TRUE(tapOn("Photo 2"));  // index 3
    // Copied, not held by reference, as the array it comes from is filled anew when the library
    // changes.
    const std::string selected = roll->flow().pictureArray()[3].url;
    // The oldest photo goes: the selection moves with its photo to index 2.
    fs::remove(media::PhotoLibrary::shared().folder() / "Camera Roll" / "p0.jpg");
    foundation::NotificationCenter::defaultCenter().post(media::kPhotoLibraryChangedNotification);
    // The new lists come from a reading that answers later, so the test waits for the count to
    // change before it looks at the selection.
    ASSERT_TRUE(runUntil([&] { return roll->flow().pictureArray().size() == 4; }));
    // The list was p0 to p4 with p3 at index 3. Without p0 it starts at p1, which puts p3 at 2.
    EXPECT_EQ(roll->flow().selectedImageIndex(), 2);
    EXPECT_EQ(roll->flow().pictureArray()[2].url, selected);
    // The selected photo goes: nothing is selected.
    fs::remove(media::PhotoLibrary::shared().folder() / "Camera Roll" / "p3.jpg");
    foundation::NotificationCenter::defaultCenter().post(media::kPhotoLibraryChangedNotification);
    ASSERT_TRUE(runUntil([&] { return roll->flow().pictureArray().size() == 3; }));
    // The selection does not slip to a neighbour: p1, p2 and p4 are left and the index is -1.
    EXPECT_EQ(roll->flow().selectedImageIndex(), -1);
    // Every photo goes: the lists empty and the roll shows the albums.
    for (const char* group : {"Camera Roll", "Holiday"}) {
        for (const auto& file :
             fs::directory_iterator(media::PhotoLibrary::shared().folder() / group))
            fs::remove(file.path());
    }
    foundation::NotificationCenter::defaultCenter().post(media::kPhotoLibraryChangedNotification);
    ASSERT_TRUE(runUntil([&] { return roll->flow().albumArray().empty(); }));
    EXPECT_TRUE(roll->flow().pictureArray().empty());
    EXPECT_FALSE(roll->flow().selectedGroupName());
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 0);
}

TEST_F(CameraRollViewControllerTest, TheCameraButtonGoesBack) {
    fillLibrary();
    open();
    ASSERT_TRUE(tapOn("Camera"));
    advance(0.5);
    // The picker has been popped, and the test's own pointer to it is what the new top controller
    // is compared with.
    EXPECT_NE(navigation->topViewController(), roll);
}

TEST_F(CameraRollViewControllerTest, BrowsingWithTheRollRaisedMatchesItsReference) {
    fillLibrary();
    open();
    ASSERT_TRUE(tapOn("Roll handle"));
    advance(0.5);
    // Lays out pending changes first, so that the capture does not show old frames.
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/roll_raised.png"));
}

TEST_F(CameraRollViewControllerTest, CropModeMatchesItsReference) {
    fillLibrary();
    open();
    roll->tapSelectBtn(nullptr);
    advance(0.5);
    // A zoom other than 1 makes both the slider's thumb and the enlarged photo part of the
    // compared picture.
    roll->zoomSlider()->setValue(1.5);
    roll->zoomSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/roll_crop.png"));
}

// Puts bytes in the library under a chosen age, which decides their place in the list.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes, int secondsAgo) {
    testsupport::photos::writePhoto(path, bytes);
    // Has to follow the writing, since writing a file sets its time to now.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST_F(CameraRollViewControllerTest, AVeryTallAndAVeryWidePictureAreShownFramedAndEdited) {
    // Longer than a drawing surface may be (32,767 pixels): valid pictures all the same.
    const fs::path album = media::PhotoLibrary::shared().folder() / "Camera Roll";
    writeBytes(album / "tall.jpg",
               graphics::encodeJPEG(testsupport::photos::halvesAlongLonger(1, 60000), 0.9), 20);
    // JPEG keeps each side in 16 bits and so ends at 65,535 pixels, which is why the 100,000-pixel
    // picture is a PNG.
    writeBytes(album / "wide.png",
               graphics::encodePNG(testsupport::photos::halvesAlongLonger(100000, 1)), 10);
    open();
    ASSERT_EQ(roll->flow().pictureArray().size(), 2u);
    EXPECT_FALSE(display::Screenshot::capture(*window, 2).empty());
    // Newest first: the wide one, then the tall one.
    for (const char* label : {"Photo 1", "Photo 2"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(tapOn(label));
        advance(0.5);
        settle();
        EXPECT_FALSE(alert());
        const auto& shown = roll->flow().selectedFullImage();
        ASSERT_FALSE(shown.empty());
        // The full photo is read at a reduced size, at most 1136 on its longer side, so the 60,000
        // and 100,000 pixel originals are not drawn whole.
        EXPECT_LE(std::max(shown.width(), shown.height()), 1136) << "no more than the screen";
        // A capture that is not empty shows that the window could still be drawn with this picture
        // in it, here and in the crop step and editor below.
        EXPECT_FALSE(display::Screenshot::capture(*window, 2).empty());
        roll->tapSelectBtn(nullptr);
        advance(0.5);
        EXPECT_FALSE(display::Screenshot::capture(*window, 2).empty());
        roll->tapCompleteBtn(nullptr);
        advance(0.5);
        auto edit =
            std::dynamic_pointer_cast<NewMainViewController>(navigation->topViewController());
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->originalImage().width(), 640);
        EXPECT_FALSE(display::Screenshot::capture(*window, 2).empty());
        // Pops the editor and leaves crop mode, so that the grid can be tapped for the next label.
        navigation->popViewControllerAnimated(false);
        advance(0.5);
        roll->tapLibraryBtn(nullptr);
        advance(0.5);
    }
}

// No picture holds the window: while the album's reading is held by a picture that takes long
// (a task that waits for the test), the lists are there, the grid's cells wait for their
// pictures, a tapped photo is being read, and the screen goes on answering touches; once the
// picture lets go, the grid and the photo come.
TEST_F(CameraRollViewControllerTest, TheAlbumAnswersTouchesWhileAPictureIsRead) {
    fillLibrary();
    // Does by hand what open() does, because the blocking task must be on the reading queue before
    // the picker is pushed. Nor could open() be used with the queue held, as its settle() waits
    // for everything to be quiet.
    LRVAlbumLibraryManager::sharedManager().isAccessable();
    CameraScenes::registerScenes(CameraPortAdapters::make());
    roll = CameraScenes::instantiateCameraRoll();
    ASSERT_TRUE(roll);
    std::mutex mutex;
    std::condition_variable letGo;
    // The mutex guards released. heldTooLong is written by the task and read once the queue has
    // run dry.
    bool released = false, heldTooLong = false;
    roll->flow().readingQueue().async([&] {
        std::unique_lock lock(mutex);
        // The wait has a limit. If the main thread were itself waiting for a picture, the release
        // further down would not be reached, and the task ends with heldTooLong set and does not
        // hang the run.
        const auto guard = std::chrono::duration<double>(testsupport::guardSeconds());
        // The predicate makes the wait right even if released is set before the task gets here,
        // and it ignores wake-ups without a release. wait_for returns the predicate's last value,
        // so false means the time ran out.
        heldTooLong = !letGo.wait_for(lock, guard, [&] { return released; });
    });
    roll->setTransNavi(true);
    navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    navigation->pushViewController(roll, false);
    // The lists' reading (off the main thread, not on the album's queue) and its answers.
    for (int i = 0; i < 4; ++i) {
        // Waits for the global queues only. Waiting for the album's own queue would last as long
        // as the held task.
        foundation::dispatch::waitForGlobalIdle();
        advance(0.1);
    }

    ASSERT_EQ(roll->flow().pictureArray().size(), 5u) << "the lists do not wait for pictures";
    auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        roll->pictureTableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    // The newest photo's thumbnail is the album list's own, read with the lists; the others
    // wait for theirs.
    EXPECT_EQ(cell->pictures()[0]->image().width(), 150);
    for (int slot = 1; slot < 4; ++slot) {
        EXPECT_TRUE(cell->pictures()[std::size_t(slot)]->image().empty())
            << "a cell waits for its picture";
        // A waiting cell has a background colour, so the slot can be seen before its picture
        // arrives.
        EXPECT_TRUE(cell->pictures()[std::size_t(slot)]->backgroundColor().has_value());
    }
    ASSERT_TRUE(tapOn("Photo 2"));
    advance(0.5);
    // The photo's reading is queued behind the held task, so it stays unfinished. The photo
    // selected before is not left on show in the meantime.
    EXPECT_TRUE(roll->flow().readingPicture());
    EXPECT_TRUE(roll->flow().selectedFullImage().empty());
    // The roll goes up and down, and to the albums and back, on the clock.
    const double bottom = roll->cameraRollView()->frame().y();
    roll->rollViewToUpScroll();
    advance(1);
    EXPECT_DOUBLE_EQ(roll->cameraRollView()->frame().y(), roll->cameraRollViewPosTop());
    EXPECT_LT(roll->cameraRollView()->frame().y(), bottom);
    roll->tapAlbumBtn(nullptr);
    advance(1);
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 0);
    // Choosing the album again goes back to the grid page without waiting for its pictures.
    roll->flow().selectAlbum(0);
    advance(1);
    EXPECT_DOUBLE_EQ(roll->rollScrollView()->contentOffset().x, 320);

    {
        // The flag is set under the lock, and the lock is given up at the end of this block,
        // before the notify, so the woken task can take it at once.
        std::lock_guard lock(mutex);
        released = true;
    }
    letGo.notify_all();
    // With the task let go, the queue can empty, and this wait can now come to an end.
    ASSERT_TRUE(runUntilQuiet());
    advance(0.5);
    EXPECT_FALSE(heldTooLong) << "the window waited for the picture";
    EXPECT_FALSE(roll->flow().readingPicture());
    EXPECT_EQ(roll->flow().selectedFullImage().width(), 400);
    // The cell is asked for anew, so that the check is made on the one the table shows now.
    cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        roll->pictureTableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    for (const auto& picture : cell->pictures())
        EXPECT_EQ(picture->image().width(), 150) << "the grid's pictures came";
}

// A JPEG of more scans than the limit (a file made to hold its decoder) is a grey cell of the
// grid and says it cannot be used when tapped; one at the limit is a photo like any other.
TEST_F(CameraRollViewControllerTest, APictureOfTooManyScansIsRefusedWithTheMessage) {
    const struct {
        // 100 and 101 stand on either side of the limit, and 10,000 shows that a file far beyond
        // it is refused in the same way.
        int scans;
        bool read;
    } cases[] = {{100, true}, {101, false}, {10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans");
        // Each case starts afresh, so scans.jpg is the only picture in the library. The system
        // version is then set again, in the same order as in SetUp().
        startNextTest();
        foundation::Config::shared().set("device.systemVersion", "7.1");
        testsupport::photos::writePhoto(
            media::PhotoLibrary::shared().folder() / "Camera Roll" / "scans.jpg",
            testsupport::photos::jpegOfScans(c.scans));
        open();
        ASSERT_TRUE(runUntilQuiet());
        advance(0.5);
        // A refused file is still listed: the limit is met when the picture is read, not when the
        // album is listed.
        ASSERT_EQ(roll->flow().pictureArray().size(), 1u) << "it begins as a picture does";
        auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
            roll->pictureTableView()->cellForRowAtIndexPath({1, 0}));
        ASSERT_TRUE(cell);
        const auto grid = cell->pictures()[0];
        EXPECT_EQ(grid->image().empty(), !c.read);
        if (!c.read) {
            EXPECT_EQ(grid->backgroundColor(), graphics::Color::rgb255(64, 64, 70))
                << "a grey cell";
        }
        ASSERT_TRUE(tapOn("Photo 1"));
        ASSERT_TRUE(runUntilQuiet());
        advance(0.5);
        if (c.read) {
            EXPECT_FALSE(alert());
            EXPECT_EQ(roll->flow().selectedFullImage().width(), 64);
            continue;
        }
        ASSERT_TRUE(alert()) << "said when tapped";
        EXPECT_EQ(alert()->message(),
                  foundation::localizedString("CAMERA_ROLL_MESSAGE_ERROR_IMAGE"));
        EXPECT_TRUE(roll->flow().selectedFullImage().empty());
        // Closes the alert, so that it is not still up when the next case checks for one.
        EXPECT_TRUE(uikittest::pressAlertButton("OK"));
    }
}

// Each kind of picture a person's album holds, through the album screen: what its grid shows,
// what the framing step frames and what the editor gets (upright, opaque), or a file left out,
// or a picture that cannot be read saying so when tapped.
class CameraRollPicturesTest
    : public CameraRollViewControllerTest,
      public ::testing::WithParamInterface<testsupport::photos::PhotoCase> {};

// One run for each kind of file, going as far as the case allows: an unlisted file ends at the
// empty list, an unreadable one at the alert, and a readable one goes on through the grid, the
// framing step and the editor, with the same quadrants checked at each stop.
TEST_P(CameraRollPicturesTest, TheGridTheFramingAndTheEditor) {
    using testsupport::photos::showsQuadrants;
    const auto& c = GetParam();
    const fs::path album = media::PhotoLibrary::shared().folder() / "Camera Roll";
    // The file is copied in directly and copy_file makes no folders, so the album's folder has to
    // be there first.
    fs::create_directories(album);
    fs::copy_file(testsupport::fixturePath(fs::path("photos") / c.file), album / c.file);
    open();
    ASSERT_EQ(roll->flow().pictureArray().size(), c.listed ? 1u : 0u)
        << "a file that is no picture is not shown as one";
    if (!c.listed)
        return;
    auto cell = std::dynamic_pointer_cast<AlbumPictureListTableViewCell>(
        roll->pictureTableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    const auto grid = cell->pictures()[0];
    if (c.readable) {
        EXPECT_TRUE(showsQuadrants(grid->image(), c.upright)) << "the grid";
    } else {
        EXPECT_TRUE(grid->image().empty());
        EXPECT_TRUE(grid->backgroundColor().has_value()) << "a cell, not a hole";
    }
    ASSERT_TRUE(tapOn("Photo 1"));
    advance(0.5);
    settle();
    if (!c.readable) {
        ASSERT_TRUE(alert()) << "said when tapped";
        EXPECT_EQ(alert()->message(),
                  foundation::localizedString("CAMERA_ROLL_MESSAGE_ERROR_IMAGE"));
        return;
    }
    EXPECT_FALSE(alert());
    // The readable cases share one upright size, 64 × 32, whatever way their files store it.
    EXPECT_EQ(roll->flow().selectedFullImage().width(), 64);
    EXPECT_EQ(roll->flow().selectedFullImage().height(), 32);
    roll->tapSelectBtn(nullptr);
    advance(0.5);
    ASSERT_EQ(roll->flow().displayNow(), 1u);
    EXPECT_TRUE(showsQuadrants(roll->mainImageScrollView()->imageView()->image(), c.upright))
        << "the framing step";
    roll->tapCompleteBtn(nullptr);
    advance(0.5);
    auto edit = std::dynamic_pointer_cast<NewMainViewController>(navigation->topViewController());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->originalImage().width(), 640);
    // The square cut from the middle of 64 × 32 is columns 16 to 48, which takes in part of all
    // four quadrants, so they can still be told apart after enlarging to 640.
    EXPECT_TRUE(showsQuadrants(edit->originalImage(), c.upright)) << "the editor";
}

// Makes a separate test of each case, named by photoCaseName, so a failure names the kind of
// picture.
INSTANTIATE_TEST_SUITE_P(Photos, CameraRollPicturesTest,
                         ::testing::ValuesIn(testsupport::photos::photoCases()),
                         testsupport::photos::photoCaseName);

}  // namespace
