/*
 * Checks how the camera roll lists albums, selects and reads photos, enters and leaves the crop
 * mode and cuts the square that is handed on. The flow talks to fakes for the photo library, the
 * usage log, the once-only marks and the screen, which write what they receive into one shared
 * RollWorld as short strings. The tests then compare those strings in order. Photos are read off
 * the main thread, so a test has to run until quiet before it looks at the results. The album
 * order and the crop rectangle are plain calculations and are tested without the fixture.
 */
#include "app/camera/CameraRollFlow.h"

#include <gtest/gtest.h>

#include "app/camera/CameraPorts.h"
#include "app/camera/CameraTestSupport.h"
#include "app/usage/UsageEvent.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Json.h"
#include "platform/media/AssetsLibrary.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

using RollFlow = CameraRollFlow;
using RollEvents = std::vector<std::string>;

// One name serves as both the group's name and the title, so the order of the shown titles can be
// compared directly with the order put in.
RollFlow::AlbumEntry albumEntry(const std::string& name, unsigned type) {
    return {media::PhotoGroup{name, type, 1}, name, {}};
}

// A photo of `width` × `height` in one colour.
graphics::Image plainPhoto(int width, int height) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            // The colour plays no part in any check here; the tests look only at the sizes. The
            // last channel at 255 makes the photo opaque.
            p[0] = 200, p[1] = 120, p[2] = 40, p[3] = 255;
        }
    }
    return image;
}

// What the fakes see and do, in order.
struct RollWorld {
    RollEvents events;
    RollEvents stamps;
    // Holds one entry per call, repeats included, in the order the keys were asked for.
    std::vector<std::string> marked;
    // When false, the fake library hands out no library object at all, which is a different case
    // from a library without photos.
    bool libraryThere = true;
    std::shared_ptr<LRVAlbumLibraryManagerDelegate> delegate;

    void record(std::string event) { events.push_back(std::move(event)); }
};

struct FakePhotoLibrary final : RollFlow::PhotoLibrary {
    // The fakes refer to the fixture's world and hold no copy. A test can therefore change or
    // reset it between cases and the fakes see the new state at once.
    RollWorld& world;
    explicit FakePhotoLibrary(RollWorld& w) : world(w) {}
    std::shared_ptr<media::AssetsLibrary> library() override {
        return world.libraryThere ? std::make_shared<media::AssetsLibrary>() : nullptr;
    }
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        world.delegate = delegate;
    }
};

