/*
 * Stores what one controller contributes to the bar and tells a listener when it changes. The
 * title, title view and button setters store the value, then call changed(), which runs the
 * callback at once if one is set. Each side is a list, and the single-item accessors work on that
 * same list.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace ui {

class View;

// What the navigation bar shows while a controller is on top.
class NavigationItem : public Object {
  public:
    NavigationItem() = default;
    // The starting title is stored directly, without a notification.
    explicit NavigationItem(const std::optional<std::string>& title) : title_(title) {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<View>& view);
    // The first of the list: after setLeftBarButtonItems() with a, b this returns a, and after
    // setLeftBarButtonItem() with c the list is just c.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return left_.empty() ? nullptr : left_.front();
    }
    void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return right_.empty() ? nullptr : right_.front();
    }
    void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
    // A reference into the item, so a later setter changes what the caller sees.
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(const std::vector<std::shared_ptr<BarButtonItem>>& items,
                               bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const {
        return right_;
    }
    void setRightBarButtonItems(const std::vector<std::shared_ptr<BarButtonItem>>& items,
                                bool animated = false);
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
        back_ = item;
        changed();
    }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    const std::optional<std::string>& prompt() const { return prompt_; }
    void setPrompt(const std::optional<std::string>& prompt) { prompt_ = prompt; }

    // Told when anything shown changes (the bar showing the item redraws).
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  private:
    void changed() {
        if (onChange_)
            onChange_();
    }
    std::optional<std::string> title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
    std::optional<std::string> prompt_;
    // One listener at a time: setOnChange() replaces the previous one, and an empty function turns
    // notification off.
    std::function<void()> onChange_;
};

}  // namespace ui
