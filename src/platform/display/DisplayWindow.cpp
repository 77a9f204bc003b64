#include "platform/display/DisplayWindow.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <SDL.h>
#include <cairo.h>

#include "platform/display/Renderer.h"
#include "platform/display/SdlLibrary.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/kits/HandedAddress.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/WheelGesture.h"
#include "platform/ui/Window.h"

// Last: it brings Xlib's macros (the file compiles outside the unity batches for them).
#include <SDL_syswm.h>
#include <X11/Xatom.h>

static_assert(std::is_same_v<decltype(display::SdlLibrary::GetWindowWMInfo),
                             decltype(&::SDL_GetWindowWMInfo)>);

namespace display {
namespace {

constexpr int kMouseFinger = 0;
constexpr int kWheelFinger = 7;
constexpr double kWheelStep = 40.0;  // points per wheel notch
// Text taken from the desktop's clipboard (a paste), at most.
constexpr std::size_t kMaximumClipboardBytes = 1 << 20;
constexpr double kFrameSeconds = 1.0 / 60.0;
// Input that a desktop delivers late (an input method answering over its own channel)
// is looked for once more this long after input came.
constexpr double kFollowUpSeconds = 0.05;
// A reported pinch's change of distance is a part of the device's size; two fingers
// pinching on a trackpad start some tenth of its size from their middle.
constexpr double kReportedPinchSpread = 0.1;

bool isInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

double now() {
    return foundation::Clock::current().now();
}

// SDL once a window has opened (open() has loaded it).
const SdlLibrary& sdl() {
    return *SdlLibrary::get();
}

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

// Whether a key pressed in the window is the person typing or editing there: not a modifier
// alone, nor a key held with Alt or the logo key, which are the desktop's own (the press of
// Alt that begins Alt+Tab reaches the window before the window manager takes the Tab).
bool isTypingKey(SDL_Keycode key, unsigned modifiers) {
    switch (key) {
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
            return false;
        default:
            return (modifiers & (KMOD_ALT | KMOD_GUI)) == 0;
    }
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
ui::EdgeInsets frameToCome(Display* x, ::Window window) {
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

// Sizes and places `window`, not yet shown, so that it fits the usable area with the frame the
// window manager is to draw around it (on X11, where the manager says which); the scale it
// opens at.
double fitInFrame(SDL_Window* window, ui::Size points, ui::Rect usable,
                  const DisplayWindow::Opening& unframed) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return unframed.scale;
    Display* x = info.info.x11.display;
    const ui::EdgeInsets frame = frameToCome(x, info.info.x11.window);
    if (frame == ui::EdgeInsets{})
        return unframed.scale;
    const DisplayWindow::Opening framed = DisplayWindow::opening(points, usable, frame);
    if (framed.area.size != unframed.area.size)
        sdl().SetWindowSize(window, int(framed.area.width()), int(framed.area.height()));
    // The place a window asks for is its frame's top left corner (the north-west gravity, which
    // SDL leaves as it is).
    XMoveWindow(x, info.info.x11.window, int(framed.area.x() - frame.left),
                int(framed.area.y() - frame.top));
    XFlush(x);
    return framed.scale;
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

// Whether the 64 bytes at `a` and `b` are the same.
bool sameRun(const unsigned char* a, const unsigned char* b) {
#if defined(__SSE2__)
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < 64; i += 16)
        same = _mm_and_si128(
            same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(a, b, 64) == 0;
#endif
}

// Where two rows of `bytes` bytes (whole pixels) differ: the bytes from the first pixel that
// differs to the end of the last one; begin ≥ end when none does.
std::pair<std::size_t, std::size_t> differingPixels(const unsigned char* a, const unsigned char* b,
                                                    std::size_t bytes) {
    constexpr std::size_t kRun = 64;
    std::size_t begin = 0;
    while (begin + kRun <= bytes && sameRun(a + begin, b + begin))
        begin += kRun;
    while (begin < bytes && a[begin] == b[begin])
        ++begin;
    if (begin == bytes)
        return {bytes, 0};
    std::size_t end = bytes;
    while (end >= begin + kRun && sameRun(a + end - kRun, b + end - kRun))
        end -= kRun;
    while (end > begin && a[end - 1] == b[end - 1])
        --end;
    return {begin / 4 * 4, (end + 3) / 4 * 4};
}

}  // namespace

DisplayWindow::DisplayWindow(std::shared_ptr<ui::Window> window, std::string title)
    : window_(std::move(window)),
      title_(std::move(title)),
      renderer_(std::make_unique<Renderer>()),
      wheelGesture_(std::make_unique<ui::WheelGesture>(window_)) {}

DisplayWindow::~DisplayWindow() {
    close();
}

void DisplayWindow::showError(const std::string& title, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (!SdlLibrary::get())
        return;
    sdl().ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

bool DisplayWindow::open() {
    if (isOpen())
        return true;
    if (!SdlLibrary::get(&error_))
        return false;
    // Signals are the program's to handle (SDL would turn them into a quit event).
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that gives the window the keyboard acts too, as in every desktop program (SDL
    // drops it otherwise).
    sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = sdl().GetError();
        return false;
    }
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* driver = sdl().GetCurrentVideoDriver();
    if (isInvisibleDriver(driver) && !(requested && *requested)) {
        // SDL falls back to drawing nowhere when no display answers; a window nobody can
        // see is no window.
        error_ =
            "no display answers (DISPLAY and WAYLAND_DISPLAY are not set, or nothing "
            "listens there)";
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const ui::Size points{bounds.width(), bounds.height()};
    SDL_Rect usable{0, 0, 0, 0};
    if (sdl().GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 0, 0};
    const ui::Rect usableArea(usable.x, usable.y, usable.w, usable.h);
    const Opening unframed = opening(points, usableArea, {});
    // Shown once it has its size and place in the frame the window manager puts around it.
    SDL_Window* sdlWindow =
        sdl().CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           int(unframed.area.width()), int(unframed.area.height()),
                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!sdlWindow) {
        error_ = sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl().SetWindowMinimumSize(sdlWindow, int(std::ceil(points.width * kMinimumScale)),
                               int(std::ceil(points.height * kMinimumScale)));
    const double scaleAtOpening = fitInFrame(sdlWindow, points, usableArea, unframed);
    sdl().ShowWindow(sdlWindow);
    // Every pixel is drawn by cairo on the processor; the window only takes the finished
    // frame, into its own surface, which the window system shares with the program (X11's
    // shared memory): only the rectangles that changed are copied there and sent. An OpenGL
    // texture would load a driver (on a machine without a graphics card, a whole compiler:
    // some 90 MB) for the same copy. $SDL_FRAMEBUFFER_ACCELERATION still wins.
    sdl().SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!sdl().GetWindowSurface(sdlWindow)) {
        error_ = sdl().GetError();
        sdl().DestroyWindow(sdlWindow);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdlWindow_ = sdlWindow;
    if (!fitToWindow())
        makeTarget(scaleAtOpening);
    ui::Keyboard::shared().setPhysical(true);
    ui::ScrollView::setDesktopPointer(true);
    shareClipboard(true);
    sdl().StartTextInput();
    sdl().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    holdsFrame_ = false;
    window_->setRenderRequestHandler([this] { scheduleFrame(); });
    window_->setNeedsRender();
    scheduleFrame();
    watchInput();
    // The answer a glance waited for: the activation it held back happens.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kits::kPendingSignInsDidChangeNotification, nullptr,
        [this](const foundation::Notification&) {
            if (activationHeld_ && hasKeyboard_ && !kits::PendingSignIns::shared().waitsForAnswer())
                releaseActivation();
        });
    return true;
}

void DisplayWindow::watchInput() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl().GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow_), &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XSetErrorHandler(onWindowSystemError);
        x11Window_ = info.info.x11.window;
        inputWatch_ = foundation::RunLoop::main().watch(ConnectionNumber(info.info.x11.display),
                                                        [this] { pump(); });
        return;
    }
    if (isInvisibleDriver(sdl().GetCurrentVideoDriver()))
        return;  // nothing to read: input is only what a caller pushes and pumps
    // A window system whose connection is not known here: look at its input every frame.
    inputTimer_ = foundation::Timer::scheduledTimer(kFrameSeconds, true,
                                                    [this](foundation::Timer&) { pump(); });
}

void DisplayWindow::close() {
    auto& loop = foundation::RunLoop::main();
    for (auto* timer : {&frameTimer_, &followUpTimer_, &restTimer_}) {
        if (*timer)
            loop.cancel(*timer);
        *timer = 0;
    }
    if (inputWatch_)
        loop.unwatch(inputWatch_);
    inputWatch_ = 0;
    if (inputTimer_) {
        inputTimer_->invalidate();
        inputTimer_.reset();
    }
    wheelGesture_->end();
    if (!sdlWindow_)
        return;
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, kits::kPendingSignInsDidChangeNotification);
    hasKeyboard_ = activationHeld_ = false;
    window_->setRenderRequestHandler(nullptr);
    sdl().StopTextInput();
    sdl().DestroyWindow(static_cast<SDL_Window*>(sdlWindow_));
    sdlWindow_ = nullptr;
    holdsFrame_ = false;
    context_.reset();
    scale_ = 0;
    if (foundation::Shared<ui::Keyboard>::exists())
        ui::Keyboard::shared().setPhysical(false);
    if (foundation::Shared<ui::Pasteboard>::exists())
        shareClipboard(false);
    ui::ScrollView::setDesktopPointer(false);
    // The video layer stays initialised to the end of the process: quitting it unloads the
    // libraries it opened (the window system's, the message bus's) while what they allocated
    // lives on, which the leak checker can then no longer tell from the program's own leaks.
}

