#include "platform/display/DisplayWindow.h"

#include <algorithm>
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
#include "platform/display/WindowActivation.h"
#include "platform/display/WindowManagerClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/WheelGesture.h"
#include "platform/ui/Window.h"

namespace display {
namespace {

constexpr int kMouseFinger = 0;
constexpr int kWheelFinger = 7;
constexpr double kWheelStep = 40.0;  // points per wheel notch
// Text taken from the desktop's clipboard (a paste), at most.
constexpr std::size_t kMaximumClipboardBytes = 1 << 20;
constexpr double kFrameSeconds = 1.0 / 60.0;
// An icon of the application larger than this is not read (desktops ask for 256 × 256 at most).
constexpr std::uint64_t kMaximumIconPixels = 512 * 512;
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

DisplayWindow::DisplayWindow(std::shared_ptr<ui::Window> window)
    : window_(std::move(window)),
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
    const ui::Size points = screenPoints();
    SDL_Rect usable{0, 0, 0, 0};
    if (sdl().GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 0, 0};
    const Opening unframed = opening(points, ui::Rect(usable.x, usable.y, usable.w, usable.h), {});
    // Shown once it has its size and place in the frame the window manager puts around it.
    // Named below (showTitle): on X11 not by SDL, whose conversion of the name for the locale
    // cannot take every name and keeps what it made of one it could not.
    SDL_Window* sdlWindow =
        sdl().CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           int(unframed.area.width()), int(unframed.area.height()),
                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!sdlWindow) {
        error_ = sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl().SetWindowMinimumSize(sdlWindow, int(std::ceil(points.width * kMinimumScale)),
                               int(std::ceil(points.height * kMinimumScale)));
    windowManager_ = WindowManagerClient::of(sdlWindow);
    // Before it is shown: the window manager reads its name and icons as it takes it in.
    showTitle(sdlWindow);
    showIcons(sdlWindow);
    const double scaleAtOpening = fitInFrame(sdlWindow, points, unframed);
    sdl().ShowWindow(sdlWindow);
    if (windowManager_) {
        // Where the window manager put it, in the frame it drew, is known once it is shown (SDL
        // waits for that): a manager that did not say its frame beforehand, or placed the window
        // its own way, may have left part of it under a panel or off the screen.
        windowManager_->watchDesktop();
        keepInWorkArea(sdlWindow, true);
    }
    // Every pixel is drawn by cairo on the processor; the window only takes the finished
    // frame, into its own surface, which the window system shares with the program (X11's
    // shared memory): only the rectangles that changed are copied there and sent. An OpenGL
    // texture would load a driver (on a machine without a graphics card, a whole compiler:
    // some 90 MB) for the same copy. $SDL_FRAMEBUFFER_ACCELERATION still wins.
    sdl().SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!sdl().GetWindowSurface(sdlWindow)) {
        error_ = sdl().GetError();
        windowManager_.reset();
        sdl().DestroyWindow(sdlWindow);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdlWindow_ = sdlWindow;
    activation_ = std::make_unique<WindowActivation>();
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
    // The application names its windows anew (the member signed in changed).
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationWindowTitleDidChangeNotification, nullptr,
        [this](const foundation::Notification&) {
            if (sdlWindow_)
                showTitle(static_cast<SDL_Window*>(sdlWindow_));
        });
    return true;
}

void DisplayWindow::showTitle(SDL_Window* window) {
    const std::string& title = ui::Application::sharedApplication().windowTitle();
    if (windowManager_)
        windowManager_->setTitle(title);
    else
        sdl().SetWindowTitle(window, title.c_str());
}

