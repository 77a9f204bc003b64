/*
 * Drives a CaptureFlow through its taps, reports and photo deliveries, and checks what it asks of
 * its camera, library, host, log and screen. The fakes keep no state of their own: each holds a
 * reference to one CaptureWorld, from which it answers and into which it writes. A test usually
 * builds a flow with fresh(), which fills the world before the flow starts, then calls the flow as
 * the screen or the camera would, and compares the recorded events in order. Photo processing and
 * alert buttons are callbacks held in the world, so the test decides when they run.
 */
#include "app/camera/CaptureFlow.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "app/camera/CameraPorts.h"
#include "app/camera/LRVCamera.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Object.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using Events = std::vector<std::string>;

// What a touch hands as the sender.
struct Sender : ui::Object {};
using Shake = CaptureFlow::Screen::ShakeIcon;

// What the fakes hold, see and do, in order.
struct CaptureWorld {
    // One list shared by the camera, library, host and screen fakes, so a test can check the order
    // of calls across them and not just within one.
    Events events;
    // Usage stamps are kept apart from the events, so their place among the screen calls is not
    // checked.
    Events stamps;
    // The keys handed to markOnce. A new world empties this, which makes each one-time pop-up new
    // again.
    std::vector<std::string> marked;
    // The camera.
    std::shared_ptr<LRVCameraDelegate> cameraDelegate;
    // The defaults let a shot through: the camera is ready and, further down, the library is
    // accessible. A test changes only what its case is about.
    bool ready = true;
    bool adjusting = false;
    bool hasFlash = true;
    bool front = false;
    // The flash tap steps through 0, 1, 2 and back to 0, which the first settings test names off,
    // on and auto.
    std::int32_t flashMode = 0;
    // Zero means no timer; the flow locks the screen for a shot when this is above zero, as with
    // the 2 used below.
    std::int32_t timer = 0;
    bool grid = false;
    bool save = true;
    bool antiShake = false;
    std::optional<graphics::Point> focused;
    // The fake camera only counts shots and never reports back, so a test that needs a result
    // calls the flow's delegate methods itself.
    int shots = 0;
    // The library and the rest.
    std::shared_ptr<LRVAlbumLibraryManagerDelegate> libraryDelegate;
    bool accessible = true;
    bool latest = true;
    int saved = 0;
    bool member = true;
    // Cleared by the first read, so the notice can be taken once per world.
    bool silentNotice = false;
    bool systemPicker = true;
    std::int32_t orientation = 1;
    // The last shot given to be made square, and its answer.
    std::optional<std::string> processed;
    // Empty until the flow asks for a square photo. The test calls it to play the processing that
    // finishes later, or too late.
    std::function<void(graphics::Image)> deliver;
    // The screen.
    std::optional<graphics::Point> focusFrame = graphics::Point{0.5, 0.5};
    // What the last alert does when its button is pressed. It stays empty if no alert came up, so
    // tests that may see none check it before calling.
    std::function<void()> alertButton;

    void record(std::string event) { events.push_back(std::move(event)); }
};

