/*
 * Runs the photo editor screen in a 320 × 568 window, pushed on a navigation controller above a
 * plain root, and checks renders, panels, saving, prompts and guidance. Renders run on the
 * editor's operation queue and hand their images to the main thread, so tests act, call settle(),
 * and only then compare the shown image with a direct render of the same look. Usage stamps are
 * read back by code to check what was reported. The incentive tests add one locked filter and
 * watch where the prompt leads. Virtual time moves only through advance() and runUntil().
 */
#include "app/camera/NewMainViewController.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "app/account/AccountPorts.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/NewMainFrameView.h"
#include "app/camera/NewMainHSVView.h"
#include "app/camera/NewMainRGBView.h"
#include "app/camera/OverlayRectView.h"
#include "app/camera/StaticFilterThumbnailView.h"
#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersPorts.h"
#include "app/filters/FiltersScenes.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/NewFilterOrderViewCell.h"
#include "app/filters/NewFilterOrderViewController.h"
#include "app/filters/SourceImageTextureCache.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ShareScenes.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/shell/FiltersPortAdapters.h"
#include "app/shell/SharePortAdapters.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/NewFilterGuidanceViewController.h"
#include "app/uikit/Rovinel.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"
#include "support/TestFixture.h"

namespace {

// A 640 × 640 photo: a sky over a meadow with a sun, so that looks have something to act on.
// Drawn once per process; the copies share its pixels until one is written.
graphics::Image drawSquarePhoto() {
    // The sun, a disc of radius 70 around (460, 170), lies wholly in the sky, which ends at row
    // 400. Its sharp edge is what the blur tests measure later.
    graphics::Image image(640, 640);
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 640; ++x) {
            auto* p = image.pixel(x, y);
            const bool sun = std::hypot(x - 460, y - 170) < 70;
            if (sun) {
                p[0] = 250, p[1] = 220, p[2] = 120;
            } else if (y < 400) {
                // The sums stay inside a byte: at row 399 red is 90 + 49 = 139 and green 150 + 39
                // = 189.
                p[0] = static_cast<std::uint8_t>(90 + y / 8),
                p[1] = static_cast<std::uint8_t>(150 + y / 10), p[2] = 225;
            } else {
                p[0] = static_cast<std::uint8_t>(70 + x / 10), p[1] = 160, p[2] = 90;
            }
            p[3] = 255;
        }
    }
    return image;
}

graphics::Image squarePhoto() {
    // A function-local static is built on the first call and kept, so later calls pay for a copy
    // and not for the drawing.
    static const graphics::Image photo = drawSquarePhoto();
    return photo;
}

// The editor, noting the size of every render it puts on the photo.
class WatchedEditor : public NewMainViewController {
  public:
    WatchedEditor() : NewMainViewController(CameraPortAdapters::make()) {}
    std::vector<int> shown;
    // Where the incentive prompts left for ("timeline", "friends").
    std::vector<std::string> left;
    // The base method is not called, so the editor stays on screen and the test reads only the
    // note left here.
    void transScreenTimeLineForIncentive() override { left.push_back("timeline"); }
    void transScreenSearchFriendsForIncentive() override {
        left.push_back("friends");
        // The base method still runs, because the test of members' answers expects
        // KEY_FORCE_TRANS_FRIEND_SEARCH to be set afterwards.
        NewMainViewController::transScreenSearchFriendsForIncentive();
    }

  protected:
    void displayRenderedImage(const graphics::Image& image) override {
        // Noted before the base shows the image, so the list keeps the order of arrival: 90 for
        // the preview, 640 for the full photo.
        shown.push_back(image.width());
        NewMainViewController::displayRenderedImage(image);
    }
};

// Holds the window, the root, the navigation controller and the editor under test. The root lies
// below the editor, so a test can tell "closed" from "stayed" by the top controller.
class NewMainViewControllerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        ui::View::setAnimationsEnabled(true);
        kits::KitRecorder::shared().clear();
        // In this list the filters that the tests pick stand at their identifier minus one: 2 in
        // section 1, 3 (the plain one, selected at the start) in section 2, 4 (Ornaments) in
        // section 3.
        editortest::installFilters(editortest::standardList());
        // The filter guidance has been seen (its own test shows it).
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_BLUR");
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        root = std::make_shared<ui::ViewController>();
        navigation = std::make_shared<ui::NavigationController>(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The editor is null when a test stopped before making one. Otherwise its renders must end
        // first, since their results are meant for the screen about to be released.
        if (editor)
            editor->operationQueue().waitUntilAllOperationsAreFinished();
        // The photo's analyses run on the processing queue and come back to the main
        // thread, which may start the next one: none may outlive the test.
        GPUImageContext::waitForProcessingQueue();
        // Runs the main-thread work that the first wait left behind, delayed work included. That
        // work may put a new analysis on the processing queue, hence the second wait and the short
        // advance after it.
        advance(5);
        GPUImageContext::waitForProcessingQueue();
        advance(0.1);
        editor.reset();
        navigation.reset();
        root.reset();
        window.reset();
        // Scenes registered by this test must not be found by the next one, which registers its
        // own.
        ui::Storyboard::resetRegistry();
        Fixture::TearDown();
    }

    // The editor pushed with a photo (or none) and shown.
    void open(std::optional<graphics::Image> image = squarePhoto(), bool fromCamera = true) {
        // SetUp emptied the registry, so the scene has to be registered before the editor can be
        // instantiated from it.
        CameraScenes::registerScenes(CameraPortAdapters::make());
        editor = CameraScenes::instantiateEditor();
        // ASSERT leaves only this helper, not the calling test, which would go on with a null
        // editor.
        ASSERT_TRUE(editor);
        // The photo has to be set before the push, because the first appearance builds the strip
        // and the first render from it. Passing no image leaves it unset, which is the
        // failed-capture case.
        if (image)
            editor->setOriginalImage(*image);
        editor->setFromCamera(fromCamera);
        editor->setTransNavi(true);
        navigation->pushViewController(editor, false);
        // Lays the views out now, so that the points which tests convert to window coordinates
        // come from final frames.
        ui::View::layoutPendingViews();
    }
    // Waits for the renders in flight and the images they hand to the main thread.
    void settle() {
        // An empty queue means that the renders are done, not that their images are shown; the
        // short advance below lets the main thread take them.
        runUntil([&] { return editor->operationQueue().operationCount() == 0; });
        advance(0.01);
    }
    std::shared_ptr<StaticFilterThumbnailView> tile(std::int64_t identifier) {
        // Goes from identifier to section to filter to tile. The identifier must be in the current
        // list, because the −1 that sectionOf gives for a missing one is not checked here.
        return editor->filtersScrollView()->tileForFilter(
            *FiltersManager::sharedManager()
                 .filters()[static_cast<std::size_t>(sectionOf(identifier))]);
    }
    // Searches the manager's list at each call, so the answer follows a reordering. Gives the
    // position of the first match, or −1 when there is none.
    static long sectionOf(std::int64_t identifier) {
        const auto& list = FiltersManager::sharedManager().filters();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->identifier() == identifier)
                return static_cast<long>(i);
        return -1;
    }
    // A tap on a tile through the window, where it is on screen.
    void tapTile(std::int64_t identifier) {
        auto t = tile(identifier);
        // Converting through the tile's own coordinates takes the strip's scroll position into
        // account. A tile scrolled out of the window gets a point outside it, and the tap then
        // misses.
        auto centre = t->convertPointToView({38, 40}, window.get());
        window->tap(centre);
    }
    ui::IndexPath selected() const {
        return editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters();
    }
    // A tap on what carries `label`, where it is on screen.
    bool tapOnLabel(const std::string& label) {
        // False means that nothing in the window has this label; callers assert on the result, so
        // a missing control shows up there and not as a tap without effect.
        auto view = window->viewWithAccessibilityLabel(label);
        if (!view)
            return false;
        const auto bounds = view->bounds();
        window->tap(
            view->convertPointToView({bounds.width() / 2, bounds.height() / 2}, window.get()));
        return true;
    }
    std::shared_ptr<ui::Slider> slider(long tag, double value) {
        // A slider outside any panel, made only to carry a tag and a value into the editor's
        // handlers. Its wide range holds both the colour values, such as −50, and the gains, such
        // as 1.5.
        auto s = std::make_shared<ui::Slider>(ui::Rect(0, 0, 200, 31));
        s->setMinimumValue(-100);
        s->setMaximumValue(100);
        s->setTag(tag);
        s->setValue(value);
        return s;
    }
    // The same look rendered directly, full size.
    graphics::Image expectedRender(const ui::IndexPath& indexPath, const ColorParams* params) {
        auto& manager = FiltersManager::sharedManager();
        // Without params both groups stay empty, so the render is the look alone, as for a filter
        // that has no colour settings.
        LirvaneFilterOperation::Group sliders, gains;
        if (params) {
            sliders = manager.sliderColorFilterGroupWithBrightness(
                params->brightness(), params->saturation(), params->contrast(), params->bihada());
            gains = manager.sliderColorFilterGroupWithBrightnessWithRed(
                params->red(), params->green(), params->blue());
        }
        auto operation = std::make_shared<LirvaneFilterOperation>(
            std::make_shared<const graphics::Image>(editor->originalImage()), indexPath, nullptr,
            sliders, gains, nullptr, 0);
        graphics::Image result;
        // A null image leaves `result` empty, and the comparison with the shown image then fails
        // instead of crashing.
        operation->setCompleteHandler([&](const LirvaneFilterOperation::Image& image) {
            if (image)
                result = *image;
        });
        // A queue of its own keeps this render apart from the editor's, whose operation count
        // settle() and some tests read.
        foundation::OperationQueue queue;
        queue.addOperation(operation);
        // The handler writes to the local `result` by reference, so the function must not return
        // before the operation has finished.
        queue.waitUntilAllOperationsAreFinished();
        return result;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<NewMainViewController> editor;
};

