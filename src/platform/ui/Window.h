#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/GestureArena.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"

namespace ui {

class Control;
class ViewController;

// The root of a view tree on the screen. It holds the root view controller's view at
// the back, overlays added on top, and turns touches (in window coordinates) into
// hit-testing, gesture recognition and responder calls.
class Window : public View {
  public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Swaps the root: the old root's view leaves (it disappears), the new one's view
    // fills the window behind every overlay (it appears, when the window is visible).
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    // Input, from tests and the display. `finger` tells touches of several fingers apart.
    void touch(TouchPhase phase, Point location, int finger = 0);
    // A finger down and up at one place.
    void tap(Point location);
    // A finger down at `from`, moved in `steps` to `to`, and up; `seconds` apart on the
    // manual clock when given.
    void drag(Point from, Point to, int steps = 5, double secondsPerStep = 0);
    bool hasActiveTouches() const { return !touches_.empty(); }
    // Fingers the desktop makes up for a gesture of two (a pinch or a rotation of the
    // wheel), each a finger number and where it is. They all land on the view under their
    // middle and reach only the gesture recognisers there (the view's and its ancestors'),
    // never the views' own touch methods: a pinch made over a button does not press it.
    // Every finger moves before any recogniser hears of it, as one event of two fingers.
    void gestureFingers(TouchPhase phase, const std::vector<std::pair<int, Point>>& fingers);
    GestureArena& gestureArena() { return arena_; }
    // A key of the physical keyboard that no text input took (Keyboard::pressKey answered
    // false). Over an overlay in front (frontOverlay) Escape closes it (Alt+Left too where that
    // goes back) and no other key reaches the screen under it. Else the key is offered to the
    // screen in front, the last one presented, unless it is on its way out. Escape and Alt+Left
    // that it does not take go back, as a desktop's do: they press the back button shown
    // (backControl), else the screen's ✕ or Cancel (closeControl). False when nothing acted on it.
    bool pressKey(Keyboard::Key key, unsigned modifiers = 0);
    // The back button a person sees on the screen in front and could click: a navigation
    // bar's own back button, else a control labelled "Back" for a person (a screen's own back
    // button in the bar or in its header), enabled, with nothing over its middle; none when no
    // back button shows.
    std::shared_ptr<Control> backControl();
    // The way back of a screen in front that shows no back button: a control of a screen (in a
    // view controller's view, its bars included) labelled "Close" (a ✕) or "Cancel" for a
    // person, enabled, with nothing over its middle; none when none shows.
    std::shared_ptr<Control> closeControl();
    // The overlay (WindowOverlay) that lies in front of everything else the window shows and
    // takes touches, unless it is on its way out; none when none does.
    std::shared_ptr<View> frontOverlay() const;
    // Closes every overlay the window holds, the frontmost first, as the tap that closes each
    // would; how many it closed.
    int closeOverlays();

    std::shared_ptr<View> hitTest(Point point, const Event* withEvent = nullptr) override;

    // Rendering. Whatever changes what the window shows (a view that needs display, a change
    // of geometry, appearance or the tree) marks where it shows, in window coordinates; the
    // display renders a marked window once and clears the marks. The handler hears of the
    // first mark after a clear (to schedule a frame). Marks add up, and a whole-window mark
    // wins.
    bool needsRender() const { return needsRender_; }
    void setNeedsRender();
    void setNeedsRenderIn(const Rect& area);
    // Whether the next render draws the whole window.
    bool rendersWhole() const { return needsRender_ && wholeDamaged_; }
    // What the marks since the last clear cover, in a few rectangles (areas that overlap are
    // joined, and the two that grow least by it when there are more than kDamageAreas);
    // nothing for the whole window.
    std::optional<std::vector<Rect>> renderDamageAreas() const;
    // The rectangle around them.
    std::optional<Rect> renderDamage() const;
    static constexpr std::size_t kDamageAreas = 8;
    void clearNeedsRender() {
        needsRender_ = false;
        wholeDamaged_ = false;
        damage_.clear();
    }
    void setRenderRequestHandler(std::function<void()> handler);

    // Every live window, in the order made.
    static std::vector<std::shared_ptr<Window>> allWindows();

  private:
    void deliver(TouchPhase phase, const std::shared_ptr<Touch>& touch);
    // The first of `controls` a click could reach: enabled, with nothing over its middle.
    std::shared_ptr<Control> reachableOf(const std::vector<std::shared_ptr<Control>>& controls);
    // Loads the controller's view and puts it at the back; false when loading it gave the
    // window another root.
    bool install(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<ViewController> root_;
    double windowLevel_ = 0;
    GestureArena arena_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    Point lastTapLocation_;
    double lastTapTime_ = -1;
    int lastTapCount_ = 0;
    bool needsRender_ = true;
    bool wholeDamaged_ = true;
    std::vector<Rect> damage_;
    std::function<void()> renderRequestHandler_;
};

}  // namespace ui
