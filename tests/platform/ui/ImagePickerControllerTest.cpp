/*
 * Drives the photo picker from a test window, with touches, keys and wheel gestures, and checks
 * what reaches the delegate. Photos are written into the library's folder, a picker is presented
 * on the root controller, an album is entered and a cell tapped; with editing on, the crop step
 * then opens, and choosing there hands on the original, the cropped part and its rectangle in
 * photo pixels. Reading goes on after the call that starts it, so results are looked at after
 * runUntilQuiet(), and advance() lets a dismissal finish before the presented controller is
 * checked or another case begins. The library folder and the progress overlay are shared, so cases
 * that run in a loop replace or clear what the one before left. Two smaller groups measure the
 * bar's colours and run a table of picture files through the same path.
 */
#include "platform/ui/ImagePickerController.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "ImagePickerTestSupport.h"
#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImagePickerPhotoCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/WheelGesture.h"
#include "support/PhotoFixtures.h"

namespace {

using imagepickertest::ImagePickerControllerTest;
using imagepickertest::RecordingPickerDelegate;

// An album larger than the screen opens at its end, its newest photos (the last cells: what the
// camera adds comes after them, and nothing moves); it scrolls back to its first photo, which is
// dragged into view and picked.
TEST_F(ImagePickerControllerTest, TheGridOfALargeAlbumOpensAtItsNewestAndScrollsToItsFirst) {
    // The widths run from 8 to 47, so the width of the picked image tells which photo was taken:
    // the first is the one 8 pixels wide.
    for (int i = 0; i < 40; ++i)
        savePhoto(8 + i, 8);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    root->presentViewController(picker, true);
    advance(1);
    enterAlbum(picker, media::PhotoLibrary::kSavedPhotosName);
    ASSERT_EQ(picker->assets().size(), 40u);
    const ui::Rect screen = window->bounds();
    // Gives a cell's place in window coordinates, the ones that drags and taps use, or nothing
    // while no cell with that label exists. It looks the cell up afresh at each call, because
    // scrolling moves cells and makes or drops them.
    auto placeOf = [&](const std::string& label) -> std::optional<ui::Rect> {
        auto cell = picker->contentView()->viewWithAccessibilityLabel(label);
        if (!cell)
            return std::nullopt;
        return cell->convertRectToView(cell->bounds(), nullptr);
    };
    ASSERT_TRUE(placeOf("Photo 40"));
    EXPECT_LE(placeOf("Photo 40")->maxY(), screen.maxY()) << "the newest shows";
    EXPECT_FALSE(placeOf("Photo 1")) << "ten rows of 80 points do not fit: the first has no cell";
    // Each drag moves down by 300 points. Forty photos at four a row make 800 points of grid, so a
    // few drags reach the top, and the limit of six keeps a grid that does not scroll from looping
    // for ever. A first photo that has a cell but lies above 44 points is still dragged further
    // before it is tapped.
    for (int i = 0; i < 6 && (!placeOf("Photo 1") || placeOf("Photo 1")->y() < 44); ++i) {
        window->drag({160, 100}, {160, 400});
        advance(2);
    }
    const auto first = placeOf("Photo 1");
    ASSERT_TRUE(first);
    ASSERT_GE(first->y(), 44.0);
    window->tap({first->x() + first->width() / 2, first->y() + first->height() / 2});
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_EQ(delegate->picked[0].originalImage.width(), 8);
}

// An 80 × 40 photo has a shorter side of 40, so its centre square starts at (80 - 40) / 2 = 20 and
// the expected crop is (20, 0, 40, 40).
TEST_F(ImagePickerControllerTest, PickWithEditingGivesTheCentreSquare) {
    savePhoto(80, 40);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    picker->setAllowsEditing(true);
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    root->presentViewController(picker, true);
    advance(1);
    // Asked before any album is entered: the assets can be counted, and picked by index, without
    // opening a grid.
    ASSERT_EQ(picker->assets().size(), 1u);
    enterAlbum(picker, media::PhotoLibrary::kSavedPhotosName);

    // Tapping the photo's cell in the grid picks it; the editing step's "Choose" as it
    // opens keeps the centre square.
    auto cell = photoCell(picker, "Photo 1");
    ASSERT_TRUE(cell);
    const ui::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    window->tap({r.x() + 10, r.y() + 10});
    ASSERT_TRUE(runUntilQuiet());
    // The tap on the cell only opens the editing step; nothing may reach the delegate until the
    // choice is made there.
    EXPECT_TRUE(delegate->picked.empty());
    ASSERT_TRUE(picker->cropStep());
    auto choose = picker->cropStep()->chooseButton();
    window->tap(choose->convertPointToView(ui::Point{44, 32}, nullptr));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(delegate->picked.size(), 1u);
    const auto& info = delegate->picked[0];
    EXPECT_EQ(info.originalImage.width(), 80);
    ASSERT_TRUE(info.editedImage.has_value());
    EXPECT_EQ(info.editedImage->width(), 40);
    EXPECT_EQ(info.editedImage->height(), 40);
    EXPECT_EQ(info.cropRect, ui::Rect(20, 0, 40, 40));
    EXPECT_EQ(info.referenceURL, picker->assets()[0].url);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The editing step, driven as a person would: drags, pinches (two fingers of the wheel, as
// Ctrl + wheel makes them) and the wheel's own notches, then "Choose" or Return.
class ImagePickerCropTest : public ImagePickerControllerTest {
  protected:
    // A photo whose every pixel tells where it lies: red the column and green the row (both
    // modulo 256), blue their 256s (16 × column's + row's). Stored losslessly (PNG) in an album.
    static graphics::Image tellingPhoto(int w, int h) {
        // One byte holds a coordinate only up to 255, so blue carries the rest, four bits for each
        // axis, which tells pixels apart up to 4096 × 4096. Pixel (1199, 700) gets red 175, green
        // 188 and blue 16 × 4 + 2 = 66. origin() undoes this, so a change to one needs the same
        // change in the other.
        graphics::Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = std::uint8_t(x % 256);
                p[1] = std::uint8_t(y % 256);
                p[2] = std::uint8_t(16 * (x / 256) + y / 256);
                p[3] = 255;
            }
        return image;
    }
    // Writes to the same file name each time, replacing the earlier photo, so the album holds one
    // photo however many cases run; openStep() counts on that. The lossless format matters because
    // the crops are compared pixel by pixel for equality.
    void putInAlbum(const graphics::Image& image) {
        const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
        std::filesystem::create_directories(album);
        const auto png = graphics::encodePNG(image);
        std::ofstream out(album / "photo.png", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Closed before the check, so that a failure while the last bytes are flushed shows in the
        // stream's state too.
        out.close();
        ASSERT_TRUE(out.good());
    }
    // Opens the picker, with editing, and taps the first photo.
    void openStep() {
        // Makes a new picker and a new delegate at each call, so the count of picks starts from
        // zero for each case. An ASSERT that fails in here ends this helper alone, not the test
        // that called it.
        picker = std::make_shared<ui::ImagePickerController>();
        delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setDelegate(delegate);
        picker->setAllowsEditing(true);
        root->presentViewController(picker, false);
        enterAlbum(picker, "Holiday");
        ASSERT_EQ(picker->assets().size(), 1u);
        auto cell = picker->contentView()->viewWithAccessibilityLabel("Photo 1");
        ASSERT_TRUE(cell);
        window->tap(cell->convertPointToView(ui::Point{10, 10}, nullptr));
        ASSERT_TRUE(runUntilQuiet());
        step = picker->cropStep();
        ASSERT_TRUE(step);
    }

  public:
    // What the table's cases do.
    void drag(ui::Point from, ui::Point to) { window->drag(from, to); }
    // Two fingers spreading by `factor`, once for each factor, about `at`, then lifting.
    void pinch(ui::Point at, std::vector<double> factors) {
        // One gesture carries all the factors, so they multiply: {2, 2, 2} asks for eight times
        // the scale, and the step's limits decide how much of it is granted.
        ui::WheelGesture fingers(window);
        for (double factor : factors)
            fingers.pinchBy(at, factor);
        fingers.end();
    }
    // A negative count of notches zooms out, a positive one zooms in.
    void wheel(ui::Point at, double notches) {
        ui::WheelGesture fingers(window);
        fingers.turn(ui::WheelGesture::Kind::Pinch, at, notches);
        fingers.end();
    }

  protected:
    // Taps the middle of the button, turned from its own coordinates into the window's, so the
    // test does not depend on where the step places its buttons.
    void tapButton(const std::shared_ptr<ui::Button>& button) {
        const ui::Rect b = button->bounds();
        window->tap(button->convertPointToView(ui::Point{b.width() / 2, b.height() / 2}, nullptr));
    }
    // Where the photo's pixel `p` came from (see tellingPhoto).
    static ui::Point origin(const std::uint8_t* p) {
        // The inverse of the packing in tellingPhoto(): the high four bits of blue are the
        // column's 256s and the low four the row's. Red 175, green 188 and blue 66 give 175 + 256
        // × 4 = 1199 and 188 + 256 × 2 = 700.
        return {double(p[0] + 256 * (p[2] / 16)), double(p[1] + 256 * (p[2] % 16))};
    }

    std::shared_ptr<ui::ImagePickerController> picker;
    std::shared_ptr<RecordingPickerDelegate> delegate;
    // Held here as well as by the picker, so a test can still ask the step about its photo after
    // the choice has been handed on.
    std::shared_ptr<ui::ImagePickerCropViewController> step;
};

// Each case writes its photo, opens the step, acts, chooses and compares the crop. The photo opens
// at the scale that makes its shorter side 320 points: 320 / 800 = 0.4 points per pixel for 1200 ×
// 800, which shows it 480 points wide with 80 hidden on each side. Points divided by the scale
// give pixels, so the opening crop starts at 80 / 0.4 = 200.
TEST_F(ImagePickerCropTest, TheFramedPartIsHandedOnAsTheEditedImage) {
    // The screen is 320 × 568 points: the frame is (0, 124, 320, 320), its middle (160, 284).
    using T = ImagePickerCropTest;
    const ui::Point middle{160, 284};
    const struct {
        const char* name;
        int width, height;
        // Takes the fixture by its own type, not the test's. C++ does not let a derived class
        // reach protected members through a reference to its base, so the gestures these cases
        // call have to be public there.
        std::function<void(T&)> act;
        ui::Rect crop;  // pixels of the photo
        // Return and the button are spread over the cases, so both ways of choosing meet many
        // different framings.
        bool byReturn;
    } cases[] = {
        {"opens filling the frame, centred", 1200, 800, [](T&) {}, {200, 0, 800, 800}, false},
        {"a drag to the right shows more of the left",
         1200,
         800,
         [](T& t) {
             // 40 points to the right are 40 / 0.4 = 100 pixels, so the crop's left edge goes from
             // 200 to 100.
             t.drag({200, 300}, {240, 300});
         },
         {100, 0, 800, 800},
         true},
        {"a drag stops at the photo's left edge",
         1200,
         800,
         [](T& t) {
             // 260 points are asked for but only 80 are hidden on the left, so the photo stops
             // with its edge on the frame's and the crop starts at 0.
             t.drag({40, 300}, {300, 300});
         },
         {0, 0, 800, 800},
         false},
        {"and at its right edge",
         1200,
         800,
         [](T& t) {
             // The mirror case: after 80 points the photo's right edge meets the frame's, and the
             // crop stops at 1200 - 800 = 400.
             t.drag({300, 300}, {20, 300});
         },
         {400, 0, 800, 800},
         true},
        {"a side that fills the frame exactly does not move",
         1200,
         800,
         [](T& t) {
             // At the opening scale the photo is exactly 320 points high, as the frame is, so a
             // vertical drag has no room to move it.
             t.drag({160, 200}, {160, 420});
         },
         {200, 0, 800, 800},
         false},
        {"a pinch zooms about its middle",
         1200,
         800,
         [=](T& t) { t.pinch(middle, {2}); },
         {400, 200, 400, 400},
         true},
        {"about the pointer near the frame's corner",
         1200,
         800,
         [](T& t) {
             // The photo's pixel under the fingers stays under them. (20, 144) lies over pixel
             // (250, 50); at the doubled scale of 0.8 the frame's corner, 20 points up and left,
             // is 25 pixels away, at (225, 25).
             t.pinch({20, 144}, {2});
         },
         {225, 25, 400, 400},
         false},
        {"then a drag moves the zoomed photo",
         1200,
         800,
         [=](T& t) {
             // Doubling about the middle keeps pixel (600, 400) there and leaves a 400-pixel
             // square from (400, 200).
             t.pinch(middle, {2});
             // At 0.8 points per pixel, 200 points are 250 pixels, so the left edge goes from 400
             // to 150; the same drag would cover 500 pixels at the opening scale.
             t.drag({100, 300}, {300, 300});
         },
         {150, 200, 400, 400},
         true},
        {"zooming out near a corner keeps the frame covered",
         1200,
         800,
         [=](T& t) {
             t.pinch(middle, {2});
             // Pixel (425, 225) is under the fingers. Back at 0.4 the frame's corner would fall on
             // (375, 175), but 800 rows from 175 run past the photo's bottom, so the top is
             // brought back to 0 while the left edge keeps its 375.
             t.pinch({20, 144}, {0.5});
         },
         {375, 0, 800, 800},
         false},
        {"zooming in stops at four times the filling scale",
         1200,
         800,
         [=](T& t) {
             // Eight times is asked for and four times granted: 0.4 × 4 = 1.6 points per pixel, so
             // the frame holds 320 / 1.6 = 200 pixels a side, centred on (600, 400).
             t.pinch(middle, {2, 2, 2});
         },
         {500, 300, 200, 200},
         true},
        {"zooming out stops where the whole photo fits",
         1200,
         800,
         [=](T& t) {
             // A quarter of 0.4 would be 0.1, but the scale stops at 320 / 1200, where the longer
             // side fits the frame. The crop is then the photo itself and no longer a square.
             t.pinch(middle, {0.5, 0.5});
         },
         {0, 0, 1200, 800},
         false},
        {"three notches of the wheel towards the user: past the frame's height, whole rows",
         1200,
         800,
         [=](T& t) { t.wheel(middle, -3); },
         {68, 0, 1065, 800},
         true},
        {"a photo smaller than the frame opens filling it",
         200,
         100,
         [](T&) {},
         {50, 0, 100, 100},
         false},
        {"and zoomed out gives the whole photo",
         200,
         100,
         [=](T& t) { t.pinch(middle, {0.5}); },
         {0, 0, 200, 100},
         true},
        {"a very wide photo opens on its middle", 2000, 100, [](T&) {}, {950, 0, 100, 100}, false},
        {"and drags along it",
         2000,
         100,
         [](T& t) {
             // The scale is 320 / 100 = 3.2, so three drags of 300 points are 900 / 3.2 = 281.25
             // pixels: from 950 to 1231.25, handed on as 1231.
             for (int i = 0; i < 3; ++i)
                 t.drag({310, 300}, {10, 300});
         },
         {1231, 0, 100, 100},
         true},
        {"and zooms out to the whole of it",
         2000,
         100,
         [=](T& t) {
             // The photo fits whole at 320 / 2000 = 0.16. Four halvings of 3.2 reach only 0.2, so
             // the fifth is needed to meet the limit.
             t.pinch(middle, {0.5, 0.5, 0.5, 0.5, 0.5});
         },
         {0, 0, 2000, 100},
         false},
        {"a very tall photo opens on its middle", 100, 2000, [](T&) {}, {0, 950, 100, 100}, true},
        {"and drags up along it",
         100,
         2000,
         [](T& t) {
             // Two drags of 320 points at 3.2 points per pixel are 200 pixels, from 950 to 1150.
             for (int i = 0; i < 2; ++i)
                 t.drag({160, 460}, {160, 140});
         },
         {0, 1150, 100, 100},
         false},
        {"and zooms out to the whole of it",
         100,
         2000,
         [=](T& t) {
             t.pinch(middle, {0.5, 0.5, 0.5, 0.5, 0.5});
         },
         {0, 0, 100, 2000},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = tellingPhoto(c.width, c.height);
        putInAlbum(photo);
        openStep();
        ASSERT_TRUE(step);
        c.act(*this);
        // Moving and zooming alone must hand nothing on; only the choice does.
        EXPECT_TRUE(delegate->picked.empty());
        if (c.byReturn)
            EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Return));
        else
            tapButton(step->chooseButton());
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_EQ(delegate->picked.size(), 1u);
        const auto& info = delegate->picked[0];
        // Compared exactly, in whole pixels, so a change to how the step rounds its crop shows up
        // here.
        EXPECT_EQ(info.cropRect, c.crop) << graphics::toString(info.cropRect);
        EXPECT_EQ(step->photoWidth(), c.width);
        // The photo as the step showed it, not read whole again.
        EXPECT_TRUE(info.originalImage.sharesPixelsWith(step->shownPhoto()));
        ASSERT_TRUE(info.editedImage);
        const auto& edited = *info.editedImage;
        ASSERT_EQ(edited.width(), int(c.crop.width()));
        ASSERT_EQ(edited.height(), int(c.crop.height()));
        // Every pixel is the photo's pixel at its place in the crop.
        int wrong = 0;
        // Mismatches are counted and reported once, since a crop may hold close to a million
        // pixels. This catches a part cut one pixel off or resampled, which the right size and
        // rectangle alone would not show.
        for (int y = 0; y < edited.height(); ++y)
            for (int x = 0; x < edited.width(); ++x)
                wrong += origin(edited.pixel(x, y)) != ui::Point{c.crop.x() + x, c.crop.y() + y};
        EXPECT_EQ(wrong, 0);
        // Lets the picker finish going away, since the next case presents a new one on the same
        // root.
        advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

// The photo on screen (the step's view labelled "Photo") always covers the frame: a drag
// far past the photo's right or bottom edge leaves it along the frame's far side, and a small
// drag back moves it by as much at once.
TEST_F(ImagePickerCropTest, ADragPastTheFarEdgesStopsThereAndADragBackMovesAtOnce) {
    // The screen is 320 × 568 points: the frame is (0, 124, 320, 320).
    const struct {
        const char* name;
        int width, height;
        ui::Point awayFrom, awayTo;
        // At 0.4 the wide photo is 480 points across and opens at x = -80. Dragged 300 points left
        // it stops at -160, where its right edge, -160 + 480 = 320, meets the frame's.
        ui::Rect stopped;  // the photo on screen after the drag away
        ui::Point backFrom, backTo;
        // A drag back of 40 points must move the photo by the full 40, from -160 to -120. Were the
        // refused part of the first drag remembered, the photo would stay where it is until that
        // had been made up.
        ui::Rect back;  // and after the drag back
        // The distance from the photo's edge to the frame's, over the scale: 120 / 0.4 = 300
        // columns in the first case and (124 - 4) / 0.4 = 300 rows in the second.
        ui::Rect crop;  // pixels of the photo then
    } cases[] = {
        {"past the right edge and back",
         1200,
         800,
         {310, 300},
         {10, 300},
         {-160, 124, 480, 320},
         {100, 300},
         {140, 300},
         {-120, 124, 480, 320},
         {300, 0, 800, 800}},
        {"past the bottom edge and back",
         800,
         1200,
         {160, 460},
         {160, 140},
         {0, -36, 320, 480},
         {160, 200},
         {160, 240},
         {0, 4, 320, 480},
         {0, 300, 800, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putInAlbum(tellingPhoto(c.width, c.height));
        openStep();
        ASSERT_TRUE(step);
        const auto shown = step->view()->viewWithAccessibilityLabel("Photo");
        ASSERT_TRUE(shown);
        const ui::Rect frame = step->view()->convertRectToView(step->cropFrame(), nullptr);
        auto onScreen = [&] {
            // A view's frame is in its superview's coordinates, so the superview does the
            // conversion to the window's. It is worked out at each call because the drags move the
            // view.
            return shown->superview()->convertRectToView(shown->frame(), nullptr);
        };
        auto covers = [&](const ui::Rect& photo) {
            // Edges that coincide count as covered, which is just the state after a drag that was
            // stopped.
            return photo.x() <= frame.x() && photo.y() <= frame.y() &&
                   RectGetMaxX(photo) >= RectGetMaxX(frame) &&
                   RectGetMaxY(photo) >= RectGetMaxY(frame);
        };
        drag(c.awayFrom, c.awayTo);
        EXPECT_EQ(onScreen(), c.stopped) << graphics::toString(onScreen());
        EXPECT_TRUE(covers(onScreen())) << "nothing black inside the frame";
        drag(c.backFrom, c.backTo);
        EXPECT_EQ(onScreen(), c.back) << graphics::toString(onScreen());
        EXPECT_TRUE(covers(onScreen()));
        EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Return));
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_EQ(delegate->picked.size(), 1u);
        EXPECT_EQ(delegate->picked[0].cropRect, c.crop)
            << graphics::toString(delegate->picked[0].cropRect);
        advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

// Cancel in the step leaves only the step: the picker stays presented and its delegate hears of
// neither a pick nor a cancel.
TEST_F(ImagePickerCropTest, CancelGoesBackToThePhotosAndAPickOpensTheStepAfresh) {
    putInAlbum(tellingPhoto(1200, 800));
    openStep();
    // Keeping the first step alive also makes the later comparison sound, as a new step cannot be
    // given the same address.
    const auto first = step;
    EXPECT_EQ(first->photoFrame(), ui::Rect(-80, 124, 480, 320));
    drag({200, 300}, {240, 300});
    EXPECT_EQ(first->photoFrame(), ui::Rect(-40, 124, 480, 320));
    tapButton(first->cancelButton());
    EXPECT_EQ(picker->cropStep(), nullptr);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), picker);
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_EQ(delegate->cancelled, 0);

    // The grid is there again: its photo opens a new step, framed as at first; Escape leaves it.
    auto cell = picker->contentView()->viewWithAccessibilityLabel("Photo 1");
    window->tap(cell->convertPointToView(ui::Point{10, 10}, nullptr));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(picker->cropStep());
    EXPECT_NE(picker->cropStep(), first);
    // The 40-point drag made in the first step must not carry over: the photo is back at -80.
    EXPECT_EQ(picker->cropStep()->photoFrame(), ui::Rect(-80, 124, 480, 320));
    EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Escape));
    EXPECT_EQ(picker->cropStep(), nullptr);
    // Without the step, the keys are nobody's.
    EXPECT_FALSE(window->pressKey(ui::Keyboard::Key::Return));
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_EQ(root->presentedViewController(), picker);
}

// Presses keys and buttons both while the choice is being read and after it was handed on; one
// pick and no cancel may come of it all.
TEST_F(ImagePickerCropTest, AChoiceIsHandedOnOnce) {
    putInAlbum(tellingPhoto(300, 200));
    openStep();
    EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Return));
    // While the choice is read, the keys and buttons do nothing.
    EXPECT_TRUE(step->working());
    // The step still takes the keys while it works, so pressKey() answers true, but they start no
    // second choice and do not close the step.
    EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Return));
    EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Escape));
    tapButton(step->chooseButton());
    tapButton(step->cancelButton());
    ASSERT_TRUE(runUntilQuiet());
    window->pressKey(ui::Keyboard::Key::Return);
    tapButton(step->chooseButton());
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(delegate->picked.size(), 1u);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate->cancelled, 0);
}