void DisplayWindow::pump() {
    if (!isOpen())
        return;
    handleEvents();
    if (isOpen() && windowTakenAway()) {
        close();
        foundation::RunLoop::main().stop();
        return;
    }
    if (isOpen() && window_->needsRender())
        render();
}

bool DisplayWindow::windowTakenAway() {
    if (!gWindowSystemRefused && !destroyed_)
        return false;
    if (destroyed_)
        return true;
    gWindowSystemRefused = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl().GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow_), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    // A refusal about some other resource leaves the window as it is.
    XWindowAttributes attributes;
    return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0;
}

void DisplayWindow::scheduleFrame() {
    if (frameTimer_ || !isOpen())
        return;
    // At most one frame per 1/60 s: changes that come together are rendered together.
    double when = std::max(now(), lastRender_ + kFrameSeconds);
    frameTimer_ = foundation::RunLoop::main().schedule(when, [this] {
        frameTimer_ = 0;
        if (isOpen() && window_->needsRender())
            render();
    });
}

void DisplayWindow::handleEvents() {
    SDL_Event event;
    bool any = false;
    while (isOpen() && sdl().PollEvent(&event)) {
        any = true;
        switch (event.type) {
            case SDL_QUIT:
                close();
                foundation::RunLoop::main().stop();
                return;
            case SDL_SYSWMEVENT:
                if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    event.syswm.msg->msg.x11.event.type == DestroyNotify &&
                    event.syswm.msg->msg.x11.event.xdestroywindow.window == x11Window_)
                    destroyed_ = true;
                break;
            case SDL_WINDOWEVENT:
                followApplicationState(event.window.event);
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The window's surface is made anew at its size.
                    holdsFrame_ = false;
                    if (fitToWindow()) {
                        // A new scale: the views are drawn again at it.
                        window_->setNeedsRender();
                        scheduleFrame();
                    }
                }
                // Uncovered or resized: the window system wants the last frame again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    reshow();
                }
                break;
            case SDL_MOUSEBUTTONDOWN: {
                // The click that brings the keyboard back is no sign of the person being back.
                const bool focusing =
                    !hasKeyboard_ || now() - keyboardCameAt_ < kFocusingClickSeconds;
                takeKeyboardFocus();
                if (event.button.button == SDL_BUTTON_LEFT) {
                    wheelGesture_->end();
                    mouseDown_ = true;
                    pointer_ = pointFromWindow({double(event.button.x), double(event.button.y)});
                    window_->touch(ui::TouchPhase::Began, pointer_, kMouseFinger);
                }
                // After the touch: a click on what covers a sign-in's wait lands there first.
                if (!focusing)
                    releaseActivation();
                break;
            }
            case SDL_MOUSEMOTION:
                pointer_ = pointFromWindow({double(event.motion.x), double(event.motion.y)});
                if (mouseDown_)
                    window_->touch(ui::TouchPhase::Moved, pointer_, kMouseFinger);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                    break;
                mouseDown_ = false;
                pointer_ = pointFromWindow({double(event.button.x), double(event.button.y)});
                window_->touch(ui::TouchPhase::Ended, pointer_, kMouseFinger);
                break;
            case SDL_MOUSEWHEEL:
                if (wheelAsTwoFingers(
                        (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0) *
                        (event.wheel.preciseY != 0 ? double(event.wheel.preciseY)
                                                   : double(event.wheel.y))))
                    break;
                wheel(event.wheel);
                break;
            case SDL_TEXTINPUT:
                ui::Keyboard::shared().insertText(event.text.text);
                break;
            case SDL_MULTIGESTURE:
                if (event.mgesture.numFingers == 2)
                    pinchReported(event.mgesture.dDist);
                break;
            case SDL_KEYUP:
                followModifiers(event.key.keysym.mod);
                break;
            case SDL_KEYDOWN:
                followModifiers(event.key.keysym.mod);
                handleKey(event.key.keysym.sym, event.key.keysym.mod);
                if (isTypingKey(event.key.keysym.sym, event.key.keysym.mod))
                    releaseActivation();
                break;
            default:
                break;
        }
    }
    if (any)
        noteActivity();
    if (any && inputWatch_ && !followUpTimer_) {
        followUpTimer_ = foundation::RunLoop::main().schedule(now() + kFollowUpSeconds, [this] {
            followUpTimer_ = 0;
            pump();
        });
    }
}

