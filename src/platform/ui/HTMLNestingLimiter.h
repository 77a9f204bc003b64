#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Keeps the elements of an HTML page from nesting deeper than a limit, before the page
// reaches the HTML parser: the parser's own work per tag grows with the depth, so a
// page of nothing but unclosed tags would cost time quadratic in its size.
//
// One pass over the page follows its tags the way the parser opens and closes elements,
// erring towards counting too deep: void elements open nothing, text-only elements
// (scripts, styles, titles, text areas) end at their end tag, an end tag closes what it
// matches and everything opened inside it, the usual implied ends (paragraphs, list
// items, table cells and rows) are applied, and formatting elements (b, i, font, a, …),
// which the parser may reopen, count until their own end tag. A start tag that would go
// deeper than the limit is left out, and so is the end tag that would close it; the text
// inside stays.
class HTMLNestingLimiter {
  public:
    // `html` with the tags that nest too deeply left out; a page within the limit comes
    // back unchanged.
    static std::string limited(std::string_view html, std::size_t maximumDepth);
};

}  // namespace ui
