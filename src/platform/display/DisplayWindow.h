#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

struct SDL_MouseWheelEvent;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace foundation {
class Timer;
}
namespace graphics {
class Context;
}
namespace ui {
class WheelGesture;
class Window;
}  // namespace ui

namespace display {

class Renderer;
class WindowActivation;
class WindowManagerClient;

// A desktop window (SDL2) showing a UI window of the screen's size in points. It opens at
// the phone's own pixel size (2 pixels a point) where the desktop has room for it, else as
// large as the desktop allows, and the views are drawn at the window's scale (pixels per
// point) whatever it is, so that text is as sharp as the window's pixels allow; a resize
// keeps the layout in points and changes the scale (the picture is centred when the
// window's shape is not the screen's). The mouse becomes one finger (Window::touch), and a
// click gives the window the keyboard; the wheel scrolls the list under the pointer by a
// fixed step a notch (a pager turns a page), with no momentum of its own, sideways over a list
// that moves only sideways, with Shift held and for a horizontal wheel; with Ctrl held the
// wheel pinches about the pointer and with Ctrl and Shift it turns (ui::WheelGesture), as does
// a pinch that SDL reports; and the keys type through the keyboard (ui::Keyboard), which is a
// physical one: the editing keys act on the first responder as a desktop's keys do, through
// the desktop's clipboard. Closing the window stops the main run loop. The window's focus and
// visibility are the application's state: losing the keyboard to another application,
// iconifying or unmapping sends it to the background (a phone's switch to another
// application), and the keyboard coming back brings it to the foreground and makes it active
// again. The click that gives the window the keyboard also acts on what it lands on, as in
// every desktop program. While the program waits for the browser's answer to a sign-in
// (kits::PendingSignIns), the keyboard coming back is a glance, not the person giving the
// sign-in up: the application comes to the foreground but stays inactive, as under a system
// sheet, until the answer comes or the person acts in the window (a key, or a click other
// than the one that brought the keyboard back), which is when it becomes active again.
//
// What the desktop allows a window is its work area (the screen less the desktop's panels,
// docks and toolbars) less the frame the window manager draws around the window (its title bar
// and edges). The window opens within it and, on X11, stays within it: where the window manager
// put it partly outside as it showed it, and whenever the area changes (a panel added, moved or
// taken away, a screen added or changed), the window is moved in, and made smaller where it
// does not fit.
//
// The window carries the application's title (ui::Application::windowTitle), following its
// every change, and the application's icons at each of their sizes (foundation::Bundle::
// iconFiles), which the desktop shows in its task bar and window switcher.
//
// The screen the views lay out for (ui::Screen) has the window's scale from the window's
// opening on, and follows every change of it.
//
// Once nothing has been drawn and no input has come for kRestSeconds, the program rests: what
// its caches keep only to be quick is given back (foundation::MemoryAtRest), once a rest.
//
// Nothing runs while nothing happens: input is handled when the window system's
// connection has some (the main run loop watches it), and the tree is rendered only when
// the UI window says something it shows changed, at most once per frame (1/60 s), and
// shown when its pixels changed. Only the areas the UI window marked are drawn again (a
// picture replaced by one of its size, as the camera's frames are, a caret that blinks, a
// label whose text changed), and of each only the rectangle around the pixels that changed
// is copied to the window and sent to the window system.
class DisplayWindow {
  public:
    explicit DisplayWindow(std::shared_ptr<ui::Window> window);
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Opens the desktop window; false (with lastError()) when no video device can be
    // opened, or when the only one is an invisible stand-in (offscreen or dummy) that
    // $SDL_VIDEODRIVER did not ask for.
    bool open();
    void close();
    bool isOpen() const { return sdlWindow_ != nullptr; }
    const std::string& lastError() const { return error_; }

    // One turn: handles pending events, renders when something changed, shows when the
    // pixels changed. Public for a caller driving its own loop.
    void pump();
    // Frames rendered so far, and those shown (only those whose pixels changed).
    long renderedFrames() const { return rendered_; }
    long presentedFrames() const { return presented_; }
    // The rectangles of the picture (its pixels) the last frame shown sent to the window
    // system.
    const std::vector<ui::Rect>& lastPresentedAreas() const { return lastSent_; }
    // The requests sent to the window system so far, on X11 (0 elsewhere): a window at rest
    // adds none.
    unsigned long windowSystemRequests() const;

