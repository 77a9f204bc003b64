#include "platform/display/WindowManagerClient.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <SDL.h>

#include "platform/display/SdlLibrary.h"
#include "platform/display/WorkArea.h"
#include "platform/kits/HandedAddress.h"

// Last: it brings Xlib's macros (the file compiles outside the unity batches for them).
#include <SDL_syswm.h>
#include <X11/Xatom.h>

static_assert(std::is_same_v<decltype(display::SdlLibrary::GetWindowWMInfo),
                             decltype(&::SDL_GetWindowWMInfo)>);

namespace display {
namespace {

// The window system may take the desktop window away (a tool or the window manager
// destroying it). Xlib's own error handler then ends the process on the spot, from inside
// whatever call met the error, with every thread still running. Errors are noted here
// instead, and the next turn of the window closes it as the user's close does.
bool gWindowSystemRefused = false;

int onWindowSystemError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        gWindowSystemRefused = true;
    return 0;
}

Bool isTimeMark(Display*, XEvent* event, XPointer mark) {
    const auto* wanted = reinterpret_cast<const XPropertyEvent*>(mark);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->atom;
}

// The window system's time now: the time stamped on a change of one of the window's
// properties (a change of nothing), which the server reports at once.
Time serverTime(Display* x, ::Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return CurrentTime;
    if (!(attributes.your_event_mask & PropertyChangeMask))
        XSelectInput(x, window, attributes.your_event_mask | PropertyChangeMask);
    XPropertyEvent mark{};
    mark.window = window;
    mark.atom = XInternAtom(x, "_LIRVANE_TIME_MARK", False);
    XChangeProperty(x, window, mark.atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(x, &event, isTimeMark, reinterpret_cast<XPointer>(&mark));
    return event.xproperty.time;
}

// The 32-bit items (as Xlib hands them, in longs) of `window`'s property `name`, when it is
// of `type`: at most `most` of them.
std::vector<unsigned long> property32(Display* x, ::Window window, const char* name, Atom type,
                                      long most) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, most, False, type, &actual,
                           &format, &items, &after, &data) == Success &&
        actual == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + items);
    }
    if (data)
        XFree(data);
    return values;
}

