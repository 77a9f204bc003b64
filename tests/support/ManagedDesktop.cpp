/*
 * Runs a private X server with a real window manager, so that tests can check how windows behave
 * on a managed desktop. start must succeed before the other methods are used: it brings up the
 * server, this object's own connection to it and then the manager, and they all share that
 * connection or the display's name. What the manager does is read from properties on the root
 * window and on the windows, while clicks and keys go through xdotool. The waits sleep until the
 * server reports an event and test their condition again, with the hang guard as their limit.
 */
#include "support/ManagedDesktop.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport {

namespace {

// The steady clock is used because a change of the system's time must not shorten or stretch a
// guard.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Owns the connection to the server: closing it also destroys the windows opened through it, such
// as the other application's window and the panels.
struct ManagedDesktop::Connection {
    Display* display = nullptr;
    Window root = 0;
    ~Connection() {
        if (display)
            XCloseDisplay(display);
    }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    // The root window's property `name` of windows.
    std::vector<Window> windows(const char* name) const {
        // The list stays empty when the property is missing or of another type, so callers can't
        // tell that from a property without windows.
        std::vector<Window> list;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, atom(name), 0, 4096, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success &&
            type == XA_WINDOW && format == 32) {
            // Xlib hands out items of format 32 as unsigned long, which is eight bytes on 64-bit
            // Linux. Reading them as 32-bit integers would give wrong windows.
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            list.assign(ids, ids + items);
        }
        // Xlib may return data even when the type or format is not the one wanted, so it is freed
        // outside the check.
        if (data)
            XFree(data);
        return list;
    }
    // Waits, reading the connection's events as they come, until `done` holds (true) or the
    // hang guard expires (false, the test failed saying `what`).
    // Each event read goes to `seen` first.
    bool waitUntil(const std::function<bool()>& done, const std::string& what,
                   const std::function<void(const XEvent&)>& seen = {}) {
        const double guard = guardSeconds();
        const double deadline = steadySeconds() + guard;
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (seen)
                    seen(event);
            }
            // Asked before the first sleep, so a condition that already holds returns at once, and
            // after the events are read, so that it sees what `seen` has stored.
            if (done())
                return true;
            const double left = deadline - steadySeconds();
            if (left <= 0)
                break;
            // The added millisecond makes up for the rounding down: 0.0004 s left would give a
            // timeout of 0 and a busy loop, and gives 1 instead. An early return from poll merely
            // goes round the loop again.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, int(left * 1000) + 1);
        }
        ADD_FAILURE() << "a hang: " << what << " after " << guard << " s of real time";
        return false;
    }
};

ManagedDesktop::ManagedDesktop() = default;

ManagedDesktop::~ManagedDesktop() {
    // The connection is closed while the server still runs: Xlib's default handler for a lost
    // connection ends the whole process.
    x_.reset();
    // The server first: a manager that reads its connection without looking at its signals in
    // between (fluxbox) ends as its connection does.
    server_.finish(SIGTERM);
    manager_.finish(SIGTERM);
}