TEST_F(NewMainViewControllerTest,
       TheFirstAppearanceBuildsTheStripAndShowsThePreviewBeforeTheFullRender) {
    // Built by hand and not through open(), because the test looks at the state between loading
    // the view and the first appearance.
    auto watched = std::make_shared<WatchedEditor>();
    editor = watched;
    editor->setOriginalImage(squarePhoto());
    // Asking for the view loads it without showing it, which is the moment when only the
    // placeholder strip exists.
    editor->view();
    // Loaded: only the placeholder strip, at most five tiles.
    ASSERT_TRUE(editor->cheatingScrollView());
    EXPECT_FALSE(editor->filtersScrollView());
    EXPECT_LE(editor->cheatingScrollView()->filterViews().size(), 5u);
    EXPECT_TRUE(editor->isFirstTimeShown());

    // The push makes the screen appear: the real strip replaces the placeholder, and the
    // first-time flag goes down.
    navigation->pushViewController(editor, false);
    EXPECT_FALSE(editor->cheatingScrollView());
    ASSERT_TRUE(editor->filtersScrollView());
    EXPECT_FALSE(editor->isFirstTimeShown());
    EXPECT_EQ(editor->smallImage()->width(), 90);
    EXPECT_EQ(editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters(),
              (ui::IndexPath{2, 0}));
    // The filter selected at the start counts as tried, so its identifier 3 opens the list of
    // taps.
    EXPECT_EQ(editor->tapIndexs(), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(editortest::stamps("6150").size(), 1u);
    settle();
    // The unfiltered photo: the 90-point preview, then the full photo.
    EXPECT_EQ(watched->shown, (std::vector<int>{90, 640}));
    // The plain filter changes no pixel, so the full render must equal the photo exactly.
    EXPECT_EQ(editor->imageView()->image(), editor->originalImage());
    // Auto-level ran on the photo and left its highlight points with the manager.
    runUntil([] { return FiltersManager::sharedManager().lastImageHighlightPoints() != nullptr; });
    EXPECT_TRUE(FiltersManager::sharedManager().lastImageHighlightPoints());
}

// The photo's arrival starts what the switched-on looks build from the photo itself, before a
// person picks one: here Xross1's streaks, the one entry of the photo's textures.
TEST_F(NewMainViewControllerTest, ThePhotosArrivalPreparesWhatItsLooksBuildFromIt) {
    // A copy of the list, extended by one entry and handed back whole, so that the manager takes
    // it in as a new list.
    auto list = FiltersManager::sharedManager().filters();
    list.push_back(LirvaneFilter::initWithDictionary(
        {{"identifier", 8},
         {"name", "Streak"},
         {"staticFilter", "Xross1"},
         {"version", 1},
         {"recipes", Json::array({Json{{"recipe", Json::array()}}})}}));
    FiltersManager::sharedManager().setFilters(std::move(list));
    auto& cache = SourceImageTextureCache::shared();
    // Emptied first, so that the one entry counted below can only come from this photo.
    cache.removeAllObjects();
    open();
    // Waiting for idle as well as for the count makes the count final: a second entry still being
    // built would keep the queue busy and then break the condition.
    EXPECT_TRUE(
        runUntil([&] { return foundation::dispatch::isGlobalIdle() && cache.count() == 1; }));
    EXPECT_EQ(editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters(),
              (ui::IndexPath{2, 0}))
        << "no look picked";
}

TEST_F(NewMainViewControllerTest, WithoutAPhotoTheErrorShowsAndTheScreenCloses) {
    open(std::nullopt);
    // Time for the error to appear and for the screen to close itself, which together are the
    // whole answer to a missing photo.
    advance(1);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>(foundation::localizedString("ALERT_BODY_FAILED_CAPTURE")));
    EXPECT_EQ(navigation->topViewController(), root);
    // With no photo a render is refused with false, and nothing is put on the queue.
    EXPECT_FALSE(editor->processImageWithFilter({2, 0}));
    EXPECT_EQ(editor->operationQueue().operationCount(), 0u);
    ui::ProgressOverlay::dismiss();
}

TEST_F(NewMainViewControllerTest, AQuickSeriesOfChangesEndsOnTheNewestImage) {
    open();
    settle();
    tapTile(4);  // Ornaments
    const auto before = editor->renderRequest();
    // Eight changes from 10 to 80 with no settling between them, so renders overlap. Each one
    // raises the request number, and only the newest may end up on the photo.
    for (int v = 10; v <= 80; v += 10)
        editor->hsvViewDidChangeValue(*slider(1, v));  // brightness
    EXPECT_EQ(editor->renderRequest(), before + 8);
    settle();
    ASSERT_TRUE(editor->selectedColorParams());
    // The slider's 80 is stored as 64: brightness goes in as value × |value| / 100, which makes
    // small movements near zero finer.
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->brightness(), 64);
    const auto expected = expectedRender({3, 0}, editor->selectedColorParams());
    EXPECT_EQ(editor->imageView()->image(), expected);
    // Guards the comparison above: it would also hold if neither render had changed anything.
    EXPECT_NE(expected, editor->originalImage());
}