// Whether a window manager that takes the desktop's requests (EWMH) runs on the screen.
bool hasWindowManager(Display* x, ::Window root) {
    return property32(x, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

// An icon larger than this on a side is not handed to the window manager: desktops ask for
// 256 pixels at most, and the property holds four bytes a pixel.
constexpr int kMaximumIconSide = 512;

// How long a window manager has to say what frame it is to draw around a window: it answers
// at once; one that does not is taken to draw none.
constexpr double kFrameAnswerSeconds = 0.5;

// Whether the window manager running says it takes the request `name` (_NET_SUPPORTED).
bool announces(Display* x, ::Window root, const char* name) {
    const auto atoms = property32(x, root, "_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), XInternAtom(x, name, False)) != atoms.end();
}

// The frame the window manager has said it draws around `window` (_NET_FRAME_EXTENTS), if it
// has said so.
std::optional<ui::EdgeInsets> saidFrame(Display* x, ::Window window) {
    const auto sides = property32(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (sides.size() != 4)
        return std::nullopt;
    // Another program's word: within what a screen could hold.
    const auto side = [](unsigned long pixels) { return double(std::min(pixels, 1UL << 15)); };
    // Its order is left, right, top, bottom.
    return ui::EdgeInsets{side(sides[2]), side(sides[0]), side(sides[3]), side(sides[1])};
}

struct FrameNotices {
    ::Window window;
    Atom atom;
    int count;
};

Bool countFrameNotice(Display*, XEvent* event, XPointer notices) {
    auto* seen = reinterpret_cast<FrameNotices*>(notices);
    if (event->type == PropertyNotify && event->xproperty.window == seen->window &&
        event->xproperty.atom == seen->atom)
        ++seen->count;
    return False;  // left where it is: SDL reads the frame from it too
}

// The notices of a change of the window's frame extents that have come (read from the
// connection as far as it holds any), left for SDL.
int frameNoticesCome(Display* x, FrameNotices& seen) {
    seen.count = 0;
    XEvent none;
    XCheckIfEvent(x, &none, countFrameNotice, reinterpret_cast<XPointer>(&seen));
    return seen.count;
}

// The frame the window manager is to draw around `window`, not yet shown, asked of it
// (_NET_REQUEST_FRAME_EXTENTS); none where no manager runs or it does not say.
ui::EdgeInsets askFrame(Display* x, ::Window window) {
    const ::Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    if (!hasWindowManager(x, root) || !announces(x, root, "_NET_REQUEST_FRAME_EXTENTS") ||
        !XGetWindowAttributes(x, window, &attributes))
        return {};
    if (!(attributes.your_event_mask & PropertyChangeMask))
        XSelectInput(x, window, attributes.your_event_mask | PropertyChangeMask);
    FrameNotices seen{window, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0};
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x);
    // Real time, whatever clock the program keeps: the answer comes from another program.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kFrameAnswerSeconds));
    for (;;) {
        // The notice of a change comes after the change: one read after the count sees it or
        // a later notice is waited for.
        const int before = frameNoticesCome(x, seen);
        if (const auto frame = saidFrame(x, window))
            return *frame;
        while (frameNoticesCome(x, seen) == before) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {};
            pollfd connection{ConnectionNumber(x), POLLIN, 0};
            ::poll(&connection, 1, int(left.count()));
        }
    }
}

// The most windows a desktop's list of them (_NET_CLIENT_LIST) is read for, and the most
// desktops its work areas (_NET_WORKAREA) are read for: far more than any desktop has.
constexpr long kMostClients = 4096;
constexpr unsigned long kMostDesktops = 1024;

// The window of the screen's own that holds `window` (the window manager's frame around it, or
// the window itself where nothing holds it); 0 when it is gone.
::Window topWindowOf(Display* x, ::Window window) {
    ::Window top = window;
    for (int depth = 0; depth < 64; ++depth) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, top, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return top;
        top = parent;
    }
    return top;
}

// Where `window` lies on the screen, its border included; empty when it is not shown.
ui::Rect areaOnScreen(Display* x, ::Window window) {
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(x, window, &attributes) ||
        attributes.map_state != IsViewable)
        return {};
    int left = 0, top = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), -attributes.border_width,
                               -attributes.border_width, &left, &top, &child))
        return {};
    const int border = 2 * attributes.border_width;
    return ui::Rect(left, top, attributes.width + border, attributes.height + border);
}

// Tells the desktop that the launch `id` has ended (its "remove" message, sent to the root
// window 20 bytes a message).
void announceLaunchEnded(Display* x, ::Window window, const std::string& id) {
    std::string message = "remove: ID=\"";
    for (char c : id) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += "\"";
    message += '\0';
    const Atom first = XInternAtom(x, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(x, "_NET_STARTUP_INFO", False);
    for (std::size_t at = 0; at < message.size(); at += 20) {
        XEvent part{};
        part.xclient.type = ClientMessage;
        part.xclient.window = window;
        part.xclient.message_type = at == 0 ? first : more;
        part.xclient.format = 8;
        std::memcpy(part.xclient.data.b, message.data() + at,
                    std::min<std::size_t>(20, message.size() - at));
        XSendEvent(x, DefaultRootWindow(x), False, PropertyChangeMask, &part);
    }
}

}  // namespace

std::unique_ptr<WindowManagerClient> WindowManagerClient::of(SDL_Window* window) {
    const SdlLibrary* sdl = SdlLibrary::get();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !window || !sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    XSetErrorHandler(onWindowSystemError);
    return std::unique_ptr<WindowManagerClient>(
        new WindowManagerClient(info.info.x11.display, info.info.x11.window));
}

WindowManagerClient::~WindowManagerClient() = default;

int WindowManagerClient::connection() const {
    return ConnectionNumber(static_cast<Display*>(display_));
}

unsigned long WindowManagerClient::requestsSent() const {
    return XNextRequest(static_cast<Display*>(display_)) - 1;
}

ui::EdgeInsets WindowManagerClient::frameToCome() const {
    return askFrame(static_cast<Display*>(display_), window_);
}

void WindowManagerClient::placeFrameAt(int x, int y) const {
    auto* connection = static_cast<Display*>(display_);
    // The place a window asks for is its frame's top left corner (the north-west gravity, which
    // SDL leaves as it is).
    XMoveWindow(connection, window_, x, y);
    XFlush(connection);
}

