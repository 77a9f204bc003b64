#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace display {

// The part of a monitor the desktop leaves to windows: the monitor less what the panels, docks
// and toolbars reserve along the screen's edges (their struts), and within the work area the
// window manager announces (EWMH _NET_WORKAREA), all in the pixels of the whole X screen. Plain
// arithmetic on what the window manager client read.
class WorkArea {
  public:
    // What a panel reserves (EWMH _NET_WM_STRUT_PARTIAL): a band along an edge of the whole X
    // screen, `left` pixels wide from its left edge over the rows leftStart to leftEnd (both
    // included), and so on for each edge.
    struct Strut {
        double left = 0, right = 0, top = 0, bottom = 0;
        double leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0;
        double topStart = 0, topEnd = 0, bottomStart = 0, bottomEnd = 0;

        // From the twelve values of _NET_WM_STRUT_PARTIAL, or the four of the older
        // _NET_WM_STRUT, which reserve each edge whole; none from another count.
        static std::optional<Strut> fromProperty(const std::vector<unsigned long>& values,
                                                 ui::Size screen);
    };

    // The area of `monitor` left to windows on a screen of `screen` pixels with `struts`, within
    // `announced` where the window manager announces one. A reservation that would leave
    // nothing is not counted: a window must go somewhere.
    static ui::Rect of(ui::Rect monitor, ui::Size screen, const std::vector<Strut>& struts,
                       std::optional<ui::Rect> announced);
};

}  // namespace display
