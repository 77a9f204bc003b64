#include "platform/display/DisplayWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <SDL.h>
#include <cairo.h>

#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// Last: it brings Xlib's macros (the file compiles outside the unity batches for them).
#include <SDL_syswm.h>

namespace display {
namespace {

constexpr int kMouseFinger = 0;
constexpr int kWheelFinger = 7;
constexpr double kWheelStep = 40.0;  // points per wheel notch
constexpr double kFrameSeconds = 1.0 / 60.0;
// Input that a desktop delivers late (an input method answering over its own channel)
// is looked for once more this long after input came.
constexpr double kFollowUpSeconds = 0.05;

bool isInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

double now() {
    return foundation::Clock::current().now();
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

}  // namespace

DisplayWindow::DisplayWindow(std::shared_ptr<ui::Window> window, std::string title)
    : window_(std::move(window)),
      title_(std::move(title)),
      renderer_(std::make_unique<Renderer>()) {}

DisplayWindow::~DisplayWindow() {
    close();
}

void DisplayWindow::showError(const std::string& title, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

bool DisplayWindow::open() {
    if (isOpen())
        return true;
    // Signals are the program's to handle (SDL would turn them into a quit event).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isInvisibleDriver(driver) && !(requested && *requested)) {
        // SDL falls back to drawing nowhere when no display answers; a window nobody can
        // see is no window.
        error_ =
            "no display answers (DISPLAY and WAYLAND_DISPLAY are not set, or nothing "
            "listens there)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    ui::Rect bounds = ui::Screen::mainScreen().bounds();
    double scale = ui::Screen::mainScreen().scale();
    int w = int(std::lround(bounds.width())), h = int(std::lround(bounds.height()));
    SDL_Window* sdlWindow =
        SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdlWindow) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_Renderer* sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, 0);
    if (!sdlRenderer)
        sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer) {
        error_ = SDL_GetError();
        SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    context_ = std::make_unique<graphics::Context>(graphics::Size{bounds.width(), bounds.height()},
                                                   true, scale);
    SDL_Texture* texture =
        SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          context_->pixelWidth(), context_->pixelHeight());
    sdlWindow_ = sdlWindow;
    sdlRenderer_ = sdlRenderer;
    texture_ = texture;
    SDL_StartTextInput();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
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
    if (SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow_), &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XSetErrorHandler(onWindowSystemError);
        x11Window_ = info.info.x11.window;
        inputWatch_ = foundation::RunLoop::main().watch(ConnectionNumber(info.info.x11.display),
                                                        [this] { pump(); });
        return;
    }
    if (isInvisibleDriver(SDL_GetCurrentVideoDriver()))
        return;  // nothing to read: input is only what a caller pushes and pumps
    // A window system whose connection is not known here: look at its input every frame.
    inputTimer_ = foundation::Timer::scheduledTimer(kFrameSeconds, true,
                                                    [this](foundation::Timer&) { pump(); });
}

void DisplayWindow::close() {
    auto& loop = foundation::RunLoop::main();
    for (auto* timer : {&frameTimer_, &followUpTimer_}) {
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
    if (!sdlWindow_)
        return;
    window_->setRenderRequestHandler(nullptr);
    SDL_StopTextInput();
    if (texture_)
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    SDL_DestroyRenderer(static_cast<SDL_Renderer*>(sdlRenderer_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(sdlWindow_));
    texture_ = sdlRenderer_ = sdlWindow_ = nullptr;
    context_.reset();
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
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow_), &info) ||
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
    while (isOpen() && SDL_PollEvent(&event)) {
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
                // Uncovered or resized: the window system wants the last frame again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    present();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseDown_ = true;
                pointer_ = {double(event.button.x), double(event.button.y)};
                window_->touch(ui::TouchPhase::Began, pointer_, kMouseFinger);
                break;
            case SDL_MOUSEMOTION:
                pointer_ = {double(event.motion.x), double(event.motion.y)};
                if (mouseDown_)
                    window_->touch(ui::TouchPhase::Moved, pointer_, kMouseFinger);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                    break;
                mouseDown_ = false;
                pointer_ = {double(event.button.x), double(event.button.y)};
                window_->touch(ui::TouchPhase::Ended, pointer_, kMouseFinger);
                break;
            case SDL_MOUSEWHEEL:
                scroll(pointer_, event.wheel.x * kWheelStep, event.wheel.y * kWheelStep);
                break;
            case SDL_TEXTINPUT:
                ui::Keyboard::shared().insertText(event.text.text);
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_BACKSPACE)
                    ui::Keyboard::shared().deleteBackward();
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                    ui::Keyboard::shared().pressReturn();
                }
                break;
            default:
                break;
        }
    }
    if (any && inputWatch_ && !followUpTimer_) {
        followUpTimer_ = foundation::RunLoop::main().schedule(now() + kFollowUpSeconds, [this] {
            followUpTimer_ = 0;
            pump();
        });
    }
}

void DisplayWindow::scroll(ui::Point at, double dx, double dy) {
    // A drag with the content: wheel up (positive) pulls the content down.
    if (mouseDown_ || (dx == 0 && dy == 0))
        return;
    ui::Point to{at.x + dx, at.y + dy};
    window_->touch(ui::TouchPhase::Began, at, kWheelFinger);
    for (int step = 1; step <= 4; ++step) {
        window_->touch(ui::TouchPhase::Moved, {at.x + dx * step / 4, at.y + dy * step / 4},
                       kWheelFinger);
    }
    window_->touch(ui::TouchPhase::Ended, to, kWheelFinger);
}

void DisplayWindow::render() {
    ui::View::layoutPendingViews();
    // Cleared before drawing: a change made while drawing asks for another frame.
    window_->clearNeedsRender();
    lastRender_ = now();
    ++rendered_;
    cairo_t* cr = context_->cairo();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    renderer_->draw(*context_, *window_);

    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::size_t bytes = std::size_t(stride) * std::size_t(context_->pixelHeight());
    if (lastFrame_.size() == bytes && std::memcmp(lastFrame_.data(), data, bytes) == 0)
        return;
    lastFrame_.assign(data, data + bytes);
    if (auto* texture = static_cast<SDL_Texture*>(texture_))
        SDL_UpdateTexture(texture, nullptr, data, stride);
    present();
    ++presented_;
    // Showing a frame can bring input into the connection's queue without the connection
    // becoming readable again.
    handleEvents();
}

void DisplayWindow::present() {
    auto* renderer = static_cast<SDL_Renderer*>(sdlRenderer_);
    if (!renderer || lastFrame_.empty())
        return;
    SDL_RenderClear(renderer);
    if (auto* texture = static_cast<SDL_Texture*>(texture_))
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

}  // namespace display