// The least scale is 320 over the longer side, the opening one 320 over the shorter, and the
// greatest four times the opening. For 200 × 100 that gives 1.6, 3.2 and 12.8; for a square photo
// the first two are the same, so it cannot be made smaller than it opens.
TEST_F(ImagePickerCropTest, TheZoomRunsFromTheWholePhotoToFourTimesFilling) {
    const struct {
        int width, height;
        double minimum, opening, maximum;  // points per pixel
    } cases[] = {
        {1200, 800, 320.0 / 1200, 320.0 / 800, 1.6},
        {800, 1200, 320.0 / 1200, 320.0 / 800, 1.6},
        {320, 320, 1, 1, 4},
        {200, 100, 1.6, 3.2, 12.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto keep =
            std::make_shared<ui::ImagePickerCropViewController>(tellingPhoto(c.width, c.height));
        // No picker presents this step, so its view is asked for here, before the scales and the
        // frame are read.
        keep->view();
        EXPECT_DOUBLE_EQ(keep->minimumZoomScale(), c.minimum);
        EXPECT_DOUBLE_EQ(keep->zoomScale(), c.opening);
        EXPECT_DOUBLE_EQ(keep->maximumZoomScale(), c.maximum);
        EXPECT_EQ(keep->cropFrame(), ui::Rect(0, 124, 320, 320));
    }
}

// Editing is left unset, and the pick goes straight to the delegate with no step between. The
// picker is not presented either: picking by index does not need it on screen.
TEST_F(ImagePickerControllerTest, WithoutEditingNoEditedImage) {
    savePhoto(30, 50);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_FALSE(delegate->picked[0].editedImage.has_value());
    EXPECT_EQ(delegate->picked[0].originalImage.width(), 30);
    // With one photo the last valid index is 0; one past it is refused by the return value.
    EXPECT_FALSE(picker->pickAssetAtIndex(1));
}

TEST_F(ImagePickerControllerTest, CancelDismisses) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    root->presentViewController(picker, false);
    picker->pressCancel();
    advance(1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The photo is saved so that the empty list can only come from the refusal, and the setting is
// made before the picker exists.
TEST_F(ImagePickerControllerTest, DeniedLibraryOffersNothing) {
    savePhoto(10, 10);
    foundation::Config::shared().set("photos.authorization", "denied");
    auto picker = std::make_shared<ui::ImagePickerController>();
    EXPECT_TRUE(picker->assets().empty());
    EXPECT_FALSE(picker->pickAssetAtIndex(0));
}

TEST_F(ImagePickerControllerTest, CameraIsNotASource) {
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(
        ui::ImagePickerControllerSourceType::PhotoLibrary));
    EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(
        ui::ImagePickerControllerSourceType::Camera));
}

}  // namespace

