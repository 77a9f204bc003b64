#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {
class Label;
class View;
}  // namespace ui

namespace LRVUtilities {

// The label's text fitted to its width, height unlimited.
graphics::Size sizeForText(const ui::Label& label);
// The attributed text's bounding size within the label's width, each dimension rounded
// up to a whole point.
graphics::Size sizeForAttributedText(const ui::Label& label);
// The label's text cut into pieces that each fit in `count` lines at the label's width
// (the last piece as it comes); an empty text gives no piece.
std::vector<std::string> linesGroupForLinesCount(const ui::Label& label, long count);
std::vector<std::string> lines(const ui::Label& label);

// Makes the label show a member's name on one line: a name too long for its width is set
// smaller, down to three quarters of the label's size, before it is cut, so that names that
// differ only at their end (a network's "… member 123456") can be told apart.
void fitMemberName(ui::Label& label);

// Lets the labels of a row (a name, and what stands under it) take the row's room: each reaches
// to a gap before the row's button while it shows, else before the end of `content`.
void widenToRowEnd(const std::vector<std::shared_ptr<ui::Label>>& labels, const ui::View& content,
                   const ui::View* button);

}  // namespace LRVUtilities