TEST_F(NewMainViewControllerTest, ColourSettingsBelongToTheirFilterAndGoWhenTheScreenIsLeft) {
    open();
    settle();
    // The settings made next belong to filter 4. The tag picks the colour within its panel, so tag
    // 1 is brightness in one handler and red in the other.
    tapTile(4);
    editor->hsvViewDidChangeValue(*slider(2, -50));  // saturation
    editor->hsvViewDidChangeValue(*slider(4, 3));    // bihada
    editor->rgbViewDidChangeValue(*slider(1, 1.5));  // red
    // Tag 9 matches no colour, so this call must leave the stored settings as they are.
    editor->hsvViewDidChangeValue(*slider(9, 40));   // no such slider
    ASSERT_TRUE(editor->selectedColorParams());
    // −50 is stored as −25, since 50 × 50 / 100 = 25 with the sign kept. Bihada goes in unchanged
    // as 3, and red as 1 + 0.5 × 0.5 = 1.25.
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->saturation(), -25);
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->bihada(), 3);
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->red(), 1.25f);
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->brightness(), 0);
    settle();

    tapTile(2);  // another filter: none of its own
    EXPECT_FALSE(editor->selectedColorParams());
    tapTile(4);
    // Filter 4 was left on its first variant and the tap above returns to it; tapping the selected
    // tile again moves on to the second, row 1. The settings hang on the filter, not on the
    // variant.
    tapTile(4);  // a second variant shares them
    ASSERT_TRUE(editor->selectedColorParams());
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->saturation(), -25);
    settle();
    EXPECT_EQ(editor->imageView()->image(), expectedRender({3, 1}, editor->selectedColorParams()));

    // The list merged while editing: the settings stay with their filter.
    auto list = FiltersManager::sharedManager().filters();
    // Takes the entry at position 3 to the front and moves the three before it back by one, so
    // Ornaments goes from section 3 to section 0.
    std::rotate(list.begin(), list.begin() + 3, list.begin() + 4);
    FiltersManager::sharedManager().setFilters(list);
    // The selection follows the filter to its new section, and so must the settings, which would
    // be lost if they were kept by position.
    EXPECT_EQ(editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters().section, 0);
    ASSERT_TRUE(editor->selectedColorParams());
    EXPECT_FLOAT_EQ(editor->selectedColorParams()->red(), 1.25f);
    settle();

    // Away to another screen and back: the colours are gone, the image rendered again.
    auto other = std::make_shared<ui::ViewController>();
    // A push and a pop give the editor one disappearance and one appearance; the disappearance
    // drops the colours of all filters.
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(editor->colorSettingsCount(), 0u);
    settle();
    // The look itself survives the trip: still the second variant of the filter now in section 0,
    // but rendered without colours.
    EXPECT_EQ(editor->imageView()->image(), expectedRender({0, 1}, nullptr));
}

TEST_F(NewMainViewControllerTest, LeavingClearsTheNewMarksOfTheFiltersTriedAndSavesTheList) {
    open();
    settle();
    tapTile(2);
    tapTile(4);
    tapTile(2);
    // The first 3 is the opening selection. Repeated choices are kept, so 2 appears twice.
    EXPECT_EQ(editor->tapIndexs(), (std::vector<std::int64_t>{3, 2, 4, 2}));
    const auto saved = FiltersManager::filePath();
    // Removing the file first makes its existence at the end proof of a save on leaving.
    std::filesystem::remove(saved);
    navigation->popViewControllerAnimated(false);
    // Positions 1 and 3 hold the filters 2 and 4 that were tapped.
    const auto& list = FiltersManager::sharedManager().filters();
    EXPECT_FALSE(list[1]->newFlag());
    EXPECT_FALSE(list[3]->newFlag());
    EXPECT_TRUE(std::filesystem::exists(saved));
}

TEST_F(NewMainViewControllerTest, TheSettingsTileOpensTheOrderScreenWhoseDoneRelaysTheStrip) {
    // The order screen's scene, as the shell registers it at launch.
    FiltersScenes::registerScenes(FiltersPortAdapters::make());
    open();
    settle();
    // Selects the filter that is about to be switched off, so that the strip has to choose another
    // one afterwards.
    tapTile(4);
    settle();
    advance(4);  // the filter tip has gone
    auto settings = editor->filtersScrollView()->settingTile();
    // Scrolls the settings tile to 200 points from the left edge, inside the 320-point window, so
    // that a real tap can reach it.
    editor->filtersScrollView()->setContentOffset({settings->frame().origin.x - 200, 0});
    window->tap(settings->convertPointToView({38, 40}, window.get()));
    advance(1);
    // The order screen comes wrapped in a navigation controller of its own, so it is taken from
    // the top of that one.
    auto order =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(order);
    auto screen =
        std::dynamic_pointer_cast<NewFilterOrderViewController>(order->topViewController());
    ASSERT_TRUE(screen);
    // Switch the selected filter (row 3) off and press Done.
    screen->moveTableViewMoveRowFromIndexPath(*screen->tableView(), {0, 0}, {0, 1});
    auto& table = *screen->tableView();
    // The row has to be scrolled in and laid out before its cell can be fetched and its switch
    // tapped at a true window position.
    table.scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::Middle, false);
    table.layoutIfNeeded();
    auto cell = table.cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    auto toggle = std::dynamic_pointer_cast<NewFilterOrderViewCell>(cell)->toggleSwitch();
    ASSERT_TRUE(toggle);
    window->tap(toggle->convertPointToView({25, 15}, window.get()));
    window->tap(screen->doneButton()->convertPointToView({20, 16}, window.get()));
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // The strip follows: Ornaments gone, the plain filter selected and rendered.
    EXPECT_FALSE(editor->filtersScrollView()->filterViews().at(4)->superview());
    // The tile of filter 4 stays in the map but has left the view tree, and the strip counts only
    // the six filters still switched on.
    EXPECT_EQ(editor->filtersScrollView()->filters().size(), 6u);
    EXPECT_EQ(editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters(),
              (ui::IndexPath{2, 0}));
    EXPECT_EQ(editortest::stamps("6040").size(), 1u);
    settle();
    EXPECT_EQ(editor->imageView()->image(), editor->originalImage());
}

TEST_F(NewMainViewControllerTest, TheEditorWithItsStripMatchesItsReference) {
    open();
    settle();
    // The second tap picks the second variant, so the reference shows a look other than the
    // default one.
    tapTile(4);
    tapTile(4);
    settle();
    advance(3);  // the tip and sparkles are gone
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "camera/editor_strip.png"));
}

