/*
 * Declares a bar item that holds its content, its look and at most one action. The constructors
 * choose the kind of content: a custom view, a title, an image or a system item. The action is set
 * separately, through a target or a closure, and press sends it if the item is enabled. The
 * setters just store values and notify nobody.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Object.h"
#include "platform/ui/TargetAction.h"

namespace ui {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward
};

// An item of a navigation bar or toolbar: a title or image with a target-action, or a
// custom view of the application's.
class BarButtonItem : public Object {
  public:
    BarButtonItem() = default;
    explicit BarButtonItem(const std::shared_ptr<View>& customView) : customView_(customView) {}
    BarButtonItem(const std::string& title, BarButtonItemStyle style)
        : title_(title), style_(style) {}
    BarButtonItem(const graphics::Image& image, BarButtonItemStyle style)
        : image_(image), style_(style) {}
    // The system item is fixed here, as the class has no setter for it.
    explicit BarButtonItem(BarButtonSystemItem item) : systemItem_(item) {}

    // A template because the target's type and the action's type are known just at the call;
    // TargetAction::make reduces them to the one type stored in action_.
    template <class T, class Action>
    void setTarget(T* target, Action action) {
        action_ = TargetAction::make(target, action);
    }
    // Shares the action_ slot with setTarget, so the later of the two calls wins.
    void setHandler(std::function<void(BarButtonItem&)> handler);
    // Sends the action (what a tap on the item does).
    void press();

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title) { title_ = title; }
    const graphics::Image& image() const { return image_; }
    void setImage(const graphics::Image& image) { image_ = image; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<View>& view) { customView_ = view; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

  private:
    std::optional<std::string> title_;
    graphics::Image image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    // Shared ownership: the item keeps its custom view alive even when the view is in no
    // hierarchy.
    std::shared_ptr<View> customView_;
    // Empty until a target or handler is set; press does nothing in that case.
    std::optional<TargetAction> action_;
    // Checked by press, so a disabled item ignores calls from code as well as taps.
    bool enabled_ = true;
    double width_ = 0;
    long tag_ = 0;
};

}  // namespace ui