    // The scale a window opens at for a screen of `points` on a desktop whose usable area is
    // `room` (pixels): 2 when the phone's pixel size fits, else the largest that fits
    // (never below kMinimumScale).
    static double openingScale(ui::Size points, ui::Size room);
    // How a window opens for a screen of `points` on a desktop whose usable area is `usable`
    // (pixels; empty when unknown) in the frame the window manager draws around it (its title
    // bar and edges, `frame`, in pixels): at openingScale of the room the frame leaves, its
    // size whole pixels of that scale, and the window itself (`area`, inside its frame) placed
    // so that the frame is centred in the usable area, or at its top left corner where the
    // framed window is the larger.
    struct Opening {
        double scale = 0;
        ui::Rect area;
    };
    static Opening opening(ui::Size points, ui::Rect usable, ui::EdgeInsets frame);
    // Where a window showing a screen of `points` goes that lies at `window` (pixels, inside
    // `frame`) when its framed area does not lie within `area`: moved the least that brings the
    // frame in, at its size where it has room, else at the size it would open at in `area`;
    // none where it lies within.
    static std::optional<ui::Rect> keptWithin(ui::Size points, ui::Rect area, ui::EdgeInsets frame,
                                              ui::Rect window);
    // The scale of a window of `pixels` showing a screen of `points`: the largest at which
    // the whole screen fits.
    static double scaleForPixels(ui::Size points, ui::Size pixels);
    static constexpr double kMinimumScale = 0.5;
    // The whole pixels an area of `points` covers at `scale`; a side within a millionth of a
    // pixel of a whole one is on it (areas come back in points from pixels the renderer drew).
    static ui::Rect pixelsOf(const ui::Rect& points, double scale);
    static constexpr double kRestSeconds = 2.0;

    // Pixels per point the views are drawn at now, and the drawn picture's size.
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The desktop window's own size, in its coordinates (those of its mouse events), and a
    // request to change it (as a person dragging its edge would).
    ui::Size windowSize() const;
    void setWindowSize(int width, int height);
    // Between the window's coordinates and the screen's points.
    ui::Point pointFromWindow(ui::Point windowPosition) const;
    ui::Point windowFromPoint(ui::Point point) const;
    // The last frame drawn (empty before the first).
    graphics::Image lastFrameImage() const;

    // Asks the desktop to bring the window to the front and give it the keyboard, as for the
    // application a person has just asked for (an address or a sign-in's answer handed over):
    // `startupID` is the desktop's identifier of the launch that handed it over, where it gave
    // one, whose time lets the window manager's focus-stealing prevention tell the request
    // from an interruption; without one, the request carries the window system's time now.
    void comeForward(const std::optional<std::string>& startupID = std::nullopt);
    // The application's activation held back by a glance (see above).
    bool holdsActivation() const;

    // Shows `message` in the desktop's own message box (and on the standard error), for a
    // failure that keeps the program from starting. Works without an open window.
    static void showError(const std::string& title, const std::string& message);