TEST_F(NewMainViewControllerTest, TheMenuOpensOnePanelAtATimeAndTouchesElsewhereCloseIt) {
    open();
    settle();
    // Tags count from 1 and the buttons from 0, and the menu type uses the tag's number, with 0
    // for no panel open.
    auto press = [&](long tag) {
        window->tap(editor->menuButtons()[tag - 1]->convertPointToView({40, 25}, window.get()));
    };
    // Reads the hidden flag of each panel in menu order. A panel that is fading out still counts
    // as shown until its animation ends.
    auto shown = [&] {
        std::vector<bool> out;
        for (const auto& panel : editor->menuViews())
            out.push_back(!panel->isHidden());
        return out;
    };
    EXPECT_EQ(editor->menuType(), 0u);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));

    press(2);  // blur: at once
    EXPECT_EQ(editor->menuType(), 2u);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false}));
    const auto& blurPanel = editor->menuViews()[1];
    // An open panel stands 4 points above the menu bar.
    EXPECT_EQ(blurPanel->frame().origin.y,
              editor->menuView()->frame().origin.y - blurPanel->frame().size.height - 4);
    EXPECT_TRUE(editor->menuBlurView()->tapRecognizerEnabled());
    press(2);  // again: slides down and fades out in 0.1 s
    EXPECT_EQ(editor->menuType(), 0u);
    // Still visible straight after the press, because hiding waits for the end of the fade.
    EXPECT_TRUE(shown()[1]);
    advance(0.11);
    EXPECT_FALSE(shown()[1]);
    // The panel ends 24 points below its open position: from 4 above the bar to 20 into it.
    EXPECT_EQ(blurPanel->frame().origin.y,
              editor->menuView()->frame().origin.y - blurPanel->frame().size.height + 20);
    // One stamp for the opening press and one for the closing press.
    EXPECT_EQ(editortest::stamps("4380").size(), 2u);

    press(1);  // frame, then RGB replaces it at once
    // No time passes between the two presses, so the frame panel has to go without its fade for
    // the check below to hold.
    press(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false}));
    // The blur view takes taps on the photo with no panel or its own panel open. With another
    // panel open it must not, because a tap there is meant to close that panel.
    EXPECT_FALSE(editor->menuBlurView()->tapRecognizerEnabled());
    EXPECT_TRUE(editor->menuButtons()[2]->isSelected());
    EXPECT_FALSE(editor->menuButtons()[0]->isSelected());
    EXPECT_EQ(editortest::stamps("4410").size(), 1u);
    EXPECT_EQ(editortest::stamps("4260").size(), 1u);

    // The middle of the photo, outside the menu bar and the panels.
    window->tap(editor->photoScreenView()->convertPointToView({160, 160}, window.get()));
    EXPECT_EQ(editor->menuType(), 0u);
    EXPECT_TRUE(editor->menuBlurView()->tapRecognizerEnabled());
    advance(0.2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));

    press(4);
    // A filter selection (the strip's answer to a tap) closes the panel too.
    tile(2)->buttonView()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The type drops at once, although the panel may still be fading.
    EXPECT_EQ(editor->menuType(), 0u);
    EXPECT_EQ(editortest::stamps("4320").size(), 1u);
}

// Each panel opens over the filter strip: it hides the strip's names under it.
TEST_F(NewMainViewControllerTest, EachPanelIsOpaqueOverTheFilterStrip) {
    open();
    settle();
    ASSERT_EQ(editor->menuViews().size(), 4u);
    for (std::size_t i = 0; i < editor->menuViews().size(); ++i) {
        const auto colour = editor->menuViews()[i]->backgroundColor();
        // ASSERT stands before the colour is read, since a panel may have none set.
        ASSERT_TRUE(colour) << "panel " << i + 1;
        EXPECT_EQ(colour->alpha(), 1.0) << "panel " << i + 1;
    }
}

TEST_F(NewMainViewControllerTest, BackAndFinishButtonsFollowTheOpener) {
    // `false` says that the photo did not come from the camera, so the album's back button takes
    // the place of the camera's.
    open(squarePhoto(), false);
    EXPECT_TRUE(editor->cameraBackButton()->isHidden());
    EXPECT_FALSE(editor->albumBackButton()->isHidden());
    EXPECT_EQ(editor->albumBackButton()->titleForState(ui::ControlStateNormal),
              std::optional<std::string>(foundation::localizedString("C_POST_ETC_BACK")));
    const auto finish = editor->finishButton()->frame();
    // The button's right edge keeps 5 points from the edge of the 320-point window.
    EXPECT_DOUBLE_EQ(finish.origin.x + finish.size.width, 320 - 5);
    // Exclusive touch stops two fingers from pressing two menu buttons at the same time.
    for (const auto& button : editor->menuButtons())
        EXPECT_TRUE(button->isExclusiveTouch());
}

TEST_F(NewMainViewControllerTest, AFrameIsPartOfTheFullRenderOnly) {
    open();
    settle();
    editor->setMenuType(1);
    auto frames = editor->menuFrameView();
    // The button's index is also the type in the stamp and the number in the file name: 2 gives
    // "2" and "frame02.png".
    frames->buttons()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto stamps = editortest::stamps("4420");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["type"], "2");
    // The chosen frame's button takes no touches while it is the selection, so it cannot be chosen
    // twice in a row.
    EXPECT_FALSE(frames->buttons()[2]->isUserInteractionEnabled());
    EXPECT_EQ(frames->selectedFrameFileName(), std::optional<std::string>("frame02.png"));
    settle();
    const auto framed = editor->imageView()->image();
    EXPECT_NE(framed, editor->originalImage());
    // Button 0 stands for no frame, so the photo must come back pixel for pixel.
    frames->buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(editortest::stamps("4420")[1]["type"], "0");
    EXPECT_EQ(editor->imageView()->image(), editor->originalImage());
}

TEST_F(NewMainViewControllerTest, PanelsReloadThePositionsOfTheStoredValuesSoAdjustmentsHold) {
    open();
    settle();
    tapTile(4);
    // References to the panel's own sliders and not copies, so that the reads further down see the
    // positions the panel has reloaded.
    auto& bright = *editor->menuHSVView()->rows()[0].slider;
    bright.setValue(50);
    editor->hsvViewDidChangeValue(bright);
    auto& red = *editor->menuRGBView()->rows()[0].slider;
    red.setValue(1.5);
    editor->rgbViewDidChangeValue(red);
    tapTile(2);
    // Filter 2 has no settings, so the sliders go to their neutral positions, 0 for a colour and 1
    // for a gain.
    EXPECT_DOUBLE_EQ(editor->menuHSVView()->rows()[0].slider->value(), 0);
    EXPECT_DOUBLE_EQ(editor->menuRGBView()->rows()[0].slider->value(), 1);
    tapTile(4);
    // Stored 25 and 1.25; the sliders stand where they gave them.
    EXPECT_NEAR(bright.value(), 50, 1e-4);
    // The position undoes the storing: √(25 × 100) = 50 for brightness and 1 + √0.25 = 1.5 for
    // red.
    EXPECT_NEAR(red.value(), 1.5, 1e-5);
    // Touching the brightness slider again without moving it keeps 25.
    editor->hsvViewDidChangeValue(bright);
    // Had the slider been placed at the stored 25, this touch would have stored 25 × 25 / 100 =
    // 6.25, and each further one would have shrunk it again.
    EXPECT_NEAR(editor->selectedColorParams()->brightness(), 25, 1e-3);
    settle();
}

