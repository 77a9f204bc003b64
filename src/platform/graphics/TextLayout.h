#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextStyle.h"

namespace graphics {

class Context;

// Measuring and drawing text, on pango with the project's own font set, so that the
// numbers are the same on every machine.
//
// Measuring follows the platform: text is laid out from the top of each line fragment,
// wrapped within the width (word wrapping breaks a word longer than the width at
// characters; character wrapping breaks anywhere), and only whole lines count: those
// within `numberOfLines` (0: no limit) and within the height limit (at least one line).
// A width or height of 0 or less (or `unlimited`) sets no limit.
// Truncating and clipping modes wrap like word wrapping; they only change what is drawn
// on the last line. An empty text measures 0 × 0. Results are cached by text, attributes,
// width and limits, so measuring the same text again costs a lookup; the cache is safe to
// use from any thread.
class TextLayout {
  public:
    static constexpr double unlimited = std::numeric_limits<double>::max();

    struct Metrics {
        Size size;           // width of the widest line, height from the first line's top
        int lineCount = 0;   // lines counted in `size`
        int totalLines = 0;  // lines of the whole text at that width
    };

    // The size of one line in a font, both dimensions rounded up to whole points (the
    // platform's single-line size of a string).
    static Size sizeOfLine(const std::string& text, const Font& font);

    // The size of a text within a box (width to wrap at, height to stop at), dimensions
    // rounded up to whole points (the platform's constrained size of a string).
    static Size sizeOfText(const std::string& text, const Font& font, Size constraint,
                           LineBreakMode mode = LineBreakMode::WordWrap);

    // The exact bounding size (not rounded) of a text within a box: the platform's
    // bounding rectangle with line-fragment origins.
    static Metrics measure(const std::string& text, const Font& font, Size constraint,
                           LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0,
                           double lineSpacing = 0);
    static Metrics measure(const AttributedString& text, Size constraint, int numberOfLines = 0);

    // The text position (UTF-16 index) under a point of a text laid out at `width`, or
    // nullopt outside every line's glyphs (for tapping links).
    static std::optional<std::size_t> indexAtPoint(const AttributedString& text, double width,
                                                   Point point, int numberOfLines = 0);

    // The box of the character at a text position (UTF-16 index) of a text laid out at
    // `width`, relative to the text's top left; nullopt past the end or outside the lines
    // that count.
    static std::optional<Rect> characterRect(const AttributedString& text, double width,
                                             std::size_t index, int numberOfLines = 0);

    // Where a caret at a text position (UTF-16 index, the end included) stands in a text
    // laid out at `width`: a box of no width and one line's height, relative to the text's
    // top left. An empty text gives its first line's place.
    static Rect caretRect(const AttributedString& text, double width, std::size_t index);

    // The band each line of a text laid out at `width` takes, from the first line down: its
    // top and its height (the width is `width`), relative to the text's top left. An empty
    // text has one line, and a text that ends in a line break an empty line after it.
    static std::vector<Rect> lineBands(const AttributedString& text, double width);

    // The caret position nearest to a point of a text laid out at `width`: a point above
    // the first line or below the last one goes to that line, one left or right of a line
    // to its start or end, one on a character to the side of it the point is nearer.
    static std::size_t caretIndexAtPoint(const AttributedString& text, double width, Point point);

    // Draws into `rect` of the context, from its top: wrapped at its width, only the
    // lines that fit its height (and `numberOfLines`), aligned, and with the last line
    // truncated as the paragraph's line-break mode says. Returns the drawn size.
    static Size draw(Context& context, const AttributedString& text, const Rect& rect,
                     int numberOfLines = 0);
    static Size draw(Context& context, const std::string& text, const Rect& rect, const Font& font,
                     const Color& color, LineBreakMode mode = LineBreakMode::WordWrap,
                     TextAlignment alignment = TextAlignment::Left, int numberOfLines = 0);
    // One line with its top-left corner at `point`, not wrapped.
    static Size draw(Context& context, const std::string& text, Point point, const Font& font,
                     const Color& color);

    static void clearCache();
    static std::size_t cacheSize();
};

}  // namespace graphics