namespace {

// WCAG contrast of two opaque colours.
double contrast(const graphics::Color& a, const graphics::Color& b) {
    // Relative luminance: each channel is made linear, then weighted by how bright the eye finds
    // it. The weights add up to 1, so white gives 1 and black 0.
    auto luminance = [](const graphics::Color& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redComponent()) + 0.7152 * channel(c.greenComponent()) +
               0.0722 * channel(c.blueComponent());
    };
    const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    // The lighter goes over the darker, so the order of the arguments does not matter and the
    // result is at least 1. Black on white gives 1.05 / 0.05 = 21.
    return x > y ? x / y : y / x;
}

TEST_F(ImagePickerControllerTest, TheBarsButtonsReadClearlyOnTheBar) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    root->presentViewController(picker, false);
    auto cancel = picker->cancelButton();
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->superview());
    const auto bar = cancel->superview()->backgroundColor();
    // A bar with no background colour of its own would leave nothing to measure the title against,
    // so that fails the test here.
    ASSERT_TRUE(bar.has_value());
    const auto title = cancel->titleLabel()->textColor();
    EXPECT_GE(contrast(title, *bar), 3.0)
        << "title " << int(title.red8()) << "," << int(title.green8()) << "," << int(title.blue8());
    EXPECT_EQ(cancel->titleForState(ui::ControlStateNormal), std::optional<std::string>("Cancel"));
}