TEST_F(NewMainViewControllerTest, EachPanelOpenMatchesItsReference) {
    open();
    settle();
    tapTile(4);
    settle();
    advance(4);
    struct Shot {
        unsigned menu;
        const char* name;
    };
    const Shot shots[] = {{1, "camera/editor_frame_panel.png"},
                          {2, "camera/editor_blur_panel.png"},
                          {3, "camera/editor_rgb_panel.png"},
                          {4, "camera/editor_colour_panel.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        editor->setMenuType(shot.menu);
        // A frame is chosen so that the shot shows a selection. Nothing here takes it off again,
        // so it belongs to the later shots too.
        if (shot.menu == 1) {
            editor->menuFrameView()->buttons()[1]->sendActionsForControlEvents(
                ui::ControlEventTouchUpInside);
            settle();
        }
        if (shot.menu == 3 || shot.menu == 4) {
            // A slider in use, its balloon up.
            NewMainSliderPanelView& panel =
                shot.menu == 3 ? static_cast<NewMainSliderPanelView&>(*editor->menuRGBView())
                               : *editor->menuHSVView();
            auto slider = panel.rows()[1].slider;
            // No tapSlider follows: the release is what starts the half second after which the
            // balloon hides, so without it the balloon is still up in the shot.
            panel.tapdownSlider(slider);
            slider->setValue(shot.menu == 3 ? 1.3 : 45);
            panel.valueChangedSlider(slider);
        }
        advance(0.2);
        ui::View::layoutPendingViews();
        auto image = display::Screenshot::capture(*window, 2);
        EXPECT_TRUE(testsupport::matchesScreenshot(image, shot.name));
        // Closes the panel and waits longer than its 0.1 s fade, so that the next shot holds one
        // panel only.
        editor->setMenuType(0);
        advance(0.2);
    }
}

TEST_F(NewMainViewControllerTest, FinishRendersSavesAndPushesTheShareScreenWithThePhoto) {
    // The shell registers the share screen's scene at start-up.
    ShareScenes::registerScenes(SharePortAdapters::make());
    // Both settings must stand before the button is pressed: the save goes ahead only with the
    // photo library authorized.
    foundation::Config::shared().set("device.systemVersion", "8.1");
    foundation::Config::shared().set("photos.authorization", "authorized");
    open();
    settle();
    tapTile(4);
    settle();
    editor->finishButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(editortest::stamps("4230").size(), 1u);
    // The save and the push happen later. A time-out is not checked here, but then the cast below
    // gives null and the ASSERT reports it.
    runUntil([&] { return navigation->topViewController() != editor; });
    auto share = std::dynamic_pointer_cast<LRVShareViewController>(navigation->topViewController());
    ASSERT_TRUE(share);
    // The share screen must get the full-size render and not the 90-point preview.
    EXPECT_EQ(share->editImage(), expectedRender({3, 0}, nullptr));
    EXPECT_EQ(share->editImage().width(), 640);
    EXPECT_FALSE(editor->isProcessingSavePhoto());
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    auto saved = editortest::stamps("4240");
    ASSERT_EQ(saved.size(), 1u);
    // action_type is filled in from the stamp itself, which leaves its value open. The comparison
    // still fixes the other three fields and refuses an extra one.
    EXPECT_EQ(saved[0], (Json{{"filter_type", "Ornaments"},
                              {"done_flg", "1"},
                              {"os", "i"},
                              {"action_type", saved[0]["action_type"]}}));
    EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
    // A device-only user: one significant event for the rating prompt, from the editor.
    EXPECT_EQ(Rovinel::source(), "10");
    // The event is counted some time after the push, so the stored count is polled.
    EXPECT_TRUE(runUntil([] {
        return foundation::UserDefaults::standard().integerForKey(
                   "kRovinelSignificantEventCount") == 1;
    }));
    advance(2);
}

TEST_F(NewMainViewControllerTest, TheSaveBeforeLeavingWritesThePhotoThenGoesOnOrWarns) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    foundation::Config::shared().set("photos.authorization", "authorized");
    open();
    settle();
    bool went = false;
    // The callback is the caller's way of going on, and it must run only once the photo is in the
    // library.
    editor->saveImage([&] { went = true; });
    ASSERT_TRUE(runUntil([&] { return went; }));
    auto saved = editortest::stamps("4240");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["filter_type"], "Normal");
    EXPECT_EQ(saved[0]["done_flg"], "1");
    EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
    EXPECT_EQ(navigation->topViewController(), editor);  // no share screen on this path

    foundation::Config::shared().set("photos.authorization", "denied");
    // Reset, because the first save left it true and the refusal below has to show that it stays
    // false.
    went = false;
    editor->saveImage([&] { went = true; });
    advance(1);
    EXPECT_FALSE(went);
    // The refused save ends in an alert with an OK button instead of the callback.
    EXPECT_TRUE(window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK")));
}

TEST_F(NewMainViewControllerTest, FinishWithTheLibraryRefusedWarnsAndStays) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    foundation::Config::shared().set("photos.authorization", "denied");
    open();
    settle();
    editor->finishButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), editor);
    // A spinner left up or a view still locked would trap the user on this screen, so both are
    // checked after the refusal.
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    // A refusal comes before any save is tried, so nothing is stamped, unlike a failed save, which
    // stamps done_flg "0".
    EXPECT_TRUE(editortest::stamps("4240").empty());
    EXPECT_TRUE(window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK")));
}

TEST_F(NewMainViewControllerTest, AFailedSaveWarnsStampsAndLetsTheUserTryAgain) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    foundation::Config::shared().set("photos.authorization", "authorized");
    // The library's folder cannot be made: a file stands in its way.
    const auto blocker = sandbox() / "blocker";
    // The stream is a temporary and closes at the end of the statement, so the file exists before
    // the folder path beneath it is configured.
    std::ofstream(blocker) << "x";
    foundation::Config::shared().set("photos.folder", (blocker / "Photos").string());
    open();
    settle();
    editor->finishButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The top screen does not change on failure, so the stamp is the sign that the attempt is
    // over.
    runUntil([&] { return !editortest::stamps("4240").empty(); });
    auto saved = editortest::stamps("4240");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["done_flg"], "0");
    EXPECT_EQ(navigation->topViewController(), editor);
    // The flag and the touches both have to come back, or a second press of Finish could do
    // nothing.
    EXPECT_FALSE(editor->isProcessingSavePhoto());
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    advance(1);
}

TEST_F(NewMainViewControllerTest, BackAsksBeforeDiscardingTheEdit) {
    open();
    settle();
    editor->cameraBackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    // The alert's cancel button keeps the edit and its OK button discards it.
    auto keep = window->viewWithAccessibilityLabel(
        foundation::localizedString("ALERT_CANCEL_BUTTON_RETAKE_ATTENTION"));
    ASSERT_TRUE(keep);
    window->tap(keep->convertPointToView({10, 10}, window.get()));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), editor);
    // Keeping the edit is not reported; code 4180 appears only after the discard further down.
    EXPECT_TRUE(editortest::stamps("4180").empty());

    editor->cameraBackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    auto discard = window->viewWithAccessibilityLabel(
        foundation::localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION"));
    ASSERT_TRUE(discard);
    window->tap(discard->convertPointToView({10, 10}, window.get()));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
    // Discarding also empties the editor's photo, which the test can see because it still holds
    // the editor.
    EXPECT_TRUE(editor->originalImage().empty());
    EXPECT_EQ(editortest::stamps("4180").size(), 1u);
}

TEST_F(NewMainViewControllerTest, TheDownloadPromptAsksWhenOnlineAndAFailedDownloadIsShown) {
    open();
    settle();
    auto online = [](bool on) {
        // Sets the flags that the reachability check reads: reachable for online, 0 for no
        // network.
        foundation::Config::shared().set("network.reachabilityFlags",
                                         on ? int(net::kReachabilityFlagsReachable) : 0);
    };
    // Offline: no question, the not-connected message, the spinner stops.
    online(false);
    // Filter 6 is not on the device yet, so pressing its tile asks for a download instead of
    // selecting it.
    tile(6)->buttonView()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(0.1);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>(foundation::localizedString("ERROR_MESSAGE_500")));
    EXPECT_FALSE(tile(6)->indicatorView()->isAnimating());
    ui::ProgressOverlay::dismiss();
    advance(1);

    // Online: the question; OK downloads at once; the package cannot be had.
    online(true);
    tile(6)->buttonView()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Checked before time moves on: the question is not put up during the press itself.
    EXPECT_FALSE(
        window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK")));
    advance(1);  // one main turn later
    auto ok = window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK"));
    ASSERT_TRUE(ok);
    window->tap(ok->convertPointToView({10, 10}, window.get()));
    advance(1);
    // The tile's spinner stops when the download has failed, which is the moment to read the
    // message.
    ASSERT_TRUE(runUntil([&] { return !tile(6)->indicatorView()->isAnimating(); }));
    advance(0.1);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
    EXPECT_NE(ui::ProgressOverlay::sharedView()->status().value_or("").find("Present"),
              std::string::npos);
    // A failed download must not select its filter, so the plain one is still selected.
    EXPECT_EQ(editor->filtersScrollView()->indexPathOfSelectedFilterWithinAllFilters(),
              (ui::IndexPath{2, 0}));
    ui::ProgressOverlay::dismiss();
    advance(1);
}