  private:
    void handleEvents();
    void scheduleFrame();
    void render();
    // Something was drawn or came in: the rest starts again from now.
    void noteActivity();
    void restIfQuiet();
    // Shows the frame, of which only `areas` (its pixels) were drawn again, unless the
    // window's surface holds no frame yet; false when no pixel shown changed.
    bool present(const std::vector<ui::Rect>& areas);
    // The window system wants the frame again (uncovered, resized).
    void reshow();
    // Cuts `part` (of the frame) to the rectangle around the pixels that differ from those the
    // window's surface shows at (left, top); false when none does.
    bool changedPart(SDL_Surface* surface, int left, int top, const unsigned char* data, int stride,
                     SDL_Rect& part) const;
    void copyToSurface(SDL_Surface* surface, int left, int top, const SDL_Rect& part,
                       bool sameLayout);
    // The window surface's size (pixels); empty without one.
    ui::Size outputSize() const;
    // The wheel without Ctrl, and what it does: scrolls the list under the pointer by `turn`
    // (points of content offset; ui::ScrollView::wheelStep), sideways with Shift held.
    void wheel(const SDL_MouseWheelEvent& wheel);
    void scrollByWheel(ui::Point at, ui::Point turn, bool shift);
    void dragWithWheelFinger(ui::Point at, double dx, double dy);
    void watchInput();
    // Names `window` after the application's title (ui::Application::windowTitle).
    void showTitle(SDL_Window* window);
    // Gives `window` the application's icons (foundation::Bundle::iconFiles).
    void showIcons(SDL_Window* window);
    // A desktop's editing keys, for the text being edited (ui::Keyboard::pressKey), or for the
    // screen in front when no text takes them (ui::Window::pressKey).
    void handleKey(int key, unsigned modifiers);
    // Ctrl (and Shift) with the wheel: two fingers pinching or turning about the pointer.
    // False when the wheel is the plain one (no Ctrl).
    bool wheelAsTwoFingers(double notches);
    // A modifier pressed or released (the key event's modifiers): a gesture of the wheel
    // that they no longer make lifts its fingers.
    void followModifiers(unsigned modifiers);
    // A two-finger pinch reported by SDL: its fingers' distance changed by `distance` (as
    // a part of the device's size).
    void pinchReported(double distance);
    // Asks the window system for the keyboard (a click in the window).
    void takeKeyboardFocus();
    // The desktop's clipboard becomes the pasteboard's while the window is open.
    void shareClipboard(bool share);
    // Sizes and places `window`, not yet shown, so that it fits the work area with the frame
    // the window manager is to draw around it (where the manager says which); the scale it
    // opens at (that of `unframed` where no window manager client talks for it).
    double fitInFrame(SDL_Window* window, ui::Size points, const Opening& unframed);
    // The monitor `window` is on (pixels of the screen).
    static ui::Rect monitorOf(SDL_Window* window);
    // Moves `window` into the work area (and makes it smaller where it does not fit), when the
    // area changed or the window manager has just `placed` it.
    void keepInWorkArea(SDL_Window* window, bool placed);
    // What the window manager and SDL said of the desktop in the events just handled.
    void followDesktop(bool displaysChanged);
    // The size of the screen the views lay out for, in points.
    static ui::Size screenPoints();
    // Makes the picture fit the window's present size; true when the scale changed.
    bool fitToWindow();
    // The drawing target, at `scale`.
    bool makeTarget(double scale);
    // Whether the window system took the desktop window away (destroyed it).
    bool windowTakenAway();

    std::shared_ptr<ui::Window> window_;
    std::string error_;
    void* sdlWindow_ = nullptr;  // SDL_Window*
    // The window's side of the talk with the window manager, on X11.
    std::unique_ptr<WindowManagerClient> windowManager_;
    // The work area the window was last kept within.
    ui::Rect workArea_;
    // The window's focus and visibility as the application's state, while it is open.
    std::unique_ptr<WindowActivation> activation_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<graphics::Context> context_;
    bool drawnWhole_ = false;  // the target holds a whole frame
    bool holdsFrame_ = false;  // the window's surface shows the target's frame
    std::vector<ui::Rect> lastSent_;
    std::uint64_t frameTimer_ = 0;     // a render scheduled on the main run loop
    std::uint64_t followUpTimer_ = 0;  // another look at the input after some came
    std::uint64_t inputWatch_ = 0;     // the window system's connection, watched
    std::uint64_t restTimer_ = 0;      // the end of the rest, if nothing comes
    double lastActivity_ = 0;
    std::shared_ptr<foundation::Timer> inputTimer_;  // input of drivers without one
    double lastRender_ = -1;
    double scale_ = 0;
    double pixelRatio_ = 1;  // drawable pixels per window coordinate (HiDPI desktops)
    bool mouseDown_ = false;
    unsigned modifiers_ = 0;  // as the last key event left them
    std::unique_ptr<ui::WheelGesture> wheelGesture_;
    ui::Point pointer_;
    long rendered_ = 0;
    long presented_ = 0;
};

}  // namespace display