// Plays the camera port. Setters write straight to the world, so a test reads a stored setting
// there, while start, stop and cleanup are recorded as events because their order matters. The
// world must outlive this object.
struct FakeCamera final : CaptureFlow::Camera {
    CaptureWorld& w;
    explicit FakeCamera(CaptureWorld& world) : w(world) {}
    // Keeps whatever it is given, null included, which is how a test sees that the flow has taken
    // itself off the camera.
    void setDelegate(const std::shared_ptr<LRVCameraDelegate>& d) override { w.cameraDelegate = d; }
    void start() override { w.record("camera start"); }
    void stop() override { w.record("camera stop"); }
    void cleanup() override { w.record("camera cleanup"); }
    bool isReady() const override { return w.ready; }
    void shot() override { ++w.shots; }
    bool hasFlash() const override { return w.hasFlash; }
    bool hasFrontCamera() const override { return true; }
    bool isFrontCamera() const override { return w.front; }
    bool isAdjusting() const override { return w.adjusting; }
    // The flash follows the side: from the default back camera one switch gives front true and
    // hasFlash false, and a second brings both back.
    void switchCamera() override {
        w.front = !w.front;
        w.hasFlash = !w.front;
    }
    // Keeps the point alone; no focusing is played and no shot is counted.
    void autoShotAfterSettingFocusAndExposure(graphics::Point point) override { w.focused = point; }
    std::int32_t flashMode() const override { return w.flashMode; }
    void setFlashMode(std::int32_t mode) override { w.flashMode = mode; }
    std::int32_t timerSeconds() const override { return w.timer; }
    void setTimerSeconds(std::int32_t seconds) override { w.timer = seconds; }
    bool isGridModeOn() const override { return w.grid; }
    void setIsGridModeOn(bool on) override { w.grid = on; }
    bool isSaveModeOn() const override { return w.save; }
    void setIsSaveModeOn(bool on) override { w.save = on; }
    bool isAntiShakeModeOn() const override { return w.antiShake; }
    void setIsAntiShakeModeOn(bool on) override { w.antiShake = on; }
    bool supportAntiShakeMode() override { return true; }
    // There is no live picture in these tests, so the flow gets a null layer here.
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewWithFrame(const graphics::Rect&) override {
        return nullptr;
    }
};

struct FakeLibrary final : CaptureFlow::Library {
    CaptureWorld& w;
    explicit FakeLibrary(CaptureWorld& world) : w(world) {}
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& d) override {
        w.libraryDelegate = d;
    }
    bool isAccessable() override { return w.accessible; }
    // Counts the saves and drops the image, so tests can tell whether a photo was saved but not
    // which one.
    void saveImage(const graphics::Image&) override { ++w.saved; }
    bool hasLatestImage() override { return w.latest; }
    void clean() override { w.record("library clean"); }
};

struct FakeHost final : CaptureFlow::Host {
    CaptureWorld& w;
    explicit FakeHost(CaptureWorld& world) : w(world) {}
    void startOrientation() override { w.record("orientation start"); }
    void stopOrientation() override { w.record("orientation stop"); }
    std::int32_t orientation() override { return w.orientation; }
    // Returns the flag and clears it in one step, so asking a second time gives false.
    bool takeSilentModeNotice() override { return std::exchange(w.silentNotice, false); }
    bool hasSystemPicker() override { return w.systemPicker; }
    void switchToTabBar(int tab) override { w.record("tab bar " + std::to_string(tab)); }
};

// Writes a stamp as the event's code, followed by a space and the JSON text when there are
// attributes. Null attributes leave the code alone, which is why most expected stamps are a bare
// code.
struct FakeLog final : UsageLogPort {
    CaptureWorld& w;
    explicit FakeLog(CaptureWorld& world) : w(world) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        w.stamps.push_back(usageEventCode(event) +
                           (attributes.is_null() ? "" : " " + attributes.dump()));
    }
};

struct FakeMarks final : CameraOnceMarks {
    CaptureWorld& w;
    explicit FakeMarks(CaptureWorld& world) : w(world) {}
    // Returns whether the key had been marked before this call: false the first time, true from
    // then on. The key is added again on each call, which does not change the answer.
    bool markOnce(const std::string& key) override {
        const bool before = std::find(w.marked.begin(), w.marked.end(), key) != w.marked.end();
        w.marked.push_back(key);
        return before;
    }
};