void DisplayWindow::noteActivity() {
    lastActivity_ = now();
    if (!restTimer_ && isOpen())
        restTimer_ = foundation::RunLoop::main().schedule(lastActivity_ + kRestSeconds,
                                                          [this] { restIfQuiet(); });
}

void DisplayWindow::restIfQuiet() {
    restTimer_ = 0;
    if (!isOpen())
        return;
    // One timer for the whole rest: frames and input only move its end.
    const double end = lastActivity_ + kRestSeconds;
    if (now() < end) {
        restTimer_ = foundation::RunLoop::main().schedule(end, [this] { restIfQuiet(); });
        return;
    }
    foundation::MemoryAtRest::giveBack();
}

void DisplayWindow::followApplicationState(int windowEvent) {
    // The desktop's counterpart of a phone application leaving and coming back: a window
    // whose keyboard another application took is left for that application, as a phone's
    // application is when another one opens (resign, then background), and so is one that
    // is iconified or unmapped; shown again it comes to the foreground, and with the keyboard
    // back it is in the foreground and active again, which is when the application looks at
    // what changed meanwhile (a mail read, a call made, an application installed).
    auto& application = ui::Application::sharedApplication();
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hasKeyboard_ = false;
            activationHeld_ = false;
            // The modifiers' release goes to another window now.
            followModifiers(0);
            application.enterBackground();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            application.enterBackground();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            application.enterForeground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            keyboardCameBack();
            break;
        default:
            break;
    }
}