TEST_F(ImagePickerControllerTest, AVeryTallAndAVeryWidePictureAreFramedAndHandedOn) {
    // Longer than a drawing surface may be (32,767 pixels): valid pictures all the same.
    const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
    std::filesystem::create_directories(album);
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
        int width, height;
    } cases[] = {
        {"tall.jpg", graphics::encodeJPEG(graphics::Image(1, 60000), 0.9), 1, 60000},
        {"wide.png", graphics::encodePNG(graphics::Image(100000, 1)), 100000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The folder goes with its photo, so index 0 can only be this case's file; the case relies
        // on writePhoto() to make the folder anew.
        std::filesystem::remove_all(album);
        testsupport::photos::writePhoto(album / c.file, c.bytes);
        auto picker = std::make_shared<ui::ImagePickerController>();
        auto delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setDelegate(delegate);
        picker->setAllowsEditing(true);
        root->presentViewController(picker, false);
        ASSERT_TRUE(picker->pickAssetAtIndex(0));
        ASSERT_TRUE(runUntilQuiet());
        auto step = picker->cropStep();
        ASSERT_TRUE(step);
        EXPECT_EQ(step->photoWidth(), c.width);
        // The longer side has to shrink by more than 14 times for the 60000-pixel photo and more
        // than 24 times for the 100000-pixel one, while the other side is a single pixel to begin
        // with. photoWidth() must still tell the photo's own size.
        EXPECT_LE(std::max(step->shownPhoto().width(), step->shownPhoto().height()), 4096)
            << "what the step shows is no longer than a surface may be";
        step->pressChoose();
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_EQ(delegate->picked.size(), 1u);
        EXPECT_FALSE(delegate->picked[0].editedImage->empty());
        advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

// A JPEG of more scans than the limit (a file made to hold its decoder) is a cell of its own in
// the grid and, picked, says why it cannot be opened; one at the limit is framed and handed on
// as any photo.
TEST_F(ImagePickerControllerTest, APictureOfTooManyScansIsRefusedSayingWhy) {
    using testsupport::photos::showsQuadrants;
    // The limit is probed on both sides, 100 scans read and 101 refused, and then far past it.
    const struct {
        int scans;
        bool read;
    } cases[] = {{100, true}, {101, false}, {10000, false}};
    const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans");
        std::filesystem::remove_all(album);
        testsupport::photos::writePhoto(album / "scans.jpg",
                                        testsupport::photos::jpegOfScans(c.scans));
        // The overlay is shared by the cases and both refused ones expect the same sentence, so
        // one left from the case before would pass for this one's.
        ui::ProgressOverlay::dismiss();
        auto picker = std::make_shared<ui::ImagePickerController>();
        auto delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setDelegate(delegate);
        picker->setAllowsEditing(true);
        root->presentViewController(picker, false);
        enterAlbum(picker, "Holiday");
        ASSERT_TRUE(runUntilQuiet());
        auto cell = photoCell(picker, "Photo 1");
        ASSERT_TRUE(cell) << "it begins as a picture does";
        // A photo that is read has a thumbnail and no failure, and a refused one the reverse; each
        // line checks both outcomes.
        EXPECT_EQ(cell->thumbnail().empty(), !c.read);
        EXPECT_EQ(cell->failed(), !c.read);
        window->tap(cell->convertPointToView(ui::Point{10, 10}, nullptr));
        ASSERT_TRUE(runUntilQuiet());
        if (!c.read) {
            EXPECT_FALSE(picker->cropStep());
            EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
            EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
                      std::optional<std::string>("This photo cannot be opened: the picture is "
                                                 "made of more than 100 scans."));
            // After a refusal the picker is still presented, so it is closed by hand before the
            // next case presents its own.
            picker->pressCancel();
            advance(1);
            continue;
        }
        ASSERT_TRUE(picker->cropStep());
        EXPECT_TRUE(showsQuadrants(picker->cropStep()->shownPhoto(),
                                   testsupport::photos::kQuadrantColours));
        picker->cropStep()->pressChoose();
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_EQ(delegate->picked.size(), 1u);
        EXPECT_EQ(delegate->picked[0].editedImage->width(), 32);
        advance(1);
    }
}