// Plays the screen by turning each request into a short text in the events. Two methods also keep
// a callback for the test to run, and the focus point is answered from the world.
struct FakeScreen final : CaptureFlow::Screen {
    CaptureWorld& w;
    explicit FakeScreen(CaptureWorld& world) : w(world) {}
    // The width stands in the event so that a test can recognise the photo: a 640-pixel square
    // gives "editor 640".
    void gotoMainViewWithCapturedImage(const graphics::Image& photo) override {
        w.record("editor " + std::to_string(photo.width()));
    }
    void enableAllButtons(bool on) override { w.record(on ? "buttons on" : "buttons off"); }
    void enableAlbumButton(bool on) override { w.record(on ? "album on" : "album off"); }
    void showSettings() override { w.record("settings"); }
    void setTimerViews() override { w.record("timer views"); }
    void showCountdown(std::int32_t count) override {
        w.record("countdown " + std::to_string(count));
    }
    void showShotStarting(bool lockView) override {
        w.record(lockView ? "blades, locked" : "blades");
    }
    void showShakeIcon(Shake change) override {
        // Indexed by the enum's number, so these names must stay in the order of ShakeIcon's
        // values; a value added or moved there needs the same change here.
        static const char* const names[] = {"raise", "show", "hide", "hide and lower"};
        w.record(std::string("shake icon ") + names[int(change)]);
    }
    void showPopup(const std::string& key, bool shown) override {
        w.record((shown ? "show " : "fade ") + key);
    }
    void showAlbumCover(const std::optional<graphics::Image>& image) override {
        w.record(image ? "cover photo" : "cover placeholder");
    }
    void openAlbum(bool systemPicker) override {
        w.record(systemPicker ? "system picker" : "camera roll");
    }
    // Whether the alert can be closed is not recorded. The button's action is kept instead of run,
    // so a test can check what happens before and after the press.
    void alert(const std::string& key, bool closable, std::function<void()> then) override {
        w.record("alert " + key);
        w.alertButton = std::move(then);
    }
    void returnToReady() override { w.record("ready"); }
    void showFocusFrameAndButtons() override { w.record("focus frame and buttons"); }
    std::optional<graphics::Point> focusPointOfInterest() override { return w.focusFrame; }
    void makeSquarePhoto(const std::vector<std::uint8_t>& jpeg, double zoom,
                         std::int32_t orientation, bool front,
                         std::function<void(graphics::Image)> done) override {
        // Goes to its own field and not to the events. The zoom is written in tenths, cut to a
        // whole number: 2.5 becomes 25. Only the size of the data is noted, so {1, 2, 3} reads as
        // "3 bytes".
        w.processed = std::to_string(jpeg.size()) + " bytes zoom " +
                      std::to_string(int(zoom * 10)) + " orientation " +
                      std::to_string(orientation) + (front ? " front" : " back");
        w.deliver = std::move(done);
    }
};

std::string code(UsageEvent event) {
    return usageEventCode(event);
}

// Held as strings so that the expected events can be put together with +, as in "show " + kSave.
const std::string kSave = CaptureFlow::kSavePopupKey;
const std::string kShake = CaptureFlow::kShakePopupKey;

// Owns the world, the screen and the flow for each test. The world is declared first because the
// screen takes a reference to it, and members are destroyed in reverse order, so it also goes
// last.
class CaptureFlowTest : public testsupport::Fixture {
  protected:
    CaptureWorld world;
    // The test's own hold on the screen. It survives fresh(), since the world it refers to is
    // refilled in place and does not move.
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(world);
    std::shared_ptr<CaptureFlow> flow;

    void SetUp() override {
        Fixture::SetUp();
        // Gives each test a started flow over the default world, so one that needs no special
        // setup can use it at once.
        fresh();
    }
    void TearDown() override {
        // Lets go of the fixture's flow while the base fixture is still set up.
        flow.reset();
        Fixture::TearDown();
    }
    // A new flow over a new world with `setup` applied.
    void fresh(const std::function<void(CaptureWorld&)>& setup = nullptr) {
        // Assigned in place, so references held by the screen and by the fakes of the previous
        // flow stay valid. It also wipes old events, marks and callbacks, so no case sees what an
        // earlier one left.
        world = CaptureWorld();
        if (setup)
            setup(world);
        // Built after the setup has run, so whatever the flow reads while it is made or started
        // already has the case's values.
        CameraPorts ports;
        ports.library = std::make_shared<FakeLibrary>(world);
        ports.host = std::make_shared<FakeHost>(world);
        // A member is played by having an id, here 7, and a non-member by having none.
        ports.member = std::make_shared<sharedfakes::MemberFake>(
            world.member ? std::optional<std::int64_t>(7) : std::nullopt);
        ports.log = std::make_shared<FakeLog>(world);
        ports.marks = std::make_shared<FakeMarks>(world);
        // The old flow, if any, is let go only here, once the new one has been made.
        flow = std::make_shared<CaptureFlow>(ports, std::make_shared<FakeCamera>(world));
        flow->start(screen);
    }
    // What the reports name as their camera: the flow reads the camera through its port.
    LRVCamera& camera() { return LRVCamera::sharedCamera(); }
};