TEST_F(NewMainViewControllerTest,
       TheFirstAppearanceEverShowsTheFilterGuidanceAndLaterOnesAFilterAlert) {
    // Takes back what SetUp stored, so that the guidance counts as not yet seen.
    UserDefaultManager::sharedManager().setBoolValue(false, "KEY_SHOW_GUIDANCE_FILTER");
    open();
    settle();
    // Showing the guidance stores the flag at once, which is why the second appearance below
    // brings none.
    EXPECT_TRUE(UserDefaultManager::sharedManager().getBoolValueForKey("KEY_SHOW_GUIDANCE_FILTER"));
    EXPECT_TRUE(GuidanceManager::sharedManager().nowController());
    GuidanceManager::sharedManager().dismissGuidance();
    advance(1);
    // Later appearances: no alert due, nothing shown.
    auto other = std::make_shared<ui::ViewController>();
    // Covering the editor and uncovering it again makes it appear a second time.
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_FALSE(GuidanceManager::sharedManager().nowController());
    EXPECT_FALSE(
        window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK")));
}

TEST_F(NewMainViewControllerTest, TheFilterGuidancePointsAtTheScreensOwnPartsWithoutCoveringThem) {
    UserDefaultManager::sharedManager().setBoolValue(false, "KEY_SHOW_GUIDANCE_FILTER");
    open();
    settle();
    advance(1);  // the opening has run
    auto overlay = std::dynamic_pointer_cast<NewFilterGuidanceViewController>(
        GuidanceManager::sharedManager().nowController());
    ASSERT_TRUE(overlay);
    // The overlay and the editor have their own view trees, so frames can be compared only in
    // window coordinates.
    auto inWindow = [&](const ui::View& view) {
        return view.convertRectToView(view.bounds(), window.get());
    };
    auto overlaps = [](const ui::Rect& a, const ui::Rect& b) {
        // Strict comparisons: rectangles that only share an edge, one ending at x = 100 and the
        // other starting there, do not overlap.
        return a.x() < b.maxX() && b.x() < a.maxX() && a.y() < b.maxY() && b.y() < a.maxY();
    };
    // The finish hint frames the real finish button: one "Done", where it is.
    // The editor's own controls (the overlay's names would answer to the same words).
    auto own = [&](const char* label) { return editor->view()->viewWithAccessibilityLabel(label); };
    auto finish = own("Finish");
    ASSERT_TRUE(finish);
    const auto button = inWindow(*finish);
    const auto hint = inWindow(*overlay->finishButtonView);
    // The four checks together say that the hint's frame encloses the button on each side.
    EXPECT_LE(hint.x(), button.x());
    EXPECT_GE(hint.maxX(), button.maxX());
    EXPECT_LE(hint.y(), button.y());
    EXPECT_GE(hint.maxY(), button.maxY());
    const auto text = inWindow(*overlay->finishButtonLabel);
    EXPECT_NEAR(text.y() + text.height() / 2, button.y() + button.height() / 2, 1);
    // Each tool's name stands over its own menu button, between the strip and the menu bar.
    const auto strip = inWindow(*editor->filtersScrollView());
    const std::pair<std::shared_ptr<ui::Label>, const char*> tools[] = {
        {overlay->frameInfoLabel, "Frames"},
        {overlay->blurInfoLabel, "Blur"},
        {overlay->colorInfoLabel, "RGB"},
        {overlay->brightInfoLabel, "Colour"}};
    for (const auto& [label, menu] : tools) {
        auto menuButton = own(menu);
        ASSERT_TRUE(menuButton) << menu;
        const auto under = inWindow(*menuButton);
        const auto name = inWindow(*label);
        // The centres may differ by one point, which leaves room for rounding in the layout.
        EXPECT_NEAR(name.x() + name.width() / 2, under.x() + under.width() / 2, 1) << menu;
        EXPECT_LE(name.maxY(), under.y()) << menu;
        EXPECT_GE(name.y(), strip.maxY()) << menu;
    }
    // Nothing of the overlay lies on the filter names, and its OK button covers neither the
    // strip nor the menu bar.
    for (const auto& [identifier, tile] : editor->filtersScrollView()->filterViews()) {
        // The name label is compared and not the whole tile, because the overlay may lie over the
        // tile's picture.
        const auto name = inWindow(*tile->nameLabel());
        for (const auto& [label, menu] : tools)
            EXPECT_FALSE(overlaps(inWindow(*label), name)) << menu << " " << identifier;
        EXPECT_FALSE(overlaps(inWindow(*overlay->filterInfoLabel), name)) << identifier;
    }
    auto ok = overlay->okButton();
    ASSERT_TRUE(ok);
    EXPECT_FALSE(overlaps(inWindow(*ok), strip));
    EXPECT_FALSE(overlaps(inWindow(*ok), inWindow(*own("Blur"))));
    for (const auto& [label, menu] : tools)
        EXPECT_FALSE(overlaps(inWindow(*ok), inWindow(*label))) << menu;
    ui::View::layoutPendingViews();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "camera/editor_filter_guidance.png"));
    // The guidance belongs to a shared manager, so it is closed here and not left for the next
    // test.
    GuidanceManager::sharedManager().dismissGuidance();
    advance(1);
}

TEST_F(NewMainViewControllerTest, OnAThreeAndAHalfInchScreenThePhotoMovesToTheTop) {
    // The main screen is shared by the whole process, so its bounds are kept and put back in the
    // last line. The checks between are EXPECTs, which do not leave the test early.
    const auto screen = ui::Screen::mainScreen().bounds();
    // Set before open(), because the layout is chosen while the editor is being built and shown.
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    open();
    settle();
    EXPECT_EQ(editor->bgView()->frame().origin.y, 0);
    ui::Screen::mainScreen().setBounds(screen);
}

}  // namespace

// --- The incentive prompt ---

class NewMainViewControllerIncentiveTest : public NewMainViewControllerTest {
  protected:
    void SetUp() override {
        // The base goes first: it empties the storyboard registry and would wipe out the
        // registration made below.
        NewMainViewControllerTest::SetUp();
        foundation::Config::shared().set("device.systemVersion", "8.1");
        foundation::Config::shared().set("photos.authorization", "authorized");
        // Becoming a member reconciles incentives with the service: nobody answers here.
        foundation::Config::shared().set("service.baseURL", "http://127.0.0.1:9/service");
        LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
    }
    void TearDown() override {
        // A test that stopped halfway may leave the sign-up flow open. It is closed, and given
        // time to go, before the base releases the window under it.
        if (LRVRegistrationNavigationController::shownNavigationController())
            LRVRegistrationNavigationController::dismiss();
        advance(1);
        NewMainViewControllerTest::TearDown();
    }
    // The editor with one locked filter of `code` (id 8) after the standard list.
    void openWithIncentive(std::int64_t code, std::optional<double> seller = std::nullopt) {
        auto list = editortest::standardList();
        // The code decides what the prompt asks and where its OK leads; the filter stands last,
        // after the standard ones.
        list.push_back({8, "Gift", 1, true, true, true, code});
        editortest::installFilters(list);
        auto& filters = FiltersManager::sharedManager().filters();
        // The stamps name the filter by this directory, which actions() checks for each of them.
        filters.back()->setDirectoryName(std::string("gift_dir"));
        // Set only for a reward filter; for the other cases it is passed on empty.
        filters.back()->setRewardFilterShopUserId(seller);
        watched = std::make_shared<WatchedEditor>();
        // Two pointers to one editor: `editor` serves the inherited helpers, and `watched` gives
        // access to the notes on where it left for.
        editor = watched;
        editor->setOriginalImage(squarePhoto());
        navigation->pushViewController(editor, false);
        ui::View::layoutPendingViews();
        settle();
        // Drops what opening the editor recorded, so that the counts below cover the prompt alone.
        kits::KitRecorder::shared().clear();
    }
    void ask() {
        // Calls what the strip would call for a tap on the locked tile, then gives the alert time
        // to appear.
        editor->filterScrollViewDidAskGetIncentive({sectionOf(8), 0});
        advance(0.5);
    }
    bool press(const std::string& key) {
        // Finds the button by its localized title. False means that no such button is shown, so
        // callers can assert that the prompt was there.
        auto button = window->viewWithAccessibilityLabel(foundation::localizedString(key));
        if (!button)
            return false;
        window->tap(button->convertPointToView({10, 10}, window.get()));
        advance(0.5);
        return true;
    }
    // Lists the answers in order of arrival, "1" for OK and "0" for cancel, and checks on the way
    // that each stamp names the locked filter.
    std::vector<std::string> actions() {
        std::vector<std::string> found;
        for (const auto& stamp : editortest::stamps("4200")) {
            EXPECT_EQ(stamp.value("filter_type", ""), "gift_dir");
            found.push_back(stamp.value("alert_action", ""));
        }
        return found;
    }

