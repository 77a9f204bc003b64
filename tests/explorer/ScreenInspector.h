#pragma once

// What a person sees on the window as it stands, read from the view tree: controls and labels
// that lie partly outside the window, under the tab bar or under an opaque view; text cut where
// its label was not made to truncate, or truncated where its row had room for all of it (the
// label narrower than the free room beside it); tips and popovers outside the window; tappable
// controls that overlap; lists with no rows and nothing that says so; a field being edited whose
// caret does not show. Each finding is one line naming the kind and the view.

#include <string>
#include <vector>

namespace ui {
class Window;
}

class ScreenInspector {
  public:
    // The kinds of finding, as their lines begin.
    static constexpr const char* kOutside = "lies partly outside the window";
    static constexpr const char* kUnderTabBar = "lies under the tab bar";
    static constexpr const char* kCovered = "lies under an opaque view";
    static constexpr const char* kCut = "shows its text cut";
    static constexpr const char* kCutWithRoom = "truncates its text with room beside it";
    static constexpr const char* kPopoverOutside = "a tip or popover lies outside the window";
    static constexpr const char* kOverlap = "two tappable controls overlap";
    static constexpr const char* kEmptyList = "a list shows no rows and no text saying so";
    static constexpr const char* kNoCaret = "a field is edited without a visible caret";

    explicit ScreenInspector(ui::Window& window) : window_(window) {}

    // Everything wrong with what the window shows now. `atRest`: the screen has answered
    // everything asked of it, so an empty list is final.
    std::vector<std::string> inspect(bool atRest) const;

  private:
    ui::Window& window_;
};
