#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/WindowOverlay.h"

namespace ui {

class ActionSheet;
class Button;
class TabBar;

class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheet(ActionSheet& actionSheet, long clickedButtonAtIndex) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {
    }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {}
    virtual void willPresentActionSheet(ActionSheet& actionSheet) {}
    virtual void didPresentActionSheet(ActionSheet& actionSheet) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// A choice of actions rising from the bottom of the screen. Buttons are numbered in
// the order shown: the destructive one first, then the others, then cancel. While shown
// the sheet is held by the window it covers; a pressed button tells the delegate (and
// the button's own handler, when it has one), then the sheet goes away. It lies over the
// window's screens: Escape presses its cancel button (WindowOverlay).
class ActionSheet : public View, public WindowOverlay {
  public:
    ActionSheet(const std::optional<std::string>& title,
                const std::shared_ptr<ActionSheetDelegate>& delegate,
                const std::optional<std::string>& cancelButtonTitle,
                const std::optional<std::string>& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles);
    ActionSheet();

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title) { title_ = title; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ActionSheetDelegate>& delegate) { delegate_ = delegate; }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }

    long addButtonWithTitle(const std::string& title);
    // A button with its own handler, run after the delegate is told.
    long addButtonWithTitle(const std::string& title, std::function<void()> handler);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    std::optional<std::string> buttonTitleAtIndex(long buttonIndex) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
    long firstOtherButtonIndex() const { return firstOtherIndex_; }
    bool isVisible() const { return visible_; }

    void showInView(const std::shared_ptr<View>& view);
    void showFromTabBar(const std::shared_ptr<TabBar>& view);
    void showFromToolbar(const std::shared_ptr<View>& view) { showInView(view); }
    void showFromRect(const Rect& rect, const std::shared_ptr<View>& inView, bool animated) {
        showInView(inView);
    }
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

    // What a tap on the button at `index` does (also the tests' way to press one).
    void pressButtonAtIndex(long buttonIndex);
    // The button views while shown, by index.
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    void layoutSubviews() override;

    // Presses the cancel button; a sheet without one goes away with none pressed (index -1).
    bool closeOverlay() override;
    bool isOverlayClosing() const override { return !visible_ || dismissing_; }

  private:
    void build();

    std::optional<std::string> title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    std::vector<std::function<void()>> handlers_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    long firstOtherIndex_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    bool visible_ = false;
    bool dismissing_ = false;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