struct FakeRollLog final : UsageLogPort {
    RollWorld& world;
    explicit FakeRollLog(RollWorld& w) : world(w) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        // Without attributes the entry is the code alone. With them, the JSON follows after a
        // space, as in the code and {\"cameraroll_onoff\":\"1\"}.
        world.stamps.push_back(usageEventCode(event) +
                               (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

struct FakeRollMarks final : CameraOnceMarks {
    RollWorld& world;
    explicit FakeRollMarks(RollWorld& w) : world(w) {}
    // The answer is whether the key was marked before this call: false the first time, true from
    // then on. The flow uses it to stamp something once only.
    bool markOnce(const std::string& key) override {
        const bool before =
            std::find(world.marked.begin(), world.marked.end(), key) != world.marked.end();
        world.marked.push_back(key);
        return before;
    }
};

struct FakeRollScreen final : RollFlow::Screen {
    RollWorld& world;
    explicit FakeRollScreen(RollWorld& w) : world(w) {}
    void reloadLists() override { world.record("reload"); }
    // The words are added one by one: no animation with an update gives \"pictures updated\", both
    // together \"pictures animated updated\".
    void rollViewToPictureList(bool animated, bool withUpdate) override {
        world.record(std::string("pictures") + (animated ? " animated" : "") +
                     (withUpdate ? " updated" : ""));
    }
    void rollViewToAlbumList(bool animated) override {
        world.record(std::string("albums") + (animated ? " animated" : ""));
    }
    void rollViewToDownScroll() override { world.record("roll down"); }
    // The size is recorded so that a test can tell which photo came through. An empty image shows
    // up as \"photo 0x0\".
    void showPicture(const graphics::Image& image) override {
        world.record("photo " + std::to_string(image.width()) + "x" +
                     std::to_string(image.height()));
    }
    void showMessageForErrorImage() override { world.record("error image"); }
    void leaveCropMode() override { world.record("leave crop"); }
};

std::string rollCode(UsageEvent event) {
    return usageEventCode(event);
}

class CameraRollFlowTest : public testsupport::Fixture {
  protected:
    // Declared before the screen and the flow, so it is destroyed after them. The fakes keep
    // references to it and must not outlive it.
    RollWorld world;
    std::shared_ptr<FakeRollScreen> screen = std::make_shared<FakeRollScreen>(world);
    std::shared_ptr<RollFlow> flow;

    void SetUp() override {
        Fixture::SetUp();
        CameraPorts ports;
        ports.photoLibrary = std::make_shared<FakePhotoLibrary>(world);
        ports.log = std::make_shared<FakeRollLog>(world);
        ports.marks = std::make_shared<FakeRollMarks>(world);
        // The ports have to be filled before this point, and the screen is attached only at the
        // start call that follows.
        flow = std::make_shared<RollFlow>(ports);
        flow->start(screen, 1136);
    }
    void TearDown() override {
        // The flow goes first, while what the base fixture set up is still there.
        flow.reset();
        Fixture::TearDown();
    }
    // Five photos in the saved photos, 400 × 300 (newest last), two 300 × 400 in "Holiday".
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    void fillLibrary() {
        // The last argument falls from 50 to 46, and a smaller value means a newer photo. So
        // p4.jpg is the newest and lands at index 4, with p0.jpg at index 0; the selection tests
        // count on this.
        for (int i = 0; i < 5; ++i)
            cameratest::addPhoto("Camera Roll", "p" + std::to_string(i) + ".jpg",
                                 plainPhoto(400, 300), 50 - i);
        cameratest::addPhoto("Holiday", "h0.jpg", plainPhoto(300, 400), 80);
        cameratest::addPhoto("Holiday", "h1.jpg", plainPhoto(300, 400), 70);
    }
    LIRVANE_GCC12_STRING_BOUNDS_END
    void openRoll() {
        // The opening itself reports events, which are cleared so that a test sees only what it
        // causes. A failed assertion in here leaves this helper but does not stop the test that
        // called it.
        flow->openCameraRoll();
        ASSERT_TRUE(runUntilQuiet());
        world.events.clear();
        world.stamps.clear();
    }
};

TEST(CameraRollAlbums, SavedPhotosComeFirstThePhotoStreamSecondTheRestReversed) {
    using media::kPhotoGroupAlbum, media::kPhotoGroupSavedPhotos, media::kPhotoGroupPhotoStream;
    // The stream goes to the second place, which is not the same as following the saved photos.
    // When there are none, A and the stream give A first and the stream after it; the stream leads
    // only when it is alone.
    const struct {
        std::vector<RollFlow::AlbumEntry> library;
        std::vector<std::string> shown;
    } cases[] = {
        {{albumEntry("A", kPhotoGroupAlbum), albumEntry("Saved", kPhotoGroupSavedPhotos),
          albumEntry("B", kPhotoGroupAlbum), albumEntry("Stream", kPhotoGroupPhotoStream)},
         {"Saved", "Stream", "B", "A"}},
        {{albumEntry("Saved", kPhotoGroupSavedPhotos), albumEntry("A", kPhotoGroupAlbum),
          albumEntry("B", kPhotoGroupAlbum)},
         {"Saved", "B", "A"}},
        {{albumEntry("Stream", kPhotoGroupPhotoStream)}, {"Stream"}},
        {{albumEntry("A", kPhotoGroupAlbum), albumEntry("Stream", kPhotoGroupPhotoStream)},
         {"A", "Stream"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        // The input is left as it was and the arranged list comes back as a new one, so only the
        // titles need to be gathered for the comparison.
        for (const auto& album : RollFlow::arrangeAlbums(c.library))
            shown.push_back(album.title);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(CameraRollCrop, TheCutIsTheZoomedSquareInThePhotosPixelsClippedToIt) {
    // 1000 × 750 shown covering the 320-point frame at zoom 2: a side of 375.
    const ui::EdgeInsets insets{53, 0, 53, 0};
    const double coverWidth = 320.0 * 1000 / 750;
    // The content is 853.33 × 640 points, so one point is 750 / 640 = 1.171875 pixels. The
    // 320-point frame then covers 375 pixels, and its middle, 426.67 points from the left, falls
    // on pixel 500. The offset includes the top inset, which has to be added back to get the
    // position in the photo.
    auto rect = RollFlow::cropRect({1000, 750}, 0, 2, {coverWidth * 2, 640},
                                   {coverWidth - 160, 320 - 213 - 53 + 53}, insets);
    EXPECT_DOUBLE_EQ(rect.width(), 375);
    EXPECT_DOUBLE_EQ(rect.height(), 375);
    EXPECT_NEAR(rect.x() + rect.width() / 2, 500, 1);
    // Turned a quarter, width and height swap.
    rect = RollFlow::cropRect({1000, 750}, 90, 1, {320, 320 * 1000 / 750.0}, {0, -53}, insets);
    // The turned photo is 750 × 1000. The offset of -53 and the inset of 53 cancel out, so the
    // square starts at the very top and spans the full 750 pixels.
    EXPECT_EQ(rect, graphics::Rect(0, 0, 750, 750));
    // Out of the picture: nothing; no content: nothing.
    EXPECT_TRUE(RollFlow::cropRect({1000, 750}, 0, 1, {427, 320}, {5000, 5000}, insets).width() ==
                0);
    // A content size of zero gives no scale from points to pixels, so the result has to be an
    // empty rectangle.
    EXPECT_TRUE(RollFlow::cropRect({1000, 750}, 0, 1, {0, 0}, {0, 0}, insets).width() == 0);
    // Partly out: clipped to the picture.
    rect = RollFlow::cropRect({1000, 750}, 0, 1, {1000, 750}, {900, 0}, {});
    // At one pixel per point the square would run from 900 to 1650. The photo ends at 1000, which
    // leaves 100 in width, while the height of 750 fits whole. The result is then no longer
    // square.
    EXPECT_EQ(rect, graphics::Rect(900, 0, 100, 750));
}

// The roll turns a photo by quarter turns before cutting it: turned either way (90° or
// 270°), its width and height swap; turned half way or not at all, they do not. Shown
// 320 points across, a 1000 × 750 photo is 426.67 points on its long side; each offset
// puts the frame at the far end of that side, where swapped and kept sides cut differently.
TEST(CameraRollCrop, AQuarterTurnEitherWaySwapsThePhotosSides) {
    const ui::EdgeInsets insets{53, 0, 53, 0};
    const double tall = 320 * 1000 / 750.0;
    const struct {
        double turn;
        graphics::Size content;
        graphics::Point offset;
        // At 750 / 320 pixels per point, the offset of 106.67 points becomes 250 pixels, along x
        // for the unturned photo and along y for the turned one. With the sides kept, a height of
        // 750 could not hold a 750-pixel square that starts at 250.
        graphics::Rect cut;
    } cases[] = {
        {0, {tall, 320}, {tall - 320, -53}, {250, 0, 750, 750}},
        {90, {320, tall}, {0, tall - 320 - 53}, {0, 250, 750, 750}},
        {180, {tall, 320}, {tall - 320, -53}, {250, 0, 750, 750}},
        {270, {320, tall}, {0, tall - 320 - 53}, {0, 250, 750, 750}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        const auto cut = RollFlow::cropRect({1000, 750}, c.turn, 1, c.content, c.offset, insets);
        EXPECT_EQ(cut, c.cut) << graphics::toString(cut);
    }
}

TEST_F(CameraRollFlowTest, OpensOnTheNewestPhotoOfTheFirstAlbum) {
    // The events are compared as a whole list, so an empty one means that the screen was told
    // nothing, neither a reload nor an error.
    const struct {
        const char* name;
        bool library;
        bool fill;
        bool inCropMode;
        RollEvents events;
        std::size_t albums;
    } cases[] = {
        {"albums with photos", true, true, false, {"reload", "pictures updated"}, 2},
        {"in the crop mode it goes back to the lists",
         true,
         true,
         true,
         {"reload", "pictures updated", "leave crop"},
         2},
        {"an empty library shows nothing", true, false, false, {}, 0},
        {"no library object: nothing is read", false, true, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        // This has to be set before the roll opens, since that is when the library is asked for.
        world.libraryThere = c.library;
        if (c.fill)
            fillLibrary();
        if (c.inCropMode)
            flow->cropModeEntered();
        flow->openCameraRoll();
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(flow->albumArray().size(), c.albums);
        // The checks below index into the lists, which is only possible where the case expects
        // albums.
        if (c.albums) {
            EXPECT_EQ(flow->selectedGroupName(), std::optional<std::string>("Camera Roll"));
            EXPECT_EQ(flow->pictureArray().size(), 5u);
            // Photos are listed with the newest last, so the newest of five is at 4.
            EXPECT_EQ(flow->selectedImageIndex(), 4);
            EXPECT_EQ(flow->albumArray()[1].title, "Holiday");
        }
        // Assigning in place keeps the object the fakes refer to and empties its events, stamps
        // and marks in one go.
        world = RollWorld();
    }
}

TEST_F(CameraRollFlowTest, ChoosingAnAlbumOrAPhoto) {
    fillLibrary();
    openRoll();
    // The rows run in order on the same flow and each starts from the selection the one before it
    // left. That is how the rows that should do nothing are checked: album 2 is out of range, so
    // index 1 and the two photos of \"Holiday\" must still be there.
    const struct {
        const char* name;
        bool album;
        // Signed, so that a position before the start can be tried as well as one past the end.
        // Valid positions run from 0 to the count less one.
        long at;
        RollEvents events;
        long selected;
        std::size_t photos;
    } cases[] = {
        {"the second album: its newest photo", true, 1, {"pictures animated updated"}, 1, 2},
        {"an album beyond the list: nothing", true, 2, {}, 1, 2},
        {"an album before it: nothing", true, -1, {}, 1, 2},
        {"the first album again", true, 0, {"pictures animated updated"}, 4, 5},
        {"a photo: shown, the roll lowered",
         false,
         2,
         {"reload", "photo 400x300", "roll down"},
         2,
         5},
        {"the last photo", false, 4, {"reload", "photo 400x300", "roll down"}, 4, 5},
        {"a photo at the count: nothing", false, 5, {}, 4, 5},
        {"a negative photo: nothing", false, -1, {}, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        if (c.album)
            flow->selectAlbum(c.at);
        else
            flow->selectPicture(c.at);
        // The photo is read off the main thread.
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(flow->selectedImageIndex(), c.selected);
        EXPECT_EQ(flow->pictureArray().size(), c.photos);
    }
}

// A photo tapped while the one tapped before it is still being read is the one that shows: the
// earlier reading, answered first, shows nothing and says nothing, whether its photo can be
// read or not.
TEST_F(CameraRollFlowTest, OnlyTheLastTappedPhotoShowsWhenAnEarlierOneIsStillBeingRead) {
    fillLibrary();
    // The newest photo of the saved photos, at 5: a file cut short, listed but unreadable.
    const auto cutShort = media::PhotoLibrary::shared().folder() / "Camera Roll" / "cut-short.jpg";
    std::filesystem::copy_file(
        testsupport::fixturePath(std::filesystem::path("photos") / "cut-short.jpg"), cutShort);
    // The time of writing decides the order, and a file written now is newer than the five photos
    // added above. Both rows rely on finding it at 5.
    std::filesystem::last_write_time(cutShort, std::filesystem::file_time_type::clock::now());
    openRoll();
    ASSERT_EQ(flow->pictureArray().size(), 6u);
    const struct {
        const char* name;
        long first, second;
        // Each tap reloads the lists at once, hence two reloads, but only the second reading
        // reports a result. If that one fails, an empty photo replaces the old one, the error
        // message follows and the roll is not lowered.
        RollEvents events;
        int shownWidth;
    } cases[] = {
        {"an unreadable photo, then a readable one",
         5,
         2,
         {"reload", "reload", "photo 400x300", "roll down"},
         400},
        {"a readable photo, then an unreadable one",
         2,
         5,
         {"reload", "reload", "photo 0x0", "error image"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        // Both taps come before the main thread hears of either reading.
        flow->selectPicture(c.first);
        flow->selectPicture(c.second);
        // Stays true from the first tap until the last reading has been dealt with. The answer to
        // the overtaken reading must not be taken for the end.
        EXPECT_TRUE(flow->readingPicture());
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(world.events, c.events);
        EXPECT_FALSE(flow->readingPicture());
        EXPECT_EQ(flow->selectedImageIndex(), c.second);
        // The unreadable photo leaves a width of 0, so the picture shown before it is not kept
        // under the new selection.
        EXPECT_EQ(flow->selectedFullImage().width(), c.shownWidth);
    }
}

TEST_F(CameraRollFlowTest, TheCropModeNeedsAPhoto) {
    const struct {
        const char* name;
        bool fill;
        bool entered;
        RollEvents events;
        RollEvents stamps;
    } cases[] = {
        {"a photo shown", true, true, {}, {rollCode(UsageEvent::CameraRollCropEntered)}},
        {"nothing shown: the error", false, false, {"error image"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startNextTest();
        if (c.fill) {
            fillLibrary();
            openRoll();
            // Opening the roll selects the newest photo but does not yet show it. Without this
            // step there would be no picture and the crop mode would be refused.
            flow->showSelectedPicture();
            ASSERT_TRUE(runUntilQuiet());
        }
        world.events.clear();
        world.stamps.clear();
        // The result tells whether the mode may be entered. A refusal shows the error message and
        // leaves no stamp, so the log counts real entries only.
        EXPECT_EQ(flow->enterCropMode(), c.entered);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
        world = RollWorld();
    }
    // This only notes that the crop mode is showing and sets no stamp of its own; the list at the
    // end holds nothing but the one for leaving.
    flow->cropModeEntered();
    EXPECT_EQ(flow->displayNow(), 1u);
    flow->leaveCropMode();
    EXPECT_EQ(flow->displayNow(), 0u);
    EXPECT_EQ(world.stamps, RollEvents{rollCode(UsageEvent::CameraRollCropLeft)});
}

TEST_F(CameraRollFlowTest, TurnsAndAspects) {
    fillLibrary();
    openRoll();
    flow->showSelectedPicture();
    ASSERT_TRUE(runUntilQuiet());
    // Each call adds a quarter turn, and the fourth comes round from 270 to 0. The fifth leaves
    // the photo turned by 90, so the return to 0 on choosing another aspect can be seen.
    const double turns[] = {90, 180, 270, 0, 90};
    for (double turn : turns)
        EXPECT_DOUBLE_EQ(flow->rotate(), turn);
    EXPECT_EQ(world.stamps, RollEvents(5, rollCode(UsageEvent::EditorRotateTapped)));
    // Another aspect shows the photo again, unturned.
    world.events.clear();
    flow->selectAspect(2);
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(flow->type(), 2u);
    EXPECT_DOUBLE_EQ(flow->rotateValue(), 0);
    EXPECT_EQ(world.events, RollEvents{"photo 400x300"});
}

TEST_F(CameraRollFlowTest, StampsOfTheZoomAndTheRoll) {
    // The first zoom only.
    flow->zoomChanged();
    EXPECT_EQ(world.stamps, RollEvents{rollCode(UsageEvent::CameraRollFirstZoom)});
    // The key is marked by now, so the list of stamps further down shows no second entry for the
    // zoom.
    flow->zoomChanged();
    flow->rollMoved(true);
    flow->rollMoved(false);
    // The outer brackets around the list are needed because the macro would otherwise split it at
    // its commas.
    EXPECT_EQ(
        world.stamps,
        (RollEvents{rollCode(UsageEvent::CameraRollFirstZoom),
                    rollCode(UsageEvent::CameraRollToggled) + " {\"cameraroll_onoff\":\"1\"}",
                    rollCode(UsageEvent::CameraRollToggled) + " {\"cameraroll_onoff\":\"0\"}"}));
    // The mark is what keeps the zoom stamp to one, so it has to be made under the flow's own key.
    EXPECT_EQ(world.marked.front(), RollFlow::kZoomStampKey);
}

// What is handed on: the framed square at 640 × 640, or nothing with the error message.
TEST_F(CameraRollFlowTest, CompletingHandsOnTheFramedSquare) {
    fillLibrary();
    openRoll();
    flow->showSelectedPicture();
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(flow->selectedFullImage().width(), 400);
    const graphics::EdgeInsets insets{53, 0, 53, 0};
    // The content of 427 × 320 is the 400 × 300 photo covering the frame at zoom 1, and an offset
    // of 53 puts it about in the middle. The cut is some 300 pixels a side and is enlarged to 640.
    const struct {
        const char* name;
        graphics::Point offset;
        graphics::Size content;
        bool handedOn;
    } cases[] = {
        {"framed", {53, -53}, {427, 320}, true},
        {"outside the photo", {5000, 5000}, {427, 320}, false},
        {"no content", {0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        const auto photo =
            flow->complete(flow->selectedFullImage(), 1, c.content, c.offset, insets);
        // The photo is read through the optional just below, so a wrong answer has to stop the
        // test here.
        ASSERT_EQ(photo.has_value(), c.handedOn);
        if (c.handedOn) {
            EXPECT_EQ(photo->width(), RollFlow::kPhotoSide);
            EXPECT_EQ(photo->height(), RollFlow::kPhotoSide);
            EXPECT_EQ(world.stamps, RollEvents{rollCode(UsageEvent::CameraRollPhotoChosen)});
            // A photo handed on is stamped and the screen hears nothing. A cut with nothing in it
            // does the reverse: the error message and no stamp.
            EXPECT_TRUE(world.events.empty());
        } else {
            EXPECT_TRUE(world.stamps.empty());
            EXPECT_EQ(world.events, RollEvents{"error image"});
        }
    }
}

TEST_F(CameraRollFlowTest, ALibraryChangeKeepsTheSelectionByItsAddress) {
    namespace fs = std::filesystem;
    fillLibrary();
    openRoll();
    flow->watchLibrary();
    ASSERT_EQ(world.delegate.get(), static_cast<LRVAlbumLibraryManagerDelegate*>(flow.get()));
    flow->selectPicture(3);
    ASSERT_TRUE(runUntilQuiet());
    // Positions shift when files come and go, so the photo is remembered by its address and looked
    // up again after every change.
    const std::string selected = flow->pictureArray()[3].url;
    const fs::path roll = media::PhotoLibrary::shared().folder() / "Camera Roll";
    // Deleted files stay deleted, so the rows build on one another. With p0.jpg gone, p3.jpg moves
    // from 3 to 2; once it goes too, three photos are left and the selection is -1; the last row
    // empties both albums.
    const struct {
        const char* name;
        // Paths are taken from the \"Camera Roll\" folder, which is why the photos of the other
        // album are reached through its parent.
        std::vector<std::string> removed;
        std::size_t photos;
        long selected;
        RollEvents events;
    } cases[] = {
        {"an older photo goes: the selection moves with its photo",
         {"p0.jpg"},
         4,
         2,
         {"reload", "reload"}},
        {"the selected photo goes: nothing selected", {"p3.jpg"}, 3, -1, {"reload", "reload"}},
        {"every photo goes: the albums",
         {"p1.jpg", "p2.jpg", "p4.jpg", "../Holiday/h0.jpg", "../Holiday/h1.jpg"},
         0,
         -1,
         {"reload", "albums"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.removed)
            fs::remove(roll / file);
        world.events.clear();
        // Called directly, in place of the library's own notice that its content has changed.
        flow->didReloadAssetsLibrary();
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(flow->pictureArray().size(), c.photos);
        EXPECT_EQ(flow->selectedImageIndex(), c.selected);
        EXPECT_EQ(world.events, c.events);
        // A selection of -1 would turn into a huge index when cast, so the address is compared
        // only where a photo is still selected.
        if (c.selected >= 0) {
            EXPECT_EQ(flow->pictureArray()[std::size_t(c.selected)].url, selected);
        }
    }
    // Albums without photos are not listed. With the last photo gone there is no album left to be
    // selected, so its name is unset too.
    EXPECT_TRUE(flow->albumArray().empty());
    EXPECT_FALSE(flow->selectedGroupName());
}

}  // namespace