TEST_F(CaptureFlowTest, SettingsTapsStoreTheirValueShowItAndStampTheFlash) {
    // A null sender. Saving off is the one tap here that depends on it, so those two cases pass
    // their own: a real Sender brings the pop-up, null does not.
    const std::shared_ptr<ui::Object> touch;  // the taps' sender is not looked at
    // Each case prepares the world, taps once, then checks the stored value, the events and the
    // stamps. A null setup leaves the default world.
    const struct {
        const char* name;
        std::function<void(CaptureWorld&)> setup;
        std::function<void(CaptureFlow&)> tap;
        std::function<bool(const CaptureWorld&)> stored;
        Events events;
        Events stamps;
    } cases[] = {
        {"the flash goes round off, on, auto",
         [](CaptureWorld& w) { w.flashMode = 2; },
         [&](CaptureFlow& f) { f.tapFlashBtn(touch); },
         [](const CaptureWorld& w) { return w.flashMode == 0; },
         {"settings"},
         {code(UsageEvent::CameraFlashTapped)}},
        {"the flash from off",
         nullptr,
         [&](CaptureFlow& f) { f.tapFlashBtn(touch); },
         [](const CaptureWorld& w) { return w.flashMode == 1; },
         {"settings"},
         {code(UsageEvent::CameraFlashTapped)}},
        {"front/back switches and the buttons follow",
         nullptr,
         [&](CaptureFlow& f) { f.tapSwitchInOutBtn(touch); },
         [](const CaptureWorld& w) { return w.front && !w.hasFlash; },
         {"buttons on", "settings"},
         {}},
        {"front/back waits while the device adjusts",
         [](CaptureWorld& w) { w.adjusting = true; },
         [&](CaptureFlow& f) { f.tapSwitchInOutBtn(touch); },
         [](const CaptureWorld& w) { return !w.front; },
         {},
         {}},
        {"ten seconds' timer",
         nullptr,
         [&](CaptureFlow& f) { f.tapTimer10secBtn(touch); },
         [](const CaptureWorld& w) { return w.timer == 10; },
         {},
         {}},
        {"no timer",
         [](CaptureWorld& w) { w.timer = 5; },
         [&](CaptureFlow& f) { f.tapTimerOffBtn(touch); },
         [](const CaptureWorld& w) { return w.timer == 0; },
         {},
         {}},
        {"the grid on",
         nullptr,
         [&](CaptureFlow& f) { f.tapGridOn(touch); },
         [](const CaptureWorld& w) { return w.grid; },
         {"settings"},
         {}},
        {"auto-save off by a touch shows its pop-up once",
         nullptr,
         [](CaptureFlow& f) { f.tapSaveOff(std::make_shared<Sender>()); },
         [](const CaptureWorld& w) { return !w.save; },
         {"settings", "show " + kSave},
         {}},
        {"auto-save off without a sender shows nothing",
         nullptr,
         [](CaptureFlow& f) { f.tapSaveOff(nullptr); },
         [](const CaptureWorld& w) { return !w.save; },
         {"settings"},
         {}},
        {"anti-shake on shows the icon and its pop-up once",
         nullptr,
         [&](CaptureFlow& f) { f.tapAntiShakeOn(touch); },
         [](const CaptureWorld& w) { return w.antiShake; },
         {"shake icon show", "settings", "show " + kShake},
         {}},
        {"anti-shake off hides the icon",
         [](CaptureWorld& w) { w.antiShake = true; },
         [&](CaptureFlow& f) { f.tapAntiShakeOff(touch); },
         [](const CaptureWorld& w) { return !w.antiShake; },
         {"shake icon hide", "settings", "show " + kShake},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case also forgets the marked keys. Without that the anti-shake pop-up,
        // expected both for on and for off, would show only in the first of them.
        fresh(c.setup);
        c.tap(*flow);
        EXPECT_TRUE(c.stored(world));
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
    }
}

TEST_F(CaptureFlowTest, APopUpShowsOnceEverAndFadesAfterFourSeconds) {
    flow->showPopupGuidance(kSave);
    EXPECT_EQ(flow->popupGuidanceStr(), kSave);
    // Stops just short of the limit to show that the fade does not come early; the next 0.1
    // seconds reach it.
    advance(CaptureFlow::kPopupSeconds - 0.1);
    EXPECT_EQ(world.events, Events{"show " + kSave});
    advance(0.1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(world.events, (Events{"show " + kSave, "fade " + kSave}));
    // The screen says when it has faded; only then is no pop-up on screen.
    flow->popupFaded(kShake);
    EXPECT_EQ(flow->popupGuidanceStr(), kSave);
    flow->popupFaded(kSave);
    EXPECT_FALSE(flow->popupGuidanceStr());
    // Shown once ever; an unknown key shows nothing.
    world.events.clear();
    // The key was marked by the first showing, so this call records nothing.
    flow->showPopupGuidance(kSave);
    flow->showPopupGuidance("KEY_OTHER");
    // Waits out a full showing, so that a fade left on a timer would be caught too.
    advance(CaptureFlow::kPopupSeconds);
    EXPECT_TRUE(world.events.empty());
}

TEST_F(CaptureFlowTest, ANewPopUpOrSettingFadesTheOneOnScreen) {
    flow->showPopupGuidance(kShake);
    // The pop-up on screen is faded before the new one shows, without waiting for its own time to
    // run out.
    flow->showPopupGuidance(kSave);
    EXPECT_EQ(world.events, (Events{"show " + kShake, "fade " + kShake, "show " + kSave}));
    world.events.clear();
    // The screen has not reported popupFaded, so the save pop-up still counts as being on screen.
    // That is why both the grid tap and the timer choice ask for its fade, and "fade" is expected
    // twice.
    flow->tapGridOff(nullptr);
    flow->didSelectCameraTimer(camera());
    EXPECT_EQ(world.events, (Events{"fade " + kSave, "settings", "fade " + kSave, "timer views"}));
}

TEST_F(CaptureFlowTest, TheShutterShootsOnlyWhenReadyAndTheLibraryMayBeUsed) {
    const struct {
        const char* name;
        bool ready;
        bool accessible;
        int shots;
        Events events;
    } cases[] = {
        {"ready", true, true, 1, {"buttons off"}},
        {"not ready: nothing", false, true, 0, {}},
        {"a refused library stops the shot",
         true,
         false,
         0,
         {"buttons off", "alert ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM", "focus frame and buttons"}},
    };
    // The order of checks shows in the events: a camera that is not ready leaves even the buttons
    // alone, while a refused library is found after they were turned off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh([&](CaptureWorld& w) {
            w.ready = c.ready;
            w.accessible = c.accessible;
        });
        flow->tapShotBtn(nullptr);
        // Pressing the refusal alert's button is what brings back the focus frame and the buttons;
        // the cases without an alert skip this.
        if (world.alertButton)
            world.alertButton();
        EXPECT_EQ(world.shots, c.shots);
        EXPECT_EQ(world.events, c.events);
    }
}

