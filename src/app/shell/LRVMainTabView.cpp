/*
 * Builds a row of buttons from one table and turns a tap into a selection, delegate calls and a
 * usage stamp. A tab's position in the table ties the parts together: it is the button's tag, its
 * place in buttons_, the selected index and the place of its usage event, so reordering the table
 * means reordering the events and the badge getters' indexes too. Badges are made later, on first
 * read, and placed from the frame of their tab's button.
 */
#include "app/shell/LRVMainTabView.h"

#include <array>
#include <string>

#include "app/shell/LRVMainTabViewDelegate.h"
#include "app/uikit/BadgeView.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kButtonWidth = 64;
constexpr double kButtonHeight = 48;
constexpr double kBadgeSize = 20;

struct TabButton {
    double x;
    const char* background;
    const char* backgroundOn;
    const char* icon;
    const char* labelKey;
};

// The four tab buttons in tab order; the camera button sits at x 128 between tabs 1 and 2.
constexpr std::array<TabButton, 4> kTabs = {{
    {0, "bar_feed.png", "bar_feed_on.png", "bar_feed_icon02.png", "SNS_TAB_MENU_HOME"},
    {64, "bar_category.png", "bar_category_on.png", "bar_category_icon02.png",
     "SNS_TAB_MENU_POPULAR"},
    {192, "bar_news.png", "bar_news_on.png", "bar_news_icon02.png", "SNS_TAB_MENU_NEWS"},
    {256, "bar_profile.png", "bar_profile_on.png", "bar_profile_icon02.png", "SNS_TAB_MENU_OTHER"},
}};
// Two widths of 64 end at 128, so the five buttons start at 0, 64, 128, 192 and 256 and fill the
// bar to 320 without a gap.
constexpr double kCameraX = 128;

// The usage events of taps on tabs 0 to 3.
constexpr std::array<UsageEvent, 4> kTabStamps = {
    UsageEvent::TabHomeTapped, UsageEvent::TabPopularTapped, UsageEvent::TabNewsTapped,
    UsageEvent::TabProfileTapped};

std::shared_ptr<ui::Button> makeButton(double x) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(x, 0, kButtonWidth, kButtonHeight));
    // While one button is being touched the others take no touch, so two tabs can't be pressed at
    // once.
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

LRVMainTabView::LRVMainTabView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(graphics::Color::black());
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        const auto& tab = kTabs[i];
        auto button = makeButton(tab.x);
        button->setTag(static_cast<long>(i));
        button->setBackgroundImage(graphics::Image::named(tab.background), ui::ControlStateNormal);
        auto on = graphics::Image::named(tab.backgroundOn);
        button->setBackgroundImage(on, ui::ControlStateHighlighted);
        button->setBackgroundImage(on, ui::ControlStateSelected);
        auto icon = graphics::Image::named(tab.icon);
        button->setImage(icon, ui::ControlStateNormal);
        button->setImage(icon, ui::ControlStateHighlighted);
        button->setImage(icon, ui::ControlStateSelected);
        button->addTarget(this, &LRVMainTabView::pressButton, ui::ControlEventTouchUpInside);
        std::string text = foundation::localizedString(tab.labelKey);
        button->setAccessibilityLabel(text);
        addSubview(button);

        auto label = std::make_shared<ui::Label>(ui::Rect(tab.x, 32, kButtonWidth, 12));
        label->setBackgroundColor(graphics::Color::clear());
        label->setTextColor(graphics::Color::white());
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setFont(graphics::Font::boldSystemFont(10));
        label->setText(text);
        // The label is added after its button and lies over it from y 32 to 44; with interaction
        // off, a touch on the text still reaches the button.
        label->setUserInteractionEnabled(false);
        addSubview(label);
        buttons_.push_back(std::move(button));
    }

    // Kept out of buttons_, so it has no tab index and setSelectedIndex doesn't touch it.
    cameraButton_ = makeButton(kCameraX);
    cameraButton_->setBackgroundImage(graphics::Image::named("bar_camera.png"),
                                      ui::ControlStateNormal);
    cameraButton_->setImage(graphics::Image::named("bar_camera_icon.png"), ui::ControlStateNormal);
    cameraButton_->setAccessibilityLabel(std::string("Camera"));
    cameraButton_->addTarget(this, &LRVMainTabView::pressLirvaneButton,
                             ui::ControlEventTouchUpInside);
    addSubview(cameraButton_);
    // Comes after the loop because setSelectedIndex ignores the call while buttons_ is empty.
    setSelectedIndex(0);
}

void LRVMainTabView::pressButton(const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    // The delegate may take the tab bar off the window, and this view with it.
    auto keep = self<LRVMainTabView>();
    auto index = static_cast<unsigned long>(sender->tag());
    auto delegate = delegate_.lock();
    if (delegate && !delegate->tabViewShouldSelectMenuIndex(index))
        return;
    // Set before the delegate is told, so that a delegate reading selectedIndex() finds the new
    // tab.
    setSelectedIndex(index);
    if (delegate)
        delegate->tabViewDidSelectMenuIndex(selectedIndex_);
    // The index is read again after the delegate call, which may have changed the selection. The
    // range check matters because setButtons can install more buttons than there are events.
    if (selectedIndex_ < kTabStamps.size()) {
        UserLogManager::sharedManager().stamp(kTabStamps[selectedIndex_],
                                              Json{{"root", std::to_string(selectedIndex_)}});
    }
}

void LRVMainTabView::pressLirvaneButton(const std::shared_ptr<ui::Button>&) {
    auto keep = self<LRVMainTabView>();
    // The tab at the moment of the tap, whatever the delegate does.
    unsigned long root = selectedIndex_;
    if (auto delegate = delegate_.lock())
        delegate->tabViewDidSelectCamera();
    UserLogManager::sharedManager().stamp(UsageEvent::TabCameraTapped,
                                          Json{{"root", std::to_string(root)}});
}

// Tells no delegate and stamps nothing, so a delegate can call it from its own callback without
// starting a loop.
void LRVMainTabView::setSelectedIndex(unsigned long index) {
    if (buttons_.empty() || index >= buttons_.size())
        return;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(i == index);
    selectedIndex_ = index;
}

// The slot is weak: it finds the badge as long as the view or someone else holds it, and a read
// after that makes a new one. A badge put in by a setter is returned as it is, without being added
// to this view.
std::shared_ptr<BadgeView> LRVMainTabView::badgeFor(std::weak_ptr<BadgeView>& slot,
                                                    std::size_t index) {
    if (auto badge = slot.lock())
        return badge;
    if (index >= buttons_.size())
        return nullptr;
    // The badge covers the button's top right corner: for tab 2, 192 + 64 - 20 gives x 236.
    ui::Rect button = buttons_[index]->frame();
    auto badge = std::make_shared<BadgeView>(
        ui::Rect(button.x() + button.width() - kBadgeSize, button.y(), kBadgeSize, kBadgeSize));
    badge->setUserInteractionEnabled(false);
    addSubview(badge);
    slot = badge;
    return badge;
}

std::shared_ptr<BadgeView> LRVMainTabView::popularBadge() {
    return badgeFor(popularBadge_, 1);
}

std::shared_ptr<BadgeView> LRVMainTabView::notificationBadge() {
    return badgeFor(notificationBadge_, 2);
}

std::shared_ptr<BadgeView> LRVMainTabView::etcBadge() {
    return badgeFor(etcBadge_, 3);
}