void DisplayWindow::keyboardCameBack() {
    hasKeyboard_ = true;
    keyboardCameAt_ = now();
    auto& application = ui::Application::sharedApplication();
    // On a phone the browser covers the application until it hands the answer back, and
    // coming back to the application without one gives the sign-in up. Here both stay in view:
    // a look at the window while the browser's page waits gives nothing up.
    if (kits::PendingSignIns::shared().waitsForAnswer() &&
        application.applicationState() != ui::ApplicationState::Active) {
        activationHeld_ = true;
        application.enterForeground();
        return;
    }
    application.becomeActive();
}

void DisplayWindow::releaseActivation() {
    if (!activationHeld_)
        return;
    activationHeld_ = false;
    ui::Application::sharedApplication().becomeActive();
}

void DisplayWindow::handleKey(int key, unsigned modifiers) {
    using Key = ui::Keyboard::Key;
    std::optional<Key> pressed;
    switch (key) {
        case SDLK_LEFT:
            pressed = Key::Left;
            break;
        case SDLK_RIGHT:
            pressed = Key::Right;
            break;
        case SDLK_UP:
            pressed = Key::Up;
            break;
        case SDLK_DOWN:
            pressed = Key::Down;
            break;
        case SDLK_HOME:
            pressed = Key::Home;
            break;
        case SDLK_END:
            pressed = Key::End;
            break;
        case SDLK_BACKSPACE:
            pressed = Key::Backspace;
            break;
        case SDLK_DELETE:
            pressed = Key::Delete;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            pressed = Key::Return;
            break;
        case SDLK_ESCAPE:
            pressed = Key::Escape;
            break;
        case SDLK_TAB:
            pressed = Key::Tab;
            break;
        case SDLK_a:
            pressed = Key::A;
            break;
        case SDLK_c:
            pressed = Key::C;
            break;
        case SDLK_x:
            pressed = Key::X;
            break;
        case SDLK_v:
            pressed = Key::V;
            break;
        case SDLK_z:
            pressed = Key::Z;
            break;
        case SDLK_y:
            pressed = Key::Y;
            break;
        default:
            break;
    }
    if (!pressed)
        return;
    unsigned held = 0;
    if (modifiers & KMOD_SHIFT)
        held |= ui::Keyboard::kShift;
    if (modifiers & KMOD_CTRL)
        held |= ui::Keyboard::kControl;
    // A key no text takes is the screen's: a sheet's Return and Escape.
    if (!ui::Keyboard::shared().pressKey(*pressed, held))
        window_->pressKey(*pressed, held);
}