TEST_F(CaptureFlowTest, AShotIsMadeSquareOnceAndHandedOnOnce) {
    const struct {
        const char* name;
        bool save;
        bool front;
        double zoom;
        int photoSide;  // 0: the data held no picture
        std::string processed;
        Events events;
        int saved;
    } cases[] = {
        {"saved and handed on",
         true,
         false,
         1,
         640,
         "3 bytes zoom 10 orientation 3 back",
         {"editor 640"},
         1},
        {"not saved without auto-save",
         false,
         true,
         2.5,
         640,
         "3 bytes zoom 25 orientation 3 front",
         {"editor 640"},
         0},
        {"no picture: the failure alert, then ready again",
         true,
         false,
         1,
         0,
         "3 bytes zoom 10 orientation 3 back",
         {"alert ALERT_BODY_FAILED_CAPTURE", "ready"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh([&](CaptureWorld& w) {
            w.save = c.save;
            w.front = c.front;
            w.orientation = 3;
        });
        flow->setZoom(c.zoom);
        // Plays the camera's delivery of a shot. The flow passes on the data with its zoom, the
        // host's orientation and the camera's side, which the processed text spells out.
        flow->succeedToTakeAShotWithData({1, 2, 3}, camera());
        EXPECT_EQ(world.processed, c.processed);
        ASSERT_TRUE(world.deliver);
        // A side of 0 delivers an empty image, which stands for data that could not be read. The
        // flow then saves nothing, even with auto-save on, and raises the alert.
        world.deliver(c.photoSide ? graphics::Image(c.photoSide, c.photoSide) : graphics::Image());
        if (world.alertButton)
            world.alertButton();
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.saved, c.saved);
    }
}

TEST_F(CaptureFlowTest, AShotThatArrivesAfterTheScreenLeftIsDropped) {
    flow->succeedToTakeAShotWithData({1}, camera());
    ASSERT_TRUE(world.deliver);
    // Drops the only owner of the screen while the processing is pending. The flow must hold it
    // weakly, or the photo would still reach the editor.
    screen.reset();
    world.deliver(graphics::Image(640, 640));
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(world.saved, 0);
    // Puts a screen back into the fixture; the flow is not started with it.
    screen = std::make_shared<FakeScreen>(world);
}

TEST_F(CaptureFlowTest, AFailedShotComesBackWithTheShakeIconOnTopWhenItIsOn) {
    // Runs with anti-shake off and on, because only the second adds an event, and that one must
    // come after "ready".
    for (const bool antiShake : {false, true}) {
        SCOPED_TRACE(antiShake);
        fresh([&](CaptureWorld& w) { w.antiShake = antiShake; });
        flow->failedToTakeAShotWithError(std::nullopt, camera());
        // Checked before the button is pressed: the screen does not return to ready while the
        // alert is still up.
        EXPECT_EQ(world.events, Events{"alert ALERT_BODY_FAILED_CAPTURE"});
        ASSERT_TRUE(world.alertButton);
        world.alertButton();
        Events expected = {"alert ALERT_BODY_FAILED_CAPTURE", "ready"};
        if (antiShake)
            expected.push_back("shake icon raise");
        EXPECT_EQ(world.events, expected);
    }
}

TEST_F(CaptureFlowTest, TheCameraReportsBecomeWhatTheScreenShows) {
    const struct {
        const char* name;
        std::int32_t timer;
        std::function<void(CaptureFlow&, LRVCamera&)> report;
        Events events;
    } cases[] = {
        {"a countdown step",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.cameraTimerDidChangedWithTimerCount(3, c); },
         {"countdown 3"}},
        {"a shot without the timer",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.cameraIsShotting(c); },
         {"blades"}},
        {"a timed shot locks the screen",
         2,
         [](CaptureFlow& f, LRVCamera& c) { f.cameraIsShotting(c); },
         {"blades, locked"}},
        {"shaking",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.didDetectCameraShake(c); },
         {"shake icon show"}},
        {"steady",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.didDetectCameraNotShake(c); },
         {"shake icon hide"}},
        {"the watch starts",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.didStartCheckHandShake(c); },
         {"shake icon raise"}},
        {"the watch stops",
         0,
         [](CaptureFlow& f, LRVCamera& c) { f.didStopCheckHandShake(c); },
         {"shake icon hide and lower"}},
        {"the newest photo on the album button",
         0,
         [](CaptureFlow& f, LRVCamera&) {
             f.succeedToGetLatestPhotoInAlbumLibrary(graphics::Image(2, 2));
         },
         {"cover photo", "album on"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh([&](CaptureWorld& w) { w.timer = c.timer; });
        // Calls the delegate method directly, in place of a camera that counts, shoots or detects
        // shaking.
        c.report(*flow, camera());
        EXPECT_EQ(world.events, c.events);
    }
    // The point of interest is the screen's focus frame, none once the screen is gone.
    fresh([](CaptureWorld& w) { w.focusFrame = graphics::Point{0.25, 0.75}; });
    EXPECT_EQ(flow->currentPointOfInterest(camera()), (graphics::Point{0.25, 0.75}));
    // The point passes through to the camera unchanged.
    flow->focusAt({0.1, 0.2});
    EXPECT_EQ(world.focused, (graphics::Point{0.1, 0.2}));
    // An empty weak pointer plays a screen that is gone, without destroying the fixture's own.
    flow->start(std::weak_ptr<CaptureFlow::Screen>());
    EXPECT_FALSE(flow->currentPointOfInterest(camera()));
}

