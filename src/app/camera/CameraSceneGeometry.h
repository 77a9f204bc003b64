#pragma once

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

// Placement helpers the camera screen's files share.
namespace camerascene {

// The 568-point screen the scene was drawn for.
inline bool isTallScreen() {
    return ui::Screen::mainScreen().bounds().height() == 568;
}

inline void moveTop(ui::View& view, double top) {
    ui::Rect frame = view.frame();
    frame.origin.y = top;
    view.setFrame(frame);
}

}  // namespace camerascene