void DisplayWindow::showIcons(SDL_Window* window) {
    std::vector<graphics::Image> icons;
    for (const auto& file : foundation::Bundle::main().iconFiles()) {
        // The application's own pictures, each a few pixels square.
        if (auto icon = graphics::decodeImageFile(file, kMaximumIconPixels))
            icons.push_back(std::move(*icon));
    }
    if (icons.empty())
        return;
    if (windowManager_) {
        windowManager_->setIcons(icons);
        return;
    }
    // Another window system takes one icon: the largest.
    const auto largest =
        std::max_element(icons.begin(), icons.end(), [](const auto& a, const auto& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    SDL_Surface* surface = sdl().CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(largest->data()), largest->width(), largest->height(), 32,
        int(largest->stride()), SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    sdl().SetWindowIcon(window, surface);
    sdl().FreeSurface(surface);
}

void DisplayWindow::watchInput() {
    if (windowManager_) {
        inputWatch_ =
            foundation::RunLoop::main().watch(windowManager_->connection(), [this] { pump(); });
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
    activation_.reset();
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, ui::kApplicationWindowTitleDidChangeNotification);
    window_->setRenderRequestHandler(nullptr);
    sdl().StopTextInput();
    windowManager_.reset();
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
    return windowManager_ && windowManager_->isTakenAway();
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
    bool displaysChanged = false;
    while (isOpen() && sdl().PollEvent(&event)) {
        any = true;
        switch (event.type) {
            case SDL_QUIT:
                close();
                foundation::RunLoop::main().stop();
                return;
            case SDL_SYSWMEVENT:
                if (windowManager_)
                    windowManager_->notice(event.syswm.msg);
                break;
            case SDL_DISPLAYEVENT:
                displaysChanged = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    followModifiers(0);  // their release goes to another window now
                activation_->follow(event.window.event);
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
                const bool focusing = activation_->isFocusingClick();
                takeKeyboardFocus();
                // Before the touch: the person is back, the sign-in's wait ends and what covered
                // it goes, and the click acts on what the person clicked (a second try of the
                // sign-in starts it again).
                if (!focusing)
                    activation_->release();
                if (event.button.button == SDL_BUTTON_LEFT) {
                    wheelGesture_->end();
                    mouseDown_ = true;
                    pointer_ = pointFromWindow({double(event.button.x), double(event.button.y)});
                    window_->touch(ui::TouchPhase::Began, pointer_, kMouseFinger);
                }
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
                // Whatever the key, the caret of the text being edited wakes.
                if (auto input = ui::Keyboard::shared().textInput())
                    input->wakeCaret();
                handleKey(event.key.keysym.sym, event.key.keysym.mod);
                if (isTypingKey(event.key.keysym.sym, event.key.keysym.mod))
                    activation_->release();
                break;
            default:
                break;
        }
    }
    if (any) {
        followDesktop(displaysChanged);
        noteActivity();
    }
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

unsigned long DisplayWindow::windowSystemRequests() const {
    return windowManager_ ? windowManager_->requestsSent() : 0;
}

bool DisplayWindow::holdsActivation() const {
    return activation_ && activation_->holdsActivation();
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
    if (modifiers & KMOD_ALT)
        held |= ui::Keyboard::kAlt;
    // A key no text takes is the screen's: a sheet's Return and Escape, Escape and Alt+Left
    // going back.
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
    if (windowManager_) {
        windowManager_->comeForward(startupID);
        return;
    }
    // Another window system: SDL's own request.
    sdl().RaiseWindow(sdlWindow);
}

double DisplayWindow::fitInFrame(SDL_Window* window, ui::Size points, const Opening& unframed) {
    if (!windowManager_)
        return unframed.scale;
    const ui::Rect area = windowManager_->workArea(monitorOf(window));
    workArea_ = area;
    const ui::EdgeInsets frame = windowManager_->frameToCome();
    const Opening framed = opening(points, area, frame);
    if (framed.area.size != unframed.area.size)
        sdl().SetWindowSize(window, int(framed.area.width()), int(framed.area.height()));
    windowManager_->placeFrameAt(int(framed.area.x() - frame.left),
                                 int(framed.area.y() - frame.top));
    return framed.scale;
}

ui::Rect DisplayWindow::monitorOf(SDL_Window* window) {
    const int index = sdl().GetWindowDisplayIndex(window);
    SDL_Rect bounds{0, 0, 0, 0};
    if (sdl().GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0)
        return {};
    return ui::Rect(bounds.x, bounds.y, bounds.w, bounds.h);
}

void DisplayWindow::keepInWorkArea(SDL_Window* window, bool placed) {
    const ui::Rect area = windowManager_->workArea(monitorOf(window));
    // A change elsewhere on the desktop (another application's window) leaves alone a window
    // the person moved: only a new area, or the window manager's placing, moves it.
    if (!placed && area == workArea_)
        return;
    workArea_ = area;
    const ui::Rect inside = windowManager_->windowArea();
    if (inside.empty())
        return;
    const ui::EdgeInsets frame = windowManager_->frame();
    const auto kept = keptWithin(screenPoints(), area, frame, inside);
    if (!kept)
        return;
    if (kept->size != inside.size)
        sdl().SetWindowSize(window, int(kept->width()), int(kept->height()));
    windowManager_->placeFrameAt(int(kept->x() - frame.left), int(kept->y() - frame.top));
}

void DisplayWindow::followDesktop(bool displaysChanged) {
    if (!windowManager_ || !sdlWindow_)
        return;
    const bool placed = windowManager_->takeWindowPlaced();
    const bool changed = windowManager_->takeDesktopChange() || displaysChanged;
    if (placed || changed)
        keepInWorkArea(static_cast<SDL_Window*>(sdlWindow_), placed);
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

std::optional<ui::Rect> DisplayWindow::keptWithin(ui::Size points, ui::Rect area,
                                                  ui::EdgeInsets frame, ui::Rect window) {
    const double across = frame.left + frame.right, down = frame.top + frame.bottom;
    const ui::Rect framed(window.x() - frame.left, window.y() - frame.top, window.width() + across,
                          window.height() + down);
    if (area.empty() || ui::RectContainsRect(area, framed))
        return std::nullopt;
    // Its size where it has room, else as large as the area allows, as it opens.
    ui::Size size = window.size;
    if (framed.width() > area.width() || framed.height() > area.height())
        size = opening(points, area, frame).area.size;
    // Moved the least that brings it in, its title bar first where it cannot all come in.
    const auto in = [](double from, double room, double start, double length) {
        return std::max(from, std::min(start, from + room - length));
    };
    return ui::Rect(in(area.x(), area.width(), framed.x(), size.width + across) + frame.left,
                    in(area.y(), area.height(), framed.y(), size.height + down) + frame.top,
                    size.width, size.height);
}

double DisplayWindow::scaleForPixels(ui::Size points, ui::Size pixels) {
    if (points.width <= 0 || points.height <= 0)
        return 1.0;
    return std::max(0.0, std::min(pixels.width / points.width, pixels.height / points.height));
}

ui::Size DisplayWindow::screenPoints() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    return {bounds.width(), bounds.height()};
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
