#pragma once

// A journey through the application's screens against a local service in a fresh data
// folder, which every service address of the application points at.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ApplicationLaunch.h"
#include "LocalServiceTestSupport.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/shell/MainAppDelegate.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/Screenshots.h"

namespace localservicetest {

class JourneyFixture : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // What the application's delegate joins at start-up, for journeys that do not launch.
        connections_ = std::make_unique<LRVStartUpConnections>();
        uikittest::launchAppearance();
        directory_ = testsupport::makeTemporaryFolder("journey");
        prepareTheWorld();
        world = std::make_unique<Harness>(directory_, 1, seeded_);
        world->serveTheApplication();
    }
    // Before the service starts on `directory_`: for journeys that start from a world and a
    // phone kept from before (the service's folder, the sandbox, the keychain) instead of a
    // fresh one.
    virtual void prepareTheWorld() {}
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        advance(5);
        WindowFixture::TearDown();
        if (delegate_) {
            ui::Application::sharedApplication().setDelegate(nullptr);
            delegate_.reset();
        }
        // The service stops once the application's connections have closed with its network
        // engine (above): an idle connection kept alive would hold the stop until it times out.
        world.reset();
        connections_.reset();
        std::filesystem::remove_all(directory_);
    }

    // The application launched as the program does, its window the fixture's.
    void launch() {
        connections_.reset();  // the delegate makes its own
        delegate_ = launchTheApplication();
        window = delegate_->window();
        ASSERT_TRUE(window);
        advance(1);
        ASSERT_TRUE(
            std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController()));
    }
    LRVMainTabBarController& tabBar() const {
        return dynamic_cast<LRVMainTabBarController&>(*window->rootViewController());
    }
    // The application closes; what stays is the service. The next launch is another phone:
    // its own sandbox, keychain, defaults and settings (the service's addresses set again;
    // the test sets up the rest of the device).
    void closeForAnotherPhone() {
        ui::ProgressOverlay::dismiss();
        advance(5);
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
        WindowFixture::TearDown();
        WindowFixture::SetUp();
        connections_ = std::make_unique<LRVStartUpConnections>();
        uikittest::launchAppearance();
        world->serveTheApplication();
    }

    // Signs a new member up through the application's client.
    void signUp(const std::string& name) {
        std::optional<bool> succeeded;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { succeeded = true; }, [&](const foundation::Error&) { succeeded = false; });
        ASSERT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        ASSERT_TRUE(*succeeded);
    }

    // Waits for `done` while the screens' animations and timers run on: each step lets the
    // requests under way and what they set going come to rest before the clock moves.
    bool waitFor(const std::function<bool()>& done,
                 std::source_location caller = std::source_location::current()) {
        for (int i = 0; i < 40; ++i) {
            if (!runUntilQuiet(testsupport::kHangGuardSeconds, caller))
                return false;
            if (done())
                return true;
            advance(0.25);
        }
        return runUntilQuiet(testsupport::kHangGuardSeconds, caller) && done();
    }
    // The editor's renders and the picture pipeline's work come to an end, and the editor goes.
    void letTheEditorGo(std::shared_ptr<NewMainViewController>& editor) {
        if (editor)
            editor->operationQueue().waitUntilAllOperationsAreFinished();
        GPUImageContext::waitForProcessingQueue();
        advance(5);
        GPUImageContext::waitForProcessingQueue();
        editor.reset();
    }
    // A point of the label over the link `url`, in the window.
    static std::optional<ui::Point> pointOfLink(const ui::LinkLabel& label,
                                                const std::string& url) {
        const ui::Rect bounds = label.bounds();
        for (double y = 1; y < bounds.height(); y += 2)
            for (double x = 1; x < bounds.width(); x += 2)
                if (label.linkAtPoint({x, y}) == url)
                    return label.convertPointToView(ui::Point{x, y}, nullptr);
        return std::nullopt;
    }
    // The window as the person sees it at the end of a step.
    ::testing::AssertionResult looksLike(const std::string& reference) {
        ui::View::layoutPendingViews();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "journey/" + reference);
    }

    // Set by a journey's constructor to walk the seeded world instead of an empty one.
    bool seeded_ = false;
    std::filesystem::path directory_;
    std::unique_ptr<Harness> world;
    std::shared_ptr<MainAppDelegate> delegate_;
    std::unique_ptr<LRVStartUpConnections> connections_;
};

}  // namespace localservicetest