bool DisplayWindow::wheelAsTwoFingers(double notches) {
    if (!(modifiers_ & KMOD_CTRL))
        return false;
    // The mouse's finger is down: the wheel adds nothing to its drag.
    if (mouseDown_)
        return true;
    const auto kind = (modifiers_ & KMOD_SHIFT) ? ui::WheelGesture::Kind::Rotation
                                                : ui::WheelGesture::Kind::Pinch;
    wheelGesture_->turn(kind, pointer_, notches);
    return true;
}

void DisplayWindow::followModifiers(unsigned modifiers) {
    modifiers_ = modifiers;
    const auto kind = wheelGesture_->kind();
    if (!kind)
        return;
    const bool rotating = (modifiers & KMOD_SHIFT) != 0;
    if (!(modifiers & KMOD_CTRL) || rotating != (*kind == ui::WheelGesture::Kind::Rotation))
        wheelGesture_->end();
}

void DisplayWindow::pinchReported(double distance) {
    if (mouseDown_)
        return;
    wheelGesture_->pinchBy(pointer_, 1 + distance / kReportedPinchSpread);
}

void DisplayWindow::shareClipboard(bool share) {
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    if (!share) {
        pasteboard.setDesktopClipboard({});
        return;
    }
    pasteboard.setDesktopClipboard(
        {[]() -> std::optional<std::string> {
             if (!SdlLibrary::get() || !sdl().HasClipboardText())
                 return std::nullopt;
             char* text = sdl().GetClipboardText();
             if (!text)
                 return std::nullopt;
             // Another program's text is outside input: what a field could take, at most,
             // and not half a character at the cut.
             std::string taken(foundation::text::utf8Prefix(
                 std::string_view(text, strnlen(text, kMaximumClipboardBytes + 1)),
                 kMaximumClipboardBytes));
             sdl().free(text);
             return taken;
         },
         [](const std::string& text) {
             if (SdlLibrary::get())
                 sdl().SetClipboardText(text.c_str());
         }});
}

void DisplayWindow::takeKeyboardFocus() {
    // A click in the window is where typing goes next, as in every desktop program, even
    // under a window manager that does not hand the focus over on a click.
    auto* sdlWindow = static_cast<SDL_Window*>(sdlWindow_);
    if (!sdlWindow || (sdl().GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS))
        return;
    sdl().RaiseWindow(sdlWindow);
    sdl().SetWindowInputFocus(sdlWindow);
}

void DisplayWindow::comeForward(const std::optional<std::string>& startupID) {
    auto* sdlWindow = static_cast<SDL_Window*>(sdlWindow_);
    if (!sdlWindow)
        return;
    if (x11Window_) {
        comeForwardOnX11(startupID);
        return;
    }
    // Another window system: SDL's own request.
    sdl().RaiseWindow(sdlWindow);
}

void DisplayWindow::comeForwardOnX11(const std::optional<std::string>& startupID) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl().GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow_), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    Display* x = info.info.x11.display;
    const ::Window window = info.info.x11.window;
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

void DisplayWindow::wheel(const SDL_MouseWheelEvent& wheel) {
    // A plain wheel scrolls: a notch a fixed step, a trackpad's smooth move by its amount.
    double notchesX = wheel.preciseX != 0 ? double(wheel.preciseX) : double(wheel.x);
    double notchesY = wheel.preciseY != 0 ? double(wheel.preciseY) : double(wheel.y);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notchesX = -notchesX;
        notchesY = -notchesY;
    }
    // SDL's wheel turns right (x) and away from the user (y) positively; the content's offset
    // grows to the right and downwards.
    scrollByWheel(pointer_, {notchesX * kWheelStep, -notchesY * kWheelStep},
                  (modifiers_ & KMOD_SHIFT) != 0);
}

void DisplayWindow::scrollByWheel(ui::Point at, ui::Point turn, bool shift) {
    if (mouseDown_ || (turn.x == 0 && turn.y == 0))
        return;
    ui::View::layoutPendingViews();
    const auto hit = window_->hitTest(at, nullptr);
    // The innermost list that can still move the way the wheel turns it takes the step; at
    // its edge the one around it does.
    bool pastUpAndDown = false;
    for (ui::View* v = hit.get(); v; v = v->superviewPointer()) {
        auto* scrollView = dynamic_cast<ui::ScrollView*>(v);
        if (!scrollView || !scrollView->isScrollEnabled())
            continue;
        if (scrollView->isPagingEnabled()) {
            // Pages turn by a drag: a short one of a second finger, which the pager settles.
            const ui::Point step = scrollView->wheelStep(turn, shift, pastUpAndDown);
            if (step.x != 0 || step.y != 0) {
                dragWithWheelFinger(at, -step.x, -step.y);
                return;
            }
        } else if (scrollView->scrollByWheel(turn, shift, pastUpAndDown)) {
            return;
        }
        pastUpAndDown = pastUpAndDown || scrollView->movesUpAndDown();
    }
}

