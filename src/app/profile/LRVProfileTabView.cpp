/*
 * Builds the tab bar and keeps its buttons in line with the selected type. The buttons are not
 * stored in fields: they are found by tag, which is kTabTagBase plus the type, and
 * enumerateTabsWithBlock visits those that exist. Layout, selection and badges go through this
 * lookup. A tap reports its type to the callback, and the look changes when setSelectedTabType is
 * called.
 */
#include "app/profile/LRVProfileTabView.h"

#include <cmath>

#include "app/profile/LRVProfileTabButton.h"
#include "app/uikit/GuidancePopupView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"

namespace {

constexpr unsigned long kTabCount = 3;
// The guidance tip's kind that lies below its anchor, its arrow centred.
constexpr unsigned long kGuidanceBelow = 10;

}  // namespace

LRVProfileTabView::LRVProfileTabView() : ui::View(ui::Rect(0, 0, 320, 44)) {}

// Create the bar through this method. The set-up takes a weak pointer to the view, which needs a
// shared_ptr to own it already, so it cannot run in the constructor.
std::shared_ptr<LRVProfileTabView> LRVProfileTabView::initWithSelection(Selection selection) {
    auto view = std::make_shared<LRVProfileTabView>();
    view->selection_ = std::move(selection);
    view->setupProfileTabView();
    return view;
}

void LRVProfileTabView::setupProfileTabView() {
    // The view owns the buttons and the buttons own their handlers, so a strong pointer in a
    // handler would keep the view alive for good.
    std::weak_ptr<LRVProfileTabView> weak = self<LRVProfileTabView>();
    for (unsigned long type = 0; type < kTabCount; ++type) {
        // Type 0 gets tag 200 and type 1 gets 201. tabButtonForType relies on the same sum.
        const long tag = kTabTagBase + static_cast<long>(type);
        // A button that exists is left alone, so a repeated set-up adds no doubles.
        if (std::dynamic_pointer_cast<LRVProfileTabButton>(viewWithTag(tag)))
            continue;
        auto button = std::make_shared<LRVProfileTabButton>(ui::Rect());
        button->setTag(tag);
        button->addEventHandler(
            [weak, type](ui::Control&) {
                auto view = weak.lock();
                if (view && view->selection_)
                    view->selection_(type);
            },
            ui::ControlEventTouchUpInside);
        if (type == 0)
            button->setTitle(foundation::localizedString("RIDD_PROFILE_TAB_NAME_TIMELINE"),
                             ui::ControlStateNormal);
        else if (type == 1)
            button->setTitle(foundation::localizedString("RIDD_PROFILE_TAB_NAME_LIMITED"),
                             ui::ControlStateNormal);
        if (auto title = button->titleForState(ui::ControlStateNormal))
            button->setAccessibilityLabel(*title);
        addSubview(button);
    }
    updateTabViews();
    setNeedsLayout();
}

void LRVProfileTabView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Each tab takes half the bar: at a width of 320 that is 160, and type 1 starts at x = 160.
    const double width = std::round(bounds().width() / 2);
    enumerateTabsWithBlock([&](LRVProfileTabButton& button, unsigned long type) {
        button.setFrame({width * static_cast<double>(type), 0, width, bounds().height()});
    });
}

// Does not call the selection callback, so the screen can call this from within that callback
// without a loop.
void LRVProfileTabView::setSelectedTabType(unsigned long type) {
    selectedTabType_ = type;
    updateTabViews();
}

void LRVProfileTabView::updateTabViews() {
    enumerateTabsWithBlock([this](LRVProfileTabButton& button, unsigned long type) {
        button.setSelected(type == selectedTabType_);
        // The selected tab takes no touches, so tapping it again reports nothing.
        button.setUserInteractionEnabled(type != selectedTabType_);
    });
}

void LRVProfileTabView::setBadgeNumber(std::int64_t number, unsigned long forTabType) {
    if (auto button = tabButtonForType(forTabType))
        button->setBadgeNumber(number);
}

std::shared_ptr<LRVProfileTabButton> LRVProfileTabView::tabButtonForType(unsigned long type) {
    // Returns null when no view has the tag or the view is of another class. Callers check for
    // this, so a badge for an unknown type is ignored.
    return std::dynamic_pointer_cast<LRVProfileTabButton>(
        viewWithTag(kTabTagBase + static_cast<long>(type)));
}

void LRVProfileTabView::enumerateTabsWithBlock(
    const std::function<void(LRVProfileTabButton&, unsigned long)>& block) {
    for (unsigned long type = 0; type < kTabCount; ++type) {
        if (auto button = tabButtonForType(type))
            block(*button, type);
    }
}

void LRVProfileTabView::showGuidance() {
    auto& defaults = foundation::UserDefaults::standard();
    if (defaults.boolForKey(kGuidanceShownKey))
        return;
    // The tip belongs to the tab of type 1. If that tab is not there, the method ends before the
    // flag is written, and a later call can still show the tip.
    auto limited = viewWithTag(kTabTagBase + 1);
    if (!limited)
        return;
    auto popup = std::make_shared<GuidancePopupView>(
        graphics::Image::named("s_limited_guide_icon_jewel.png"),
        foundation::localizedString("RIDD_OFFICIAL_LIMITED_ALERT"));
    // Below the tab, for the tip's usual moment: above it, and until the person tapped the
    // tab, it covered the shop's name; below it, it would hide the counts as long.
    popup->showFromView(limited, limited, kGuidanceBelow);
    // Written only after the tip was shown, and then it stops each later call at the check above.
    defaults.setBool(true, kGuidanceShownKey);
    defaults.synchronize();
}
