#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "support/ChildProcess.h"

namespace testsupport {

// A desktop of the test's own: an X server (Xvfb) with a window manager (openbox, or fluxbox with
// its toolbar) on it, and a connection of the test's own to it, which plays another application
// (a window a person switches to, a panel along an edge of the screen) and watches what the
// window manager does. Xlib stays inside: its macros would break the files compiled with the one
// that includes this.
class ManagedDesktop {
  public:
    using WindowID = unsigned long;
    enum class Manager { Openbox, Fluxbox };
    enum class Edge { Top, Bottom, Left, Right };

    ManagedDesktop();
    ~ManagedDesktop();
    ManagedDesktop(const ManagedDesktop&) = delete;
    ManagedDesktop& operator=(const ManagedDesktop&) = delete;

    // Starts the server and the window manager, the manager's files in `folder`, and waits until
    // the manager runs (and, for fluxbox, says what its toolbar leaves of the screen); empty when
    // Xvfb, xdotool or the manager is not installed (why() says which) or cannot start, else the
    // display's name (":N"). Fluxbox starts with its toolbar along the bottom of the screen.
    std::string start(const std::filesystem::path& folder,
                      const std::string& screen = "1280x1400x24",
                      Manager manager = Manager::Openbox);
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }

    // Another application's window at (x, y) of the screen, `width` × `height`, shown: its id
    // once the window manager has taken it in.
    WindowID openOtherWindow(int x, int y, int width, int height);
    // The window the manager says is active; 0 when none.
    WindowID activeWindow();
    // Waits until the manager says `window` is active (true), or the hang guard expires.
    bool waitForActive(WindowID window);
    // Whether `window` is above every other window the manager stacks.
    bool isOnTop(WindowID window);
    // A click of the server's pointer (XTest, by xdotool) at (x, y) of `window`, as a person's.
    bool click(WindowID window, int x, int y);
    // Keys pressed on the server's keyboard (XTest, by xdotool: "Escape", "alt+Left"), as a
    // person's, for the window that has the keyboard.
    bool pressKeys(const std::string& keys);
    // The name the window manager shows for `window` (_NET_WM_NAME, else WM_NAME).
    std::string title(WindowID window);
    // Waits until `window`'s name is `title` (true), or the hang guard expires.
    bool waitForTitle(WindowID window, const std::string& title);
    // The sizes of the icons `window` carries (_NET_WM_ICON), in their order, as width and
    // height; none when it carries none or their list is broken.
    std::vector<std::pair<int, int>> iconSizes(WindowID window);
    // The server's time now (as a launcher stamps a launch's identifier with it).
    unsigned long serverTime();
    // Where `window` shows on the screen with what the window manager drew around it: the
    // area of the window of the screen's own that holds it (the frame), in pixels; empty when
    // it is not on the screen.
    graphics::Rect framedArea(WindowID window);
    // The window of the program `pid` named `name`, once it is shown; 0 when it is not.
    WindowID windowOf(long pid, const std::string& name);

    // Another program's panel along `edge` of the screen, `thickness` pixels across and the
    // whole edge long: a dock window that reserves the band it covers (_NET_WM_STRUT_PARTIAL,
    // and the older _NET_WM_STRUT), shown; its id once the window manager has taken it in.
    WindowID openPanel(Edge edge, int thickness);
    // The panel moves to `edge` and becomes `thickness` pixels across, as a person moving it does.
    void movePanel(WindowID panel, Edge edge, int thickness);
    // The work area the window manager announces for the desktop shown (_NET_WORKAREA): the
    // screen less its panels; empty when it announces none.
    graphics::Rect workArea();
    // Waits until the window manager announces `area` as the work area (true), or the hang
    // guard expires.
    bool waitForWorkArea(const graphics::Rect& area);

  private:
    struct Connection;
    // Where a panel along `edge`, `thickness` across, lies, and what it reserves.
    void placePanel(WindowID panel, Edge edge, int thickness);
    ChildProcess server_;
    ChildProcess manager_;
    std::string display_;
    std::string why_;
    std::string xdotool_;
    std::unique_ptr<Connection> x_;
};

}  // namespace testsupport