void DisplayWindow::dragWithWheelFinger(ui::Point at, double dx, double dy) {
    ui::Point to{at.x + dx, at.y + dy};
    window_->touch(ui::TouchPhase::Began, at, kWheelFinger);
    for (int step = 1; step <= 4; ++step) {
        window_->touch(ui::TouchPhase::Moved, {at.x + dx * step / 4, at.y + dy * step / 4},
                       kWheelFinger);
    }
    window_->touch(ui::TouchPhase::Ended, to, kWheelFinger);
}

void DisplayWindow::render() {
    if (!context_)
        return;
    ui::View::layoutPendingViews();
    const auto damage = window_->renderDamageAreas();
    // Cleared before drawing: a change made while drawing asks for another frame.
    window_->clearNeedsRender();
    lastRender_ = now();
    ++rendered_;
    const int width = pixelWidth(), height = pixelHeight();
    const ui::Rect whole(0, 0, width, height);
    // Only what changed is drawn again, over the frame before; a first frame (on a new target
    // too) is drawn whole.
    std::vector<ui::Rect> areas;
    if (damage && drawnWhole_) {
        for (const ui::Rect& points : *damage) {
            const ui::Rect area = RectIntersection(whole, pixelsOf(points, scale_));
            if (!RectIsNull(area) && !RectIsEmpty(area))
                areas.push_back(area);
        }
    } else {
        areas.push_back(whole);
    }
    if (areas.empty())
        return;
    renderer_->drawAreas(*context_, *window_, areas, graphics::Color::white());
    drawnWhole_ = true;
    cairo_surface_flush(cairo_get_target(context_->cairo()));
    if (present(areas)) {
        ++presented_;
        noteActivity();
    }
    // Showing a frame can bring input into the connection's queue without the connection
    // becoming readable again.
    handleEvents();
}

bool DisplayWindow::present(const std::vector<ui::Rect>& areas) {
    auto* sdlWindow = static_cast<SDL_Window*>(sdlWindow_);
    SDL_Surface* surface = sdlWindow ? sdl().GetWindowSurface(sdlWindow) : nullptr;
    if (!surface || !context_ || !drawnWhole_)
        return false;
    cairo_surface_t* target = cairo_get_target(context_->cairo());
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int width = pixelWidth(), height = pixelHeight();
    // A frame cairo could not make (out of memory) has no pixels to show.
    if (!data || cairo_image_surface_get_width(target) < width ||
        cairo_image_surface_get_height(target) < height)
        return false;
    // One frame pixel to one window pixel, centred: never scaled again.
    const int left = (surface->w - width) / 2, top = (surface->h - height) / 2;
    // The window's surface has cairo's layout of a pixel (X11's 24-bit visuals): the pixels
    // that changed are found against what it shows and copied; else SDL converts the areas.
    const bool sameLayout =
        surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000 &&
        surface->format->Gmask == 0x0000FF00 && surface->format->Bmask == 0x000000FF;
    // The part of the picture that lies on the surface (all of it, unless the window has just
    // been made smaller than the picture).
    auto onSurface = [&](SDL_Rect part) {
        const int x0 = std::max(part.x, -left), y0 = std::max(part.y, -top);
        const int x1 = std::min(part.x + part.w, surface->w - left);
        const int y1 = std::min(part.y + part.h, surface->h - top);
        return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    };
    std::vector<SDL_Rect> sent;
    if (!holdsFrame_) {
        // A new surface: everything, around the picture the desktop's dark.
        sdl().FillRect(surface, nullptr, sdl().MapRGB(surface->format, 24, 24, 26));
        const SDL_Rect whole = onSurface({0, 0, width, height});
        if (whole.w > 0 && whole.h > 0)
            copyToSurface(surface, left, top, whole, sameLayout);
        holdsFrame_ = true;
        sent.push_back({0, 0, surface->w, surface->h});
    } else {
        for (const ui::Rect& area : areas) {
            SDL_Rect part =
                onSurface({int(area.x()), int(area.y()), int(area.width()), int(area.height())});
            if (part.w <= 0 || part.h <= 0)
                continue;
            if (sameLayout && !changedPart(surface, left, top, data, stride, part))
                continue;
            copyToSurface(surface, left, top, part, sameLayout);
            sent.push_back({left + part.x, top + part.y, part.w, part.h});
        }
    }
    lastSent_.clear();
    for (const SDL_Rect& r : sent)
        lastSent_.emplace_back(r.x - left, r.y - top, r.w, r.h);
    if (sent.empty())
        return false;
    sdl().UpdateWindowSurfaceRects(sdlWindow, sent.data(), int(sent.size()));
    return true;
}

