#pragma once

#include <memory>
#include <string>

namespace ui {
class Label;
}

namespace Helper {

// A label sized to its text in its font, no wider than the screen, shrinking its font
// down to 10 points to fit.
std::shared_ptr<ui::Label> labelWithText(const std::string& text);
// The frame sized to the text on one line (no wider than the screen); the second keeps
// the centre.
void reSize(ui::Label& label);
void reSizeFixCenter(ui::Label& label);

}  // namespace Helper