ui::Rect WindowManagerClient::workArea(ui::Rect monitor) const {
    auto* x = static_cast<Display*>(display_);
    const ::Window root = DefaultRootWindow(x);
    XWindowAttributes screen;
    if (!XGetWindowAttributes(x, root, &screen))
        return monitor;
    const ui::Size size{double(screen.width), double(screen.height)};
    // What each panel, dock and toolbar the window manager keeps reserves.
    std::vector<WorkArea::Strut> struts;
    for (const unsigned long client :
         property32(x, root, "_NET_CLIENT_LIST", XA_WINDOW, kMostClients)) {
        auto values = property32(x, client, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL, 12);
        if (values.size() != 12)
            values = property32(x, client, "_NET_WM_STRUT", XA_CARDINAL, 4);
        if (const auto strut = WorkArea::Strut::fromProperty(values, size))
            struts.push_back(*strut);
    }
    // The work area of the desktop shown, four values a desktop.
    const auto shown = property32(x, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    const unsigned long desktop = shown.empty() ? 0 : std::min(shown[0], kMostDesktops - 1);
    const auto areas = property32(x, root, "_NET_WORKAREA", XA_CARDINAL, long(4 * (desktop + 1)));
    std::optional<ui::Rect> announced;
    const std::size_t at = areas.size() >= 4 * (desktop + 1) ? 4 * desktop : 0;
    if (areas.size() >= at + 4) {
        const auto side = [](unsigned long pixels) { return double(std::min(pixels, 1UL << 15)); };
        announced = ui::Rect(side(areas[at]), side(areas[at + 1]), side(areas[at + 2]),
                             side(areas[at + 3]));
    }
    return WorkArea::of(monitor, size, struts, announced);
}

ui::Rect WindowManagerClient::windowArea() const {
    return areaOnScreen(static_cast<Display*>(display_), window_);
}

ui::EdgeInsets WindowManagerClient::frame() const {
    auto* x = static_cast<Display*>(display_);
    if (const auto said = saidFrame(x, window_))
        return *said;
    const ui::Rect inside = areaOnScreen(x, window_);
    const ::Window top = topWindowOf(x, window_);
    if (inside.empty() || top == window_)
        return {};
    const ui::Rect outside = areaOnScreen(x, top);
    if (outside.empty())
        return {};
    return ui::EdgeInsets{std::max(0.0, inside.y() - outside.y()),
                          std::max(0.0, inside.x() - outside.x()),
                          std::max(0.0, outside.maxY() - inside.maxY()),
                          std::max(0.0, outside.maxX() - inside.maxX())};
}

void WindowManagerClient::watchDesktop() {
    auto* x = static_cast<Display*>(display_);
    // Added to what SDL asks of the same windows on this connection: the root window's
    // properties (the work area, the list of windows, the desktop shown) and its size, and this
    // window's properties (its frame).
    const auto watch = [x](::Window window, long events) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, window, &attributes) &&
            (attributes.your_event_mask & events) != events)
            XSelectInput(x, window, attributes.your_event_mask | events);
    };
    watch(DefaultRootWindow(x), PropertyChangeMask | StructureNotifyMask);
    watch(window_, PropertyChangeMask | StructureNotifyMask);
    XFlush(x);
}

bool WindowManagerClient::takeDesktopChange() {
    return std::exchange(desktopChanged_, false);
}

bool WindowManagerClient::takeWindowPlaced() {
    return std::exchange(windowPlaced_, false);
}

void WindowManagerClient::comeForward(const std::optional<std::string>& startupID) const {
    auto* x = static_cast<Display*>(display_);
    const ::Window window = window_;
    const ::Window root = DefaultRootWindow(x);
    const std::optional<std::string> id =
        startupID && kits::HandedAddress::isStartupID(*startupID) ? startupID : std::nullopt;
    // The launch's time is the time of the person's request; without one, now.
    Time when = id ? Time(kits::HandedAddress::startupTime(*id)) : CurrentTime;
    if (when == CurrentTime)
        when = serverTime(x, window);
    if (id) {
        // The window manager reads the launch this window answers from the window.
        XChangeProperty(x, window, XInternAtom(x, "_NET_STARTUP_ID", False),
                        XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(id->data()), int(id->size()));
    }
    if (hasWindowManager(x, root)) {
        // The request of an application (source 1), with the time it answers.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1;
        request.xclient.data.l[1] = long(when);
        request.xclient.data.l[2] = 0;
        XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        // Nobody manages the windows: the window takes its place and the keyboard itself.
        XMapRaised(x, window);
        XSetInputFocus(x, window, RevertToParent, when);
    }
    // The launch is over: the desktop's busy pointer for it ends.
    if (id)
        announceLaunchEnded(x, window, *id);
    XFlush(x);
}