// Each kind of picture a person's album holds, through the picker: what the grid shows, what
// the framing step frames and the part it hands on (upright, opaque), or a file left out, or a
// picture that cannot be read saying so.
class ImagePickerPicturesTest
    : public ImagePickerControllerTest,
      public ::testing::WithParamInterface<testsupport::photos::PhotoCase> {};

// A case ends in one of three ways: the file is not listed and the test stops at the grid; it is
// listed but unreadable, and the cell and then the overlay say why; or it is readable and goes
// through the step to the delegate.
TEST_P(ImagePickerPicturesTest, TheGridTheStepAndThePartHandedOn) {
    using testsupport::photos::showsQuadrants;
    const auto& c = GetParam();
    const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
    std::filesystem::create_directories(album);
    // copy_file() does not overwrite: it throws when the target exists, so the album must not hold
    // this file already.
    std::filesystem::copy_file(testsupport::fixturePath(std::filesystem::path("photos") / c.file),
                               album / c.file);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    picker->setAllowsEditing(true);
    root->presentViewController(picker, false);
    enterAlbum(picker, "Holiday");
    auto cell = photoCell(picker, "Photo 1");
    ASSERT_EQ(bool(cell), c.listed) << "a file that is no picture is not shown as one";
    if (!c.listed)
        return;
    ASSERT_TRUE(runUntilQuiet());
    const auto thumb = cell->thumbnail();
    // A copy, because its first letter is changed below: the cell's label begins with a capital,
    // while the overlay has the same words in the middle of a sentence.
    std::string reason = c.unreadableReason;
    if (c.readable) {
        EXPECT_TRUE(showsQuadrants(thumb, c.upright)) << "the grid";
        EXPECT_TRUE(cell->failureLabel()->isHidden());
    } else {
        EXPECT_TRUE(thumb.empty());
        EXPECT_TRUE(cell->failed()) << "a grey cell, not a hole";
        // It says why, as its sentence begins.
        reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
        EXPECT_FALSE(cell->failureLabel()->isHidden());
        EXPECT_EQ(cell->failureLabel()->text(), std::optional<std::string>(reason));
        // Put back in lower case for the overlay's message, which is compared after the tap.
        reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    window->tap(cell->convertPointToView(ui::Point{10, 10}, nullptr));
    ASSERT_TRUE(runUntilQuiet());
    auto step = picker->cropStep();
    if (!c.readable) {
        EXPECT_FALSE(step);
        EXPECT_TRUE(ui::ProgressOverlay::isVisible());
        EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
        EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
                  std::optional<std::string>("This photo cannot be opened: " + reason + "."));
        return;
    }
    ASSERT_TRUE(step);
    // Each readable case is expected to measure 64 × 32, whatever its file. The centre square is
    // then 32 pixels from column 16, which takes in 16 columns of each half, so the part handed on
    // still shows all four quadrants.
    EXPECT_EQ(step->photoWidth(), 64);
    EXPECT_EQ(step->photoHeight(), 32);
    EXPECT_TRUE(showsQuadrants(step->shownPhoto(), c.upright)) << "what the step shows";
    step->pressChoose();
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(delegate->picked.size(), 1u);
    const auto& info = delegate->picked[0];
    ASSERT_TRUE(info.editedImage.has_value());
    EXPECT_EQ(info.editedImage->width(), 32);
    EXPECT_EQ(info.editedImage->height(), 32);
    EXPECT_TRUE(showsQuadrants(*info.editedImage, c.upright)) << "the part handed on";
    // The test itself still holds the step, so this shows that the step lets its photo go and not
    // merely that the step was destroyed.
    EXPECT_TRUE(step->photo().empty()) << "no full-size copy kept past the step";
}

// Makes one named test of each photo case, so a failure names its picture.
INSTANTIATE_TEST_SUITE_P(Photos, ImagePickerPicturesTest,
                         ::testing::ValuesIn(testsupport::photos::photoCases()),
                         testsupport::photos::photoCaseName);

}  // namespace