std::string ManagedDesktop::start(const std::filesystem::path& folder, const std::string& screen,
                                  Manager manager) {
    const char* name = manager == Manager::Fluxbox ? "fluxbox" : "openbox";
    const std::string program = systemProgram(name);
    xdotool_ = systemProgram("xdotool");
    if (program.empty() || xdotool_.empty() || systemProgram("Xvfb").empty()) {
        why_ = std::string("Xvfb, ") + name + " and xdotool are needed (scripts/packages.txt)";
        return {};
    }
    const std::string display = startXvfb(server_, screen);
    if (display.empty()) {
        why_ = "Xvfb could not start here: " + server_.readAll();
        return {};
    }
    x_ = std::make_unique<Connection>();
    x_->display = XOpenDisplay(display.c_str());
    if (!x_->display) {
        why_ = "the X server " + display + " does not answer";
        return {};
    }
    x_->root = DefaultRootWindow(x_->display);
    // The waits depend on this: changes of the root window's properties are what wakes them, and
    // serverTime reads its time from such an event. It comes before the manager is started, so
    // that the manager's first announcements are reported too.
    XSelectInput(x_->display, x_->root, PropertyChangeMask);
    std::filesystem::create_directories(folder);
    // The manager's own settings and caches stay in the test's folder: the system's defaults
    // (click to focus, new windows focused, fluxbox's toolbar along the bottom), whatever the
    // user running the tests chose.
    std::vector<std::string> command{program};
    if (manager == Manager::Openbox)
        command.push_back("--sm-disable");
    manager_ = ChildProcess::spawn(command, {{"DISPLAY", display},
                                             {"HOME", folder.string()},
                                             {"XDG_CONFIG_HOME", (folder / "config").string()},
                                             {"XDG_CACHE_HOME", (folder / "cache").string()}});
    // The check property alone would be too early for fluxbox, since a test could then measure the
    // desktop before the toolbar has taken its share.
    const auto started = [&] {
        if (x_->windows("_NET_SUPPORTING_WM_CHECK").empty())
            return false;
        // Fluxbox announces its work area once its toolbar stands.
        return manager != Manager::Fluxbox || !workArea().empty();
    };
    if (!x_->waitUntil(started, std::string(name) + " has not begun managing the windows")) {
        // Here waitUntil has already failed the test, while the earlier returns only set why_ and
        // leave the decision to the caller.
        why_ = std::string(name) + " did not start";
        return {};
    }
    // Set last, so display_ names a display only once a manager runs on it; xdotool is pointed at
    // it from here on.
    display_ = display;
    return display_;
}

ManagedDesktop::WindowID ManagedDesktop::openOtherWindow(int x, int y, int width, int height) {
    Display* d = x_->display;
    const Window window =
        XCreateSimpleWindow(d, x_->root, x, y, unsigned(width), unsigned(height), 0, 0, 0x808080);
    XStoreName(d, window, "Another application");
    XMapWindow(d, window);
    XSync(d, False);
    // Mapping is only a request to the manager, so the window counts as open once the manager
    // lists it. If the guard expires the test has failed, but the window is still returned.
    x_->waitUntil(
        [&] {
            for (Window managed : x_->windows("_NET_CLIENT_LIST")) {
                if (managed == window)
                    return true;
            }
            return false;
        },
        "the window manager has not taken in another application's window");
    return window;
}

ManagedDesktop::WindowID ManagedDesktop::activeWindow() {
    const auto active = x_->windows("_NET_ACTIVE_WINDOW");
    // 0 stands both for a missing property and for a manager that says no window is active.
    return active.empty() ? 0 : active.front();
}

bool ManagedDesktop::waitForActive(WindowID window) {
    return x_->waitUntil(
        [&] { return activeWindow() == window; },
        "the window manager has not made window " + std::to_string(window) + " active");
}

bool ManagedDesktop::isOnTop(WindowID window) {
    // This list runs from the bottom window to the top one, so the last entry is the one in front.
    const auto stacking = x_->windows("_NET_CLIENT_LIST_STACKING");
    return !stacking.empty() && stacking.back() == window;
}

bool ManagedDesktop::click(WindowID window, int x, int y) {
    // The position counts from the window's own corner, not the screen's. The result speaks for
    // the xdotool run, not for what the window made of the click.
    return ChildProcess::run({xdotool_, "mousemove", "--window", std::to_string(window), "--sync",
                              std::to_string(x), std::to_string(y), "click", "1"},
                             {{"DISPLAY", display_}})
        .has_value();
}

bool ManagedDesktop::pressKeys(const std::string& keys) {
    // No window is named, so the keys go to the one that has the focus; make the intended window
    // active first.
    return ChildProcess::run({xdotool_, "key", "--delay", "20", keys}, {{"DISPLAY", display_}})
        .has_value();
}

