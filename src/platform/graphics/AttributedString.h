#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"

namespace graphics {

// A range of a text in UTF-16 code units, the way the platform counts characters.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Text with attributes over ranges: font, foreground colour, link, underline, background
// colour, and one paragraph style for the whole text. Attributes set later win where
// ranges overlap. Ranges are clipped to the text (the platform raises on a range past the
// end; a label must not bring the application down for it).
class AttributedString {
  public:
    // Attributes of the places no range covers.
    static Font defaultFont() { return Font::systemFont(12); }
    static Color defaultColor() { return Color::black(); }

    AttributedString() = default;
    explicit AttributedString(std::string text);
    AttributedString(std::string text, const Font& font, const Color& color = defaultColor());

    const std::string& string() const { return text_; }
    std::size_t length() const { return length_; }  // UTF-16 units
    bool empty() const { return text_.empty(); }

    void setFont(const Font& font, TextRange range);
    void setColor(const Color& color, TextRange range);
    void setLink(const std::string& url, TextRange range);
    void setUnderline(UnderlineStyle style, TextRange range);
    void setBackgroundColor(const Color& color, TextRange range);
    void setParagraphStyle(const ParagraphStyle& style) { paragraph_ = style; }
    void removeLinks(TextRange range);

    // Appends text that takes on `other`'s attributes.
    void append(const AttributedString& other);

    Font fontAt(std::size_t index) const;
    Color colorAt(std::size_t index) const;
    std::optional<std::string> linkAt(std::size_t index) const;
    UnderlineStyle underlineAt(std::size_t index) const;
    std::optional<Color> backgroundColorAt(std::size_t index) const;
    const ParagraphStyle& paragraphStyle() const { return paragraph_; }

    struct Link {
        TextRange range;
        std::string url;
        bool operator==(const Link&) const = default;
    };
    // The links in text order, each the maximal range of one address.
    std::vector<Link> links() const;

    // One attribute over a range, in the order set.
    struct Span {
        enum class Kind { Font, Color, Link, Underline, Background, NoLink } kind;
        TextRange range;
        Font font;
        Color color;
        std::string link;
        UnderlineStyle underline = UnderlineStyle::None;
    };
    const std::vector<Span>& spans() const { return spans_; }

    // A stable digest of the text and of every attribute that changes the layout (not
    // colours or links), for layout caches.
    std::string cacheKey() const;

    // UTF-16 ↔ UTF-8 positions of `text` (clamped to its ends; a position inside a
    // surrogate pair or a multi-byte sequence rounds down).
    static std::size_t utf16Length(const std::string& text);
    static std::size_t byteOffset(const std::string& text, std::size_t utf16Index);
    static std::size_t utf16Offset(const std::string& text, std::size_t byteIndex);
    // byteOffset() of every UTF-16 position of `text` and of its end, in one pass.
    static std::vector<std::size_t> byteOffsets(const std::string& text);

    bool operator==(const AttributedString& other) const;

  private:
    TextRange clip(TextRange range) const;
    void add(Span span);

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Span> spans_;
    ParagraphStyle paragraph_;
};

}  // namespace graphics
