#include "platform/ui/ActionSheet.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kButtonHeight = 44;
constexpr double kSpacing = 8;
}  // namespace

ActionSheet::ActionSheet() = default;

ActionSheet::ActionSheet(const std::optional<std::string>& title,
                         const std::shared_ptr<ActionSheetDelegate>& delegate,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::optional<std::string>& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title_(title), delegate_(delegate) {
    if (destructiveButtonTitle)
        destructiveIndex_ = addButtonWithTitle(*destructiveButtonTitle);
    for (auto& t : otherButtonTitles) {
        long i = addButtonWithTitle(t);
        if (firstOtherIndex_ < 0)
            firstOtherIndex_ = i;
    }
    if (cancelButtonTitle)
        cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
    return addButtonWithTitle(title, nullptr);
}

long ActionSheet::addButtonWithTitle(const std::string& title, std::function<void()> handler) {
    titles_.push_back(title);
    handlers_.push_back(std::move(handler));
    return static_cast<long>(titles_.size()) - 1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long buttonIndex) const {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return std::nullopt;
    return titles_[buttonIndex];
}

void ActionSheet::build() {
    for (auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    ActionSheet* sheet = this;
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(titles_[i], ControlStateNormal);
        if (i == destructiveIndex_)
            button->setTitleColor(graphics::Color::red(), ControlStateNormal);
        button->setBackgroundColor(graphics::Color::white());
        button->setTag(i);
        button->addEventHandler([sheet, i](Control&) { sheet->pressButtonAtIndex(i); },
                                ControlEventTouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    std::shared_ptr<Window> window = view ? view->window() : nullptr;
    if (!window)
        window = Application::sharedApplication().keyWindow();
    if (!window)
        return;
    auto keep = self<ActionSheet>();
    if (auto d = delegate())
        d->willPresentActionSheet(*this);
    setBackgroundColor(graphics::Color::black().withAlpha(0.4));
    setFrame(window->bounds());
    build();
    window->addSubview(keep);
    layoutIfNeeded();
    Transition t;
    t.type = TransitionType::MoveIn;
    t.subtype = TransitionSubtype::FromTop;
    t.duration = 0.3;
    layer().addAnimation(t, "show");
    visible_ = true;
    if (auto d = delegate())
        d->didPresentActionSheet(*this);
}

void ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>& view) {
    showInView(view);
}

void ActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool) {
    if (!visible_ || dismissing_)
        return;
    auto keep = self<ActionSheet>();
    dismissing_ = true;
    if (auto d = delegate())
        d->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    removeFromSuperview();
    visible_ = false;
    if (auto d = delegate())
        d->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
    dismissing_ = false;
}

void ActionSheet::pressButtonAtIndex(long buttonIndex) {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return;
    auto keep = self<ActionSheet>();
    if (auto d = delegate())
        d->actionSheet(*this, buttonIndex);
    if (auto& h = handlers_[buttonIndex]) {
        auto handler = h;
        handler();
    }
    dismissWithClickedButtonIndex(buttonIndex, true);
}

bool ActionSheet::closeOverlay() {
    if (!visible_ || dismissing_)
        return false;
    if (cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons())
        pressButtonAtIndex(cancelIndex_);
    else
        dismissWithClickedButtonIndex(-1, true);
    return true;
}

void ActionSheet::layoutSubviews() {
    Rect b = bounds();
    double y = b.size.height - kSpacing;
    // Cancel sits apart at the bottom; the others stack above it in index order.
    for (long i = numberOfButtons() - 1; i >= 0; --i) {
        if (i >= static_cast<long>(buttons_.size()))
            continue;
        y -= kButtonHeight;
        buttons_[i]->setFrame(Rect(kSpacing, y, b.size.width - 2 * kSpacing, kButtonHeight));
        y -= (i == cancelIndex_) ? kSpacing : 1;
    }
}

}  // namespace ui