void WindowManagerClient::setTitle(const std::string& title) const {
    auto* x = static_cast<Display*>(display_);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    const bool ascii = std::all_of(title.begin(), title.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto* text = reinterpret_cast<const unsigned char*>(title.data());
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(x, window_, XInternAtom(x, name, False), utf8, 8, PropModeReplace, text,
                        int(title.size()));
    // The older properties are Latin-1 text, which plain ASCII is; other text goes as UTF-8,
    // which Xlib's readers convert.
    for (const Atom name : {XA_WM_NAME, XA_WM_ICON_NAME})
        XChangeProperty(x, window_, name, ascii ? XA_STRING : utf8, 8, PropModeReplace, text,
                        int(title.size()));
    XFlush(x);
}

void WindowManagerClient::setIcons(const std::vector<graphics::Image>& icons) const {
    auto* x = static_cast<Display*>(display_);
    const Atom property = XInternAtom(x, "_NET_WM_ICON", False);
    // Each icon its width, its height and its pixels, row by row, each a 32-bit ARGB value of
    // straight alpha (as Xlib hands 32-bit items over, in longs).
    std::vector<unsigned long> items;
    for (const auto& icon : icons) {
        if (icon.empty() || icon.width() > kMaximumIconSide || icon.height() > kMaximumIconSide)
            continue;
        items.push_back(static_cast<unsigned long>(icon.width()));
        items.push_back(static_cast<unsigned long>(icon.height()));
        const std::uint8_t* rgba = icon.data();
        for (std::size_t i = 0, n = std::size_t(icon.width()) * std::size_t(icon.height()); i < n;
             ++i, rgba += 4) {
            items.push_back((static_cast<unsigned long>(rgba[3]) << 24) |
                            (static_cast<unsigned long>(rgba[0]) << 16) |
                            (static_cast<unsigned long>(rgba[1]) << 8) | rgba[2]);
        }
    }
    if (items.empty())
        XDeleteProperty(x, window_, property);
    else
        XChangeProperty(x, window_, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
    XFlush(x);
}

void WindowManagerClient::notice(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message->msg.x11.event;
    auto* x = static_cast<Display*>(display_);
    const ::Window root = DefaultRootWindow(x);
    switch (event.type) {
        case DestroyNotify:
            if (event.xdestroywindow.window == window_)
                destroyed_ = true;
            break;
        case MapNotify:
            if (event.xmap.window == window_)
                windowPlaced_ = true;
            break;
        case ConfigureNotify:
            // The screen's size changed (a screen added, taken away or set anew).
            if (event.xconfigure.window == root)
                desktopChanged_ = true;
            break;
        case PropertyNotify: {
            // Atoms are kept by Xlib once asked for: naming them asks the server nothing more.
            const Atom atom = event.xproperty.atom;
            if (event.xproperty.window == window_) {
                if (atom == XInternAtom(x, "_NET_FRAME_EXTENTS", False))
                    windowPlaced_ = true;
            } else if (event.xproperty.window == root) {
                for (const char* name :
                     {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST"}) {
                    if (atom == XInternAtom(x, name, False))
                        desktopChanged_ = true;
                }
            }
            break;
        }
        default:
            break;
    }
}

bool WindowManagerClient::isTakenAway() {
    if (destroyed_)
        return true;
    if (!gWindowSystemRefused)
        return false;
    gWindowSystemRefused = false;
    // A refusal about some other resource leaves the window as it is.
    XWindowAttributes attributes;
    return XGetWindowAttributes(static_cast<Display*>(display_), window_, &attributes) == 0;
}

}  // namespace display