std::string ManagedDesktop::title(WindowID window) {
    // The UTF-8 name is preferred and the older property is the fallback, also when the first one
    // is empty. Their types differ, hence AnyPropertyType. The length of 1024 counts four-byte
    // units, so a name is cut at 4096 bytes.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(x_->display, window, x_->atom(name), 0, 1024, False, AnyPropertyType,
                               &type, &format, &items, &after, &data) == Success &&
            format == 8 && data)
            text.assign(reinterpret_cast<const char*>(data), items);
        if (data)
            XFree(data);
        if (!text.empty())
            return text;
    }
    return {};
}

bool ManagedDesktop::waitForTitle(WindowID window, const std::string& expected) {
    // Told of the window's changes of properties, the wait reads its name again at each.
    XSelectInput(x_->display, window, PropertyChangeMask);
    // Because the events are selected before the first reading, a change between the two still
    // wakes the wait.
    if (x_->waitUntil([&] { return title(window) == expected; },
                      "window " + std::to_string(window) + " is not named \"" + expected + "\""))
        return true;
    // Adds the name found at the end to the failure waitUntil has already reported.
    ADD_FAILURE() << "its name is \"" << title(window) << "\"";
    return false;
}

std::vector<std::pair<int, int>> ManagedDesktop::iconSizes(WindowID window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::pair<int, int>> sizes;
    if (XGetWindowProperty(x_->display, window, x_->atom("_NET_WM_ICON"), 0, 1L << 20, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // The property is a row of icons, each a width, a height and then width * height pixels. A
        // 16 by 16 icon takes 2 + 256 = 258 values, so the next one starts at index 258.
        for (unsigned long at = 0; at + 2 <= items;) {
            const unsigned long width = values[at], height = values[at + 1];
            // The loop's condition keeps items - at - 2 from going below zero. An icon that claims
            // more pixels than are left makes the whole property count as malformed, and the
            // result is empty rather than partial.
            if (width == 0 || height == 0 || width * height > items - at - 2) {
                sizes.clear();
                break;
            }
            sizes.emplace_back(int(width), int(height));
            at += 2 + width * height;
        }
    }
    if (data)
        XFree(data);
    return sizes;
}

unsigned long ManagedDesktop::serverTime() {
    // The time stamped on a change of nothing in a property of the root window.
    const Atom mark = x_->atom("_LIRVANE_TEST_TIME");
    // Appending no bytes leaves the property as it was, yet the server still sends a
    // PropertyNotify with its current time.
    XChangeProperty(x_->display, x_->root, mark, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // False keeps the queued events; True would discard the very notification waited for below.
    XSync(x_->display, False);
    unsigned long time = 0;
    x_->waitUntil([&] { return time != 0; }, "the X server has not told the time",
                  [&](const XEvent& event) {
                      // The manager changes properties of the root window too, so the atom picks
                      // out the event this method caused.
                      if (event.type == PropertyNotify && event.xproperty.atom == mark)
                          time = event.xproperty.time;
                  });
    return time;
}

graphics::Rect ManagedDesktop::framedArea(WindowID window) {
    Display* d = x_->display;
    // Up from the window to the one the root holds.
    Window top = window;
    // A manager usually puts a window inside a frame of its own. The climb ends at the ancestor
    // whose parent is the root, and the position of that one is relative to the screen.
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &count))
            return {};
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, top, &attributes) || attributes.map_state != IsViewable)
        return {};
    // X counts a window's size without its border, but its position from the border's outer
    // corner. A width of 200 with a border of 1 therefore covers 202 pixels.
    const int border = attributes.border_width;
    return graphics::Rect(attributes.x, attributes.y, attributes.width + 2 * border,
                          attributes.height + 2 * border);
}

ManagedDesktop::WindowID ManagedDesktop::windowOf(long pid, const std::string& name) {
    // --sync makes xdotool wait until a window turns up, and --all asks for the process and the
    // name together. The name is taken as a regular expression.
    const auto found = ChildProcess::run(
        {xdotool_, "search", "--sync", "--all", "--pid", std::to_string(pid), "--name", name},
        {{"DISPLAY", display_}});
    if (!found)
        return 0;
    // xdotool prints one window a line, so several matches give the first.
    return std::stoul(found->substr(0, found->find('\n')));
}

}  // namespace testsupport