    std::shared_ptr<WatchedEditor> watched;
};

TEST_F(NewMainViewControllerIncentiveTest, AMembersAnswerLeadsByCodeAndIsStamped) {
    struct Case {
        std::int64_t code;
        const char* button;
        std::vector<std::string> left;
        bool saved;
        std::vector<std::string> actions;
    };
    // OK leads to the timeline for codes 1 and 9 and to the friend search for 4 and 8, with the
    // photo saved first. Codes 3 and 77 lead nowhere and save nothing, but the answer is still
    // stamped.
    const Case cases[] = {
        {1, "ALERT_BUTTON_OK", {"timeline"}, true, {"1"}},
        {9, "ALERT_BUTTON_OK", {"timeline"}, true, {"1"}},
        {4, "ALERT_BUTTON_OK", {"friends"}, true, {"1"}},
        {8, "ALERT_BUTTON_OK", {"friends"}, true, {"1"}},
        {3, "ALERT_BUTTON_OK", {}, false, {"1"}},
        {77, "ALERT_BUTTON_OK", {}, false, {"1"}},
        {1, "ALERT_BUTTON_CANCEL", {}, false, {"0"}},
    };
    // Once is enough: the account stays a member through all the cases.
    accounttest::becomeMember(501);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        openWithIncentive(c.code);
        // Photos saved by earlier cases stay in the library, so only the growth counts.
        const auto before = media::PhotoLibrary::shared().assets("Camera Roll").size();
        ask();
        ASSERT_TRUE(press(c.button));
        // Where nothing is expected this holds at once, so the half second inside press() is the
        // time in which a wrong departure would show.
        ASSERT_TRUE(runUntil([&] { return watched->left.size() == c.left.size(); }));
        EXPECT_EQ(watched->left, c.left);
        // The bool adds 1 when a save is expected and 0 when not.
        EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), before + c.saved);
        EXPECT_EQ(actions(), c.actions);
        EXPECT_TRUE(editortest::stamps("400000").empty());
        // Removes this case's editor from the stack before the next case pushes its own.
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
    EXPECT_TRUE(
        UserDefaultManager::sharedManager().getBoolValueForKey("KEY_FORCE_TRANS_FRIEND_SEARCH"));
}

TEST_F(NewMainViewControllerIncentiveTest, AMemberOfAPostIncentiveOnlyHearsWhatToDo) {
    accounttest::becomeMember(501);
    openWithIncentive(2);
    ask();
    // There is nothing to decide, so the alert has only an OK, and pressing it neither leaves the
    // screen nor stamps an answer.
    EXPECT_FALSE(
        window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_CANCEL")));
    ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    EXPECT_TRUE(watched->left.empty());
    EXPECT_TRUE(actions().empty());
}

TEST_F(NewMainViewControllerIncentiveTest, AnIncentiveAlreadyCompleteAsksNothing) {
    accounttest::becomeMember(501);
    openWithIncentive(6);
    // Marked as complete after the editor is open, so the check has to be made when the prompt is
    // asked for and not when the strip is built.
    IncentiveDataManager::sharedManager().permitIncentive(6, nullptr);
    ask();
    EXPECT_FALSE(
        window->viewWithAccessibilityLabel(foundation::localizedString("ALERT_BUTTON_OK")));
}

TEST_F(NewMainViewControllerIncentiveTest, ARewardFilterIsStampedAndOpensItsSellerOrTheError) {
    struct Case {
        bool member;
        const char* button;
        const char* stamp;
        int userType;
        std::int64_t userID;
    };
    // The device-only cases come first, because nothing in the loop turns a member back into a
    // device-only user. Such a user is stamped with type 0 and id 0, the member with type 2 and id
    // 501.
    const Case cases[] = {
        {false, "ALERT_BUTTON_OK", "400010", 0, 0},
        {false, "ALERT_BUTTON_CANCEL", "400020", 0, 0},
        {true, "ALERT_BUTTON_OK", "400010", 2, 501},
        {true, "ALERT_BUTTON_CANCEL", "400020", 2, 501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.member ? " member" : " device"));
        if (c.member) {
            accounttest::becomeMember(501);
            LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
                [](LRVMutableUserAccount& m) { m.setSNSIsGRIDSurveyCompleted(false); });
        }
        openWithIncentive(12345, 9999);  // not a known seller
        ask();
        // 400000 marks the prompt being shown, and it comes before any answer.
        const auto shown = editortest::stamps("400000");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].value("filter_name", ""), "Gift");
        EXPECT_EQ(shown[0].value("user_type", -1), c.userType);
        EXPECT_EQ(shown[0].value("user_id", std::int64_t(-1)), c.userID);
        ASSERT_TRUE(press(c.button));
        const auto answered = editortest::stamps(c.stamp);
        ASSERT_EQ(answered.size(), 1u);
        EXPECT_EQ(answered[0].value("user_id", std::int64_t(-1)), c.userID);
        // The answer is stamped twice: under its own code, 400010 for OK or 400020 for cancel, and
        // under 4200 as "1" or "0".
        EXPECT_EQ(actions(),
                  (std::vector<std::string>{std::string(c.stamp) == "400010" ? "1" : "0"}));
        if (std::string(c.stamp) == "400010") {
            // Not a known seller: the try-again error, and the user stays.
            EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
            EXPECT_EQ(navigation->topViewController(), editor);
        }
        // The overlay is shared, so an error left up here would make the next case's check pass by
        // itself.
        ui::ProgressOverlay::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(NewMainViewControllerIncentiveTest, ADeviceOnlyUserSignsUpFirstAndGoesOnOnlyAsAMember) {
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    openWithIncentive(1);
    // Closing the flow without an account: nothing further.
    ask();
    ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    auto flow = LRVRegistrationNavigationController::shownNavigationController();
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->previousViewType(), 3);
    // The answer is stamped when OK is pressed, before it is known whether the user will sign up.
    EXPECT_EQ(actions(), (std::vector<std::string>{"1"}));
    LRVRegistrationNavigationController::dismiss();
    advance(1);
    // After the flow closes the account is looked at again; still without a member, the prompt's
    // action is dropped.
    EXPECT_TRUE(watched->left.empty());

    // Signing up in the flow: the photo is saved, then the timeline.
    const auto before = media::PhotoLibrary::shared().assets("Camera Roll").size();
    // The filter is still locked, so the same question can be asked again on the same screen.
    ask();
    ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    ASSERT_TRUE(LRVRegistrationNavigationController::shownNavigationController());
    // The account becomes a member while the flow is open, as a finished sign-up would leave it;
    // closing the flow is then what lets the editor go on.
    accounttest::becomeMember(502);
    LRVRegistrationNavigationController::dismiss();
    ASSERT_TRUE(runUntil([&] { return !watched->left.empty(); }));
    EXPECT_EQ(watched->left, (std::vector<std::string>{"timeline"}));
    EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), before + 1);
}

