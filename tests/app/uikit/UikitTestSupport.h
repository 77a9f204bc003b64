#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace uikittest {

// A fresh sandbox on the manual clock, with a visible window whose root is a plain
// screen, and touches by what a person sees.
class WindowFixture : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        ui::View::setAnimationsEnabled(true);
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        root.reset();
        ui::Storyboard::resetRegistry();
        Fixture::TearDown();
    }

    // The centre of a view in the window's coordinates.
    static ui::Point centreOf(const ui::View& view) {
        ui::Rect b = view.bounds();
        return view.convertPointToView(ui::Point{b.x() + b.width() / 2, b.y() + b.height() / 2},
                                       nullptr);
    }
    std::shared_ptr<ui::View> find(const std::string& label) {
        return window->viewWithAccessibilityLabel(label);
    }
    // Taps the view showing `label`; false when none shows it.
    bool tapOn(const std::string& label) {
        auto view = find(label);
        if (!view)
            return false;
        window->tap(centreOf(*view));
        return true;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

}  // namespace uikittest

#include <vector>

#include "app/usage/LRVLogEventCode.h"
#include "platform/kits/KitRecorder.h"

namespace uikittest {

// The usage events stamped so far: the event's name and its attributes (null for a stamp
// without attributes).
struct Stamp {
    std::string name;
    Json attributes;
};

inline std::vector<Stamp> stamps() {
    std::vector<Stamp> found;
    for (const auto& event : kits::KitRecorder::shared().events("analytics")) {
        if (event.call == "tagEvent")
            found.push_back({event.arguments.value("name", ""), event.arguments["attributes"]});
    }
    return found;
}

// The event name of a code of the usage-event table.
inline std::string eventName(const std::string& code) {
    return LRVLogEventCode::eventCode(code)->actionName().value_or(code);
}

}  // namespace uikittest

#include "app/shell/MainAppDelegate.h"

namespace uikittest {

// The class-wide values the launch sets, so that the screenshots show what users see.
inline void launchAppearance() {
    MainAppDelegate::setApperrances();
}

}  // namespace uikittest

#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"

namespace uikittest {

// Presses the button titled `title` of the alert on screen; false when no alert shows one.
inline bool pressAlertButton(const std::string& title) {
    auto alert = KVTCustomAlertView::currentAlertView();
    if (!alert)
        return false;
    for (const auto& button : alert->buttons()) {
        if (button->titleForState(ui::ControlStateNormal) == title) {
            alert->pressButton(button);
            return true;
        }
    }
    return false;
}

}  // namespace uikittest