TEST_F(CaptureFlowTest, TheAlbumButtonOpensThePickerTheRollOrRefuses) {
    // The system's picker is looked at first, so it opens even when the library refuses access;
    // access matters only for the camera roll.
    const struct {
        const char* name;
        bool systemPicker;
        bool accessible;
        Events events;
    } cases[] = {
        {"the system's picker, whatever the library says",
         true,
         false,
         {"buttons off", "system picker"}},
        {"the camera roll", false, true, {"buttons off", "camera roll"}},
        {"a refused library",
         false,
         false,
         {"buttons off", "alert ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh([&](CaptureWorld& w) {
            w.systemPicker = c.systemPicker;
            w.accessible = c.accessible;
        });
        flow->tapAlbumBtn(nullptr);
        EXPECT_EQ(world.events, c.events);
        // The tap is stamped in each case, the refused one included.
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::CameraRollTapped)});
    }
    // A picked photo goes on as a shot does.
    world.events.clear();
    world.stamps.clear();
    // Carries on in the last case's world, whose library refuses access, and the photo still
    // reaches the editor. The cancel that follows adds a stamp but no event.
    flow->pickedPhoto(graphics::Image(640, 640));
    flow->pickerCancelled();
    EXPECT_EQ(world.events, Events{"editor 640"});
    EXPECT_EQ(world.stamps, (Events{code(UsageEvent::CameraRollPhotoChosen),
                                    code(UsageEvent::CameraRollCancelled)}));
}