TEST_F(NewMainViewControllerIncentiveTest, ADeviceOnlyUsersOkOnAnUnknownCodeDoesNothing) {
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    openWithIncentive(77);
    ask();
    ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    // Code 77 has no action behind it, so not even the sign-up opens, though the OK itself is
    // stamped as "1".
    EXPECT_FALSE(LRVRegistrationNavigationController::shownNavigationController());
    EXPECT_TRUE(watched->left.empty());
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_TRUE(editortest::stamps("400010").empty());
    EXPECT_EQ(actions(), (std::vector<std::string>{"1"}));
}

TEST_F(NewMainViewControllerIncentiveTest, FacebookAndTwitterIncentivesOpenTheirOwnSignUp) {
    // For a device-only user these codes also serve as the sign-up type, so code 4 opens a sign-up
    // here, while for a member it leads to the friend search.
    for (const std::int64_t code : {4, 5}) {
        SCOPED_TRACE(code);
        openWithIncentive(code);
        ask();
        ASSERT_TRUE(press("ALERT_BUTTON_OK"));
        auto flow = LRVRegistrationNavigationController::shownNavigationController();
        ASSERT_TRUE(flow);
        EXPECT_EQ(flow->previousViewType(), 3);
        // A second flow of the same type, never shown, made only to learn which screen such a flow
        // starts with.
        auto expected =
            LRVRegistrationNavigationController::registrationNavigationControllerWithType(
                static_cast<unsigned>(code));
        ASSERT_TRUE(expected);
        // The two flows hold different objects, so the dynamic types of their first screens are
        // compared.
        EXPECT_EQ(typeid(*flow->viewControllers().front()),
                  typeid(*expected->viewControllers().front()));
        LRVRegistrationNavigationController::dismiss();
        advance(1);
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// --- The blur's focus area, set on the photo ---

namespace {

// How far `image` is from the photo around the sun's edge (mean channel difference).
double sunEdgeDifference(const graphics::Image& image) {
    const auto original = squarePhoto();
    // Maps photo coordinates to an image of another width: in a 90-wide preview the scale is about
    // 0.14, so x = 460 reads column 64.
    const double scale = image.width() / 640.0;
    double sum = 0;
    long count = 0;
    // The square from (380, 90) up to (540, 250) holds the whole sun with 10 points around it.
    // Every second pixel each way gives 80 × 80 samples.
    for (int y = 90; y < 250; y += 2) {
        for (int x = 380; x < 540; x += 2) {
            const auto* a = image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
            const auto* b = original.pixel(x, y);
            // Three channels only; alpha is left out of the sum and of the count.
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a[c]) - int(b[c]));
            count += 3;
        }
    }
    return sum / count;
}

}  // namespace

TEST_F(NewMainViewControllerTest, TheFocusAreaDraggedOnThePhotoReachesThePreviewAndTheFinish) {
    open();
    settle();
    editor->setMenuType(2);
    advance(0.2);
    // The label search also proves that the blur panel is open, since the choice is made with a
    // tap in the window.
    ASSERT_TRUE(tapOnLabel("Circle blur"));
    ASSERT_EQ(editor->menuBlurView()->blurType(), 1u);
    settle();
    advance(1);
    graphics::Image before;
    // A full-size render as it stands now, with the focus still in the middle and the sun in the
    // blurred part.
    editor->editImageWithOriginalImage(editor->originalImage(), selected(),
                                       [&](const graphics::Image& image) { before = image; });
    // The image starts empty, so a width above 0 says that the handler has delivered.
    ASSERT_TRUE(runUntil([&] { return before.width() > 0; }));
    const double blurredPreview = sunEdgeDifference(editor->imageView()->image());

    // A finger moves the focus from the middle onto the sun.
    auto photoArea = editor->bgView();
    auto inWindow = [&](double x, double y) {
        return photoArea->convertPointToView({x, y}, window.get());
    };
    // The finger goes down near the middle of the 320-point photo and ends at (230, 85), which is
    // the sun's centre (460, 170) at half size.
    window->touch(ui::TouchPhase::Began, inWindow(149, 160));
    window->touch(ui::TouchPhase::Moved, inWindow(160, 160));
    window->touch(ui::TouchPhase::Moved, inWindow(200, 120));
    window->touch(ui::TouchPhase::Moved, inWindow(230, 85));
    window->touch(ui::TouchPhase::Ended, inWindow(230, 85));
    // The focus is kept as a share of the photo's side, about 0.72 across and 0.27 down, so the
    // same point serves the small preview and the full render.
    EXPECT_NEAR(editor->menuBlurView()->blurPoint().x, 230.0 / 320, 1e-9);
    EXPECT_NEAR(editor->menuBlurView()->blurPoint().y, 85.0 / 320, 1e-9);
    settle();
    advance(1);
    // With the focus on the sun its edge is sharp again, so the preview lies closer to the photo
    // than before the drag.
    EXPECT_LT(sunEdgeDifference(editor->imageView()->image()), blurredPreview);

    graphics::Image after;
    editor->editImageWithOriginalImage(editor->originalImage(), selected(),
                                       [&](const graphics::Image& image) { after = image; });
    ASSERT_TRUE(runUntil([&] { return after.width() > 0; }));
    // At full size the gain must be clear: less than half of the earlier difference, so that a
    // focus moved only part of the way would not do.
    EXPECT_LT(sunEdgeDifference(after), sunEdgeDifference(before) / 2);
}

TEST_F(NewMainViewControllerTest, TheBlurVeilWhilePinchingMatchesItsReference) {
    open();
    settle();
    editor->setMenuType(2);
    advance(0.2);
    // The second blur type, whose focus is a band and so can be turned as well as widened.
    ASSERT_TRUE(tapOnLabel("Line blur"));
    ASSERT_EQ(editor->menuBlurView()->blurType(), 2u);
    settle();
    advance(1);
    auto photoArea = editor->bgView();
    auto inWindow = [&](double x, double y) {
        return photoArea->convertPointToView({x, y}, window.get());
    };
    // Two fingers widen the band and turn it a little.
    window->touch(ui::TouchPhase::Began, inWindow(120, 170), 0);
    // The last argument tells the fingers apart. They start about 82 points apart and end about
    // 142 apart, turned by some 25 degrees, while the point midway between them stays at (160,
    // 160).
    window->touch(ui::TouchPhase::Began, inWindow(200, 150), 1);
    window->touch(ui::TouchPhase::Moved, inWindow(105, 205), 0);
    window->touch(ui::TouchPhase::Moved, inWindow(215, 115), 1);
    // Time for the veil to fade in to its 0.6. The fingers are still down, because the reference
    // shows the pinch under way.
    advance(0.25);
    ui::View::layoutPendingViews();
    EXPECT_DOUBLE_EQ(editor->menuBlurView()->overlayLinerView()->alpha(), 0.6);
    auto image = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(image, "camera/editor_blur_veil.png"));
    // Both fingers are lifted so that no touch is left open, and the render which the new band
    // asks for is waited out.
    window->touch(ui::TouchPhase::Ended, inWindow(105, 205), 0);
    window->touch(ui::TouchPhase::Ended, inWindow(215, 115), 1);
    settle();
}
