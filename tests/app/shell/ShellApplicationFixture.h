#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVMainTabView.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/shell/MainAppDelegate.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/usage/LRVLogEventCode.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/KitRecorder.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace shelltest {

// The whole application against the stand-in service on the manual clock: a fresh
// sandbox, every endpoint and the product's site on the stand-in, the application
// launched (as the program does) when a test asks for it, and touches by what a person
// sees.
class ApplicationFixture : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        ui::Appearance::reset();
        ui::View::setAnimationsEnabled(true);
        media::SystemSound::reset();
        service.useForAllEndpoints();
        // The tests' desktop takes every address handed to it; openedURLs() lists them.
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
        // The product's site is the stand-in's root: its home page answers (the online
        // probe), everything else the stand-in was not told about is missing.
        foundation::Config::shared().set("site.baseURL", service.baseURL());
        // The camera films its pattern small: a scene that ends in the camera takes a frame at
        // every fifteenth of a second the clock moves, and what these tests check there is
        // which scene shows and what it was told, not the picture.
        foundation::Config::shared().set("camera.width", 96);
        foundation::Config::shared().set("camera.height", 72);
        service.route(
            "GET", "/",
            testsupport::CannedResponse::text("<html><title>Site</title></html>", "text/html"));
    }
    void TearDown() override {
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate.reset();
        Fixture::TearDown();
        ui::Appearance::reset();
        ui::Storyboard::resetRegistry();
    }

    // Launches as the program does; the window shows its first scene afterwards.
    void launch(const Json& launchOptions = Json::object()) {
        auto& application = ui::Application::sharedApplication();
        application.setMainStoryboardName(std::string(MainAppDelegate::kMainStoryboard));
        delegate = std::make_shared<MainAppDelegate>();
        application.setDelegate(delegate);
        application.launch(launchOptions);
        ui::View::layoutPendingViews();
    }

    std::shared_ptr<ui::Window> window() const { return delegate ? delegate->window() : nullptr; }
    static LRVRootScenesManager::SceneType shownScene() {
        return LRVRootScenesManager::sharedManager().selectedRootSceneType();
    }
    std::shared_ptr<LRVMainTabBarController> tabBar() const {
        auto w = window();
        return w ? std::dynamic_pointer_cast<LRVMainTabBarController>(w->rootViewController())
                 : nullptr;
    }
    std::shared_ptr<ui::NavigationController> tab(long index) const {
        auto controller = tabBar();
        if (!controller || index >= static_cast<long>(controller->viewControllers().size()))
            return nullptr;
        return std::dynamic_pointer_cast<ui::NavigationController>(
            controller->viewControllers()[index]);
    }

    // The centre of a view in the window's coordinates.
    static ui::Point centreOf(const ui::View& view) {
        ui::Rect b = view.bounds();
        return view.convertPointToView(ui::Point{b.x() + b.width() / 2, b.y() + b.height() / 2},
                                       nullptr);
    }
    // Taps the view showing `label`; false when none shows it.
    bool tapOn(const std::string& label) {
        auto w = window();
        auto view = w ? w->viewWithAccessibilityLabel(label) : nullptr;
        if (!view)
            return false;
        ui::View::layoutPendingViews();
        w->tap(centreOf(*view));
        return true;
    }

    // The crash reporter's log lines, in order.
    static std::vector<std::string> crashLines() {
        std::vector<std::string> lines;
        for (const auto& event : kits::KitRecorder::shared().events("crashReporter")) {
            if (event.call == "log")
                lines.push_back(event.arguments.value("line", ""));
        }
        return lines;
    }
    // The lines that end with `label`.
    static long crashLinesEndingWith(const std::string& label) {
        long count = 0;
        for (const auto& line : crashLines()) {
            if (line.size() >= label.size() &&
                line.compare(line.size() - label.size(), label.size(), label) == 0)
                ++count;
        }
        return count;
    }
    // The attributes of each usage stamp of the event `code`, in order (null: none).
    static std::vector<Json> stamped(const std::string& code) {
        auto entry = LRVLogEventCode::eventCode(code);
        Json name = entry && entry->actionName() ? Json(*entry->actionName()) : Json();
        std::vector<Json> found;
        for (const auto& event : kits::KitRecorder::shared().events("analytics")) {
            if (event.call == "tagEvent" && event.arguments.value("name", Json()) == name)
                found.push_back(event.arguments.value("attributes", Json()));
        }
        return found;
    }
    // The requests the stand-in received on `path` (its full path on the stand-in).
    std::size_t requestsTo(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : service.requests()) {
            if (request.path == path)
                ++count;
        }
        return count;
    }

    testsupport::StandInService service;
    std::shared_ptr<MainAppDelegate> delegate;
};

}  // namespace shelltest
