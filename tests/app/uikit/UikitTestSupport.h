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

#include "app/shell/LRVLogEventCode.h"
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

#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/ui/Appearance.h"

namespace uikittest {

// The class-wide values the launch sets, so that the screenshots show what users see.
inline void launchAppearance() {
    using Alert = KVTCustomAlertView;
    ui::appearance<Alert>()
        .set("animationType", &Alert::setAnimationType, 0ul)
        .set("backgroundImageResizableInsets", &Alert::setBackgroundImageResizableInsets,
             graphics::EdgeInsets{10, 10, 10, 10})
        .set("labelAlignMode", &Alert::setLabelAlignMode, static_cast<unsigned char>(1))
        .set("titleFont", &Alert::setTitleFont, graphics::Font::boldSystemFont(19))
        .set("messageFont", &Alert::setMessageFont, graphics::Font::boldSystemFont(14))
        .set("messageMaximumHeight", &Alert::setMessageMaximumHeight, 400.f)
        .set("titleAlign", &Alert::setTitleAlign, 1l)
        .set("messageAlign", &Alert::setMessageAlign, 1l);
    ui::appearance<KVTAlertButton>()
        .set("buttonFontColorNormal", &KVTAlertButton::setButtonFontColorNormal,
             graphics::Color::white())
        .set("buttonFontColorCancel", &KVTAlertButton::setButtonFontColorCancel,
             graphics::Color::gray())
        .set("buttonFontNormal", &KVTAlertButton::setButtonFontNormal,
             graphics::Font::boldSystemFont(14))
        .set("buttonFontCancel", &KVTAlertButton::setButtonFontCancel,
             graphics::Font::boldSystemFont(14))
        .set("imageResizableInsets", &KVTAlertButton::setImageResizableInsets,
             graphics::EdgeInsets{5, 5, 5, 5});
}

}  // namespace uikittest
