#include "platform/display/DisplayWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <SDL.h>
#include <cairo.h>

#include "platform/display/Renderer.h"
#include "platform/display/SdlLibrary.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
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
    const double opening = openingScale(points, {double(usable.w), double(usable.h)});
    const int w = std::max(1, int(std::floor(points.width * opening + 1e-9)));
    const int h = std::max(1, int(std::floor(points.height * opening + 1e-9)));
    SDL_Window* sdlWindow =
        sdl().CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                           SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow) {
        error_ = sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl().SetWindowMinimumSize(sdlWindow, int(std::ceil(points.width * kMinimumScale)),
                               int(std::ceil(points.height * kMinimumScale)));
    // Every pixel is drawn by cairo on the processor; the window only takes the finished
    // frame. SDL's own software renderer copies it through the window system's shared
    // memory, where an OpenGL renderer would load a driver (on a machine without a graphics
    // card, a whole compiler: some 90 MB) for the same copy. $SDL_RENDER_DRIVER still wins.
    sdl().SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    sdl().SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* sdlRenderer = sdl().CreateRenderer(sdlWindow, -1, 0);
    if (!sdlRenderer)
        sdlRenderer = sdl().CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer) {
        error_ = sdl().GetError();
        sdl().DestroyWindow(sdlWindow);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdlWindow_ = sdlWindow;
    sdlRenderer_ = sdlRenderer;
    SDL_RendererInfo info{};
    keepsPresented_ = sdl().GetRendererInfo(sdlRenderer, &info) == 0 && info.name &&
                      std::strcmp(info.name, "software") == 0;
    if (!fitToWindow())
        makeTarget(opening);
    ui::Keyboard::shared().setPhysical(true);
    ui::ScrollView::setDesktopPointer(true);
    shareClipboard(true);
    sdl().StartTextInput();
    sdl().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    lastFrame_.clear();
    window_->setRenderRequestHandler([this] { scheduleFrame(); });
    window_->setNeedsRender();
    scheduleFrame();
    watchInput();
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
    window_->setRenderRequestHandler(nullptr);
    sdl().StopTextInput();
    if (texture_)
        sdl().DestroyTexture(static_cast<SDL_Texture*>(texture_));
    sdl().DestroyRenderer(static_cast<SDL_Renderer*>(sdlRenderer_));
    sdl().DestroyWindow(static_cast<SDL_Window*>(sdlWindow_));
    texture_ = sdlRenderer_ = sdlWindow_ = nullptr;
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && fitToWindow()) {
                    // A new scale: the views are drawn again at it.
                    window_->setNeedsRender();
                    scheduleFrame();
                }
                // Uncovered or resized: the window system wants the last frame again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                takeKeyboardFocus();
                if (event.button.button != SDL_BUTTON_LEFT)
                    break;
                wheelGesture_->end();
                mouseDown_ = true;
                pointer_ = pointFromWindow({double(event.button.x), double(event.button.y)});
                window_->touch(ui::TouchPhase::Began, pointer_, kMouseFinger);
                break;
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
            application.becomeActive();
            break;
        default:
            break;
    }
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
    const std::optional<ui::Rect> damage = window_->renderDamage();
    // Cleared before drawing: a change made while drawing asks for another frame.
    window_->clearNeedsRender();
    lastRender_ = now();
    ++rendered_;
    const int width = pixelWidth(), height = pixelHeight();
    const ui::Rect whole(0, 0, width, height);
    // Only what changed is drawn again, uploaded and shown, over the frame before; a first
    // frame (on a new target too) is drawn whole.
    ui::Rect area = whole;
    if (damage && !lastFrame_.empty())
        area = RectIntersection(
            whole, RectIntegral(ui::Rect(damage->x() * scale_, damage->y() * scale_,
                                         damage->width() * scale_, damage->height() * scale_)));
    if (RectIsNull(area) || RectIsEmpty(area))
        return;
    renderer_->drawArea(*context_, *window_, area, graphics::Color::white());

    cairo_surface_t* surface = cairo_get_target(context_->cairo());
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // A frame cairo could not make (out of memory) has no pixels to show.
    if (!data || cairo_image_surface_get_width(surface) < width ||
        cairo_image_surface_get_height(surface) < height)
        return;
    const int stride = cairo_image_surface_get_stride(surface);
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    SDL_Rect part{int(area.x()), int(area.y()), int(area.width()), int(area.height())};
    // The frame shown is kept to tell whether a new one differs (only the area can), and
    // where: only the rectangle around the pixels that changed is uploaded and shown.
    if (lastFrame_.size() != bytes) {
        lastFrame_.assign(data, data + bytes);
    } else {
        const std::size_t rowBytes = std::size_t(part.w) * 4;
        int top = part.y + part.h, bottom = part.y - 1;
        std::size_t left = rowBytes, right = 0;
        for (int y = part.y; y < part.y + part.h; ++y) {
            const std::size_t at = std::size_t(y) * std::size_t(stride) + std::size_t(part.x) * 4;
            const auto [begin, end] = differingPixels(lastFrame_.data() + at, data + at, rowBytes);
            if (begin >= end)
                continue;
            std::memcpy(lastFrame_.data() + at + begin, data + at + begin, end - begin);
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, begin);
            right = std::max(right, end);
        }
        if (bottom < top)
            return;
        part = SDL_Rect{part.x + int(left / 4), top, int((right - left) / 4), bottom - top + 1};
    }
    if (auto* texture = static_cast<SDL_Texture*>(texture_))
        sdl().UpdateTexture(
            texture, &part,
            data + std::size_t(part.y) * std::size_t(stride) + std::size_t(part.x) * 4, stride);
    const bool all = part.x == 0 && part.y == 0 && part.w == width && part.h == height;
    present(all ? nullptr : &part);
    ++presented_;
    noteActivity();
    // Showing a frame can bring input into the connection's queue without the connection
    // becoming readable again.
    handleEvents();
}

