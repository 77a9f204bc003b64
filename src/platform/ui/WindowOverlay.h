#pragma once

namespace ui {

// A view that lies over a window's screens without being one of them (an action sheet, a
// photo's preview), added to the window itself: Escape closes it as the tap that closes it
// would (Alt+Left too where closing it goes back to the screen it was opened from), and so does
// an address handed to the program that shows a screen (Window::closeOverlays), so that the
// screen comes up in front rather than under it.
class WindowOverlay {
  public:
    virtual ~WindowOverlay() = default;
    // Closes it as the tap that closes it does (a sheet's Cancel, a tap on a preview); false
    // where no tap closes it.
    virtual bool closeOverlay() = 0;
    // Whether it is on its way out already.
    virtual bool isOverlayClosing() const { return false; }
    // Whether closing it goes back to the screen it was opened from, as a screen's back button
    // does (a full-screen preview), rather than only putting a question away (a sheet).
    virtual bool closingGoesBack() const { return false; }
};

}  // namespace ui
