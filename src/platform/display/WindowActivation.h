#pragma once

namespace display {

// The desktop window's focus and visibility as the application's state, the desktop's
// counterpart of a phone application leaving and coming back: a window whose keyboard another
// application took is left for that application, as a phone's application is when another one
// opens (resign, then background), and so is one that is iconified or unmapped; shown again it
// comes to the foreground, and with the keyboard back it is in the foreground and active again,
// which is when the application looks at what changed meanwhile (a mail read, a call made, an
// application installed).
//
// While the program waits for the browser's answer to a sign-in (kits::PendingSignIns), the
// keyboard coming back is a glance, not the person giving the sign-in up: the application comes
// to the foreground but stays inactive, as under a system sheet, until the answer comes or the
// person acts in the window (release()), which is when it becomes active again. One lives while
// its window is open.
class WindowActivation {
  public:
    // A click that comes this soon after the keyboard came back is the one that brought it.
    static constexpr double kFocusingClickSeconds = 0.5;

    WindowActivation();
    ~WindowActivation();
    WindowActivation(const WindowActivation&) = delete;
    WindowActivation& operator=(const WindowActivation&) = delete;

    // Tells the application of the window's focus and visibility (an SDL window event).
    void follow(int windowEvent);
    // Whether a click now is the one that brought the keyboard back (or is bringing it): no
    // sign of the person being back.
    bool isFocusingClick() const;
    // The person did something in the window: a held activation happens.
    void release();
    // The application's activation held back by a glance.
    bool holdsActivation() const { return held_; }

  private:
    // The keyboard came back to the window: the application becomes active, or only comes to
    // the foreground while a sign-in waits for the browser.
    void keyboardCameBack();

    bool hasKeyboard_ = false;    // as the window system last said
    double keyboardCameAt_ = -1;  // when it last came back
    bool held_ = false;
};

}  // namespace display