void DisplayWindow::reshow() {
    auto* sdlWindow = static_cast<SDL_Window*>(sdlWindow_);
    if (!sdlWindow || !drawnWhole_)
        return;
    if (!holdsFrame_) {
        present({});
        return;
    }
    sdl().UpdateWindowSurface(sdlWindow);
}

bool DisplayWindow::changedPart(SDL_Surface* surface, int left, int top, const unsigned char* data,
                                int stride, SDL_Rect& part) const {
    const std::size_t rowBytes = std::size_t(part.w) * 4;
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    auto drawnRow = [&](int y) {
        return data + std::size_t(y) * std::size_t(stride) + std::size_t(part.x) * 4;
    };
    auto shownRow = [&](int y) {
        return pixels + std::size_t(top + y) * std::size_t(surface->pitch) +
               std::size_t(left + part.x) * 4;
    };
    // The first and the last row that differ, from either end: a frame that changed all over
    // (a camera's) is found in a row or two.
    const int bottom = part.y + part.h;
    int first = part.y;
    std::size_t begin = rowBytes, end = 0;
    for (; first < bottom; ++first) {
        std::tie(begin, end) = differingPixels(shownRow(first), drawnRow(first), rowBytes);
        if (begin < end)
            break;
    }
    if (first == bottom)
        return false;
    int last = bottom - 1;
    for (; last > first; --last) {
        const auto [from, to] = differingPixels(shownRow(last), drawnRow(last), rowBytes);
        if (from < to) {
            begin = std::min(begin, from);
            end = std::max(end, to);
            break;
        }
    }
    // The rows between can only widen the columns found: only what lies outside them is
    // compared, the pixels known to be sent are not read again.
    for (int y = first + 1; y < last && (begin > 0 || end < rowBytes); ++y) {
        const unsigned char* shown = shownRow(y);
        const unsigned char* drawn = drawnRow(y);
        if (begin > 0 && std::memcmp(shown, drawn, begin) != 0)
            begin = differingPixels(shown, drawn, begin).first;
        if (end < rowBytes && std::memcmp(shown + end, drawn + end, rowBytes - end) != 0)
            end += differingPixels(shown + end, drawn + end, rowBytes - end).second;
    }
    part = SDL_Rect{part.x + int(begin / 4), first, int((end - begin) / 4), last - first + 1};
    return true;
}

void DisplayWindow::copyToSurface(SDL_Surface* surface, int left, int top, const SDL_Rect& part,
                                  bool sameLayout) {
    cairo_surface_t* target = cairo_get_target(context_->cairo());
    auto* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    unsigned char* from =
        data + std::size_t(part.y) * std::size_t(stride) + std::size_t(part.x) * 4;
    if (sameLayout) {
        auto* to = static_cast<unsigned char*>(surface->pixels) +
                   std::size_t(top + part.y) * std::size_t(surface->pitch) +
                   std::size_t(left + part.x) * 4;
        for (int y = 0; y < part.h; ++y)
            std::memcpy(to + std::size_t(y) * std::size_t(surface->pitch),
                        from + std::size_t(y) * std::size_t(stride), std::size_t(part.w) * 4);
        return;
    }
    SDL_Surface* frame = sdl().CreateRGBSurfaceWithFormatFrom(from, part.w, part.h, 32, stride,
                                                              SDL_PIXELFORMAT_RGB888);
    if (!frame)
        return;
    SDL_Rect where{left + part.x, top + part.y, part.w, part.h};
    sdl().UpperBlit(frame, nullptr, surface, &where);
    sdl().FreeSurface(frame);
}

ui::Rect DisplayWindow::pixelsOf(const ui::Rect& points, double scale) {
    constexpr double kNear = 1e-6;
    const auto down = [](double v) { return std::floor(v + kNear); };
    const auto up = [](double v) { return std::ceil(v - kNear); };
    const double left = down(points.x() * scale), top = down(points.y() * scale);
    return ui::Rect(left, top, up((points.x() + points.width()) * scale) - left,
                    up((points.y() + points.height()) * scale) - top);
}

double DisplayWindow::openingScale(ui::Size points, ui::Size room) {
    constexpr double kPhoneScale = 2.0;
    if (points.width <= 0 || points.height <= 0 || room.width <= 0 || room.height <= 0)
        return kPhoneScale;  // nothing known of the desktop: as a phone shows it
    if (room.width >= points.width * kPhoneScale && room.height >= points.height * kPhoneScale)
        return kPhoneScale;
    return std::max(kMinimumScale, scaleForPixels(points, room));
}

