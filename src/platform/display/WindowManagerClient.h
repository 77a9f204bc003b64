#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

struct SDL_SysWMmsg;
struct SDL_Window;

namespace display {

// The desktop window's side of its talk with the window manager on X11, where SDL has no word
// for what the desktop expects of a window (the window manager protocols EWMH and ICCCM, and
// the startup notification): the frame the manager is to draw around the window and the place
// the window asks for in it, the area the desktop leaves to windows (less its panels) and its
// changes, the request to come to the front under a launch, the name and the icons the manager
// shows for it, and whether the window system took it away. Xlib stays inside
// (its macros would break the files compiled with this one's includers).
class WindowManagerClient {
  public:
    // The client of `window`, when it is an X11 window; nullptr on any other window system.
    // Makes the window system's errors about a window that is gone noted rather than fatal.
    static std::unique_ptr<WindowManagerClient> of(SDL_Window* window);
    ~WindowManagerClient();
    WindowManagerClient(const WindowManagerClient&) = delete;
    WindowManagerClient& operator=(const WindowManagerClient&) = delete;

    // The connection to the window system, whose input is the window's (a descriptor to watch).
    int connection() const;
    // The requests sent on it so far (those of SDL included).
    unsigned long requestsSent() const;

    // The frame the window manager is to draw around the window, not yet shown, asked of it;
    // none where no manager runs or it does not say within a moment.
    ui::EdgeInsets frameToCome() const;
    // Asks for the window's frame (the window manager's title bar and edges) to stand with its
    // top left corner at (x, y) of the screen.
    void placeFrameAt(int x, int y) const;

    // The part of `monitor` (pixels of the screen) the desktop leaves to windows: less what its
    // panels, docks and toolbars reserve (their struts), within the work area the window manager
    // announces for the desktop shown (see WorkArea).
    ui::Rect workArea(ui::Rect monitor) const;
    // Where the window itself lies on the screen now, in pixels; empty while it is not shown.
    ui::Rect windowArea() const;
    // The frame the window manager draws around the window now: the one it says it draws, else
    // what its window holding this one adds around it; none while it draws none.
    ui::EdgeInsets frame() const;
    // Follows the desktop from now on: its panels, its screen and the desktop shown (the root
    // window's changes reach notice()).
    void watchDesktop();
    // Whether the area the desktop leaves to windows may have changed since the last call (a
    // panel added, moved or taken away, the screen changed, another desktop shown), and whether
    // the window manager has shown the window or changed its frame: each a time to see that the
    // window still lies within that area. Each is answered once.
    bool takeDesktopChange();
    bool takeWindowPlaced();

    // Asks the window manager to bring the window to the front and give it the keyboard, as the
    // application a person has just asked for (see DisplayWindow::comeForward).
    void comeForward(const std::optional<std::string>& startupID) const;

    // Names the window: its title and its name when iconified, in UTF-8 for the window manager
    // (_NET_WM_NAME, _NET_WM_ICON_NAME) and for older readers (WM_NAME, WM_ICON_NAME), whatever
    // the program's locale (SDL writes the UTF-8 ones only where the locale allows, and "C"
    // does not).
    void setTitle(const std::string& title) const;
    // Sets the icons the desktop shows for the window (_NET_WM_ICON), one per size, in the
    // order given; an empty list takes them away.
    void setIcons(const std::vector<graphics::Image>& icons) const;

    // Follows a message of the window system that SDL passed on (an SDL_SYSWMEVENT).
    void notice(const SDL_SysWMmsg* message);
    // Whether the window system took the window away (destroyed it).
    bool isTakenAway();

  private:
    WindowManagerClient(void* display, unsigned long window) : display_(display), window_(window) {}

    void* display_;         // Display*
    unsigned long window_;  // ::Window
    bool destroyed_ = false;
    bool desktopChanged_ = false;
    bool windowPlaced_ = false;
};

}  // namespace display