namespace testsupport {

ManagedDesktop::WindowID ManagedDesktop::openPanel(Edge edge, int thickness) {
    Display* d = x_->display;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x303030;
    // The size of one pixel is a placeholder: placePanel sets the real place before the window is
    // mapped.
    const Window panel = XCreateWindow(d, x_->root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWBackPixel, &attributes);
    XStoreName(d, panel, "A panel");
    const Atom dock = x_->atom("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(d, panel, x_->atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // Type, place and reserved band are all set before mapping, so the manager finds them when it
    // takes the window in and treats it as a panel from the start.
    placePanel(panel, edge, thickness);
    XMapWindow(d, panel);
    XSync(d, False);
    x_->waitUntil(
        [&] {
            for (Window managed : x_->windows("_NET_CLIENT_LIST")) {
                if (managed == panel)
                    return true;
            }
            return false;
        },
        "the window manager has not taken in the panel");
    return panel;
}

void ManagedDesktop::movePanel(WindowID panel, Edge edge, int thickness) {
    // Returns once the server has the change, not once the manager has acted on it;
    // waitForWorkArea waits for that.
    placePanel(panel, edge, thickness);
    XSync(x_->display, False);
}

void ManagedDesktop::placePanel(WindowID panel, Edge edge, int thickness) {
    Display* d = x_->display;
    XWindowAttributes screen;
    XGetWindowAttributes(d, x_->root, &screen);
    const int width = screen.width, height = screen.height;
    // Left, right, top, bottom; then where each band starts and ends (both included).
    unsigned long strut[12] = {};
    int x = 0, y = 0, across = width, down = height;
    switch (edge) {
        case Edge::Top:
            strut[2] = unsigned(thickness);
            // On a screen 1280 wide, a top panel of 30 reserves 30 rows from column 0, already in
            // strut[8], to column 1279.
            strut[9] = unsigned(width - 1);
            down = thickness;
            break;
        case Edge::Bottom:
            strut[3] = unsigned(thickness);
            strut[11] = unsigned(width - 1);
            // On a screen 800 high, a bottom panel of 30 starts at y = 770 and so ends at the
            // screen's edge.
            y = height - thickness;
            down = thickness;
            break;
        case Edge::Left:
            strut[0] = unsigned(thickness);
            strut[5] = unsigned(height - 1);
            across = thickness;
            break;
        case Edge::Right:
            strut[1] = unsigned(thickness);
            strut[7] = unsigned(height - 1);
            x = width - thickness;
            across = thickness;
            break;
    }
    XMoveResizeWindow(d, panel, x, y, unsigned(across), unsigned(down));
    XChangeProperty(d, panel, x_->atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    // The first four values again, in the older property without start and end, for managers that
    // don't read the longer one.
    XChangeProperty(d, panel, x_->atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
}

graphics::Rect ManagedDesktop::workArea() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    graphics::Rect area;
    // The first desktop's, the one shown.
    if (XGetWindowProperty(x_->display, x_->root, x_->atom("_NET_WORKAREA"), 0, 4, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 4) {
        // Four values are x, y, width and height. With anything else the area stays empty, which
        // start takes as a sign that fluxbox is not ready.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        area = graphics::Rect(double(values[0]), double(values[1]), double(values[2]),
                              double(values[3]));
    }
    if (data)
        XFree(data);
    return area;
}

bool ManagedDesktop::waitForWorkArea(const graphics::Rect& area) {
    // The comparison is exact, and a manager's change of the property on the root window is what
    // wakes the wait.
    if (x_->waitUntil([&] { return workArea() == area; },
                      "the work area is not " + graphics::toString(area)))
        return true;
    ADD_FAILURE() << "it is " << graphics::toString(workArea());
    return false;
}

}  // namespace testsupport