DisplayWindow::Opening DisplayWindow::opening(ui::Size points, ui::Rect usable,
                                              ui::EdgeInsets frame) {
    const double across = frame.left + frame.right, down = frame.top + frame.bottom;
    Opening result;
    if (usable.empty())
        result.scale = openingScale(points, {});
    else if (usable.width() > across && usable.height() > down)
        result.scale = openingScale(points, {usable.width() - across, usable.height() - down});
    else
        result.scale = kMinimumScale;  // a frame that leaves no room
    const double width = std::max(1.0, std::floor(points.width * result.scale + 1e-9));
    const double height = std::max(1.0, std::floor(points.height * result.scale + 1e-9));
    // The frame centred, or at the top left where it is the larger: its title bar, which
    // moves it, stays on the desktop.
    const auto start = [](double from, double room, double size) {
        return from + std::max(0.0, std::floor((room - size) / 2));
    };
    result.area =
        ui::Rect(start(usable.x(), usable.width(), width + across) + frame.left,
                 start(usable.y(), usable.height(), height + down) + frame.top, width, height);
    return result;
}

double DisplayWindow::scaleForPixels(ui::Size points, ui::Size pixels) {
    if (points.width <= 0 || points.height <= 0)
        return 1.0;
    return std::max(0.0, std::min(pixels.width / points.width, pixels.height / points.height));
}

int DisplayWindow::pixelWidth() const {
    return context_ ? context_->pixelWidth() : 0;
}

int DisplayWindow::pixelHeight() const {
    return context_ ? context_->pixelHeight() : 0;
}

ui::Size DisplayWindow::windowSize() const {
    if (!sdlWindow_)
        return {};
    int w = 0, h = 0;
    sdl().GetWindowSize(static_cast<SDL_Window*>(sdlWindow_), &w, &h);
    return {double(w), double(h)};
}

void DisplayWindow::setWindowSize(int width, int height) {
    if (sdlWindow_)
        sdl().SetWindowSize(static_cast<SDL_Window*>(sdlWindow_), width, height);
}

ui::Size DisplayWindow::outputSize() const {
    auto* sdlWindow = static_cast<SDL_Window*>(sdlWindow_);
    SDL_Surface* surface = sdlWindow ? sdl().GetWindowSurface(sdlWindow) : nullptr;
    if (!surface)
        return {};
    return {double(surface->w), double(surface->h)};
}

ui::Point DisplayWindow::pointFromWindow(ui::Point at) const {
    if (!context_ || scale_ <= 0)
        return at;
    const ui::Size output = outputSize();
    const double left = int(output.width - pixelWidth()) / 2;
    const double top = int(output.height - pixelHeight()) / 2;
    return {(at.x * pixelRatio_ - left) / scale_, (at.y * pixelRatio_ - top) / scale_};
}

ui::Point DisplayWindow::windowFromPoint(ui::Point point) const {
    if (!context_ || scale_ <= 0)
        return point;
    const ui::Size output = outputSize();
    const double left = int(output.width - pixelWidth()) / 2;
    const double top = int(output.height - pixelHeight()) / 2;
    return {(point.x * scale_ + left) / pixelRatio_, (point.y * scale_ + top) / pixelRatio_};
}

graphics::Image DisplayWindow::lastFrameImage() const {
    if (!context_ || !drawnWhole_)
        return {};
    return context_->makeImage();
}

bool DisplayWindow::fitToWindow() {
    const ui::Size output = outputSize();
    const double outputW = output.width, outputH = output.height;
    if (outputW <= 0 || outputH <= 0)
        return false;
    const ui::Size window = windowSize();
    pixelRatio_ = window.width > 0 ? outputW / window.width : 1.0;
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const double scale = std::max(0.05, scaleForPixels({bounds.width(), bounds.height()},
                                                       {double(outputW), double(outputH)}));
    if (context_ && std::abs(scale - scale_) < 1e-9)
        return false;
    return makeTarget(scale);
}

bool DisplayWindow::makeTarget(double scale) {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    context_ = std::make_unique<graphics::Context>(graphics::Size{bounds.width(), bounds.height()},
                                                   true, scale);
    scale_ = scale;
    drawnWhole_ = false;
    holdsFrame_ = false;
    // The screen the views lay out for is this window: what is made for its pixels (the
    // camera's picture, pictures drawn at the screen's scale) is made for the window's.
    ui::Screen::mainScreen().setScale(scale);
    return true;
}

}  // namespace display