TEST_F(CaptureFlowTest, ComingAndGoingStartsAndStopsWhatTheCameraNeeds) {
    const struct {
        const char* name;
        bool latest;
        bool silentNotice;
        Events events;
    } cases[] = {
        {"with a newest photo known", true, false, {"orientation start", "camera start"}},
        {"without one the placeholder shows until the library answers",
         false,
         false,
         {"orientation start", "cover placeholder", "camera start"}},
        {"the silent-mode notice, once",
         true,
         true,
         {"orientation start", "camera start", "alert ALERT_DELETE_SILENT_MODE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh([&](CaptureWorld& w) {
            w.latest = c.latest;
            w.silentNotice = c.silentNotice;
        });
        flow->appeared();
        flow->opened();
        // The second call must change nothing: the events still hold one camera start and at most
        // one notice, and the stamps one CameraShown.
        flow->opened();
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.cameraDelegate, flow);
        EXPECT_EQ(world.libraryDelegate, flow);
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::CameraShown)});
        world.events.clear();
        flow->disappeared();
        // The camera stops before the orientation watch, the reverse of the order in which they
        // started.
        EXPECT_EQ(world.events, (Events{"camera stop", "orientation stop"}));
        // Leaving takes the flow off the camera, so later reports have no delegate to go to.
        EXPECT_FALSE(world.cameraDelegate);
    }
}

TEST_F(CaptureFlowTest, ClosingGoesToTheTabBarByMembership) {
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member);
        fresh([&](CaptureWorld& w) { w.member = member; });
        flow->close();
        EXPECT_EQ(world.events, (Events{"library clean", member ? "tab bar 0" : "tab bar 1"}));
        // The two numbers run opposite ways: a member goes to tab 0 with user_type 1, a non-member
        // to tab 1 with user_type 0. The text must match the JSON dump exactly, with no space
        // after the colon.
        EXPECT_EQ(world.stamps, Events{code(UsageEvent::CameraBackToSocialTapped) +
                                       (member ? " {\"user_type\":1}" : " {\"user_type\":0}")});
    }
}

}  // namespace