void DisplayWindow::present(const SDL_Rect* part) {
    auto* renderer = static_cast<SDL_Renderer*>(sdlRenderer_);
    if (!renderer || lastFrame_.empty())
        return;
    int outputW = 0, outputH = 0;
    sdl().GetRendererOutputSize(renderer, &outputW, &outputH);
    // One texture pixel to one window pixel, centred: never scaled again.
    const int left = (outputW - pixelWidth()) / 2, top = (outputH - pixelHeight()) / 2;
    auto* texture = static_cast<SDL_Texture*>(texture_);
    // SDL's software renderer keeps what it showed, so a part of the frame can be copied over
    // it; other renderers get the whole window each time.
    if (part && texture && keepsPresented_) {
        SDL_Rect where{left + part->x, top + part->y, part->w, part->h};
        sdl().RenderCopy(renderer, texture, part, &where);
        sdl().RenderPresent(renderer);
        return;
    }
    sdl().SetRenderDrawColor(renderer, 24, 24, 26, 255);
    sdl().RenderClear(renderer);
    if (texture) {
        SDL_Rect where{left, top, pixelWidth(), pixelHeight()};
        sdl().RenderCopy(renderer, texture, nullptr, &where);
    }
    sdl().RenderPresent(renderer);
}

double DisplayWindow::openingScale(ui::Size points, ui::Size room) {
    constexpr double kPhoneScale = 2.0;
    if (points.width <= 0 || points.height <= 0 || room.width <= 0 || room.height <= 0)
        return kPhoneScale;  // nothing known of the desktop: as a phone shows it
    if (room.width >= points.width * kPhoneScale && room.height >= points.height * kPhoneScale)
        return kPhoneScale;
    return std::max(kMinimumScale, scaleForPixels(points, room));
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

ui::Point DisplayWindow::pointFromWindow(ui::Point at) const {
    if (!context_ || scale_ <= 0)
        return at;
    int outputW = 0, outputH = 0;
    sdl().GetRendererOutputSize(static_cast<SDL_Renderer*>(sdlRenderer_), &outputW, &outputH);
    const double left = (outputW - pixelWidth()) / 2;
    const double top = (outputH - pixelHeight()) / 2;
    return {(at.x * pixelRatio_ - left) / scale_, (at.y * pixelRatio_ - top) / scale_};
}

ui::Point DisplayWindow::windowFromPoint(ui::Point point) const {
    if (!context_ || scale_ <= 0)
        return point;
    int outputW = 0, outputH = 0;
    sdl().GetRendererOutputSize(static_cast<SDL_Renderer*>(sdlRenderer_), &outputW, &outputH);
    const double left = (outputW - pixelWidth()) / 2;
    const double top = (outputH - pixelHeight()) / 2;
    return {(point.x * scale_ + left) / pixelRatio_, (point.y * scale_ + top) / pixelRatio_};
}

graphics::Image DisplayWindow::lastFrameImage() const {
    if (!context_ || lastFrame_.empty())
        return {};
    return context_->makeImage();
}

bool DisplayWindow::fitToWindow() {
    auto* renderer = static_cast<SDL_Renderer*>(sdlRenderer_);
    if (!renderer)
        return false;
    int outputW = 0, outputH = 0;
    if (sdl().GetRendererOutputSize(renderer, &outputW, &outputH) != 0 || outputW <= 0 ||
        outputH <= 0)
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
    auto context = std::make_unique<graphics::Context>(
        graphics::Size{bounds.width(), bounds.height()}, true, scale);
    SDL_Texture* texture = sdl().CreateTexture(
        static_cast<SDL_Renderer*>(sdlRenderer_), SDL_PIXELFORMAT_ARGB8888,
        SDL_TEXTUREACCESS_STREAMING, context->pixelWidth(), context->pixelHeight());
    // Without a texture the frames are still drawn (and counted); nothing shows them.
    if (texture_)
        sdl().DestroyTexture(static_cast<SDL_Texture*>(texture_));
    texture_ = texture;
    context_ = std::move(context);
    scale_ = scale;
    lastFrame_.clear();
    // The screen the views lay out for is this window: what is made for its pixels (the
    // camera's picture, pictures drawn at the screen's scale) is made for the window's.
    ui::Screen::mainScreen().setScale(scale);
    return true;
}

}  // namespace display
